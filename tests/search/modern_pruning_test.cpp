// The modern search's main loop: what its pruning, its windows and its
// move-ordering tables must never cost, and the shape of its tree at a
// fixed depth.
#include <cstdio>
#include <string>
#include <vector>

#include "search/clock.h"
#include "search/modern.h"
#include "search_support.h"
#include "signatures.h"
#include "support.h"

namespace {

using search_tests::line_text;

// What the report hook heard: the exact lines of the best line, in order.
std::vector<ModernReport> reports;
std::vector<std::string> report_lines;

void record_iteration(const SearchContext &, const ModernReport &r)
{
    if (r.bound != MODERN_BOUND_EXACT || r.multipv != 1)
        return;
    reports.push_back(r);
    report_lines.push_back(line_text(r.line, r.line_length));
}

struct Outcome {
    std::string move;
    int score;
    int depth;
    long long nodes;
    std::string line;
};

// A one-thread search of the position to a fixed depth, on whatever the
// tables hold.
Outcome search_to(ModernSearch &ms, const char *fen, int depth)
{
    load_position(fen);
    static SearchContext search;
    search.depth_limit = depth;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    search.search_root_move_count = 0;
    ModernRequest request;
    request.report = record_iteration;
    reports.clear();
    report_lines.clear();
    modern_search_position(pos, search, ms, request);
    return {line_text(search.pv_line[0], search.pv_line[0][0] ? 1 : 0), search.completed_score,
            search.completed_depth, search.node_count, search_tests::completed_line(search)};
}

// A search with the settings given, from cleared tables.
Outcome fresh_search(const char *fen, int depth, const ModernSettings &settings = {})
{
    ModernSearch *ms = create_modern_search(settings);
    EXPECT_NE(ms, nullptr);
    if (!ms)
        return {};
    const Outcome o = search_to(*ms, fen, depth);
    destroy_modern_search(ms);
    return o;
}

template <size_t N>
void expect_signature(const char *fen, const signature::Iteration (&table)[N])
{
    SCOPED_TRACE(fen);
    const Outcome o = fresh_search(fen, static_cast<int>(N));
    ASSERT_EQ(reports.size(), N);
    for (size_t k = 0; k < N; k++) {
        EXPECT_EQ(reports[k].depth, table[k].depth) << "report " << k + 1;
        EXPECT_EQ(reports[k].nodes, table[k].nodes) << "depth " << table[k].depth;
        EXPECT_EQ(reports[k].score, table[k].score) << "depth " << table[k].depth;
        EXPECT_EQ(report_lines[k], table[k].line) << "depth " << table[k].depth;
    }
    EXPECT_EQ(o.depth, static_cast<int>(N));
    EXPECT_EQ(o.score, table[N - 1].score);
    EXPECT_EQ(o.line, table[N - 1].line);
    EXPECT_EQ(o.move, signature::first_move(table[N - 1]));
}

// Move ordering and pruning margins change nothing but the tree's shape:
// a one-thread search from cleared tables must keep it, iteration by
// iteration.
TEST(ModernSignature, FixedDepthSearchesKeepTheirTrees)
{
    expect_signature(signature::MODERN_MIDDLE_FEN, signature::MODERN_MIDDLE);
    expect_signature(signature::MODERN_CROWDED_FEN, signature::MODERN_CROWDED);
    expect_signature(signature::MODERN_ROOK_ENDING_FEN, signature::MODERN_ROOK_ENDING);
    expect_signature(signature::MODERN_PAWN_ENDING_FEN, signature::MODERN_PAWN_ENDING);
}

}  // namespace
