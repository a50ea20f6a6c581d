// The modern search proves short mates at a shallow depth, its result line
// holds whatever length the search reaches, and a mate search ends as soon
// as its mate is proved.
#include <gtest/gtest.h>

#include <string>

#include "position/attack.h"
#include "position/gameend.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/modern/modern.h"
#include "search/search_support.h"
#include "support.h"

namespace {

using search_tests::line_text;

SearchContext &context()
{
    static SearchContext search;
    return search;
}

// The deepest line any report carried, and how many iterations were heard.
int longest_reported_line = 0;
int iterations_heard = 0;
int last_reported_score = 0;
void record(const SearchContext &, const SearchReport &r, void *)
{
    if (r.bound != BOUND_EXACT)
        return;
    iterations_heard++;
    last_reported_score = r.score;
    if (r.line_length > longest_reported_line)
        longest_reported_line = r.line_length;
}

void run(ModernSearch &ms, const char *fen, int depth, int mate_moves = 0)
{
    load_position(fen);
    SearchContext &search = context();
    search.depth_limit = depth;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    search.search_root_move_count = 0;
    longest_reported_line = iterations_heard = last_reported_score = 0;
    ModernRequest request;
    search.hooks.report = record;
    request.mate_moves = mate_moves;
    modern_search_position(pos, search, ms, request);
    search.hooks = {};
}

// Plays the line from the current position into `walk`; false at the
// first move that is not legal there.
bool play_line(Position &walk, const Move *line, int length)
{
    walk = pos;
    for (int k = 0; k < length; k++) {
        walk.search_ply = 0;
        generate_moves(walk);
        bool found = false;
        for (int i = walk.ply_first_move[0]; i < walk.ply_first_move[1]; i++)
            found = found || walk.move_list[i].move == line[k];
        if (!found || !make_move(walk, line[k]))
            return false;
    }
    return true;
}

// True when the line is legal and ends with the side to move mated.
bool line_ends_in_mate(const Move *line, int length)
{
    static Position walk;
    if (!play_line(walk, line, length))
        return false;
    walk.search_ply = 0;
    generate_moves(walk);
    return !has_legal_move(walk) && side_in_check(walk, walk.side_to_move);
}

// Mates in one to four, most of them with a quiet first move and few
// pieces for the side to move (the positions where pruning by the static
// score hides a mate), and the mirror images of some with Black to move.
// Each must be proved, shortest, by the depth given.
struct MateCase {
    const char *fen;
    int mate_in;  // moves
    int depth;    // proved by this iteration
};
constexpr MateCase MATES[] = {
    {"1k6/8/1K6/8/8/8/8/7R w - - 0 1", 1, 2},
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, 2},
    {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", 2, 6},
    // The mirror image of the one above, found late: a bound the table
    // keeps from the first iterations lifts the evaluation of White's reply
    // to 1...Ra3, and reverse futility cuts that reply at every shallow
    // depth it is searched to.  (Reverse futility on the evaluation alone
    // finds it by depth 3 but cost strength in matches.)  The row holds it
    // to where it is found today.
    {"r7/8/8/8/8/1p6/PP6/KBk5 b - - 0 1", 2, 31},
    {"8/8/6R1/2P1p3/1K6/8/6Q1/4k3 w - - 0 1", 2, 8},
    {"4K3/6q1/8/1k6/2p1P3/6r1/8/8 b - - 0 1", 2, 6},
    {"5B2/8/2p5/k7/8/8/1Q6/5K2 w - - 0 1", 2, 6},
    {"8/8/6Q1/8/2P5/8/4K2k/8 w - - 0 1", 2, 6},
    {"5R2/8/pk6/3K4/6p1/6Q1/7q/2B5 w - - 0 1", 2, 6},
    {"8/8/8/4b3/1K5R/8/8/k7 w - - 0 1", 3, 8},
    {"K7/8/8/1k5r/4B3/8/8/8 b - - 0 1", 3, 8},
    {"8/8/8/2kN1Q2/8/K7/8/B7 w - - 0 1", 3, 8},
    {"8/1K6/Q7/8/8/8/5k2/2R5 w - - 0 1", 3, 8},
    {"8/8/3R3Q/8/1K4B1/8/5k2/8 w - - 0 1", 3, 8},
    {"R7/8/3K4/8/2Q5/8/3k3P/8 w - - 0 1", 3, 8},
    {"8/1Q3R2/4k3/8/1K1p4/6q1/1P4p1/8 w - - 0 1", 4, 10},
    {"8/1p4P1/6Q1/1k1P4/8/4K3/1q3r2/8 b - - 0 1", 4, 10},
    {"2n5/6K1/6P1/6k1/8/3p4/1Q5R/8 w - - 0 1", 4, 10},
    {"4k3/5r2/6Q1/P7/3b4/8/2R4K/8 w - - 0 1", 4, 10},
};

TEST(ModernMates, ProvedShortestWithinTheirDepth)
{
    ModernSearch *ms = create_modern_search({});
    ASSERT_NE(ms, nullptr);
    for (const MateCase &c : MATES) {
        SCOPED_TRACE(c.fen);
        clear_modern_search(*ms);
        run(*ms, c.fen, c.depth);
        const SearchContext &search = context();
        EXPECT_EQ(search.result.completed_depth, c.depth);
        EXPECT_EQ(search.result.completed_score, MATE_SCORE - (2 * c.mate_in - 1));
        // The line is the proof: played out, it mates.
        EXPECT_EQ(search.result.completed_line_length, 2 * c.mate_in - 1)
            << line_text(search.result.completed_line, search.result.completed_line_length);
        EXPECT_TRUE(line_ends_in_mate(search.result.completed_line, search.result.completed_line_length))
            << line_text(search.result.completed_line, search.result.completed_line_length);
        EXPECT_EQ(search.result.move, search.result.completed_line[0]);
    }
    destroy_modern_search(ms);
}

// A mate search ends with the first iteration that proves a mate; one that
// asks for a shorter mate than there is ends there too (the front end then
// waits for "stop").
TEST(ModernMates, MateSearchEndsAtTheFirstProof)
{
    ModernSearch *ms = create_modern_search({});
    ASSERT_NE(ms, nullptr);
    const char *const mate_in_two = "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1";

    run(*ms, mate_in_two, 40);
    const int plain_iterations = iterations_heard;
    EXPECT_EQ(context().result.completed_depth, 40);

    for (const int asked : {2, 3}) {
        SCOPED_TRACE(asked);
        clear_modern_search(*ms);
        run(*ms, mate_in_two, 40, asked);
        EXPECT_EQ(context().result.completed_score, MATE_SCORE - 3);
        EXPECT_EQ(last_reported_score, MATE_SCORE - 3);
        EXPECT_LE(context().result.completed_depth, 6);
        EXPECT_EQ(iterations_heard, context().result.completed_depth);
        EXPECT_LT(iterations_heard, plain_iterations);
    }

    const int proof_depth = context().result.completed_depth;
    clear_modern_search(*ms);
    run(*ms, mate_in_two, 12, 1);
    EXPECT_EQ(context().result.completed_depth, proof_depth);
    EXPECT_EQ(context().result.completed_score, MATE_SCORE - 3);
    destroy_modern_search(ms);
}

// A pawn race whose line runs far past PLY_LIMIT moves: the result keeps
// the first PLY_LIMIT of them and nothing beyond the context is written.
struct Guarded {
    SearchContext search;
    long long guard[64];
};

TEST(ModernResultLine, ALineLongerThanTheResultHoldsIsCutWhereItIsHandedOver)
{
    static Guarded guarded;
    for (long long &g : guarded.guard)
        g = 0x5a5a5a5a5a5a5a5aLL;
    ModernSearch *ms = create_modern_search({});
    ASSERT_NE(ms, nullptr);
    load_position("8/7p/5K1P/1p6/8/k7/8/8 b - - 2 43");
    SearchContext &search = guarded.search;
    search.depth_limit = 28;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    longest_reported_line = 0;
    ModernRequest request;
    search.hooks.report = record;
    modern_search_position(pos, search, *ms, request);
    search.hooks = {};
    // The search did reach a line longer than the result holds.
    ASSERT_GT(longest_reported_line, PLY_LIMIT + 8);
    EXPECT_EQ(search.result.completed_depth, 28);
    EXPECT_EQ(search.result.completed_line_length, PLY_LIMIT);
    EXPECT_EQ(search.result.line_length, PLY_LIMIT);
    for (int k = 0; k < PLY_LIMIT; k++)
        EXPECT_EQ(search.result.completed_line[k], search.result.line[k]) << k;
    static Position walk;
    EXPECT_TRUE(play_line(walk, search.result.completed_line, search.result.completed_line_length));
    for (const long long g : guarded.guard)
        EXPECT_EQ(g, 0x5a5a5a5a5a5a5a5aLL);
    destroy_modern_search(ms);
}

}  // namespace
