// What the tests of the modern search's driver share: one search context,
// a fixed search that returns its move, score, depth and nodes, a move as
// text, and two positions.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "search/clock.h"
#include "search/modern/modern.h"
#include "support.h"

namespace modern_tests {

inline SearchContext &context()
{
    static SearchContext search;
    return search;
}

struct Found {
    Move move;
    int score;
    int depth;
    long long nodes;
};

inline Found search_fixed(ModernSearch &ms, const char *fen, int depth, int time_ms = NO_TIME_LIMIT_MS)
{
    load_position(fen);
    SearchContext &search = context();
    search.depth_limit = depth;
    search.time_limit_ms = time_ms;
    search.search_root_move_count = 0;
    ModernRequest request;
    modern_search_position(pos, search, ms, request);
    return {search.result.move, search.result.completed_score, search.result.completed_depth, search.node_count};
}

inline std::string text_of(Move m)
{
    char s[6] = {};
    s[0] = static_cast<char>('a' + file_of(move_from(m)));
    s[1] = static_cast<char>('8' - row_of(move_from(m)));
    s[2] = static_cast<char>('a' + file_of(move_to(m)));
    s[3] = static_cast<char>('8' - row_of(move_to(m)));
    return s;
}

inline const char *const middle_game = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8";
// The knight takes the queen; every other move is far worse.
inline const char *const queen_hangs = "4k3/8/8/8/8/7q/P7/R3K1N1 w - - 0 1";

}  // namespace modern_tests
