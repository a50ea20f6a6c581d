// The position hash: what it covers, what it leaves out, and that moves
// keep it equal to a fresh computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/hash.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/verify.h"
#include "support.h"

namespace {

int hash_after(const char *fen, const std::vector<const char *> &moves)
{
    load_position(fen);
    for (const char *m : moves)
        if (!play(m)) {
            ADD_FAILURE() << "cannot play " << m;
            return 0;
        }
    return pos.position_hash;
}

int hash_of_fen(const char *fen)
{
    load_position(fen);
    return pos.position_hash;
}

}  // namespace

// The keys are constants drawn at compile time; they must be the keys the
// engine has always used: the C library's rand() after srand(0), 32 draws a
// key (draw i shifted left by i and XOR-ed), the pieces' keys by colour,
// piece and square first, then the side's, then the en-passant keys.
TEST(Hash, KeysAreTheDrawsOfTheCLibraryGenerator)
{
    srand(0);
    const auto draw = [] {
        uint32_t key = 0;
        for (int i = 0; i < 32; i++)
            key ^= static_cast<uint32_t>(rand()) << i;
        return static_cast<int>(key);
    };
    std::vector<int> drawn, stored;
    for (int colour = 0; colour < 2; colour++)
        for (int piece = 0; piece < 6; piece++)
            for (int sq = 0; sq < 64; sq++) {
                drawn.push_back(draw());
                stored.push_back(zobrist_piece[colour][piece][sq]);
            }
    drawn.push_back(draw());
    stored.push_back(zobrist_side);
    for (int sq = 0; sq < 64; sq++) {
        drawn.push_back(draw());
        stored.push_back(zobrist_ep[sq]);
    }
    ASSERT_EQ(stored.size(), 2u * 6 * 64 + 1 + 64);
    const auto differ = std::mismatch(drawn.begin(), drawn.end(), stored.begin());
    EXPECT_TRUE(differ.first == drawn.end())
        << "key " << (differ.first - drawn.begin()) << " is " << *differ.second << ", rand() gives " << *differ.first;
    // The keys tell squares apart: no two are the same, none is 0.
    std::set<int> distinct(stored.begin(), stored.end());
    EXPECT_EQ(distinct.size(), stored.size());
    EXPECT_EQ(distinct.count(0), 0u);
}

TEST(Hash, MakeAndTakeBackRestoreEveryMoveOfTheSuite)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    for (const std::string &fen : suite_fens(suite)) {
        load_position(fen.c_str());
        const int before = pos.position_hash;
        ASSERT_EQ(before, hash_of_position(pos)) << fen;
        for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
            const Move m = pos.move_list[i].move;
            if (!make_move(pos, m)) {
                EXPECT_EQ(pos.position_hash, before) << fen << " refused move " << m;
                continue;
            }
            EXPECT_EQ(pos.position_hash, hash_of_position(pos)) << fen << " move " << m;
            EXPECT_NE(pos.position_hash, before) << fen << " move " << m;
            take_back(pos);
            EXPECT_EQ(pos.position_hash, before) << fen << " move " << m;
            EXPECT_EQ(hash_of_position(pos), before) << fen << " move " << m;
        }
    }
}

TEST(Hash, TranspositionsMeet)
{
    const int a = hash_after(START_FEN, {"g1f3", "g8f6", "b1c3", "b8c6"});
    const int b = hash_after(START_FEN, {"b1c3", "b8c6", "g1f3", "g8f6"});
    const int c = hash_after(START_FEN, {"b1c3", "g8f6", "g1f3", "b8c6"});
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(a, hash_of_fen("r1bqkb1r/pppppppp/2n2n2/8/8/2N2N2/PPPPPPPP/R1BQKB1R w KQkq -"));
    // The same board reached with and without a double push last: the
    // passed square e6 is the only difference.
    const int f = hash_after(START_FEN, {"e2e3", "e7e5", "e3e4", "d7d6", "d2d4", "d6d5"});
    const int g = hash_after(START_FEN, {"e2e4", "d7d5", "d2d4", "e7e5"});
    EXPECT_EQ(f ^ g, zobrist_ep[20]);
    const int h = hash_after(START_FEN, {"e2e4", "d7d5", "d2d4", "e7e6", "g1f3", "e6e5"});
    const int i = hash_after(START_FEN, {"d2d4", "e7e5", "e2e4", "d7d6", "g1f3", "d6d5"});
    EXPECT_EQ(h, i);
}

TEST(Hash, CastlingRightsAreNotHashed)
{
    const int all = hash_of_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    EXPECT_EQ(hash_of_fen("r3k2r/8/8/8/8/8/8/R3K2R w - -"), all);
    EXPECT_EQ(hash_of_fen("r3k2r/8/8/8/8/8/8/R3K2R w Kq -"), all);
}

TEST(Hash, SideAndEnPassantDifferByTheirKeys)
{
    const int white = hash_of_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -");
    const int black = hash_of_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    const int black_ep = hash_of_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    ASSERT_EQ(pos.ep_square, 44);
    EXPECT_EQ(white ^ black, zobrist_side);
    EXPECT_EQ(black ^ black_ep, zobrist_ep[44]);
    // A dropped en-passant square leaves no trace in the hash.
    EXPECT_EQ(hash_of_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3"), white);
}

TEST(Hash, NoSideHashesLikeWhite)
{
    const int none = hash_of_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    ASSERT_EQ(pos.side_to_move, -1);
    EXPECT_EQ(none, hash_of_fen(START_FEN));
}

TEST(Hash, PiecesOnSquaresAreXoredIn)
{
    const int empty = hash_of_fen("8/8/8/8/8/8/8/8 w - -");
    EXPECT_EQ(empty, 0);
    const int one = hash_of_fen("8/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(one, zobrist_piece[WHITE][KING][60]);
    const int two = hash_of_fen("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(two, zobrist_piece[WHITE][KING][60] ^ zobrist_piece[BLACK][KING][4]);
}
