// make_move and take_back: legality, the state a move leaves, and an exact
// restore afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "position/attack.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/verify.h"
#include "support.h"

namespace {

// A snapshot as text, the board one rank after another from a8.
std::string show(const BoardSnapshot &s)
{
    // The board comes first, and no space appears until " side", so text up to the first space is
    // the board alone; MoveEffects cuts it there. Every rank ends in '/', the last one too, so the
    // expected boards in the tables need that final slash.
    std::string text;
    for (int sq = 0; sq < 64; sq++) {
        // The colour is tested first, so an empty square never indexes a letter string: its piece
        // entry holds EMPTY, not a piece. The letters follow the piece numbering, pawn first and
        // king last, upper case for White, as in a FEN.
        text += s.color[sq] == EMPTY ? '.' : s.color[sq] == WHITE ? "PNBRQK"[s.piece[sq]] : "pnbrqk"[s.piece[sq]];
        if (sq % 8 == 7)
            text += '/';
    }
    // Comparing two of these strings compares the board and all these fields at once, and a
    // failure prints both in full. The hash and both ply counters are included, so a take back
    // that restored the pieces but left a counter one too high would still fail.
    return text + " side " + std::to_string(s.side) + "/" + std::to_string(s.waiting) + " rights " +
           std::to_string(s.rights) + " ep " + std::to_string(s.ep) + " clock " + std::to_string(s.clock) + " hash " +
           std::to_string(s.hash) + " ply " + std::to_string(s.sply) + "/" + std::to_string(s.gply);
}

// Turns the check into a string so that tests can compare it with "": a consistent position gives
// the empty string, and otherwise the failure message shows the reason itself instead of a bare
// false.
std::string consistency()
{
    // A std::string must not be built from a null pointer, so this depends on
    // position_is_consistent setting why whenever it returns false.
    const char *why = nullptr;
    return position_is_consistent(pos, &why) ? "" : why;
}

}  // namespace

// Follows one move through every piece of state it touches: the board arrays, the two sides, the
// en-passant square, the counters and the undo record. The move is then taken back and the whole
// snapshot compared.
TEST(MakeMove, DoublePushState)
{
    load_position(START_FEN);
    const BoardSnapshot before = board_snapshot();
    const Move m = find_root_move("e2e4");
    // 0 stands for a move that was not found. ASSERT stops the test here, since nothing below
    // means anything unless e2e4 was really played.
    ASSERT_NE(m, 0);
    ASSERT_TRUE(make_move(pos, m));
    EXPECT_EQ(pos.square_color[square_of("e4")], WHITE);
    EXPECT_EQ(pos.square_piece[square_of("e4")], PAWN);
    EXPECT_EQ(pos.square_color[square_of("e2")], EMPTY);
    EXPECT_EQ(pos.square_piece[square_of("e2")], EMPTY);
    EXPECT_EQ(pos.side_to_move, BLACK);
    EXPECT_EQ(pos.side_waiting, WHITE);
    // The square passed over, not the one the pawn stands on. Squares count from a8 = 0 along each
    // rank, so e3 is 5 * 8 + 4 = 44, while e4 would be 36.
    EXPECT_EQ(pos.ep_square, 44);
    // All four castling bits are still set: 1 + 2 + 4 + 8.
    EXPECT_EQ(pos.castle_rights, 15);
    EXPECT_EQ(pos.halfmove_clock, 0);
    EXPECT_EQ(pos.game_ply, 1);
    EXPECT_EQ(pos.search_ply, 1);
    // The first move of a loaded position goes into slot 0. The record keeps what held before the
    // move, so its en-passant square is NO_SQUARE although the position now has 44, and saved_hash
    // is the hash from the earlier snapshot.
    const UndoRecord &r = pos.undo_stack[0];
    EXPECT_EQ(r.move, m);
    // EMPTY marks a move that took nothing.
    EXPECT_EQ(r.captured, EMPTY);
    EXPECT_EQ(r.castle_rights, 15);
    EXPECT_EQ(r.ep_square, NO_SQUARE);
    EXPECT_EQ(r.halfmove_clock, 0);
    EXPECT_EQ(r.saved_hash, before.hash);
    EXPECT_EQ(consistency(), "");
    take_back(pos);
    EXPECT_EQ(show(board_snapshot()), show(before));
    EXPECT_EQ(consistency(), "");
}

