// Zobrist hash keys.  The hash covers the pieces on their squares, the side
// to move and the en-passant square (not the castling rights nor the
// fifty-move count), and serves only to recognise repeated positions.
#pragma once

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
// Sets position_hash to the hash of the current position, from scratch.
void compute_hash();
// The hash of the current position, without storing it.
int hash_of_position();
