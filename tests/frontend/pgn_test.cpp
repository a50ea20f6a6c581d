// PGN: the shapes real files come in, the malformed ones refused with their
// line, and games written and read back unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/gamerecord.h"
#include "frontend/pgn.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "position/movetext.h"
#include "position/san.h"
#include "support.h"

namespace {

// Feeds PGN text to the reader from memory and compares the game and the position it leaves, or
// the error it reports. The tests share this game and the global position pos, so the result of a
// read has to be examined before the next read or load_position. One table holds accepted texts,
// another malformed ones with their exact messages. The round trips play a game, write it, read
// the text back and write it again, expecting the same moves and the same text. The last tests fix
// the writer's layout and the result it derives from the position.
PgnGame game;

// Reads game number `which` (from 1) of the text, playing it; the status
// of that read, with the error text in `error`.
PgnStatus read_game(const std::string &text, int which, std::string &error)
{
    // The global position still holds what the previous test played, so each read begins from the
    // initial position.
    load_position(START_FEN);
    std::string buffer = text;
    // fmemopen takes a writable buffer and does not copy it, hence the local copy of the text,
    // which must outlive the stream. A size of zero may be refused, so an empty text falls back to
    // a single space.
    FILE *in = fmemopen(buffer.data(), buffer.size(), "r");
    if (!in)
        in = fmemopen(const_cast<char *>(" "), 1, "r");
    PgnReader reader;
    start_pgn_reader(reader, in);
    // Starts empty, so that a read which reports nothing gives an empty error text.
    char message[PGN_ERROR_SIZE] = "";
    PgnStatus status = PGN_GAME;
    // Games before the wanted one are read with the flag false, which skips their moves without
    // playing them: "1. e4 e4 e4 *" passes as a first game though its moves are illegal. The loop
    // ends at the first status other than PGN_GAME, so asking for game 2 of "1. e4 *" returns
    // PGN_NO_GAME.
    for (int n = 1; n <= which && status == PGN_GAME; n++)
        status = read_pgn_game(reader, game, n == which, message);
    fclose(in);
    error = message;
    return status;
}

std::string current_fen()
{
    char fen[FEN_TEXT_SIZE];
    write_fen(pos, fen);
    return fen;
}

struct ShapeCase {
    const char *name;
    std::string text;
    int which;        // game number in the text
    int moves;        // half-moves read
    const char *fen;  // the position after them
    const char *result;
};

// GoogleTest finds this overload through the type's namespace and shows the name in place of the
// raw bytes of the struct.
void PrintTo(const ShapeCase &c, std::ostream *os) { *os << c.name; }

// The shared end of many rows below, all spelling the same six half-moves. The last, a6, is a pawn
// move by Black, so the fifty-move count is 0 and the move number has gone up to 4.
const char *const AFTER_RUY = "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4";

class PgnShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(PgnShapes, ReadsTheMainLine)
{
    const ShapeCase &c = GetParam();
    std::string error;
    // The checks below make sense only for a game that was read, so a failure ends the test here.
    ASSERT_EQ(read_game(c.text, c.which, error), PGN_GAME) << error;
    EXPECT_EQ(game.move_count, c.moves);
    // The reader's count and the position's own history must agree. Both start at the FEN tag's
    // position: "FromFen" begins at move 40 and still expects 4.
    EXPECT_EQ(pos.game_ply, c.moves) << "the moves are the history";
    EXPECT_EQ(current_fen(), c.fen);
    EXPECT_STREQ(game.result, c.result);
}

// The Result tag says a draw, yet the "NoMoves" row ends its text with "*" and expects "*": the
// mark after the moves decides, not the tag.
const std::string SEVEN_TAGS = "[Event \"Club championship\"]\n[Site \"Here\"]\n[Date \"2024.03.01\"]\n[Round \"3\"]\n"
                               "[White \"A\"]\n[Black \"B\"]\n[Result \"1/2-1/2\"]\n\n";

// Forty tags before the FEN tag: more than the game keeps.
std::string many_tags()
{
    // The FEN tag comes last, behind forty values of 300 characters each. The castling move that
    // follows is possible only if that tag is still obeyed.
    std::string text;
    for (int i = 0; i < 40; i++)
        text += "[Tag" + std::to_string(i) + " \"" + std::string(300, 'v') + "\"]\n";
    return text + "[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n\n1. O-O Kd7 *";
}

// Move numbers restart from the FEN tag's position: in "FromFen" the tag says 40, but after 40...
// Kd7 41. a8=Q Kc7 42. 0-0 the expected number is 3. Its fifty-move count is 2, since the
// promotion set it to 0 and two moves followed. A text without a result mark is expected to give
// "*".
INSTANTIATE_TEST_SUITE_P(
    RealWorld, PgnShapes,
    testing::Values(
        ShapeCase{"Export", SEVEN_TAGS + "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1/2-1/2\n", 1, 6, AFTER_RUY, "1/2-1/2"},
        ShapeCase{"Tight", "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 *", 1, 6, AFTER_RUY, "*"},
        ShapeCase{"BlackNumbers", "1. e4 1... e5 2. Nf3 2...Nc6 3. Bb5 3. ... a6 1-0", 1, 6, AFTER_RUY, "1-0"},
        ShapeCase{"Comments",
                  "{Before the game} 1. e4 {a brace comment\nover two lines} e5 ; rest of the line 2. Nd4\n"
                  "2. Nf3 Nc6 {no (variation) here} 3. Bb5 a6 0-1",
                  1, 6, AFTER_RUY, "0-1"},
        ShapeCase{"Variations",
                  "1. e4 (1. d4 d5 (1... Nf6 2. c4 {a comment with ) inside}) 2. c4) 1... e5 2. Nf3 Nc6 "
                  "(2... d6 3. d4) 3. Bb5 a6 *",
                  1, 6, AFTER_RUY, "*"},
        ShapeCase{"NagsAndSuffixes", "1. e4! $1 e5 $14 2. Nf3!? Nc6 ?! 3. Bb5+? a6?? !! *", 1, 6, AFTER_RUY, "*"},
        ShapeCase{"EscapeLines", "% a line for some other program\n1. e4 e5\n%2. d4\n2. Nf3 Nc6 3. Bb5 a6 *", 1, 6,
                  AFTER_RUY, "*"},
        ShapeCase{"WindowsFile", "\xef\xbb\xbf[Event \"x\"]\r\n\r\n1. e4 e5 2. Nf3 Nc6\r\n3. Bb5 a6 *\r\n", 1, 6,
                  AFTER_RUY, "*"},
        ShapeCase{"Coordinates", "1. e2e4 e7e5 2. g1f3 b8c6 3. f1b5 a7a6 *", 1, 6, AFTER_RUY, "*"},
        ShapeCase{"NoResult", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6", 1, 6, AFTER_RUY, "*"},
        ShapeCase{"SecondGame",
                  "[Event \"1\"]\n\n1. e4 Nf6 2. Qh5 Nxh5 0-1\n\n[Event \"2\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n",
                  2, 6, AFTER_RUY, "1-0"},
        ShapeCase{"SkippedGameIsNotPlayed", "1. e4 e4 e4 *\n[Event \"2\"]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *", 2, 6,
                  AFTER_RUY, "*"},
        ShapeCase{"GamesWithoutResults", "[Event \"1\"]\n1. d4\n[Event \"2\"]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6", 2, 6,
                  AFTER_RUY, "*"},
        ShapeCase{"NoMoves", SEVEN_TAGS + "*\n", 1, 0, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "*"},
        ShapeCase{"FromFen",
                  "[SetUp \"1\"]\n[FEN \"4k3/P7/8/8/8/8/8/4K2R b K - 0 40\"]\n\n40... Kd7 41. a8=Q Kc7 42. 0-0 *", 1, 4,
                  "Q7/2k5/8/8/8/8/8/5RK1 b - - 2 3", "*"},
        ShapeCase{"ManyLongTags", many_tags(), 1, 2, "8/3k4/8/8/8/8/8/5RK1 w - - 2 2", "*"},
        ShapeCase{"CastlingAndPromotion",
                  "[FEN \"r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1\"]\n1. bxa8=Q+ Kd7 2. O-O-O+ Kc7 3. Qxh8 *", 1, 5,
                  "7Q/2k5/8/8/8/8/8/2KR3R b - - 0 3", "*"}));

struct BadCase {
    const char *name;
    std::string text;
    const char *error;
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

class PgnMalformed : public testing::TestWithParam<BadCase> {};

TEST_P(PgnMalformed, NamesTheLine)
{
    std::string error;
    // Game 1 is the one played, which matters here: an illegal or ambiguous move can be told only
    // against the position.
    EXPECT_EQ(read_game(GetParam().text, 1, error), PGN_ERROR);
    EXPECT_EQ(error, GetParam().error);
}

// 101 rounds of four knight moves make 404 half-moves. Each round brings the knights home, so
// every move is legal and just the length can be refused. The expected error names Nf3, the first
// move of a round.
std::string too_long_game()
{
    std::string text;
    for (int i = 0; i < 101; i++)
        text += "Nf3 Nf6 Ng1 Ng8 ";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PgnMalformed,
    testing::Values(
        BadCase{"IllegalMove", "[Event \"x\"]\n\n1. e4 e5\n2. Nf6 *", "line 4: illegal move Nf6"},
        BadCase{"AmbiguousMove", "[FEN \"4k3/8/8/8/8/1N3N2/8/4K3 w - - 0 1\"]\n1. Nd2 *", "line 2: ambiguous move Nd2"},
        BadCase{"NotAMove", "1. e4 hello *", "line 1: not a move: hello"},
        BadCase{"NullMove", "1. e4 -- *", "line 1: unexpected character '-'"},
        BadCase{"UnterminatedComment", "1. e4\n{ never closed\n\n", "line 2: unterminated comment"},
        BadCase{"UnterminatedVariation", "1. e4\n(1. d4 d5\n2. c4", "line 2: unterminated variation"},
        BadCase{"UnmatchedParenthesis", "1. e4 ) e5 *", "line 1: unmatched )"},
        BadCase{"UnterminatedTagValue", "[Event \"x]\n\n1. e4 *", "line 1: unterminated tag value"},
        BadCase{"TagWithoutValue", "[Event]\n\n1. e4 *", "line 1: malformed tag"},
        BadCase{"TagNotClosed", "[Event \"x\"\n[Site \"y\"]\n1. e4 *", "line 1: malformed tag"},
        BadCase{"StrayString", "1. e4 \"e5\" *", "line 1: unexpected text"},
        BadCase{"BadFen", "[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 *", "line 3: bad FEN tag"},
        BadCase{"SideNotToMoveInCheck", "[FEN \"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1\"]\n*", "line 2: bad FEN tag"},
        BadCase{"MoveAfterMate", "1. f3 e5 2. g4 Qh4# 3. Kf2 0-1", "line 1: illegal move Kf2"},
        BadCase{"TooLong", too_long_game(), "line 1: game too long at Nf3"},
        BadCase{"BadByte", "1. e4 \x01 *", "line 1: unexpected byte 0x01"}));

TEST(Pgn, TagValuesKeepEscapedQuotesAndBackslashes)
{
    std::string error;
    // The backslashes are doubled once more for C++. The file text holds \"Bob\" and C:\\games,
    // which must be read as "Bob" in plain quotes and C:\games. The bracket in a]b is inside the
    // quotes and must not close the tag.
    ASSERT_EQ(read_game("[White \"Smith, \\\"Bob\\\"\"]\n[Site \"C:\\\\games\"]\n[Event \"a]b\"]\n*", 1, error),
              PGN_GAME)
        << error;
    ASSERT_NE(pgn_tag(game, "White"), nullptr);
    EXPECT_STREQ(pgn_tag(game, "White"), "Smith, \"Bob\"");
    EXPECT_STREQ(pgn_tag(game, "Site"), "C:\\games");
    EXPECT_STREQ(pgn_tag(game, "Event"), "a]b");
    // A missing tag is a null pointer, not an empty string.
    EXPECT_EQ(pgn_tag(game, "Black"), nullptr);
}

TEST(Pgn, EndOfFileIsNoGame)
{
    std::string error;
    // Blank space, a comment and an escape line hold no game, and that is the end of the file
    // rather than an error.
    EXPECT_EQ(read_game("  \n; only a comment\n% and an escape\n", 1, error), PGN_NO_GAME);
    EXPECT_EQ(read_game("1. e4 *", 2, error), PGN_NO_GAME);
}

// --- Round trips ----------------------------------------------------------

// What the writer makes of the game standing now.
std::string written_game()
{
    // The record is taken from the standing position and its history, and the result from
    // position_result, so nothing of the shared game, its tags included, enters the text.
    GameRecord record;
    record_game(record);
    char *buffer = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&buffer, &size);
    write_pgn_record(out, record, position_result());
    // Closing the stream completes the buffer and its size; the text is copied before the buffer
    // is freed.
    fclose(out);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

// Copies the moves out of the undo stack, oldest first, so that they survive the next load or
// read.
std::vector<Move> history()
{
    std::vector<Move> moves;
    for (int i = 0; i < pos.game_ply; i++)
        moves.push_back(pos.undo_stack[i].move);
    return moves;
}

// Plays `count` legal moves chosen by a fixed rule (no randomness), so that
// long games with every kind of move come out the same every time.
void play_walk(int count, unsigned seed)
{
    for (int k = 0; k < count; k++) {
        std::vector<Move> legal;
        // The move list may hold moves that leave the king in check, so each one is tested. The
        // two indices bound the moves of ply 0.
        for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++)
            if (is_legal_move(pos, pos.move_list[i].move))
                legal.push_back(pos.move_list[i].move);
        // Mate or stalemate ends the walk early, so the count is an upper limit.
        if (legal.empty())
            return;
        // Unsigned arithmetic wraps round by definition, which keeps the sequence repeatable.
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after very few steps, so eight are dropped
        // before the remainder. With 32-bit unsigned, seed 7 becomes 3429651764; shifted it is
        // 13397077, and with the 20 opening moves that picks index 17. A failed ASSERT leaves this
        // helper, not the calling test.
        ASSERT_TRUE(make_move(pos, legal[(seed >> 8) % legal.size()]));
        // Back to ply 0 before generating, because the loop above reads the moves of ply 0. The
        // game's history is kept in game_ply and is not touched.
        pos.search_ply = 0;
        generate_moves(pos);
    }
}

struct TripCase {
    const char *start;
    int moves;
    unsigned seed;
};

void PrintTo(const TripCase &c, std::ostream *os)
{
    *os << c.moves << " random plies from " << c.start << ", seed " << c.seed;
}

class PgnRoundTrip : public testing::TestWithParam<TripCase> {};

TEST_P(PgnRoundTrip, ReadsBackTheSameGame)
{
    load_position(GetParam().start);
    play_walk(GetParam().moves, GetParam().seed);
    // Moves, FEN and text must all be taken before read_game, which replaces the position they
    // come from.
    const std::vector<Move> moves = history();
    const std::string fen = current_fen();
    const std::string text = written_game();

    std::istringstream lines(text);
    std::string line;
    // Every line of the written text, tags and moves alike, has to stay below 80 characters.
    while (std::getline(lines, line))
        EXPECT_LT(line.size(), 80u) << line;

    std::string error;
    ASSERT_EQ(read_game(text, 1, error), PGN_GAME) << error << "\n" << text;
    EXPECT_EQ(history(), moves) << text;
    // The fifty-move count and move number restart with the game, so the
    // position is compared on its first four fields.
    EXPECT_EQ(current_fen().substr(0, fen.rfind(' ', fen.rfind(' ') - 1)),
              fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1)));
    EXPECT_EQ(written_game(), text) << "writing the read game again gives the same text";
}

