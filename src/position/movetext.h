// Coordinate move text ("e2e4", "e7e8q"): reading it against the moves of
// ply 0, and writing a move.  Keeps no state, so the front ends' thinking
// output and the book may use it alike.
#pragma once

#include "position/types.h"

constexpr int NO_SUCH_MOVE = -1;  // shaped like a move, but no generated move has its squares
constexpr int NOT_A_MOVE = -2;    // not shaped like a move

// The index in move_list of the ply-0 move that the text names, or one of
// the two codes above.  A fifth letter n, b or r (either case) picks that
// promotion; anything else promotes to a queen.
int parse_coordinate_move(const Position &pos, const char *text);
// A move's text, with room for the promotion letter and the end.
struct MoveText {
    char text[6];
};
// The move's text ("e2e4", "e7e8q"), as a value: format_move(m).text lives
// to the end of the expression that holds the call.
MoveText format_move(Move move);
