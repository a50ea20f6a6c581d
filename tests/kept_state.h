// Shared by the tests that hold the kept values (square sets, counts, keys,
// the fast evaluation) to their from-scratch checkers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/verify.h"
#include "support.h"

// Everything a make and take back must restore: the board and game state,
// and the values kept move by move beside them.
struct PositionSnapshot {
    BoardSnapshot board;
    int key;
    SquareSet colours[2], pieces[2][6];
    int counts[2][6];
    int sums[2], materials[2];

    static PositionSnapshot take()
    {
        PositionSnapshot s;
        s.board = board_snapshot();
        s.key = pos.board_key;
        memcpy(s.colours, pos.colour_squares, sizeof s.colours);
        memcpy(s.pieces, pos.piece_squares, sizeof s.pieces);
        memcpy(s.counts, pos.piece_count, sizeof s.counts);
        memcpy(s.sums, pos.piece_square_sum, sizeof s.sums);
        memcpy(s.materials, pos.piece_material_sum, sizeof s.materials);
        return s;
    }
    bool operator==(const PositionSnapshot &) const = default;
};

// Collects the first fault and counts them, so that a broken path reports
// once instead of a million times.
struct FaultLog {
    int faults = 0;
    std::string first;
    void note(const std::string &what)
    {
        if (faults++ == 0)
            first = what;
    }
    void check_position(const char *where)
    {
        const char *why = nullptr;
        if (!position_is_consistent(pos, &why))
            note(std::string(where) + ": " + why);
    }
};

// The moves of the current position that make_move accepts.
inline std::vector<Move> legal_moves()
{
    generate_moves(pos);
    std::vector<Move> moves;
    for (int i = pos.ply_first_move[pos.search_ply]; i < pos.ply_first_move[pos.search_ply + 1]; i++)
        if (make_move(pos, pos.move_list[i].move)) {
            take_back(pos);
            moves.push_back(pos.move_list[i].move);
        }
    return moves;
}

// One position of the perft suite with its published counts.
struct SuiteEntry {
    std::string fen;
    std::vector<std::pair<int, unsigned long long>> counts;  // (depth, leaves)

    // The published count at this depth, or 0 when the suite gives none.
    unsigned long long count_at(int depth) const
    {
        for (const auto &[d, leaves] : counts)
            if (d == depth)
                return leaves;
        return 0;
    }
};

inline std::vector<SuiteEntry> read_perft_suite()
{
    std::vector<SuiteEntry> entries;
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    std::string line;
    while (std::getline(suite, line)) {
        if (line.empty())
            continue;
        SuiteEntry entry;
        entry.fen = line.substr(0, line.find(';'));
        // Fields ";D<depth> <leaves>".
        for (size_t at = line.find(';'); at != std::string::npos; at = line.find(';', at + 1))
            entry.counts.emplace_back(std::stoi(line.substr(at + 2)), std::stoull(line.substr(line.find(' ', at) + 1)));
        entries.push_back(entry);
    }
    return entries;
}

// Positions the FEN reader accepts although no game reaches them: no king,
// two kings (of which only the one on the lowest square counts: the rook
// attacks the other one in the first two of them), a king the side to move
// can take, no side to move.
inline const char *const odd_positions[] = {
    "8/8/8/8/8/8/8/4K3 w - -",  "7K/8/8/8/8/8/r7/K6k w - -",   "k6K/R7/8/8/8/8/8/7k b - -", "k7/8/8/8/8/8/8/K6K w - -",
    "kk6/8/8/8/8/8/8/K7 b - -", "4k3/8/8/8/8/8/4R3/4K3 w - -", "r3k2r/8/8/8/8/8/8/R3K2R",
};
