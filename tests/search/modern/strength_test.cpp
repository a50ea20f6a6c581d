// Weakened play: the node budget and the spread by strength, the choice
// among the lines, and a weakened search that plays a line within reach.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "search/modern/modern.h"
#include "search/modern/modern_support.h"
#include "search/modern/strength.h"
#include "support.h"

using namespace modern_tests;

// Weakened play: the node budget doubles every 150 points up to 2000
// (19,000 nodes there) and every 300 above, never under 40 nodes; the
// choice may stray 5 centipawns from the best line from 1800 up, more and
// more below.
namespace {

TEST(ModernStrength, NodeBudgetAndNoiseByElo)
{
    struct Case {
        int elo;
        long long nodes;
        int noise;
    } cases[] = {
        {2000, 19000, 5},
        {1850, 9500, 5},
        {2300, 38000, 5},
        {2600, 76000, 5},
        {2150, 26870, 5},
        {1700, 4750, 14},
        {1000, 187, 114},
        {1800, 7540, 5},
        {500, 40, 185},
        // Just below 1800 the spread does not fall under that of 1800.
        {1799, 7505, 5},
        {1765, 6414, 5},
        {1758, 6210, 6},
    };
    for (const Case &c : cases) {
        const StrengthLimits l = strength_limits(c.elo);
        EXPECT_EQ(l.nodes, c.nodes) << c.elo;
        EXPECT_EQ(l.noise, c.noise) << c.elo;
    }
    // Weaker, never less noise.
    for (int elo = MODERN_MIN_ELO + 1; elo <= MODERN_MAX_ELO; elo++)
        EXPECT_LE(strength_limits(elo).noise, strength_limits(elo - 1).noise) << elo;
}

// How often each line is chosen in many draws.
std::vector<int> choices(std::initializer_list<int> scores, int noise, int draws)
{
    const std::vector<int> s(scores);
    std::vector<int> count(s.size(), 0);
    uint32_t state = 12345;
    for (int k = 0; k < draws; k++) {
        const int choice = weakened_choice(s.data(), static_cast<int>(s.size()), noise, state);
        EXPECT_GE(choice, 0);
        EXPECT_LT(choice, static_cast<int>(s.size()));
        if (choice >= 0 && choice < static_cast<int>(s.size()))
            count[choice]++;
    }
    return count;
}

// A line more than twice the noise below the best is never chosen; within
// reach, a line is chosen in proportion to noise / (noise + 2 * loss): the
// best three times as often as one 5 cp below it at a noise of 5.
TEST(ModernStrength, ChoiceAmongTheLinesWithinReach)
{
    const std::vector<int> near = choices({100, 95, 50, -300}, 5, 4000);
    EXPECT_EQ(near[2], 0);
    EXPECT_EQ(near[3], 0);
    EXPECT_GT(near[1], 0);
    const double ratio = static_cast<double>(near[0]) / near[1];
    EXPECT_GT(ratio, 2.6);
    EXPECT_LT(ratio, 3.4);
    // Exactly twice the noise is still within reach, one more is not.
    const std::vector<int> wide = choices({0, -100, -228, -229}, 114, 4000);
    EXPECT_GT(wide[0], wide[1]);
    EXPECT_GT(wide[1], wide[2]);
    EXPECT_GT(wide[2], 0);
    EXPECT_EQ(wide[3], 0);
    // One line, or lines all out of reach: the best.
    EXPECT_EQ(choices({40}, 5, 10)[0], 10);
    EXPECT_EQ(choices({40, -400, -800}, 5, 50)[0], 50);
}

// The lines heard at the last depth of a search, by multipv, before the
// last report; and the last report, the line of the move played.
int line_scores[MODERN_MAX_MULTIPV + 1];
Move line_moves[MODERN_MAX_MULTIPV + 1];
int lines_heard = 0;
int depth_of_lines = 0;
struct Heard {
    int depth, multipv, score;
    Move move, reply;
};
std::vector<Heard> reports_heard;

void record_lines(const SearchContext &, const SearchReport &r, void *)
{
    if (r.bound == BOUND_EXACT)
        reports_heard.push_back(
            {r.depth, r.multipv, r.score, r.line_length > 0 ? r.line[0] : 0, r.line_length > 1 ? r.line[1] : 0});
}

// The iterations' lines from the reports before the last one.
void sort_out_lines()
{
    depth_of_lines = lines_heard = 0;
    for (size_t k = 0; k + 1 < reports_heard.size(); k++) {
        const Heard &h = reports_heard[k];
        if (h.depth != depth_of_lines) {
            depth_of_lines = h.depth;
            lines_heard = 0;
        }
        line_scores[h.multipv] = h.score;
        line_moves[h.multipv] = h.move;
        lines_heard = h.multipv > lines_heard ? h.multipv : lines_heard;
    }
}

struct WeakRun {
    Move move;
    int score;
    long long nodes;
    Move completed_first;
    Move reply;  // the second move of the line played
};

WeakRun weak_search(ModernSearch &ms, const char *fen)
{
    load_position(fen);
    SearchContext &search = context();
    search.depth_limit = 30;
    search.time_limit_ms = 5000;  // far more than the budget takes
    search.search_root_move_count = 0;
    ModernRequest request;
    search.hooks.report = record_lines;
    reports_heard.clear();
    modern_search_position(pos, search, ms, request);
    search.hooks = {};
    sort_out_lines();
    return {search.result.move, search.result.completed_score, search.node_count,
            search.result.completed_line_length > 0 ? search.result.completed_line[0] : 0,
            search.result.line_length > 1 ? search.result.line[1] : 0};
}

// A weakened search stops at its node budget, weighs at least three lines
// and plays one within reach of the best (a different one now and then),
// with the score and the line of the move it plays; or the better move the
// iteration its budget cut short had found.  Its last report, as line 1,
// is the line of the move it plays.
TEST(ModernStrength, WeakenedSearchPlaysALineWithinReach)
{
    int strayed = 0;  // below 1800: moves other than the best line's
    for (const int elo : {1000, 1500, 1799, 2600}) {
        ModernSettings settings;
        settings.limit_strength = true;
        settings.elo = elo;
        ModernSearch *ms = create_modern_search(settings);
        ASSERT_NE(ms, nullptr);
        SCOPED_TRACE(elo);
        const StrengthLimits limits = strength_limits(elo);
        int not_best = 0;
        for (int k = 0; k < 12; k++) {
            clear_modern_search(*ms);
            const WeakRun run = weak_search(*ms, START_FEN);
            ASSERT_GE(run.nodes, limits.nodes);
            ASSERT_LE(run.nodes, limits.nodes + 8);
            ASSERT_GE(lines_heard, 3);
            ASSERT_FALSE(reports_heard.empty());
            const Heard &last = reports_heard.back();
            EXPECT_EQ(last.multipv, 1);
            EXPECT_EQ(last.move, run.move);
            EXPECT_EQ(last.reply, run.reply);
            if (run.completed_first != run.move) {
                // The iteration the budget cut short had found a better
                // move than the completed one's best: that move, with the
                // completed iteration's result as it was.
                EXPECT_TRUE(is_legal_root_move(run.move));
                EXPECT_EQ(run.completed_first, line_moves[1]);
                EXPECT_EQ(run.score, line_scores[1]);
                continue;
            }
            // One of the completed iteration's lines, with its score.
            int chosen = 0;
            for (int line = 1; line <= lines_heard; line++)
                if (line_moves[line] == run.move)
                    chosen = line;
            ASSERT_GT(chosen, 0) << text_of(run.move);
            EXPECT_GE(line_scores[chosen], line_scores[1] - 2 * limits.noise);
            EXPECT_EQ(run.score, line_scores[chosen]);
            not_best += chosen != 1;
        }
        if (elo < 1800)
            strayed += not_best;
        // A queen to take: every other move is far out of reach.
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(text_of(weak_search(*ms, queen_hangs).move), "g1h3");
        destroy_modern_search(ms);
    }
    // Below 1800 the choice strays now and then (about two searches in
    // three at 1000 Elo where the three lines stand within 6 cp).
    EXPECT_GT(strayed, 0);
}

}  // namespace
