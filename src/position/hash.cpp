#include "position/hash.h"

#include <cstdint>
#include <cstdlib>

#include "position/board.h"

int zobrist_piece[2][6][64];
int zobrist_side;
int zobrist_ep[64];

int random_key()
{
    uint32_t key = 0;
    for (int i = 0; i < 32; i++)
        key ^= static_cast<uint32_t>(rand()) << i;
    return static_cast<int>(key);
}

void init_hash_keys()
{
    srand(0);
    for (int colour = 0; colour < 2; colour++)
        for (int piece = 0; piece < 6; piece++)
            for (int sq = 0; sq < 64; sq++)
                zobrist_piece[colour][piece][sq] = random_key();
    zobrist_side = random_key();
    for (int sq = 0; sq < 64; sq++)
        zobrist_ep[sq] = random_key();
    // The kept key was made with the old keys.
    board_key = hash_of_position();
}

int hash_of_position()
{
    int h = 0;
    for (int sq = 0; sq < 64; sq++)
        if (square_color[sq] != EMPTY)
            h ^= zobrist_piece[square_color[sq]][square_piece[sq]][sq];
    if (side_to_move == BLACK)
        h ^= zobrist_side;
    if (ep_square != NO_SQUARE)
        h ^= zobrist_ep[ep_square];
    return h;
}

void compute_hash()
{
    sync_board_state();
    position_hash = board_key;
}