// A line played from the starting position and the halfmove clock expected after its last move;
// the values in between are not checked.
struct ClockCase {
    std::vector<const char *> moves;
    int clock;
};

// GoogleTest finds PrintTo through argument-dependent lookup, so it has to stay in the namespace
// of the type it prints. Without it, a failing case would be shown as raw bytes instead of its
// moves.
void PrintTo(const ClockCase &c, std::ostream *os)
{
    for (const char *m : c.moves)
        *os << m << " ";
}

class HalfmoveClock : public testing::TestWithParam<ClockCase> {};

TEST_P(HalfmoveClock, CountsQuietPiecePlies)
{
    load_position(START_FEN);
    std::string line;
    for (const char *m : GetParam().moves) {
        // The move is added before it is played, so a failure message ends with the very move that
        // could not be made.
        line += std::string(m) + " ";
        // A refused move has to end the test, because the rest of the line would otherwise be
        // played from the wrong board.
        ASSERT_TRUE(play(m)) << line;
    }
    EXPECT_EQ(pos.halfmove_clock, GetParam().clock) << line;
    EXPECT_EQ(consistency(), "") << line;
}

// Each number counts the plies since the last pawn move or capture, by either side. In the
// castling line g7g6 sets the clock to 0, then f1g2, f8g7 and e1g1 raise it to 3. With f3e5 as the
// last capture, g8f6 and e5f3 give 2, whereas e5c6 captures again and gives 0.
INSTANTIATE_TEST_SUITE_P(Lines, HalfmoveClock,
                         testing::Values(ClockCase{{"g1f3"}, 1}, ClockCase{{"g1f3", "g8f6", "f3g1"}, 3},
                                         // A pawn move resets it, single or double push.
                                         ClockCase{{"g1f3", "g8f6", "e2e3"}, 0},
                                         ClockCase{{"g1f3", "g8f6", "f3g1", "e7e5"}, 0},
                                         ClockCase{{"g1f3", "e7e5", "b1c3"}, 1},
                                         // A capture by a piece resets it, and it counts on from 0.
                                         ClockCase{{"g1f3", "e7e5", "b1c3", "b8c6", "f3e5"}, 0},
                                         ClockCase{{"g1f3", "e7e5", "b1c3", "b8c6", "f3e5", "c6e5"}, 0},
                                         ClockCase{{"g1f3", "e7e5", "b1c3", "b8c6", "f3e5", "g8f6", "e5c6"}, 0},
                                         ClockCase{{"g1f3", "e7e5", "b1c3", "b8c6", "f3e5", "g8f6", "e5f3"}, 2},
                                         // Castling is a quiet king move.
                                         ClockCase{{"g1f3", "g8f6", "g2g3", "g7g6", "f1g2", "f8g7", "e1g1"}, 3}));

// One move in one position and whether make_move should accept it. Even a move expected to be
// refused must be one the generator lists, because the test looks it up among the generated moves
// first.
struct LegalityCase {
    const char *fen;
    const char *move;
    bool legal;
};

void PrintTo(const LegalityCase &c, std::ostream *os) { *os << c.fen << " " << c.move; }

class Legality : public testing::TestWithParam<LegalityCase> {};

