// Coordinate move text ("e2e4", "e7e8q"): reading it against the moves of
// ply 0, and writing a move.  Keeps no state, so the front ends' thinking
// output and the book may use it alike.
#pragma once

#include "position/types.h"

constexpr int NO_SUCH_MOVE = -1;  // shaped like a move, but no generated move has its squares
constexpr int NOT_A_MOVE = -2;    // not shaped like a move

// The index in move_list of the ply-0 move that the text names, or one of
// the two codes above.  A fifth letter n, b or r (either case) picks that
// promotion; anything else promotes to a queen.  Castling may be written
// either way format_move writes it: as the king's move (e1g1) or as the
// king taking its own rook (e1h1); a move of the king that is no castling
// goes first.
int parse_coordinate_move(const Position &pos, const char *text);
// A move's text, with room for the promotion letter and the end.
struct MoveText {
    char text[6];
};
// The move's text ("e2e4", "e7e8q"), as a value: format_move(m).text lives
// to the end of the expression that holds the call.  Castling comes out as
// the move stands for it (see types.h): the king's move in standard
// chess, the king taking its rook where king or rook started elsewhere.
MoveText format_move(Move move);
// The same in a game of Chess960 (Position::chess960): every castling
// written as the king taking its own rook (e1h1), as the protocols of
// Chess960 write it; otherwise as above.
MoveText format_move(Move move, bool chess960);
