// The console's commands for the game as people keep it: standard
// notation typed as moves, the move list, PGN files and annotation.
#pragma once

#include "frontend/game.h"

// What became of a word read as standard notation.
enum SanWordResult {
    SAN_WORD_PLAYED,
    SAN_WORD_NOT_SAN,        // not shaped like a move
    SAN_WORD_NO_MOVE,        // shaped like a move, but no legal move fits
    SAN_WORD_AMBIGUOUS,      // more than one legal move fits
    SAN_WORD_GAME_TOO_LONG,  // the history is full
};
// A word that the coordinate reader does not take as a move, read as
// standard notation: played when it names exactly one legal move.
SanWordResult play_san_word(const char *word);
// "moves": the game so far, numbered, in standard notation.
void list_moves();
// "save FILE", "load FILE [N]", "annotate IN OUT [SECONDS | depth N]":
// each reads its arguments from the rest of the line, where a name in
// double quotes may hold blanks ("my game.pgn").  load_game returns true
// when a game was loaded (the position changed).  A file that cannot be
// opened or written is named with the system's reason.
void save_game();
bool load_game();
void annotate_games();
// "save" writes the tags of the game loaded last (players, event, result
// while its moves are unchanged, ...) until a new game replaces it; the
// console calls this when one does ("new", "sb", "bench").
void forget_loaded_game();
