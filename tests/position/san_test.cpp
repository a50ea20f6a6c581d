// Standard notation: words read against positions, moves written, and the
// two agreeing on every legal move of the perft suite.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "position/board.h"
#include "position/makemove.h"
#include "position/movetext.h"
#include "position/san.h"
#include "support.h"

namespace {

const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// Knights on b3 and f3 both reach d2, rooks on a1 and a3 both reach a2;
// White may castle long.
const char *const CROWDED = "2k5/8/8/8/Q7/RN3N2/8/R3K3 w Q -";
// Queens on e4, h4 and h1 all reach e1: two share a file, two a rank.
const char *const QUEENS = "1k6/8/8/8/4Q2Q/8/8/K6Q w - -";
// The knight on e2 is pinned along the e-file by the rook on e8 to the king on e1.
const char *const PINNED = "4r1k1/8/8/8/8/8/4N3/2N1K3 w - -";
// A white pawn on e7 can promote straight or by taking on d8 or f8; a
// queen or bishop on e8 gives check to the king on h5.
const char *const PROMOTE = "3r1r2/4P3/8/7k/8/8/8/4K3 w - -";
// Black to move; e.p. on d3 is possible after d2d4.
const char *const EN_PASSANT = "4k3/8/8/8/3Pp3/8/8/4K3 b - d3";
// 1. f3 e5 2. g4: Black mates with Qh4.
const char *const FOOL = "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3";

struct ReadCase {
    const char *fen;
    const char *word;
    SanResult result;
    const char *move;  // the coordinate text of the move when found
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.fen << " \"" << c.word << '"'; }

class SanRead : public testing::TestWithParam<ReadCase> {};

TEST_P(SanRead, NamesTheMove)
{
    const ReadCase &c = GetParam();
    load_position(c.fen);
    const BoardSnapshot before = board_snapshot();
    Move m = 0;
    EXPECT_EQ(parse_san(pos, c.word, m), c.result) << c.word;
    if (c.result == SAN_FOUND) {
        EXPECT_STREQ(format_move(m).text, c.move) << c.word;
    }
    EXPECT_EQ(board_snapshot(), before) << "the position must be left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Words, SanRead,
    testing::Values(
        // Plain moves, with and without marks.
        ReadCase{START, "e4", SAN_FOUND, "e2e4"}, ReadCase{START, "e3", SAN_FOUND, "e2e3"},
        ReadCase{START, "Nf3", SAN_FOUND, "g1f3"}, ReadCase{START, "Nf3!?", SAN_FOUND, "g1f3"},
        ReadCase{START, "e4+", SAN_FOUND, "e2e4"}, ReadCase{START, "e4#??", SAN_FOUND, "e2e4"},
        ReadCase{START, "Ngf3", SAN_FOUND, "g1f3"}, ReadCase{START, "Ng1f3", SAN_FOUND, "g1f3"},
        // Shaped like moves, but no legal move.
        ReadCase{START, "e5", SAN_NO_MOVE, ""}, ReadCase{START, "Nd4", SAN_NO_MOVE, ""},
        ReadCase{START, "Ke2", SAN_NO_MOVE, ""}, ReadCase{START, "O-O", SAN_NO_MOVE, ""},
        ReadCase{START, "exd5", SAN_NO_MOVE, ""}, ReadCase{START, "Nbf3", SAN_NO_MOVE, ""},
        // Ambiguous, then told apart by file, rank or square.
        ReadCase{CROWDED, "Nd2", SAN_AMBIGUOUS, ""}, ReadCase{CROWDED, "Nbd2", SAN_FOUND, "b3d2"},
        ReadCase{CROWDED, "Nfd2", SAN_FOUND, "f3d2"}, ReadCase{CROWDED, "N3d2", SAN_AMBIGUOUS, ""},
        ReadCase{CROWDED, "Nxd2", SAN_AMBIGUOUS, ""}, ReadCase{CROWDED, "Ra2", SAN_AMBIGUOUS, ""},
        ReadCase{CROWDED, "R1a2", SAN_FOUND, "a1a2"}, ReadCase{CROWDED, "R3a2", SAN_FOUND, "a3a2"},
        ReadCase{CROWDED, "Rb2", SAN_NO_MOVE, ""}, ReadCase{QUEENS, "Qe1", SAN_AMBIGUOUS, ""},
        ReadCase{QUEENS, "Qhe1", SAN_AMBIGUOUS, ""}, ReadCase{QUEENS, "Q4e1", SAN_AMBIGUOUS, ""},
        ReadCase{QUEENS, "Qh4e1", SAN_FOUND, "h4e1"}, ReadCase{QUEENS, "Qh4xe1", SAN_FOUND, "h4e1"},
        ReadCase{QUEENS, "Qee1", SAN_FOUND, "e4e1"}, ReadCase{QUEENS, "Q1e1+", SAN_FOUND, "h1e1"},
        ReadCase{QUEENS, "Qa4e1", SAN_NO_MOVE, ""},
        // Castling, letter O or zero; a king's step never reads as castling.
        ReadCase{CROWDED, "O-O-O", SAN_FOUND, "e1c1"}, ReadCase{CROWDED, "0-0-0", SAN_FOUND, "e1c1"},
        ReadCase{CROWDED, "O-O", SAN_NO_MOVE, ""}, ReadCase{CROWDED, "Kc1", SAN_NO_MOVE, ""},
        ReadCase{CROWDED, "O-0-O", SAN_NOT_SAN, ""}, ReadCase{CROWDED, "Kd1", SAN_FOUND, "e1d1"},
        // A pinned piece gives way to its twin.
        ReadCase{PINNED, "Nd3", SAN_FOUND, "c1d3"}, ReadCase{PINNED, "Ncd3", SAN_FOUND, "c1d3"},
        ReadCase{PINNED, "Ned4", SAN_NO_MOVE, ""},
        // Promotions: the piece is required; '=' and case are free.
        ReadCase{PROMOTE, "e8=Q", SAN_FOUND, "e7e8q"}, ReadCase{PROMOTE, "e8Q", SAN_FOUND, "e7e8q"},
        ReadCase{PROMOTE, "e8=N+", SAN_FOUND, "e7e8n"}, ReadCase{PROMOTE, "e8r", SAN_FOUND, "e7e8r"},
        ReadCase{PROMOTE, "exd8=B", SAN_FOUND, "e7d8b"}, ReadCase{PROMOTE, "exf8Q", SAN_FOUND, "e7f8q"},
        ReadCase{PROMOTE, "e8", SAN_NO_MOVE, ""}, ReadCase{PROMOTE, "e8=K", SAN_NOT_SAN, ""},
        ReadCase{PROMOTE, "Ke2=Q", SAN_NOT_SAN, ""},
        // En passant is a pawn capture like any other.
        ReadCase{EN_PASSANT, "exd3", SAN_FOUND, "e4d3"}, ReadCase{EN_PASSANT, "e3", SAN_FOUND, "e4e3"},
        ReadCase{FOOL, "Qh4#", SAN_FOUND, "d8h4"}, ReadCase{FOOL, "Qh4", SAN_FOUND, "d8h4"},
        // Words this notation does not know; the console answers them as before.
        ReadCase{START, "nf3", SAN_NOT_SAN, ""}, ReadCase{START, "E4", SAN_NOT_SAN, ""},
        ReadCase{START, "e", SAN_NOT_SAN, ""}, ReadCase{START, "help", SAN_NOT_SAN, ""},
        ReadCase{START, "d", SAN_NOT_SAN, ""}, ReadCase{START, "exe4", SAN_NOT_SAN, ""},
        ReadCase{START, "e9", SAN_NOT_SAN, ""}, ReadCase{START, "N", SAN_NOT_SAN, ""},
        ReadCase{START, "Nf3x", SAN_NOT_SAN, ""}, ReadCase{START, "+", SAN_NOT_SAN, ""},
        ReadCase{START, "", SAN_NOT_SAN, ""}, ReadCase{START, "O-O-O-O", SAN_NOT_SAN, ""}));

struct WriteCase {
    const char *fen;
    const char *move;  // coordinate text
    const char *san;
};

void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.fen << " " << c.move; }

class SanWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(SanWrite, WritesTheMove)
{
    const WriteCase &c = GetParam();
    load_position(c.fen);
    const Move m = find_root_move(c.move);
    ASSERT_NE(m, 0) << c.move;
    const BoardSnapshot before = board_snapshot();
    char text[SAN_TEXT_SIZE];
    write_san(pos, m, text);
    EXPECT_STREQ(text, c.san);
    EXPECT_EQ(board_snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Moves, SanWrite,
                         testing::Values(WriteCase{START, "e2e4", "e4"}, WriteCase{START, "g1f3", "Nf3"},
                                         WriteCase{CROWDED, "b3d2", "Nbd2"}, WriteCase{CROWDED, "a1a2", "R1a2"},
                                         WriteCase{CROWDED, "a3a2", "R3a2"}, WriteCase{CROWDED, "a4a7", "Qa7"},
                                         WriteCase{CROWDED, "e1c1", "O-O-O"}, WriteCase{CROWDED, "f3e5", "Ne5"},
                                         WriteCase{CROWDED, "a4c6", "Qc6+"}, WriteCase{QUEENS, "h4e1", "Qh4e1"},
                                         WriteCase{QUEENS, "e4e1", "Qee1"}, WriteCase{QUEENS, "h1e1", "Q1e1"},
                                         WriteCase{QUEENS, "h4d8", "Qd8+"}, WriteCase{PINNED, "c1d3", "Nd3"},
                                         WriteCase{PROMOTE, "e7e8q", "e8=Q+"}, WriteCase{PROMOTE, "e7d8n", "exd8=N"},
                                         WriteCase{PROMOTE, "e7f8r", "exf8=R"}, WriteCase{PROMOTE, "e7e8b", "e8=B+"},
                                         WriteCase{EN_PASSANT, "e4d3", "exd3"}, WriteCase{FOOL, "d8h4", "Qh4#"}));

// Every legal move of every suite position is written so that reading it
// back names that move and nothing else.
TEST(San, WritingAndReadingAgreeOnTheSuite)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    const std::vector<std::string> fens = suite_fens(suite);
    ASSERT_GT(fens.size(), 100u);
    int checked = 0;
    for (const std::string &fen : fens) {
        load_position(fen.c_str());
        std::vector<Move> moves;
        for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++)
            if (is_legal_move(pos, pos.move_list[i].move))
                moves.push_back(pos.move_list[i].move);
        for (Move m : moves) {
            char text[SAN_TEXT_SIZE];
            write_san(pos, m, text);
            Move read = 0;
            ASSERT_EQ(parse_san(pos, text, read), SAN_FOUND) << fen << " " << text;
            ASSERT_EQ(read, m) << fen << " " << text;
            checked++;
        }
    }
    EXPECT_GT(checked, 1000);
}

}  // namespace