// A refused move leaves everything as it was; an accepted one is taken back
// to exactly the position before.
TEST_P(Legality, AcceptedOrRefused)
{
    const LegalityCase &c = GetParam();
    load_position(c.fen);
    const BoardSnapshot before = board_snapshot();
    const Move m = find_root_move(c.move);
    // Keeps a mistyped or ungenerated move from passing as a refused one: such a row fails here,
    // before make_move is asked.
    ASSERT_NE(m, 0) << c.fen << " has no generated " << c.move;
    EXPECT_EQ(make_move(pos, m), c.legal) << c.fen << " " << c.move;
    // Checked after a refusal too, since a refused move must leave the square sets, counts and
    // keys in agreement with the board.
    EXPECT_EQ(consistency(), "") << c.fen << " " << c.move;
    if (c.legal) {
        // After an accepted move the side that made it is the one waiting, so this asks whether
        // the mover left its own king attacked.
        EXPECT_FALSE(side_in_check(pos, pos.side_waiting)) << c.fen << " " << c.move;
        // Only an accepted move is taken back. A refused one has already been undone inside
        // make_move, and another take back would undo a move that was never made.
        take_back(pos);
        EXPECT_EQ(consistency(), "") << c.fen << " " << c.move;
    }
    // Holds on both paths: after a refusal nothing may have changed, and after an accepted move
    // the take back must have restored it all.
    EXPECT_EQ(show(board_snapshot()), show(before)) << c.fen << " " << c.move;
}

// The king may not start on, cross or land on an attacked square, and every square between king
// and rook must be empty. On the queen's side these differ at b1: the king only uses e1, d1 and
// c1, so a rook on b8 attacking b1 does no harm, but a knight standing on b1 blocks the rook. The
// rows with pieces in the way show that such castling moves are still generated and that make_move
// has to refuse them.
INSTANTIATE_TEST_SUITE_P(
    Castling, Legality,
    testing::Values(LegalityCase{"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", true},
                    LegalityCase{"4kr2/8/8/8/8/8/8/4K2R w K -", "e1g1", false},   // f1 attacked
                    LegalityCase{"4k1r1/8/8/8/8/8/8/4K2R w K -", "e1g1", false},  // g1 attacked
                    LegalityCase{"6k1/8/8/8/1b6/8/8/4K2R w K -", "e1g1", false},  // in check
                    LegalityCase{"4r1k1/8/8/8/8/8/8/4K2R w K -", "e1g1", false},  // in check
                    LegalityCase{"4k2r/8/8/8/8/8/8/4K2R w K -", "e1g1", true},    // only the rook attacked
                    LegalityCase{"4k3/8/8/8/8/8/8/4KB1R w K -", "e1g1", false},   // f1 occupied
                    LegalityCase{"4k3/8/8/8/8/8/8/4K1NR w K -", "e1g1", false},   // g1 occupied
                    LegalityCase{"4k3/8/8/8/8/8/8/4Kn1R w K -", "e1g1", false},   // f1 occupied by the enemy
                    LegalityCase{"4k3/8/8/8/8/8/8/R3K3 w Q -", "e1c1", true},
                    LegalityCase{"1r2k3/8/8/8/8/8/8/R3K3 w Q -", "e1c1", true},   // only b1 attacked
                    LegalityCase{"2r1k3/8/8/8/8/8/8/R3K3 w Q -", "e1c1", false},  // c1 attacked
                    LegalityCase{"3rk3/8/8/8/8/8/8/R3K3 w Q -", "e1c1", false},   // d1 attacked
                    LegalityCase{"4k3/8/8/8/8/8/8/RN2K3 w Q -", "e1c1", false},   // b1 occupied
                    LegalityCase{"4k3/8/8/8/8/8/8/R1B1K3 w Q -", "e1c1", false},  // c1 occupied
                    LegalityCase{"4k3/8/8/8/8/8/8/R2QK3 w Q -", "e1c1", false},   // d1 occupied
                    LegalityCase{"r3k2r/8/8/8/8/8/8/4K3 b kq -", "e8g8", true},
                    LegalityCase{"r3k2r/8/8/8/8/8/8/4K3 b kq -", "e8c8", true},
                    LegalityCase{"r3k2r/8/8/8/8/8/8/5RK1 b kq -", "e8g8", false},  // f8 attacked
                    LegalityCase{"r3k2r/8/8/8/8/8/8/1R2K3 b kq -", "e8c8", true},  // only b8 attacked
                    LegalityCase{"r3k2r/8/8/8/8/8/8/2R1K3 b kq -", "e8c8", false},
                    LegalityCase{"r3k2r/8/8/8/8/8/8/4R1K1 b kq -", "e8c8", false},  // in check
                    LegalityCase{"r3k2r/8/7N/8/8/8/8/4K3 b kq -", "e8g8", false},   // g8 attacked by the knight
                    LegalityCase{"r3k2r/8/7N/8/8/8/8/4K3 b kq -", "e8c8", true},
                    LegalityCase{"r3k2r/8/8/8/8/8/8/6KB b kq -", "e8c8", true}));  // only the a8 rook attacked

