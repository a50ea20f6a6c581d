// What every front end does with the game: keeps the moves of ply 0
// current, plays a move with the steps that follow it, and knows the bounds
// of what a user may ask for.
#pragma once

#include "position/board.h"
#include "position/gameend.h"
#include "search/search.h"

// The program's one game and the search that thinks about it.  The front
// ends own it and hand its parts to the position, evaluation and search
// functions they call.
struct Engine {
    Position pos;
    SearchContext search;
};
extern Engine engine;

// "st" takes at most this many seconds (their milliseconds fit an int),
// "sd" at most this many plies.
constexpr int MAX_SEARCH_SECONDS = 2147483;
constexpr int MAX_SEARCH_DEPTH = 96;

// Generates the moves of the current position at ply 0, where move entry,
// the book and the game-end test read them.
void regenerate_root_moves();
// True when the history has no room for another move.
bool game_history_full();
// Plays a move in the game: make_move, then the moves of the new position
// and the game-end announcement under the front end's rules.  False, with
// nothing changed, when make_move refuses it.
bool play_game_move(Move m, GameEndRules rules);

// What became of a typed move.
enum TypedMoveResult { MOVE_PLAYED, MOVE_TEXT_NOT_A_MOVE, MOVE_ILLEGAL, MOVE_GAME_TOO_LONG };
// Reads coordinate text against the moves of ply 0 and plays it.
TypedMoveResult play_typed_move(const char *text, GameEndRules rules);
