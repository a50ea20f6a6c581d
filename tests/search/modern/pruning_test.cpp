// The modern search's main loop: what its pruning, its windows and its
// move-ordering tables must never cost, and the shape of its tree at a
// fixed depth.
#include <cstdio>
#include <string>
#include <vector>

#include "search/clock.h"
#include "search/modern/modern.h"
#include "search/search_support.h"
#include "signatures.h"
#include "support.h"

namespace {

using search_tests::line_text;

// What the report hook heard: the exact lines of the best line, in order.
std::vector<SearchReport> reports;
std::vector<std::string> report_lines;

void record_iteration(const SearchContext &, const SearchReport &r, void *)
{
    if (r.bound != BOUND_EXACT || r.multipv != 1)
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
    search.hooks.report = record_iteration;
    reports.clear();
    report_lines.clear();
    modern_search_position(pos, search, ms, request);
    search.hooks = {};
    return {line_text(search.result.line, search.result.move ? 1 : 0), search.result.completed_score,
            search.result.completed_depth, search.node_count, search_tests::completed_line(search)};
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
    // What was heard, in the signature's own form, for a change meant.
    std::string heard_table;
    for (size_t k = 0; k < reports.size(); k++) {
        char row[400];
        snprintf(row, sizeof row, "    {%d, %lld, %d, \"%s\"},\n", reports[k].depth, reports[k].nodes, reports[k].score,
                 report_lines[k].c_str());
        heard_table += row;
    }
    SCOPED_TRACE("heard:\n" + heard_table);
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
// iteration.  One test a position, so that each shows on its own.
TEST(ModernSignature, MiddleGame) { expect_signature(signature::MODERN_MIDDLE_FEN, signature::MODERN_MIDDLE); }
TEST(ModernSignature, Crowded) { expect_signature(signature::MODERN_CROWDED_FEN, signature::MODERN_CROWDED); }
TEST(ModernSignature, RookEnding)
{
    expect_signature(signature::MODERN_ROOK_ENDING_FEN, signature::MODERN_ROOK_ENDING);
}
TEST(ModernSignature, PawnEnding)
{
    expect_signature(signature::MODERN_PAWN_ENDING_FEN, signature::MODERN_PAWN_ENDING);
}
TEST(ModernSignature, Tactical) { expect_signature(signature::MODERN_TACTICAL_FEN, signature::MODERN_TACTICAL); }
TEST(ModernSignature, QueenMate) { expect_signature(signature::MODERN_QUEEN_MATE_FEN, signature::MODERN_QUEEN_MATE); }
TEST(ModernSignature, DefendedMate)
{
    expect_signature(signature::MODERN_DEFENDED_MATE_FEN, signature::MODERN_DEFENDED_MATE);
}
TEST(ModernSignature, BishopRookMate)
{
    expect_signature(signature::MODERN_BISHOP_ROOK_MATE_FEN, signature::MODERN_BISHOP_ROOK_MATE);
}

// Mates the search must prove within the depth given, behind moves that
// a careless pruning passes over: a queen or a rook given away with check,
// a zugzwang, a mate by checks alone that is longer than the depth.
TEST(ModernPruning, ProvesMatesBehindQuietMovesSacrificesAndChecks)
{
    struct Case {
        const char *fen;
        int depth;
        const char *move;
        int mate_in;  // moves
    } cases[] = {
        // 1.Qg8+ Rxg8 2.Nf7 mate.
        {"r6k/6pp/7N/8/8/1Q6/8/6K1 w - - 0 1", 8, "b3g8", 2},
        // 1...Rg1+ 2.Kxg1 Rf1 mate (for black).
        {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 8, "g2g1", 2},
        // 1.Kf6: black, with a king and a pawn, has to let the pawn
        // through.  A side without pieces must never be let pass, or the
        // zugzwang never shows.
        {"6k1/4Kp2/3P4/8/8/8/8/8 w - - 0 1", 16, "e7f6", 5},
        // Nine plies of checks ending in the smothered mate, seen at depth 8
        // only because a side in check is searched a ply deeper.
        {"1r4k1/6pp/8/6N1/8/8/8/3Q2K1 w - - 0 1", 8, "d1d5", 5},
    };
    ModernSearch *ms = create_modern_search({});
    ASSERT_NE(ms, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        clear_modern_search(*ms);
        const Outcome o = search_to(*ms, c.fen, c.depth);
        EXPECT_EQ(o.depth, c.depth);
        EXPECT_EQ(o.move, c.move);
        EXPECT_EQ(o.score, MATE_SCORE - (2 * c.mate_in - 1)) << o.line;
    }
    destroy_modern_search(ms);
}

// The last case above needs the check extension: without it the same
// depth does not reach the mate.
TEST(ModernPruning, TheCheckExtensionIsWhatFindsTheLongCheckingMate)
{
    ModernSettings without;
    without.disabled_parts = PART_CHECK_EXTENSION;
    const Outcome o = fresh_search("1r4k1/6pp/8/6N1/8/8/8/3Q2K1 w - - 0 1", 8, without);
    EXPECT_LT(o.score, MATE_BOUND) << o.line;
}

// Draws the side to move holds only by a move that a careless search
// passes over or misjudges (the score must be exactly a draw).
TEST(ModernPruning, HoldsDrawsThatOnlyOneKindOfMoveSaves)
{
    struct Case {
        const char *fen;
        int depth;
        const char *why;
    } cases[] = {
        // The black king has no move: the rook checks for ever from the
        // g-file and the h-file, and taking it is stalemate.  Every check
        // is a quiet move far below alpha by the static score.
        {"7k/5Q2/6K1/8/8/8/8/r7 b - - 0 1", 14, "the desperado rook"},
        // Two rooks up, white cannot stop the queen's checks.
        {"7k/RR5p/8/8/5q2/8/5P1P/7K b - - 0 1", 14, "perpetual check"},
    };
    ModernSearch *ms = create_modern_search({});
    ASSERT_NE(ms, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        clear_modern_search(*ms);
        const Outcome o = search_to(*ms, c.fen, c.depth);
        EXPECT_EQ(o.depth, c.depth);
        EXPECT_EQ(o.score, 0) << o.line;
    }
    destroy_modern_search(ms);
}

// What a search learns of quiet moves (their history, the answer to each
// move) is kept for the next search, and only that, with the table off,
// makes the next search of the same position cheaper; clearing forgets it.
TEST(ModernPruning, WhatASearchLearnsOfQuietMovesMakesTheNextOneCheaper)
{
    ModernSettings no_table;
    no_table.disabled_parts = PART_TABLE;
    ModernSearch *ms = create_modern_search(no_table);
    ASSERT_NE(ms, nullptr);
    for (const char *fen : {signature::MODERN_MIDDLE_FEN, signature::MODERN_CROWDED_FEN}) {
        SCOPED_TRACE(fen);
        clear_modern_search(*ms);
        const Outcome first = search_to(*ms, fen, 8);
        const Outcome second = search_to(*ms, fen, 8);
        clear_modern_search(*ms);
        const Outcome again = search_to(*ms, fen, 8);
        EXPECT_LT(second.nodes, first.nodes);
        EXPECT_EQ(again.nodes, first.nodes);
        EXPECT_EQ(again.score, first.score);
        EXPECT_EQ(again.line, first.line);
    }
    destroy_modern_search(ms);
}

// A mate score is a proof: never shorter than the shortest mate.  A bound
// the table keeps for a node must not stand in for its static score when
// it is a mate score, or the pruning that trusts that score claims mates
// that are not there.  These are proved shortest by the depth given.
TEST(ModernPruning, ClaimsNoMateShorterThanThereIs)
{
    struct Case {
        const char *fen;
        int depth;
        int shortest;  // moves to the fastest mate
    } cases[] = {
        {"4K3/2k5/8/8/5R2/8/8/8 w - - 0 1", 14, 7},
    };
    ModernSearch *ms = create_modern_search({});
    ASSERT_NE(ms, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        clear_modern_search(*ms);
        const Outcome o = search_to(*ms, c.fen, c.depth);
        EXPECT_EQ(o.depth, c.depth);
        EXPECT_EQ(o.score, MATE_SCORE - (2 * c.shortest - 1)) << o.line;
    }
    destroy_modern_search(ms);
}

}  // namespace
