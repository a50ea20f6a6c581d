#include "position/board.h"

#include "position/hash.h"

int square_color[64];
int square_piece[64];

int side_to_move;
int side_waiting;
int castle_rights;
int ep_square;
int halfmove_clock;
int position_hash;
SquareSet colour_squares[2];
SquareSet piece_squares[2][6];
int piece_count[2][6];
int piece_square_sum[2];
int piece_material_sum[2];
int board_key;
int search_ply;
int game_ply;

ScoredMove move_list[MOVE_LIST_SIZE];
int ply_first_move[PLY_LIMIT];
UndoRecord undo_stack[UNDO_STACK_SIZE + 1];

// clang-format off
const char *const square_names[64] = {
    "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7",
    "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5",
    "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3",
    "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1",
};
// clang-format on

void sync_board_state()
{
    for (int c = 0; c < 2; c++) {
        colour_squares[c] = 0;
        piece_square_sum[c] = 0;
        piece_material_sum[c] = 0;
        for (int p = 0; p < 6; p++) {
            piece_squares[c][p] = 0;
            piece_count[c][p] = 0;
        }
    }
    for (int sq = 0; sq < 64; sq++) {
        const int c = square_color[sq], p = square_piece[sq];
        if (c == EMPTY)
            continue;
        colour_squares[c] |= SquareSet{1} << sq;
        piece_squares[c][p] |= SquareSet{1} << sq;
        piece_count[c][p]++;
        piece_square_sum[c] += piece_square_values.value[c][p][sq];
        piece_material_sum[c] += piece_square_values.material[p];
    }
    board_key = hash_of_position();
}