// The answer has to come from the board after the move. With a rook on a1 and the king on e1, f1
// looks shielded by the king itself, but once the king steps there the ray along the rank reaches
// it, so e1f1 is refused. Captures work the same way: the checker on d2 may be taken when it
// stands alone, but not when the pawn on e3 guards that square.
INSTANTIATE_TEST_SUITE_P(
    Kings, Legality,
    testing::Values(LegalityCase{"8/8/8/8/8/3k4/8/4K3 w - -", "e1d2", false},
                    LegalityCase{"8/8/8/8/8/3k4/8/4K3 w - -", "e1e2", false},
                    LegalityCase{"8/8/8/8/8/3k4/8/4K3 w - -", "e1f2", true},
                    LegalityCase{"8/8/8/8/8/3k4/8/4K3 w - -", "e1d1", true},
                    LegalityCase{"4k3/8/8/8/8/8/8/r3K3 w - -", "e1d1", false},  // stays on the rank
                    LegalityCase{"4k3/8/8/8/8/8/8/r3K3 w - -", "e1e2", true},
                    LegalityCase{"4k3/8/8/8/8/8/8/r3K3 w - -", "e1f1", false},  // away along the ray
                    LegalityCase{"4k3/8/8/8/8/8/8/rR2K3 w - -", "b1a1", true},
                    LegalityCase{"4k3/8/8/8/8/8/3p4/4K3 w - -", "e1d2", true},       // capturing the checker
                    LegalityCase{"4k3/8/8/8/8/4p3/3p4/4K3 w - -", "e1d2", false}));  // the checker is defended

// A pinned piece may move along the line of the pin but not off it. With rooks on e7 and e2 and
// the king on e1, e2e5 and e2e7 keep the file closed or remove the pinner, while e2d2 opens it. A
// pinned knight can never stay on the line, so both its moves are refused. The last two rows have
// no pin: the king may take an unguarded queen beside it, but not step to a square she attacks.
INSTANTIATE_TEST_SUITE_P(Pins, Legality,
                         testing::Values(LegalityCase{"4k3/4r3/8/8/8/8/4N3/4K3 w - -", "e2c3", false},
                                         LegalityCase{"4k3/4r3/8/8/8/8/4N3/4K3 w - -", "e2g1", false},
                                         LegalityCase{"4k3/4r3/8/8/8/8/4R3/4K3 w - -", "e2e5", true},
                                         LegalityCase{"4k3/4r3/8/8/8/8/4R3/4K3 w - -", "e2e7", true},
                                         LegalityCase{"4k3/4r3/8/8/8/8/4R3/4K3 w - -", "e2d2", false},
                                         LegalityCase{"4k3/8/8/b7/8/8/3P4/4K3 w - -", "d2d3", false},
                                         LegalityCase{"4k3/8/8/8/8/2b5/3P4/4K3 w - -", "d2d3", false},
                                         // Taking the pinner.
                                         LegalityCase{"4k3/8/8/8/8/2b5/3P4/4K3 w - -", "d2c3", true},
                                         LegalityCase{"4k3/8/8/8/8/8/4q3/4K3 w - -", "e1e2", true},
                                         LegalityCase{"4k3/8/8/8/8/8/4q3/4K3 w - -", "e1f1", false}));

