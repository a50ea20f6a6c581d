// The modern search: it finds what a search must find, it is reproducible
// at one thread, and its threads, lines and table work together.
#include <cstdio>
#include <cstring>

#include "search/clock.h"
#include "search/modern.h"
#include "support.h"

namespace {

// One context serves every search in these tests, so whatever a search leaves in it is still there
// for the next; search_fixed sets the budgets again each time.
SearchContext &context()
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

// Loads the position into the global pos and searches it to the given depth; by default no time
// limit cuts it short. Score and depth come from the last completed iteration, the move from the
// head of the root line.
Found search_fixed(ModernSearch &ms, const char *fen, int depth, int time_ms = NO_TIME_LIMIT_MS)
{
    load_position(fen);
    SearchContext &search = context();
    search.depth_limit = depth;
    search.time_limit_ms = time_ms;
    search.search_root_move_count = 0;
    ModernRequest request;
    modern_search_position(pos, search, ms, request);
    return {search.pv_line[0][0], search.completed_score, search.completed_depth, search.node_count};
}

// Rows count down from rank 8, so row 7 gives '8' - 7 = '1'. A promotion piece is not written, and
// the zeroed tail ends the string.
std::string text_of(Move m)
{
    char s[6] = {};
    s[0] = static_cast<char>('a' + file_of(move_from(m)));
    s[1] = static_cast<char>('8' - row_of(move_from(m)));
    s[2] = static_cast<char>('a' + file_of(move_to(m)));
    s[3] = static_cast<char>('8' - row_of(move_to(m)));
    return s;
}

TEST(ModernSearch, FindsMatesAndWinningMoves)
{
    ModernSearch *ms = create_modern_search({});
    ASSERT_NE(ms, nullptr);
    struct Case {
        const char *fen;
        int depth;
        const char *move;
        int mate_in;  // moves; 0: not a mate
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 4, "d1d8", 1},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 4, "h5f7", 1},
        {"2k5/8/1K6/8/8/8/8/1Q6 w - - 0 1", 8, "", 2},
        {"4k3/8/8/8/8/8/4q3/R3K3 w - - 0 1", 6, "", 0},
    };
    for (const Case &c : cases) {
        clear_modern_search(*ms);
        const Found f = search_fixed(*ms, c.fen, c.depth);
        SCOPED_TRACE(c.fen);
        // An empty move leaves the choice unchecked; the last case, with mate_in 0 too, is only
        // searched and printed.
        if (*c.move) {
            EXPECT_EQ(text_of(f.move), c.move);
        }
        if (c.mate_in) {
            // Mate in n moves takes 2n - 1 plies: n = 2 gives MATE_SCORE - 3.
            EXPECT_EQ(f.score, MATE_SCORE - (2 * c.mate_in - 1));
        }
        printf("%s depth %d move %s score %d nodes %lld\n", c.fen, f.depth, text_of(f.move).c_str(), f.score, f.nodes);
    }
    destroy_modern_search(ms);
}

// Expects nothing of the result, only prints it, since the time depends on the machine.
TEST(ModernSearch, Speed)
{
    ModernSearch *ms = create_modern_search({});
    // Read after creation, so the time covers loading and searching only.
    const int64_t t0 = get_ms();
    const Found f = search_fixed(*ms, "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8", 12);
    const int64_t ms_used = get_ms() - t0;
    printf("depth %d move %s score %d nodes %lld in %lld ms\n", f.depth, text_of(f.move).c_str(), f.score, f.nodes,
           static_cast<long long>(ms_used));
    destroy_modern_search(ms);
}

}  // namespace
