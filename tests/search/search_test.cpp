#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "book/book.h"
#include "frontend/bench.h"
#include "position/movetext.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/gameend.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/verify.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/search.h"
#include "signatures.h"
#include "support.h"

namespace {

using signature::BENCHMARK_FEN;

// Everything a search must leave as it found it: the position and the
// undo records of the game.
struct Snapshot : BoardSnapshot {
    std::vector<UndoRecord> history;

    static Snapshot take() { return {board_snapshot(), std::vector<UndoRecord>(undo_stack, undo_stack + game_ply)}; }
};

void expect_unchanged(const Snapshot &before, const std::string &where)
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
        EXPECT_TRUE(position_is_consistent(&why)) << where << ": " << (why ? why : "");
    }
}

// One search with the given output, its printed text returned.
std::string search(int output_mode)
{
    return printed_by([output_mode] { find_best_move(output_mode); });
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

struct TableLine {
    int depth;
    long long nodes;
    int score;
};

TableLine parse_table_line(const std::string &line)
{
    TableLine t{-1, -1, 0};
    std::sscanf(line.c_str(), "%d %lld %d", &t.depth, &t.nodes, &t.score);
    return t;
}

// True when the move is one of the ply-0 moves and make_move accepts it.
bool is_legal_root_move(Move m)
{
    if (m == 0)
        return false;
    const int saved_ply = search_ply;
    search_ply = 0;
    generate_moves();
    bool listed = false;
    for (int i = ply_first_move[0]; i < ply_first_move[1]; i++)
        listed = listed || move_list[i].move == m;
    bool legal = false;
    if (listed && make_move(m)) {
        take_back();
        legal = true;
    }
    search_ply = saved_ply;
    return legal;
}

class Search : public testing::Test {
protected:
    void SetUp() override
    {
        close_book_file();
        time_limit_ms = NO_TIME_LIMIT_MS;
        depth_limit = 4;
    }
    void TearDown() override
    {
        time_limit_ms = NO_TIME_LIMIT_MS;
        depth_limit = 4;
    }
};

}  // namespace

// Back-rank mate: Ra1-a8.  The depth-1 iteration ends every line in the
// quiescence search, which does not look for mate, so the mate shows at
// the depth-2 iteration: Black, mated at ply 1, scores 1 - 10000 there,
// 9999 for White at the root.  A score beyond 9000 ends the deepening.
TEST_F(Search, MateInOneEndsTheDeepening)
{
    load_position("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    const Snapshot before = Snapshot::take();
    depth_limit = 10;
    const std::vector<std::string> lines = lines_of(search(OUTPUT_CONSOLE));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ply      nodes  score  pv");
    const TableLine first = parse_table_line(lines[1]), second = parse_table_line(lines[2]);
    EXPECT_EQ(first.depth, 1);
    EXPECT_LT(first.score, MATE_BOUND);
    EXPECT_EQ(second.depth, 2);
    EXPECT_EQ(second.score, MATE_SCORE - 1);
    EXPECT_NE(lines[2].find("  a1a8"), std::string::npos) << lines[2];
    EXPECT_STREQ(format_move(pv_line[0][0]).text, "a1a8");
    expect_unchanged(before, "mate in one");
}

// The root mated: in check, no legal move, one node: -10000 at ply 0.
TEST_F(Search, RootMatedPrintsOneLineAndNoMove)
{
    load_position("R5k1/5ppp/8/8/8/8/8/6K1 b - -");
    const Snapshot before = Snapshot::take();
    depth_limit = 6;
    EXPECT_EQ(search(OUTPUT_CONSOLE), "ply      nodes  score  pv\n"
                                      "  1          1  -10000 \n");
    EXPECT_EQ(pv_line[0][0], 0);
    expect_unchanged(before, "root mated");
}

// Stalemate at the root: every iteration is one node scoring 0, and a
// draw does not end the deepening.
TEST_F(Search, RootStalemateScoresZeroAtEveryDepth)
{
    load_position("7k/5Q2/6K1/8/8/8/8/8 b - -");
    const Snapshot before = Snapshot::take();
    depth_limit = 4;
    EXPECT_EQ(search(OUTPUT_CONSOLE), "ply      nodes  score  pv\n"
                                      "  1          1      0 \n"
                                      "  2          2      0 \n"
                                      "  3          3      0 \n"
                                      "  4          4      0 \n");
    EXPECT_EQ(pv_line[0][0], 0);
    expect_unchanged(before, "stalemate");
}

// No iteration: the header alone, and the first legal move of the list.
TEST_F(Search, DepthLimitZeroPrintsOnlyTheHeader)
{
    load_position(START_FEN);
    const Snapshot before = Snapshot::take();
    depth_limit = 0;
    EXPECT_EQ(search(OUTPUT_CONSOLE), "ply      nodes  score  pv\n");
    EXPECT_STREQ(format_move(pv_line[0][0]).text, "a2a3");
    EXPECT_EQ(search(OUTPUT_SILENT), "");
    EXPECT_STREQ(format_move(pv_line[0][0]).text, "a2a3");
    expect_unchanged(before, "depth limit 0");
}

TEST_F(Search, StartPositionTableToDepthFive)
{
    load_position(START_FEN);
    const Snapshot before = Snapshot::take();
    depth_limit = 5;
    const std::vector<std::string> lines = lines_of(search(OUTPUT_CONSOLE));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "ply      nodes  score  pv");
    for (int d = 1; d <= 5; d++) {
        const signature::Iteration &it = signature::START[d - 1];
        const TableLine t = parse_table_line(lines[d]);
        EXPECT_EQ(t.depth, d) << lines[d];
        EXPECT_EQ(t.nodes, it.nodes) << lines[d];
        EXPECT_EQ(t.score, it.score) << lines[d];
        EXPECT_EQ(lines[d], signature::console_line(it));
    }
    EXPECT_EQ(node_count, signature::START[4].nodes);
    EXPECT_EQ(format_move(pv_line[0][0]).text, signature::first_move(signature::START[4]));
    expect_unchanged(before, "start position depth 5");

    // The same search again, silent: the tables are cleared, so it is the
    // same search.
    EXPECT_EQ(search(OUTPUT_SILENT), "");
    EXPECT_EQ(node_count, signature::START[4].nodes);
    EXPECT_EQ(format_move(pv_line[0][0]).text, signature::first_move(signature::START[4]));
}

