#include "position/verify.h"

#include "position/attack.h"
#include "position/board.h"
#include "position/hash.h"

bool is_attacked_by_scan(int target, int side)
{
    for (int s = 0; s < 64; s++) {
        if (square_color[s] != side)
            continue;
        const int piece = square_piece[s];
        if (piece == PAWN) {
            const int file = file_of(s);
            if (side == WHITE) {
                if ((file != 0 && target == s - 9) || (file != 7 && target == s - 7))
                    return true;
            } else {
                if ((file != 0 && target == s + 7) || (file != 7 && target == s + 9))
                    return true;
            }
            continue;
        }
        for (int k = 0; k < piece_offset_count[piece]; k++) {
            int sq = step_square(s, piece_offsets[piece][k]);
            while (sq >= 0) {
                if (sq == target)
                    return true;
                if (square_color[sq] != EMPTY || !piece_slides[piece])
                    break;
                sq = step_square(sq, piece_offsets[piece][k]);
            }
        }
    }
    return false;
}

namespace {

// The king on the lowest square, found by walking the board; no king counts
// as check.
bool king_attacked_by_scan(int side)
{
    for (int sq = 0; sq < 64; sq++)
        if (square_piece[sq] == KING && square_color[sq] == side)
            return is_attacked_by_scan(sq, side ^ 1);
    return true;
}

// The square sets and counts against a fresh walk over the arrays.
bool piece_sets_match_board()
{
    for (int c = 0; c < 2; c++) {
        SquareSet colour_set = 0;
        for (int p = 0; p < 6; p++) {
            SquareSet set = 0;
            int count = 0;
            for (int sq = 0; sq < 64; sq++)
                if (square_color[sq] == c && square_piece[sq] == p) {
                    set |= SquareSet{1} << sq;
                    count++;
                }
            if (set != piece_squares[c][p] || count != piece_count[c][p])
                return false;
            colour_set |= set;
        }
        if (colour_set != colour_squares[c])
            return false;
    }
    return true;
}

bool piece_square_sums_match_board()
{
    int sum[2] = {0, 0}, material[2] = {0, 0};
    for (int sq = 0; sq < 64; sq++) {
        const int c = square_color[sq];
        if (c == EMPTY)
            continue;
        sum[c] += piece_square_values.value[c][square_piece[sq]][sq];
        material[c] += piece_square_values.material[square_piece[sq]];
    }
    for (int c = 0; c < 2; c++)
        if (sum[c] != piece_square_sum[c] || material[c] != piece_material_sum[c])
            return false;
    return true;
}

}  // namespace

bool position_is_consistent(const char **why)
{
    const char *fault = nullptr;
    for (int sq = 0; sq < 64 && !fault; sq++) {
        const int c = square_color[sq], p = square_piece[sq];
        if ((c == EMPTY) != (p == EMPTY) || c < 0 || c > EMPTY || (c != EMPTY && c > BLACK) || p < 0 || p > EMPTY)
            fault = "board arrays disagree";
    }
    // The counters and fields come before anything computed from them: the
    // fresh hash indexes its keys by the en-passant square.
    if (!fault && (game_ply < 0 || game_ply > UNDO_STACK_SIZE || search_ply < 0 || search_ply > game_ply))
        fault = "ply counters out of range";
    if (!fault && (halfmove_clock < 0 || halfmove_clock > game_ply))
        fault = "fifty-move count exceeds the history";
    if (!fault && (ep_square < -1 || ep_square > 63))
        fault = "en-passant square out of range";
    if (!fault && (castle_rights < 0 || castle_rights > 15))
        fault = "castling rights out of range";
    if (!fault &&
        (side_to_move < -1 || side_to_move > BLACK || side_waiting != (side_to_move < 0 ? -1 : side_to_move ^ 1)))
        fault = "side to move and side waiting disagree";
    if (!fault && !piece_sets_match_board())
        fault = "square sets or piece counts differ from the board";
    if (!fault && !piece_square_sums_match_board())
        fault = "piece-square or material sums differ from a fresh computation";
    if (!fault && board_key != hash_of_position())
        fault = "board key differs from a fresh computation";
    if (!fault && position_hash != hash_of_position())
        fault = "hash differs from a fresh computation";
    for (int sq = 0; sq < 64 && !fault; sq++)
        for (int side = 0; side < 2; side++)
            if (is_attacked(sq, side) != is_attacked_by_scan(sq, side))
                fault = "attack test disagrees with the plain scan";
    for (int side = 0; side < 2 && !fault; side++)
        if (side_in_check(side) != king_attacked_by_scan(side))
            fault = "check test disagrees with the plain scan";
    if (why)
        *why = fault;
    return fault == nullptr;
}
