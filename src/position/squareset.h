// Square sets: one bit per square in a 64-bit word, bit sq for square sq
// (a8 is bit 0, h1 is bit 63).  The position keeps the squares of each
// colour and each piece as such sets next to the board arrays, and the
// tables below give, for every square, the squares a knight or king step
// reaches and the squares along each of the eight directions.
//
// Only two operations on sets are used beyond AND/OR/XOR: finding the
// lowest and the highest square of a set.  Walking a set from its lowest
// square upwards visits the squares in the board's reading order, the order
// in which the generators and the evaluation have always visited them.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "position/board.h"

constexpr SquareSet square_bit(int sq) { return SquareSet{1} << sq; }
constexpr bool contains(SquareSet set, int sq) { return (set >> sq) & 1; }
// Both expect a set that is not empty.
inline int lowest_square(SquareSet set) { return std::countr_zero(set); }
inline int highest_square(SquareSet set) { return 63 - std::countl_zero(set); }
// Remove the lowest or highest square from the set and return it.
inline int pop_lowest_square(SquareSet &set)
{
    const int sq = lowest_square(set);
    set &= set - 1;
    return sq;
}
inline int pop_highest_square(SquareSet &set)
{
    const int sq = highest_square(set);
    set ^= square_bit(sq);
    return sq;
}

// The eight directions are numbered as the queen's offsets in
// piece_offsets[QUEEN]: up-left, up, up-right, left, right, down-left,
// down, down-right.  Directions 0-3 lead to lower square numbers, 4-7 to
// higher ones, so the nearest square of a set along direction d is its
// highest square for d < 4 and its lowest square otherwise.
constexpr int DIRECTION_COUNT = 8;
constexpr bool leads_down(int direction) { return direction < 4; }

// piece_directions[piece][k]: the direction of piece_offsets[piece][k].
// clang-format off
constexpr int piece_directions[6][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},  // knight: no directions, only steps
    {0, 2, 5, 7, 0, 0, 0, 0},  // bishop: -11, -9, 9, 11
    {1, 3, 4, 6, 0, 0, 0, 0},  // rook: -10, -1, 1, 10
    {0, 1, 2, 3, 4, 5, 6, 7},  // queen
    {0, 1, 2, 3, 4, 5, 6, 7},  // king (steps, see king_steps)
};
// clang-format on

namespace squareset_detail {

using Table = std::array<SquareSet, 64>;

constexpr Table step_table(int piece)
{
    Table t{};
    for (int sq = 0; sq < 64; sq++)
        for (int k = 0; k < piece_offset_count[piece]; k++) {
            const int to = step_square(sq, piece_offsets[piece][k]);
            if (to >= 0)
                t[sq] |= square_bit(to);
        }
    return t;
}

constexpr std::array<Table, DIRECTION_COUNT> ray_tables()
{
    std::array<Table, DIRECTION_COUNT> t{};
    for (int d = 0; d < DIRECTION_COUNT; d++)
        for (int sq = 0; sq < 64; sq++)
            for (int to = step_square(sq, piece_offsets[QUEEN][d]); to >= 0;
                 to = step_square(to, piece_offsets[QUEEN][d]))
                t[d][sq] |= square_bit(to);
    return t;
}

// The squares from which a pawn of `side` attacks each target: the same
// two squares that is_attacked has always looked at.
constexpr Table pawn_attacker_table(int side)
{
    Table t{};
    for (int target = 0; target < 64; target++) {
        const int file = file_of(target);
        const int right = side == WHITE ? target + 9 : target - 7;
        const int left = side == WHITE ? target + 7 : target - 9;
        if (file != 7 && right >= 0 && right <= 63)
            t[target] |= square_bit(right);
        if (file != 0 && left >= 0 && left <= 63)
            t[target] |= square_bit(left);
    }
    return t;
}

// The squares a pawn of `side` on each square takes on, by the
// generator's rule: diagonally forward, not across the board's edge.
constexpr Table pawn_capture_table(int side)
{
    Table t{};
    for (int sq = 0; sq < 64; sq++) {
        const int file = file_of(sq);
        const int left = side == WHITE ? sq - 9 : sq + 7;
        const int right = side == WHITE ? sq - 7 : sq + 9;
        if (file != 0 && left >= 0 && left <= 63)
            t[sq] |= square_bit(left);
        if (file != 7 && right >= 0 && right <= 63)
            t[sq] |= square_bit(right);
    }
    return t;
}

constexpr Table union_of_rays(const std::array<Table, DIRECTION_COUNT> &rays, const int (&directions)[8])
{
    Table t{};
    for (int sq = 0; sq < 64; sq++)
        for (int k = 0; k < 4; k++)
            t[sq] |= rays[directions[k]][sq];
    return t;
}

}  // namespace squareset_detail

// knight_steps[sq], king_steps[sq]: the squares one knight or king step away.
inline constexpr squareset_detail::Table knight_steps = squareset_detail::step_table(KNIGHT);
inline constexpr squareset_detail::Table king_steps = squareset_detail::step_table(KING);
// ray[d][sq]: the squares from sq along direction d to the edge, sq itself
// not included.
inline constexpr std::array<squareset_detail::Table, DIRECTION_COUNT> ray = squareset_detail::ray_tables();
// pawn_attackers[side][target]: where a pawn of `side` would attack target from.
inline constexpr std::array<squareset_detail::Table, 2> pawn_attackers = {squareset_detail::pawn_attacker_table(WHITE),
                                                                          squareset_detail::pawn_attacker_table(BLACK)};
// pawn_captures[side][sq]: the squares a pawn of `side` on sq takes on.
inline constexpr std::array<squareset_detail::Table, 2> pawn_captures = {squareset_detail::pawn_capture_table(WHITE),
                                                                         squareset_detail::pawn_capture_table(BLACK)};
// diagonal_lines[sq], straight_lines[sq]: every square a bishop or a rook
// on sq could reach on an empty board.
inline constexpr squareset_detail::Table diagonal_lines =
    squareset_detail::union_of_rays(ray, piece_directions[BISHOP]);
inline constexpr squareset_detail::Table straight_lines = squareset_detail::union_of_rays(ray, piece_directions[ROOK]);

// The squares from which a pawn of `side` would take a piece on one of the
// `targets`: the set form of pawn_attackers.  A white pawn takes one row up
// and one file to either side, 9 or 7 squares lower; so the targets moved 9
// and 7 squares higher are where such pawns stand, except where that move
// wrapped round the board's edge onto the a- or h-file.  Black alike,
// downwards.
constexpr SquareSet FILE_A_SQUARES = 0x0101010101010101ull;
constexpr SquareSet FILE_H_SQUARES = FILE_A_SQUARES << 7;
constexpr SquareSet pawns_taking(SquareSet targets, int side)
{
    if (side == WHITE)
        return ((targets << 9) & ~FILE_A_SQUARES) | ((targets << 7) & ~FILE_H_SQUARES);
    return ((targets >> 7) & ~FILE_A_SQUARES) | ((targets >> 9) & ~FILE_H_SQUARES);
}

// The first occupied square along direction d from sq, or NO_SQUARE.
inline int first_piece_along(int sq, int d, SquareSet occupied)
{
    const SquareSet blockers = ray[d][sq] & occupied;
    if (!blockers)
        return NO_SQUARE;
    return leads_down(d) ? highest_square(blockers) : lowest_square(blockers);
}
