// Game end: mate, stalemate, repetition and the fifty-move rule.
#pragma once

// The number of earlier positions since the last capture or pawn move whose
// key equals position_hash (the search's draw test).
int count_repetitions();
// The same, counting only the earlier positions that also had the current
// castling rights: the rules of chess treat positions with other rights as
// different, and the hash does not cover them.
int count_game_repetitions();
// Prints the result line when the side to move is mated or stalemated, the
// position has occurred for the third time, or the fifty-move rule applies.
// Expects the moves of the current position at ply 0.
void announce_game_end();
// True when the side to move has at least one legal move among the moves
// of ply 0.
bool has_legal_move();
