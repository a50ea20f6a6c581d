// Zobrist hash keys.  The hash covers the pieces on their squares, the side
// to move and the en-passant square (not the castling rights nor the
// fifty-move count), and serves only to recognise repeated positions.
#pragma once

#include "position/board.h"

// zobrist_piece[colour][piece][sq]: key of a piece of that colour on sq.
extern int zobrist_piece[2][6][64];
// zobrist_side: XOR-ed in when Black is to move.
extern int zobrist_side;
// zobrist_ep[sq]: XOR-ed in when sq is the en-passant square.
extern int zobrist_ep[64];

// Seeds the C library generator with 0 and draws every key, in storage order.
void init_hash_keys();
// One key: 32 draws of rand(), each shifted left by its index and XOR-ed.
int random_key();
// Sets position_hash to the hash of the current position, from scratch, and
// with it everything else the position keeps next to the board arrays (see
// sync_board_state).
void compute_hash();
// The hash of the current position, from scratch, without storing it.
int hash_of_position();

// The part of the key that comes from the side to move and the en-passant
// square.  Whatever changes either XORs it out before and in after, which
// keeps board_key exact without looking at the pieces.
inline int turn_key()
{
    return (side_to_move == BLACK ? zobrist_side : 0) ^ (ep_square != NO_SQUARE ? zobrist_ep[ep_square] : 0);
}
