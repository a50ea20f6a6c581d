// Telling which of the generated moves make_move would accept, without
// playing them: what counting the leaves of a move tree (perft) needs.
//
// In the usual case, one king and not in check, a move can only leave the
// king attacked by uncovering it: a move of a piece that does not shield
// the king from an enemy slider is legal, and a king step is legal when the
// king would not be attacked on its new square.  Everything else (a check
// to answer, a shielding piece, castling, en passant, boards with no king
// or several) is settled by making the move and taking it back.
#pragma once

#include "position/types.h"

// What the answers for the moves of one position depend on, worked out
// once for all of them.
struct LegalityCheck {
    bool usual;        // the side to move has exactly one king, not in check
    int king;          // its square (when usual)
    SquareSet pinned;  // own pieces that alone shield it from an enemy slider
};

// For the side to move in the current position.
void prepare_legality_check(LegalityCheck &check);
// make_move(m)'s answer for a move of the current position's generated
// moves; the position is left as it is.
bool move_is_legal(Move m, const LegalityCheck &check);
