// A search plays thousands of moves on the position it is handed and passes
// the turn in its null moves: it must hand the position back exactly as it
// found it, the game history below it included.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "kept_state.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/verify.h"
#include "search/classic/classic.h"
#include "support.h"

namespace {

// The search's context and tables (too big for the stack).
SearchContext search;
ClassicSearch classic;

}  // namespace

// Long random games with a short search every 40 plies: after each search
// the position must be as before, its move one of the legal ones, and
// taking the whole game back must still retrace it.
TEST(PositionSearch, RandomGamesSurviveTheSearch)
{
    const char *const starts[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "rnbqkbnr/ppppp1pp/7n/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
    };
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    search.depth_limit = 3;
    FaultLog log;
    int moves_played = 0, searches = 0;
    for (int seed = 1; seed <= 8; seed++) {
        for (const char *fen : starts) {
            std::mt19937 random(seed);
            load_position(fen);
            std::vector<PositionSnapshot> path;
            for (int ply = 0; ply < 250 && pos.game_ply < UNDO_STACK_SIZE - PLY_LIMIT; ply++) {
                // The front ends count search plies from each game position.
                pos.search_ply = 0;
                const std::vector<Move> moves = legal_moves();
                if (ply % 40 == 39) {
                    const PositionSnapshot before = PositionSnapshot::take();
                    search_position(pos, search, classic);
                    searches++;
                    if (!(PositionSnapshot::take() == before))
                        log.note("the search did not leave the position as it was");
                    const Move chosen = search.result.move;
                    if (moves.empty() ? chosen != 0 : std::find(moves.begin(), moves.end(), chosen) == moves.end())
                        log.note("the search chose " + std::to_string(chosen) + ", not a legal move");
                }
                if (moves.empty())
                    break;
                path.push_back(PositionSnapshot::take());
                make_move(pos, moves[random() % moves.size()]);
                moves_played++;
                log.check_position("after a game move");
            }
            while (!path.empty()) {
                pos.search_ply = 1;  // each game move was made from search ply 0
                take_back(pos);
                if (!(PositionSnapshot::take() == path.back()))
                    log.note("taking back the game did not retrace it");
                path.pop_back();
            }
        }
    }
    EXPECT_GT(moves_played, 5000);
    EXPECT_GT(searches, 100);
    EXPECT_EQ(log.faults, 0) << log.first;
}