// En passant empties two squares and fills a third, so looking only at the line through the moving
// pawn's origin is not enough. In the first row e5d6 clears both e5 and d5, and the rook on h5
// then sees the king on a5; without the rook the same capture is legal.
INSTANTIATE_TEST_SUITE_P(EnPassant, Legality,
                         testing::Values(
                             // Both pawns leave the rank.
                             LegalityCase{"8/8/8/K2pP2r/8/8/8/7k w - d6", "e5d6", false},
                             LegalityCase{"8/8/8/K2pP3/8/8/8/7k w - d6", "e5d6", true},
                             LegalityCase{"8/8/8/8/k2Pp2R/8/8/7K b - d3", "e4d3", false},
                             LegalityCase{"8/8/8/8/k2Pp3/8/8/7K b - d3", "e4d3", true},
                             // The captured pawn was the one giving check.
                             LegalityCase{"8/8/8/3pP3/4K3/8/8/7k w - d6", "e5d6", true},
                             // The captured pawn blocked a diagonal to the king.
                             LegalityCase{"K6k/8/8/3pP3/8/8/8/7b w - d6", "e5d6", false},
                             // The capturing pawn lands between the king and a checker.
                             LegalityCase{"5b1k/8/8/3pP3/8/K7/8/8 w - d6", "e5d6", true},
                             // The capturing pawn was pinned on its file.
                             LegalityCase{"4r2k/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", false},
                             LegalityCase{"7k/8/8/2KpP2r/8/8/8/8 w - d6", "e5d6", false}));

// A move with the board and castling rights it must leave. Side to move, en-passant square, clock
// and hash after the move are not part of a row.
struct EffectCase {
    const char *fen;
    const char *move;
    // Eight ranks from a8, each ending in '/', with a dot for an empty square. This is not FEN:
    // empty squares are not run together into digits.
    const char *after;  // the board after the move, in show() form
    int rights;
};

void PrintTo(const EffectCase &c, std::ostream *os) { *os << c.fen << " " << c.move; }

class MoveEffects : public testing::TestWithParam<EffectCase> {};

// The board and rights after the move, then the exact position before.
TEST_P(MoveEffects, BoardAndRightsAfterTheMove)
{
    const EffectCase &c = GetParam();
    load_position(c.fen);
    const BoardSnapshot before = board_snapshot();
    const Move m = find_root_move(c.move);
    ASSERT_NE(m, 0) << c.fen << " " << c.move;
    ASSERT_TRUE(make_move(pos, m)) << c.fen << " " << c.move;
    // Only the text before the first space is compared with the row, which drops the side,
    // counters and hash that show() adds after the board.
    const std::string board = show(board_snapshot());
    EXPECT_EQ(board.substr(0, board.find(' ')), c.after) << c.fen << " " << c.move;
    EXPECT_EQ(pos.castle_rights, c.rights) << c.fen << " " << c.move;
    EXPECT_EQ(consistency(), "") << c.fen << " " << c.move;
    take_back(pos);
    EXPECT_EQ(show(board_snapshot()), show(before)) << c.fen << " " << c.move;
    EXPECT_EQ(consistency(), "") << c.fen << " " << c.move;
}

