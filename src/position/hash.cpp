/*
 * Computes the hash key from scratch by XOR-ing the keys of the pieces, the side and the
 * en-passant square, so the scan order does not matter.
 */
#include "position/hash.h"

#include "position/board.h"

int hash_of_position(const Position &pos)
{
    int h = 0;
    for (int sq = 0; sq < 64; sq++)
        if (pos.square_color[sq] != EMPTY)
            h ^= zobrist_piece[pos.square_color[sq]][pos.square_piece[sq]][sq];
    if (pos.side_to_move == BLACK)
        h ^= zobrist_side;
    if (pos.ep_square != NO_SQUARE)
        h ^= zobrist_ep[pos.ep_square];
    return h;
}

void compute_hash(Position &pos)
{
    sync_board_state(pos);
    pos.position_hash = pos.board_key;
}