// The starts cover an empty game, long games that must be wrapped over many lines, Black moving
// first with all castling rights, and a pawn one step from promotion.
INSTANTIATE_TEST_SUITE_P(Games, PgnRoundTrip,
                         testing::Values(TripCase{START_FEN, 0, 1}, TripCase{START_FEN, 12, 7},
                                         TripCase{START_FEN, 200, 3}, TripCase{START_FEN, 399, 11},
                                         TripCase{"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
                                                  120, 5},
                                         TripCase{"8/2P5/8/8/8/8/5pk1/K7 w - -", 40, 9}));

TEST(Pgn, WriterShapesTheExport)
{
    // The FEN leaves out the two counters; the writer is expected to fill them in as "0 1" in its
    // FEN tag.
    load_position("4k3/8/8/8/8/8/8/4K2R b K -");
    ASSERT_TRUE(play("e8d7"));
    ASSERT_TRUE(play("e1g1"));
    const std::string text = written_game();
    // The check is split in two around the value of the Date tag, which is left open.
    EXPECT_NE(text.find("[Event \"?\"]\n[Site \"?\"]\n[Date \""), std::string::npos) << text;
    EXPECT_NE(text.find("\"]\n[Round \"-\"]\n[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n"
                        "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R b K - 0 1\"]\n\n1... Kd7 2. O-O *\n\n"),
              std::string::npos)
        << text;
}

