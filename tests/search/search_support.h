// What the search tests share: a report hook that writes down every
// iteration it hears of, a search run that holds the search to printing
// nothing, the comparison of what was heard with a signature, and the
// checks that a search leaves the position as it found it and plays a
// legal move.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "position/verify.h"
#include "search/classic/classic.h"
#include "search/search.h"
#include "signatures.h"
#include "support.h"

namespace search_tests {

// A line of moves as the signatures write it: coordinate moves, single spaces.
inline std::string line_text(const Move *line, int length)
{
    std::string text;
    for (int k = 0; k < length; k++) {
        if (k)
            text += ' ';
        text += format_move(line[k]).text;
    }
    return text;
}

// The move and line of the search's result.
inline std::string principal_variation(const SearchContext &search)
{
    return line_text(search.result.line, search.result.line_length);
}

// The line of the last completed iteration.
inline std::string completed_line(const SearchContext &search)
{
    return line_text(search.result.completed_line, search.result.completed_line_length);
}

// One report as the hook heard it, with what the context held at that moment.
struct HeardReport {
    int depth;
    long long nodes;
    int score;
    std::string line;
    int64_t elapsed_ms;
    // The context's own view when the report came.
    long long context_nodes;
    int completed_depth;
    int completed_score;
    std::string completed;
    bool time_expired;
    // The fields the classic search leaves empty, all empty.
    bool empty_fields_empty;
    void *user;
};

inline std::vector<HeardReport> heard;

// The classic search's tables for the searches of run_search (too big for
// the stack).
inline ClassicSearch classic_tables;

inline void record_report(const SearchContext &search, const SearchReport &report, void *user)
{
    const bool empty = report.seldepth == REPORT_EMPTY && report.multipv == REPORT_EMPTY &&
                       report.hashfull == REPORT_EMPTY && report.bound == BOUND_NONE;
    heard.push_back({report.depth, report.nodes, report.score, line_text(report.line, report.line_length),
                     report.elapsed_ms, search.node_count, search.result.completed_depth, search.result.completed_score,
                     completed_line(search), search.time_expired, empty, user});
}

// Searches the position with the given report hook (the recorder unless
// told otherwise), after forgetting what was heard before.  The search
// itself prints nothing, whatever happens in it.
inline void run_search(Position &p, SearchContext &search, ReportHook hook = record_report)
{
    heard.clear();
    search.hooks.report = hook;
    testing::internal::CaptureStdout();
    search_position(p, search, classic_tables);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the search printed";
}

// What was heard is exactly the first `depth` iterations of the signature,
// each report consistent with the context it came from.
template <size_t N>
void expect_heard(const signature::Iteration (&table)[N], int depth, const std::string &where)
{
    ASSERT_LE(depth, static_cast<int>(N)) << where;
    ASSERT_EQ(heard.size(), static_cast<size_t>(depth)) << where << ": reports";
    int64_t elapsed = 0;
    for (int d = 1; d <= depth; d++) {
        const HeardReport &r = heard[d - 1];
        const signature::Iteration &it = table[d - 1];
        EXPECT_EQ(r.depth, it.depth) << where << ", report " << d;
        EXPECT_EQ(r.nodes, it.nodes) << where << ", depth " << d;
        EXPECT_EQ(r.score, it.score) << where << ", depth " << d;
        EXPECT_EQ(r.line, it.line) << where << ", depth " << d;
        EXPECT_EQ(r.context_nodes, r.nodes) << where << ", depth " << d;
        EXPECT_EQ(r.completed_depth, r.depth) << where << ", depth " << d;
        EXPECT_EQ(r.completed_score, r.score) << where << ", depth " << d;
        EXPECT_EQ(r.completed, r.line) << where << ", depth " << d;
        EXPECT_FALSE(r.time_expired) << where << ", depth " << d;
        EXPECT_TRUE(r.empty_fields_empty) << where << ", depth " << d;
        EXPECT_GE(r.elapsed_ms, elapsed) << where << ", depth " << d;
        elapsed = r.elapsed_ms;
    }
}

// Everything a search must leave as it found it: the position and the
// undo records of the game.
struct Snapshot : BoardSnapshot {
    std::vector<UndoRecord> history;

    static Snapshot take()
    {
        return {board_snapshot(), std::vector<UndoRecord>(pos.undo_stack, pos.undo_stack + pos.game_ply)};
    }
};

inline void expect_unchanged(const Snapshot &before, const std::string &where)
{
    const Snapshot after = Snapshot::take();
    for (int sq = 0; sq < 64; sq++) {
        EXPECT_EQ(after.color[sq], before.color[sq]) << where << ": colour of " << square_names[sq];
        EXPECT_EQ(after.piece[sq], before.piece[sq]) << where << ": piece of " << square_names[sq];
    }
    EXPECT_EQ(after.side, before.side) << where;
    EXPECT_EQ(after.waiting, before.waiting) << where;
    EXPECT_EQ(after.rights, before.rights) << where;
    EXPECT_EQ(after.ep, before.ep) << where;
    EXPECT_EQ(after.clock, before.clock) << where;
    EXPECT_EQ(after.hash, before.hash) << where;
    EXPECT_EQ(after.sply, before.sply) << where;
    ASSERT_EQ(after.gply, before.gply) << where;
    for (int i = 0; i < after.gply; i++) {
        EXPECT_EQ(after.history[i].move, before.history[i].move) << where << ": undo record " << i;
        EXPECT_EQ(after.history[i].saved_hash, before.history[i].saved_hash) << where << ": undo record " << i;
    }
    if (before.side == WHITE || before.side == BLACK) {
        const char *why = nullptr;
        EXPECT_TRUE(position_is_consistent(pos, &why)) << where << ": " << (why ? why : "");
    }
}

}  // namespace search_tests
