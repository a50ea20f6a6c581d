// The exchange evaluation of the modern search: each case is a move with
// the material it wins when both sides take back on its square with their
// least valuable piece, each free to stop, and the answer of see_at_least
// at thresholds on both sides of that value.
#include "position/see.h"
#include "support.h"

namespace {

struct Threshold {
    int threshold;
    bool at_least;
};

struct ExchangeCase {
    const char *fen;
    const char *move;
    Threshold answers[4];
    int count;
};

// Values: pawn 100, knight 320, bishop 330, rook 500, queen 950.
const ExchangeCase cases[] = {
    // exd5 takes a knight nothing defends: +320.
    {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", {{320, true}, {321, false}, {0, true}, {-100, true}}, 4},
    // Qxd6 takes a pawn the c7 pawn defends: +100 - 950 = -850.
    {"4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1", "d1d6", {{-850, true}, {-849, false}, {0, false}, {100, false}}, 4},
    // Rxd5 cxd5 exd5 Qxd5: Black takes back with the pawn first, not the
    // queen: 320 - 500 + 100 - 100 = -180 (were the queen to take first,
    // exd5 would win her and Black would not take at all: +320).
    {"3q2k1/8/2p5/3n4/4P3/8/8/3RK3 w - - 0 1", "d1d5", {{-180, true}, {-179, false}, {0, false}, {320, false}}, 4},
    // exd5 cxd5 Rxd5 and White stops before Qxd5: 320 - 100 + 100 = 320
    // at the third capture, but Black answers that with Qxd5 (-180), so
    // White stops after cxd5: +220.
    {"3q2k1/8/2p5/3n4/4P3/8/8/3RK3 w - - 0 1", "e4d5", {{220, true}, {221, false}, {0, true}, {320, false}}, 4},
    // Rxd5 cxd5 Bxd5 Qxd5 Qxd5 Kxd5: White takes back with the bishop
    // before the queen, so Black's queen takes a bishop and the king then
    // the queen: 500 - 500 + 100 - 330 + 950 - 950, and White, no better
    // off at any later point, stops after cxd5: 0.  (Were the queen to
    // leave the board in the bishop's place, the bishop would take twice,
    // the king would win only a bishop, and the exchange would give 100.)
    {"3Q4/8/2p1k3/q2r4/8/5B2/8/3R3K w - - 0 1", "d1d5", {{0, true}, {1, false}, {100, false}, {-1, true}}, 4},
    // Rxd5 Rxd5 Rxd5: the rook behind joins once the first has gone: +320
    // (without it Rxd5 Rxd5 leaves -180).
    {"3r2k1/8/8/3n4/8/8/3R4/3RK3 w - - 0 1", "d2d5", {{320, true}, {321, false}, {0, true}, {-180, true}}, 4},
    // Rxd5 Rxd5 Rxd5 Qxd5: Black's queen behind its rook joins as well:
    // 320 - 500 + 500 - 500, so White gets no more than -180.
    {"3q2k1/3r4/8/3n4/8/8/3R4/3RK3 w - - 0 1", "d2d5", {{-180, true}, {-179, false}, {0, false}, {320, false}}, 4},
    // Bxd5 exd5 Qxd5: the queen behind the bishop on the diagonal joins:
    // 320 - 330 + 100 = 90 (without her: -10).
    {"6k1/8/4p3/3n4/8/1B6/Q7/4K3 w - - 0 1", "b3d5", {{90, true}, {91, false}, {0, true}, {-10, true}}, 4},
    // The same for Black: Bxd4 exd4 Qxd4 = 90.
    {"4k3/q7/1b6/8/3N4/4P3/8/6K1 b - - 0 1", "b6d4", {{90, true}, {91, false}, {0, true}, {100, false}}, 4},
    // Rxd5: the king defends d5, but the c4 pawn guards it, so the king may
    // not take back: +100.
    {"8/8/4k3/3p4/2P5/8/8/3RK3 w - - 0 1", "d1d5", {{100, true}, {101, false}, {0, true}, {-400, true}}, 4},
    // Without the c4 pawn the king takes back: 100 - 500 = -400.
    {"8/8/4k3/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", {{-400, true}, {-399, false}, {0, false}, {100, false}}, 4},
    // A quiet rook move to a square the c5 pawn takes: -500; to a safe one: 0.
    {"4k3/8/8/2p5/8/8/8/3RK3 w - - 0 1", "d1d4", {{-500, true}, {-499, false}, {0, false}, {-600, true}}, 4},
    {"4k3/8/8/2p5/8/8/8/3RK3 w - - 0 1", "d1d3", {{0, true}, {1, false}, {-1, true}, {100, false}}, 4},
    // En passant, a promotion and castling count as even exchanges.
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", {{0, true}, {1, false}, {-1, true}, {100, false}}, 4},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", {{0, true}, {1, false}, {-1, true}, {850, false}}, 4},
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", {{0, true}, {1, false}, {-1, true}, {-500, true}}, 4},
};

TEST(ModernExchange, AnswersEachThresholdOfEachExchange)
{
    for (const ExchangeCase &c : cases) {
        load_position(c.fen);
        const Move m = find_root_move(c.move);
        ASSERT_NE(m, 0) << c.fen << " " << c.move;
        for (int k = 0; k < c.count; k++)
            EXPECT_EQ(see_at_least(pos, m, c.answers[k].threshold), c.answers[k].at_least)
                << c.fen << " " << c.move << " at " << c.answers[k].threshold;
    }
}

}  // namespace