// The rights are a sum of bits: 1 for White's king side, 2 for White's queen side, 4 and 8 for
// Black's. A king move clears both bits of its colour, so 15 becomes 12 or 3. A corner's bit goes
// when its rook leaves or is captured, and one move can do both: a1a8 clears 2 and 8, leaving 15 -
// 10 = 5. Rows whose FEN grants no rights expect 0.
INSTANTIATE_TEST_SUITE_P(Moves, MoveEffects,
                         testing::Values(
                             // Promotion with capture: the knight appears, the rook goes; take
                             // back brings back the rook and the pawn.
                             EffectCase{"3r3k/4P3/8/8/8/8/8/K7 w - -", "e7d8n",
                                        "...N...k/......../......../......../......../......../......../K......./", 0},
                             EffectCase{"3r3k/4P3/8/8/8/8/8/K7 w - -", "e7e8r",
                                        "...rR..k/......../......../......../......../......../......../K......./", 0},
                             EffectCase{"4k3/8/8/8/8/8/p7/1R2K3 b - -", "a2b1q",
                                        "....k.../......../......../......../......../......../......../.q..K.../", 0},
                             // En passant removes the pawn behind the destination.
                             EffectCase{"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6",
                                        "....k.../......../...P..../......../......../......../......../....K.../", 0},
                             EffectCase{"4k3/8/8/8/3pP3/8/8/4K3 b - e3", "d4e3",
                                        "....k.../......../......../......../......../....p.../......../....K.../", 0},
                             // Castling moves the rook too.
                             EffectCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1",
                                        "r...k..r/......../......../......../......../......../......../R....RK./", 12},
                             EffectCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1",
                                        "r...k..r/......../......../......../......../......../......../..KR...R/", 12},
                             EffectCase{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8",
                                        "r....rk./......../......../......../......../......../......../R...K..R/", 3},
                             EffectCase{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8",
                                        "..kr...r/......../......../......../......../......../......../R...K..R/", 3},
                             // Rights: a rook leaving its corner, a capture on a corner, the king.
                             EffectCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h2",
                                        "r...k..r/......../......../......../......../......../.......R/R...K.../", 14},
                             EffectCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a2",
                                        "r...k..r/......../......../......../......../......../R......./....K..R/", 13},
                             EffectCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1e2",
                                        "r...k..r/......../......../......../......../......../....K.../R......R/", 12},
                             EffectCase{"r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq -", "g2a8",
                                        "B...k..r/......../......../......../......../......../......../R...K..R/", 7},
                             EffectCase{"r3k2r/8/8/7R/8/8/8/R3K2R w KQkq -", "h5h8",
                                        "r...k..R/......../......../......../......../......../......../R...K..R/", 11},
                             EffectCase{"r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq -", "g2h1",
                                        "r...k..r/......../......../......../......../......../......../R...K..b/", 14},
                             EffectCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a8",
                                        "R...k..r/......../......../......../......../......../......../....K..R/", 5},
                             EffectCase{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8d8",
                                        "r..k...r/......../......../......../......../......../......../R...K..R/",
                                        3}));

// Every generated move of every suite position, and every reply to it: a
// refused move changes nothing, an accepted one is consistent and its take
// back restores the position bit for bit.
TEST(MakeMove, TakeBackRestoresEverythingOverTheSuite)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    // Without this a missing file would give no positions, and the loop below would check nothing.
    ASSERT_TRUE(suite.good());
    long long accepted = 0;
    for (const std::string &fen : suite_fens(suite)) {
        load_position(fen.c_str());
        const BoardSnapshot root = board_snapshot();
        // load_position has already generated the root moves. The replies generated further down
        // go in the range after them, from ply_first_move[1] on, so this range stays valid while
        // the loop is still reading it.
        for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
            const Move m = pos.move_list[i].move;
            if (!make_move(pos, m)) {
                ASSERT_EQ(show(board_snapshot()), show(root)) << fen << " refused " << m;
                // No take_back here: a refused move has already restored the position, which the
                // comparison just confirmed.
                continue;
            }
            accepted++;
            ASSERT_EQ(consistency(), "") << fen << " move " << m;
            // The position every reply must return to. It is taken before the replies are
            // generated, so a change the generator made to any of these fields would be caught as
            // well.
            const BoardSnapshot child = board_snapshot();
            generate_moves(pos);
            for (int j = pos.ply_first_move[1]; j < pos.ply_first_move[2]; j++) {
                const Move reply = pos.move_list[j].move;
                if (!make_move(pos, reply)) {
                    ASSERT_EQ(show(board_snapshot()), show(child)) << fen << " " << m << " refused " << reply;
                    continue;
                }
                ASSERT_EQ(consistency(), "") << fen << " " << m << " " << reply;
                take_back(pos);
                ASSERT_EQ(show(board_snapshot()), show(child)) << fen << " " << m << " " << reply;
            }
            // Undoes the root move only after all its replies have been taken back, since moves
            // come off the undo stack in reverse order.
            take_back(pos);
            ASSERT_EQ(show(board_snapshot()), show(root)) << fen << " move " << m;
            ASSERT_EQ(consistency(), "") << fen << " move " << m;
        }
    }
    // Counts accepted root moves only, not replies. It guards against a suite that was read but
    // yielded few or no positions, where the loops would pass without testing much.
    EXPECT_GT(accepted, 1000);
}
