// The console's commands for the game as people keep it: standard
// notation typed as moves, the move list, PGN files and annotation.
#pragma once

#include "frontend/game.h"

// A word that today's coordinate reader does not take as a move, read as
// standard notation: played when it names exactly one legal move.
// MOVE_TEXT_NOT_A_MOVE otherwise (the reply stays the same), and
// MOVE_GAME_TOO_LONG when the history is full.
TypedMoveResult play_san_word(const char *word);
// "moves": the game so far, numbered, in standard notation.
void list_moves();
// "save FILE", "load FILE [N]", "annotate IN OUT [SECONDS | depth N]":
// each reads its arguments from the rest of the line.  load_game returns
// true when a game was loaded (the position changed).
void save_game();
bool load_game();
void annotate_games();
