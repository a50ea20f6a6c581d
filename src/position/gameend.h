// Game end: mate, stalemate, repetition, the fifty-move rule and dead
// positions.
#pragma once

#include "position/types.h"

// Which result lines a front end prints.  The protocols announce mate,
// stalemate, repetition and the fifty-move rule; the console also draws a
// position in which neither side can mate any more (an XBoard GUI judges
// that itself).
enum GameEndRules { PROTOCOL_RULES, CONSOLE_RULES };

// The number of earlier positions since the last capture or pawn move whose
// key equals position_hash (the search's draw test).
int count_repetitions(const Position &pos);
// The same, counting only the earlier positions that also had the current
// castling rights: the rules of chess treat positions with other rights as
// different, and the hash does not cover them.
int count_game_repetitions(const Position &pos);
// Prints the result line when the side to move is mated or stalemated, the
// position has occurred for the third time, or the fifty-move rule applies.
// Expects the moves of the current position at ply 0.  With CONSOLE_RULES a
// position with insufficient material prints "1/2-1/2 {Insufficient
// material}", after mate and stalemate and before the other draws.
void announce_game_end(Position &pos, GameEndRules rules);
// True when neither side can mate by any series of legal moves, judged by
// the material alone: no pawn, rook or queen, and at most one minor piece
// or only bishops, all on squares of one colour.
bool insufficient_material(const Position &pos);
// True when the side to move has at least one legal move among the moves
// of ply 0.
bool has_legal_move(Position &pos);
