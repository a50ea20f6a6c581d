// The modern search with the network: the accumulators it keeps on its
// stack (made lazily, from the parent's, past null moves and castlings)
// give the very tree that accumulators made from scratch at every node
// give, and the hand-written evaluation is the one chosen by default.
#include <string>
#include <vector>

#include "eval/network/network.h"
#include "search/modern/modern.h"
#include "search/search_support.h"

namespace {

struct Searched {
    long long nodes;
    int score;
    Move move;
    bool operator==(const Searched &) const = default;
};

Searched search_with(ModernSearch &ms, const char *fen, int depth)
{
    SearchContext search;
    clear_modern_search(ms);
    load_position(fen);
    search.depth_limit = depth;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    search.search_root_move_count = 0;
    modern_search_position(pos, search, ms, ModernRequest{});
    return {search.node_count, search.result.completed_score, search.result.move};
}

// Middle games with both castlings to come, an en passant capture, a
// promotion, and an ending.
const char *const FENS[] = {
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 5",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "8/2P5/8/8/8/5k2/6p1/4K3 w - - 0 1",
    "8/5pk1/6p1/8/3R4/6P1/5PK1/2r5 b - - 0 1",
};

}  // namespace

// The shipped network, as the engine reads it.
Network &shipped_network()
{
    static Network *const net = [] {
        Network *n = new Network;
        char reason[160] = "";
        EXPECT_TRUE(network_read_embedded(*n, reason, sizeof reason)) << reason;
        return n;
    }();
    return *net;
}

TEST(ModernNetworkSearch, TheStackedAccumulatorsGiveTheTreeOfAccumulatorsFromScratch)
{
    ModernSettings settings;
    settings.use_network = true;
    ModernSearch *ms = create_modern_search(settings);
    ASSERT_NE(ms, nullptr);
    Network &net = shipped_network();
    set_modern_network(*ms, &net);
    for (const char *fen : FENS) {
        net.always_refresh = false;
        const Searched kept = search_with(*ms, fen, 7);
        net.always_refresh = true;
        const Searched fresh = search_with(*ms, fen, 7);
        net.always_refresh = false;
        EXPECT_EQ(kept, fresh) << fen << ": " << kept.nodes << " nodes against " << fresh.nodes;
        EXPECT_GT(kept.nodes, 1000) << fen;
    }
    destroy_modern_search(ms);
}

TEST(ModernNetworkSearch, TheHandWrittenEvaluationUnlessTheNetworkIsChosen)
{
    ModernSearch *hand = create_modern_search({});
    ModernSettings settings;
    settings.use_network = true;
    ModernSearch *network = create_modern_search(settings);
    ASSERT_TRUE(hand && network);
    set_modern_network(*network, &shipped_network());
    int differ = 0;
    for (const char *fen : FENS)
        differ += !(search_with(*hand, fen, 6) == search_with(*network, fen, 6));
    EXPECT_GE(differ, 4);
    // And back: the same search with the setting changed is the
    // hand-written one again.
    settings.use_network = false;
    ASSERT_TRUE(configure_modern_search(*network, settings));
    for (const char *fen : FENS)
        EXPECT_EQ(search_with(*hand, fen, 6), search_with(*network, fen, 6)) << fen;
    destroy_modern_search(hand);
    destroy_modern_search(network);
}
