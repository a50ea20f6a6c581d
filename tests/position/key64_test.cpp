// The modern search's 64-bit keys: the key kept move by move must equal the
// key computed from scratch after every move, pass and take-back, and the
// parts of a position that the key stands for must each change it.
#include <fstream>

#include "position/key64.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "support.h"

namespace {

struct KeyWalk {
    long long moves = 0;
    long long faults = 0;
    std::string first_fault;

    void note(bool ok, const char *what, Move m)
    {
        if (ok)
            return;
        if (faults++ == 0) {
            char text[160];
            snprintf(text, sizeof text, "%s after %c%c%c%c (flags %d) in %s", what, 'a' + file_of(move_from(m)),
                     '8' - row_of(move_from(m)), 'a' + file_of(move_to(m)), '8' - row_of(move_to(m)), move_flags(m),
                     fen_text().c_str());
            first_fault = text;
        }
    }
    static std::string fen_text()
    {
        char buffer[128];
        write_fen(pos, buffer);
        return buffer;
    }
};

// Every legal move to the given depth: the incremental key against the key
// from scratch after the move, after a pass in the new position, and after
// the take-back.
void walk_keys(int depth, uint64_t key, KeyWalk &w)
{
    if (depth == 0)
        return;
    generate_moves(pos);
    for (int i = pos.ply_first_move[pos.search_ply]; i < pos.ply_first_move[pos.search_ply + 1]; i++) {
        const Move m = pos.move_list[i].move;
        const uint64_t next = modern_key_after(pos, key, m);
        if (!make_move(pos, m))
            continue;
        w.moves++;
        w.note(next == modern_key(pos), "the kept key differs", m);
        TurnPassRecord record;
        const uint64_t passed = modern_key_after_pass(pos, next);
        pass_turn(pos, record);
        w.note(passed == modern_key(pos), "the key after a pass differs", m);
        restore_turn(pos, record);
        walk_keys(depth - 1, next, w);
        take_back(pos);
        w.note(key == modern_key(pos), "the key after the take-back differs", m);
    }
}

TEST(ModernKeys, KeptKeyEqualsFreshKeyOverThePerftSuite)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    KeyWalk w;
    int positions = 0;
    for (const std::string &fen : suite_fens(suite)) {
        load_position(fen.c_str());
        walk_keys(3, modern_key(pos), w);
        positions++;
    }
    EXPECT_EQ(w.faults, 0) << w.first_fault;
    EXPECT_GT(positions, 100);
    // The walk went through the whole suite, whose positions hold every
    // kind of move: castlings, en-passant captures, promotions with and
    // without a capture.
    EXPECT_GT(w.moves, 500000);
}

// One case for each kind of move, for each part of the key it changes: the
// kept key after it equals the fresh one and differs from the key before.
TEST(ModernKeys, EachKindOfMoveChangesTheKeyAsAFreshKeyDoes)
{
    struct Case {
        const char *fen;
        const char *move;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1f3"},       // a quiet piece move
        {"4k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1", "c3d5"},     // a capture
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4"},       // a double push
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6"},     // en passant
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3"},     // en passant for Black
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n"},       // a promotion
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q"},     // a promotion with a capture
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1"},  // castling short
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8"},  // castling long, Black
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8"},  // a rook takes a rook: two rights go
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2"},  // a rook move: one right goes
        {"4k3/8/8/8/3pP3/8/8/R3K3 b Q e3 0 1", "e8d8"},    // a move that ends an en-passant chance
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        load_position(c.fen);
        const uint64_t before = modern_key(pos);
        const Move m = find_root_move(c.move);
        ASSERT_NE(m, 0);
        const uint64_t kept = modern_key_after(pos, before, m);
        ASSERT_TRUE(make_move(pos, m));
        EXPECT_EQ(kept, modern_key(pos));
        EXPECT_NE(kept, before);
        take_back(pos);
        EXPECT_EQ(modern_key(pos), before);
    }
}

// Positions alike in all but one part of the key have different keys.
TEST(ModernKeys, SideCastlingRightsAndEnPassantFileEachCount)
{
    struct Pair {
        const char *a, *b;
    } pairs[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kk - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w Qq - 0 1"},
        {"4k3/8/8/3pPp2/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3pPp2/8/8/8/4K3 w - f6 0 1"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", "4k3/8/8/8/8/8/8/4KB2 w - - 0 1"},
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", "4k3/8/8/8/8/8/8/4Kn2 w - - 0 1"},
    };
    for (const Pair &p : pairs) {
        load_position(p.a);
        const uint64_t a = modern_key(pos);
        load_position(p.b);
        EXPECT_NE(a, modern_key(pos)) << p.a << " / " << p.b;
    }
}

// An en-passant square stays in the key whether or not a pawn of the side
// to move could take there: after 1. e4 the key holds the e-file, although
// no black pawn stands beside e4, so that the position is not the one
// reached with the same pieces and no en-passant square.  The table then
// misses such a transposition, which costs a little work and nothing else.
TEST(ModernKeys, AnEnPassantSquareNoPawnCanUseStillCounts)
{
    load_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const uint64_t start = modern_key(pos);
    const Move e4 = find_root_move("e2e4");
    const uint64_t kept = modern_key_after(pos, start, e4);
    ASSERT_TRUE(make_move(pos, e4));
    EXPECT_EQ(pos.ep_square, square_of("e3"));
    EXPECT_EQ(kept, modern_key(pos));
    const uint64_t with_square = modern_key(pos);
    load_position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(modern_key(pos), with_square);
    load_position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_NE(modern_key(pos), with_square);
    EXPECT_EQ(modern_key(pos) ^ modern_keys.ep_file[file_of(square_of("e3"))], with_square);
}

// A pass swaps the side and drops the en-passant file, nothing more.
TEST(ModernKeys, APassSwapsTheSideAndDropsTheEnPassantFile)
{
    load_position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const uint64_t key = modern_key(pos);
    TurnPassRecord record;
    pass_turn(pos, record);
    const uint64_t passed = modern_key(pos);
    restore_turn(pos, record);
    EXPECT_EQ(modern_key_after_pass(pos, key), passed);
    EXPECT_EQ(passed, key ^ modern_keys.side ^ modern_keys.ep_file[file_of(square_of("d6"))]);
    load_position("4k3/8/8/3pP3/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(modern_key(pos), passed);
}

}  // namespace