// The XBoard thinking line: depth, score, centiseconds, nodes, the line.
TEST_F(Search, PostOutputCarriesTheSameFigures)
{
    load_position(START_FEN);
    depth_limit = 3;
    const std::vector<std::string> lines = lines_of(search(OUTPUT_POST));
    ASSERT_EQ(lines.size(), 3u);
    for (int d = 1; d <= 3; d++) {
        const signature::Iteration &it = signature::START[d - 1];
        int depth = -1, score = 0, used = 0;
        long long centiseconds = -1, n = -1;
        ASSERT_EQ(std::sscanf(lines[d - 1].c_str(), "%d %d %lld %lld %n", &depth, &score, &centiseconds, &n, &used), 4)
            << lines[d - 1];
        EXPECT_EQ(depth, d);
        EXPECT_EQ(score, it.score);
        EXPECT_GE(centiseconds, 0);
        EXPECT_EQ(n, it.nodes);
        EXPECT_EQ(lines[d - 1].substr(static_cast<size_t>(used)), it.line);
    }
}

TEST_F(Search, BenchmarkPositionDepthFour)
{
    load_position(BENCHMARK_FEN);
    const Snapshot before = Snapshot::take();
    depth_limit = 4;
    const std::vector<std::string> lines = lines_of(search(OUTPUT_CONSOLE));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], signature::console_line(signature::BENCHMARK[3]));
    EXPECT_EQ(node_count, signature::BENCHMARK[3].nodes);
    expect_unchanged(before, "benchmark position depth 4");
}

// The benchmark's signature: any change to move generation, ordering,
// evaluation or search shows up in this count.
TEST_F(Search, BenchmarkSignature)
{
    // run_benchmark reopens book.txt in the current folder when it is done:
    // run it where there is none, and close the book afterwards.
    char folder[] = "/tmp/vexa_bench_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    char *previous = getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(chdir(folder), 0);
    load_position(START_FEN);  // makes the hash keys

    const std::string out = printed_by(run_benchmark);

    close_book_file();
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    rmdir(folder);

    EXPECT_EQ(node_count, signature::BENCH_NODES);
    EXPECT_NE(out.find("\nNodes: " + std::to_string(signature::BENCH_NODES) + "\n"), std::string::npos) << out;
    const std::string last_line = signature::console_line(signature::BENCHMARK[4]) + "\n";
    int tables = 0;
    for (size_t at = out.find(last_line); at != std::string::npos; at = out.find(last_line, at + 1))
        tables++;
    EXPECT_EQ(tables, 3) << out;
}