TEST(Pgn, ResultFollowsTheRules)
{
    load_position(START_FEN);
    // The shortest mate: White is to move and mated, so Black has won.
    for (const char *m : {"f2f3", "e7e5", "g2g4", "d8h4"})
        ASSERT_TRUE(play(m));
    EXPECT_STREQ(position_result(), "0-1");
    load_position("k7/8/1Q6/8/8/8/8/7K b - -");
    EXPECT_STREQ(position_result(), "1/2-1/2");
    load_position("8/8/8/4k3/8/8/8/4K1N1 w - -");
    EXPECT_STREQ(position_result(), "1/2-1/2") << "a knight alone cannot mate";
    // A rook can still force mate, so the game goes on, unlike with the lone knight above.
    load_position("8/8/8/4k3/8/8/8/4K1R1 w - -");
    EXPECT_STREQ(position_result(), "*");
    load_position(START_FEN);
    // Eight knight moves bring the initial position back after the fourth and the eighth, which
    // makes three occurrences with the start and so a draw.
    for (const char *m : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"})
        ASSERT_TRUE(play(m));
    EXPECT_STREQ(position_result(), "1/2-1/2");
    // Loading the same position again must forget those repetitions.
    load_position(START_FEN);
    EXPECT_STREQ(position_result(), "*");
}

}  // namespace