// time_limit_ms 0: the clock is read at the 1024th node, which is at or
// past the deadline.  From the start position depths 1-3 take 800 nodes
// and depth 4 would take 4216, so the time-out falls inside depth 4.  The
// node that sees it still finishes the child it is searching, and so does
// every node on that path: a few nodes more than 1024 at most.
static_assert(signature::START[2].nodes < CLOCK_CHECK_INTERVAL && CLOCK_CHECK_INTERVAL < signature::START[3].nodes,
              "the first clock check falls inside depth 4");

TEST_F(Search, TimeOutStopsAtTheClockCheck)
{
    load_position(START_FEN);
    const Snapshot before = Snapshot::take();
    time_limit_ms = 0;
    depth_limit = 30;
    const std::vector<std::string> lines = lines_of(search(OUTPUT_CONSOLE));
    EXPECT_TRUE(time_expired);
    EXPECT_GE(node_count, CLOCK_CHECK_INTERVAL);
    EXPECT_LE(node_count, CLOCK_CHECK_INTERVAL + 2 * PLY_LIMIT);
    ASSERT_EQ(lines.size(), 4u);
    for (int d = 1; d <= 3; d++)
        EXPECT_EQ(lines[d], signature::console_line(signature::START[d - 1]));
    EXPECT_TRUE(is_legal_root_move(pv_line[0][0])) << format_move(pv_line[0][0]).text;
    expect_unchanged(before, "time-out at the start");
}

// A time-out can fall anywhere in the tree (null move, quiescence,
// check extension); whatever it interrupts must be unwound.
TEST_F(Search, TimeOutRestoresThePositionEverywhere)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    int positions = 0;
    time_limit_ms = 0;
    depth_limit = 30;
    for (const std::string &fen : suite_fens(suite)) {
        load_position(fen.c_str());
        const Snapshot before = Snapshot::take();
        search(OUTPUT_SILENT);
        EXPECT_TRUE(time_expired) << fen;
        EXPECT_LE(node_count, CLOCK_CHECK_INTERVAL + 2 * PLY_LIMIT) << fen;
        EXPECT_TRUE(is_legal_root_move(pv_line[0][0])) << fen << ": " << format_move(pv_line[0][0]).text;
        expect_unchanged(before, fen);
        positions++;
    }
    EXPECT_EQ(positions, 128);
}

// Eight queens a side: the quiescence search of the first root move alone
// outlasts 1024 nodes, so a deadline already passed ends the search before
// it has any move.  The engine still has one: the first legal move of the
// generated list (the a4 queen comes first in square order).
TEST_F(Search, DeadlineBeforeTheFirstMoveLeavesTheFirstLegalMove)
{
    struct Case {
        const char *fen;
        const char *move;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/qqqqqqqq/QQQQQQQQ/8/PPPPPPPP/RNBQKBNR w - -", "a4a5"},
        {"rnbqkbnr/pppppppp/8/qqqqqqqq/QQQQQQQQ/8/PPPPPPPP/RNBQKBNR b - -", "b8a6"},
    };
    for (const Case &c : cases) {
        load_position(c.fen);
        const Snapshot before = Snapshot::take();
        time_limit_ms = 0;
        depth_limit = 30;
        search(OUTPUT_SILENT);
        EXPECT_TRUE(time_expired) << c.fen;
        EXPECT_STREQ(format_move(pv_line[0][0]).text, c.move) << c.fen;
        expect_unchanged(before, c.fen);
    }
}

// Completed searches over the whole suite: the position comes back, and
// the chosen move is legal whenever there is one.
TEST_F(Search, CompletedSearchesRestoreThePosition)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    depth_limit = 3;
    for (const std::string &fen : suite_fens(suite)) {
        load_position(fen.c_str());
        const Snapshot before = Snapshot::take();
        search(OUTPUT_SILENT);
        EXPECT_FALSE(time_expired) << fen;
        EXPECT_TRUE(is_legal_root_move(pv_line[0][0])) << fen << ": " << format_move(pv_line[0][0]).text;
        expect_unchanged(before, fen);
    }
}

// The undo stack holds 400 moves.  At game_ply 399 the root may still
// play one (its children stop at once: the cap below the root is 399);
// at 400 the root itself has no room and returns its evaluation without
// a move.  The game is a cycle of knight moves, so it is full of
// repetitions; the root does not score those as draws.
TEST_F(Search, RootUndoStackCap)
{
    load_position(START_FEN);
    const Move cycle[4] = {
        make_move_value(62, 45, 0, 0),  // g1f3
        make_move_value(6, 21, 0, 0),   // g8f6
        make_move_value(45, 62, 0, 0),  // f3g1
        make_move_value(21, 6, 0, 0),   // f6g8
    };
    for (int i = 0; i < UNDO_STACK_SIZE - 1; i++) {
        ASSERT_TRUE(make_move(cycle[i % 4])) << "ply " << i;
        search_ply = 0;
    }
    generate_moves();
    ASSERT_EQ(game_ply, 399);
    ASSERT_GE(count_repetitions(), 1);
    depth_limit = 3;
    Snapshot before = Snapshot::take();
    search(OUTPUT_SILENT);
    EXPECT_TRUE(is_legal_root_move(pv_line[0][0])) << "game_ply 399: " << format_move(pv_line[0][0]).text;
    expect_unchanged(before, "game_ply 399");

    ASSERT_TRUE(make_move(cycle[(UNDO_STACK_SIZE - 1) % 4]));
    search_ply = 0;
    generate_moves();
    ASSERT_EQ(game_ply, 400);
    before = Snapshot::take();
    search(OUTPUT_SILENT);
    EXPECT_EQ(pv_line[0][0], 0);
    expect_unchanged(before, "game_ply 400");
}

// Positions the front ends can be given but no game reaches: no side to
// move, or no king.  A side without a king counts as in check, so it is
// mated at the root; nothing is played and nothing is left behind.
TEST_F(Search, PositionsWithoutSideOrKingsEndCleanly)
{
    const char *const fens[] = {
        "4k3/8/8/8/8/8/8/4K3",  // no side field
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "8/8/8/8/8/8/PPP5/8 w - -",  // no kings
        "8/8/8/3q4/8/8/PPP5/8 b - -",
        "4k3/8/8/8/8/8/PPP5/8 w - -",  // only the side to move lacks a king
        "",                            // empty board, no side
    };
    depth_limit = 5;
    for (const char *fen : fens) {
        load_position(fen);
        const Snapshot before = Snapshot::take();
        EXPECT_EQ(search(OUTPUT_CONSOLE), "ply      nodes  score  pv\n"
                                          "  1          1  -10000 \n")
            << "\"" << fen << "\"";
        EXPECT_EQ(pv_line[0][0], 0) << fen;
        expect_unchanged(before, fen);
    }
}

// The harnesses' ceilings (the fuzzers keep every search short with them)
// bound whatever budget a front end sets: a ceiling of depth 2 under a
// depth limit of 5, and a ceiling of no time under no time limit, which
// stops the search at its first clock check, inside depth 4.
TEST_F(Search, CeilingsBoundTheBudgets)
{
    struct Case {
        int depth_ceiling, time_ceiling_ms;
        size_t iterations;
    };
    const Case cases[] = {{2, INT_MAX, 2}, {INT_MAX, 0, 3}, {INT_MAX, INT_MAX, 5}};
    for (const Case &c : cases) {
        load_position(START_FEN);
        depth_limit = 5;
        search_depth_ceiling = c.depth_ceiling;
        search_time_ceiling_ms = c.time_ceiling_ms;
        const std::vector<std::string> lines = lines_of(search(OUTPUT_CONSOLE));
        search_depth_ceiling = INT_MAX;
        search_time_ceiling_ms = INT_MAX;
        ASSERT_EQ(lines.size(), c.iterations + 1) << c.depth_ceiling << " plies, " << c.time_ceiling_ms << " ms";
        EXPECT_EQ(lines.back(), signature::console_line(signature::START[c.iterations - 1]));
    }
}

// The search clock runs on the monotonic clock (time since boot here), not
// on the wall clock, which the system may set back or forward mid-search.
TEST(SearchClock, ReadsTheMonotonicClock)
{
    timespec before{}, after{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    const int64_t ms = get_ms();
    clock_gettime(CLOCK_MONOTONIC, &after);
    EXPECT_GE(ms, static_cast<int64_t>(before.tv_sec) * 1000 + before.tv_nsec / 1000000);
    EXPECT_LE(ms, static_cast<int64_t>(after.tv_sec) * 1000 + after.tv_nsec / 1000000);
}
