// The console in standard notation: moves typed as people write them, the
// move list, games saved and loaded as PGN, and annotation, through the
// built binary.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transcript.h"

namespace {

// Scripted sessions are run and their whole printed output is compared with a string assembled
// from the opening text S, the prompt P and the expected replies. S already ends in the first
// prompt, and every command or move word then adds its own P, so a move accepted in silence shows
// as a bare P. Files a session reads go in as name and text pairs; files it writes are named in
// advance and come back in `collected`. The command-line runs at the end print neither S nor P,
// and their exit status counts as well.
const std::string &P = e2e::PROMPT;
const std::string &S = e2e::START;

// The book setting stays at its default here, so a test that needs a book fills EngineOptions
// itself and calls run_session directly.
engine_test::SessionResult run(const std::string &input, std::vector<std::pair<std::string, std::string>> files = {},
                               std::vector<std::string> collect = {}, std::vector<std::string> args = {})
{
    engine_test::EngineOptions options;
    options.files = std::move(files);
    options.collect = std::move(collect);
    options.args = std::move(args);
    return engine_test::run_session(input, options);
}

// The Date tag holds today's date; everything else is fixed.
std::string mask_date(std::string text)
{
    const std::string tag = "[Date \"";
    const size_t at = text.find(tag);
    // The length check keeps replace() inside the text. A missing or cut-off tag leaves the text
    // unmasked, so the comparison that follows fails instead of throwing.
    if (at != std::string::npos && text.size() >= at + tag.size() + 10)
        text.replace(at + tag.size(), 10, "YYYY.MM.DD");
    return text;
}

// Ends in a line end because "moves" prints it so; the saved-game test cuts that character off to
// put the result on the same line.
const std::string RUY_MOVES = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7\n";
// The clock is 4 because 3... a6 was the last pawn move and Ba4, Nf6, O-O and Be7 follow it;
// White's castling rights are gone, Black's remain.
const std::string RUY_FEN = "r1bqk2r/1pppbppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQ1RK1 w kq - 4 6\n";

TEST(ConsoleNotation, PlaysStandardNotationAndListsTheMoves)
{
    const engine_test::SessionResult r = run("e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7\nfen\nmoves\n");
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    EXPECT_EQ(r.output, S + P + P + P + P + P + P + P + P + P + P + RUY_FEN + P + RUY_MOVES + P);
}

// A word shaped like a move that names none is an illegal move, one that
// names two is ambiguous, and a word of no notation stays unknown.
TEST(ConsoleNotation, WordsThatNameNoSingleMove)
{
    const engine_test::SessionResult r =
        run("sb 4k3/8/8/8/8/1N3N2/8/4K3 w - -\nNd2\nNbd2\ne5\nO-O\nKe8\nE4\nnf3\nNf6\nd2d4\na9a8\nd1e1+\nfen\nmoves\n");
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    EXPECT_EQ(r.output, S + "4k3/8/8/8/8/1N3N2/8/4K3 w - -\n" + P + "Illegal move (ambiguous): Nd2\n" + P + P +
                            "Illegal move.\n" + P + "Illegal move.\n" + P + "Illegal move.\n" + P +
                            "Error (unknown command): E4\n" + P + "Error (unknown command): nf3\n" + P +
                            "Illegal move.\n" + P + "Illegal move.\n" + P + "Illegal move.\n" + P + "Illegal move.\n" +
                            P + "4k3/8/8/8/8/5N2/3N4/4K3 b - - 1 1\n" + P + "1. Nbd2\n" + P);
}

TEST(ConsoleNotation, MovesOfAGameBlackBegan)
{
    // The check sign typed after O-O is wrong, since the rook on f1 does not attack d7. The move
    // is accepted all the same, and the list prints it without the sign.
    const engine_test::SessionResult r = run("moves\nsb 4k3/8/8/8/8/8/8/4K2R b K -\nKd7 O-O+ Kc6\nmoves\n");
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    EXPECT_EQ(r.output,
              S + "(no moves)\n" + P + "4k3/8/8/8/8/8/8/4K2R b K -\n" + P + P + P + P + "1... Kd7 2. O-O Kc6\n" + P);
}

TEST(ConsoleNotation, SavesAndLoadsAGameThatUndoWalksBack)
{
    const engine_test::SessionResult r =
        run("e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7\nsave game.pgn\nnew\nload game.pgn\nfen\nundo\nundo\nfen\nmoves\n",
            {}, {"game.pgn"});
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    std::string prompts;
    for (int i = 0; i < 10; i++)
        prompts += P;
    // Two undos take back Be7 and O-O, so eight of the ten half-moves remain, and White's castling
    // rights and the clock of 2 return with them.
    EXPECT_EQ(r.output, S + prompts + "Game saved to game.pgn\n" + P + P +
                            "Loaded game 1 of game.pgn (10 half-moves)\n" + P + RUY_FEN + P + P + P +
                            "r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 2 5\n" + P +
                            "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6\n" + P);
    ASSERT_EQ(r.collected.size(), 1u);
    EXPECT_EQ(mask_date(r.collected[0]),
              "[Event \"?\"]\n[Site \"?\"]\n[Date \"YYYY.MM.DD\"]\n[Round \"-\"]\n[White \"?\"]\n[Black \"?\"]\n"
              "[Result \"*\"]\n\n" +
                  RUY_MOVES.substr(0, RUY_MOVES.size() - 1) + " *\n\n");
}

TEST(ConsoleNotation, SavedMateCarriesItsResult)
{
    const engine_test::SessionResult r = run("f3 e5 g4 Qh4#\nsave mate.pgn\nload mate.pgn\n", {}, {"mate.pgn"});
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    // The mate is announced twice: after the move that gives it, and again when loading ends on
    // the mated position.
    EXPECT_EQ(r.output, S + P + P + P + "0-1 {Black mates}\n" + P + "Game saved to mate.pgn\n" + P +
                            "Loaded game 1 of mate.pgn (4 half-moves)\n0-1 {Black mates}\n" + P);
    ASSERT_EQ(r.collected.size(), 1u);
    EXPECT_NE(r.collected[0].find("[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n"), std::string::npos)
        << r.collected[0];
}

TEST(ConsoleNotation, LoadFailuresLeaveTheGameAlone)
{
    // Two games, so that a number can choose: 2 exists and has three half-moves, 3 does not.
    const std::string two = "[Event \"1\"]\n\n1. d4 d5 *\n\n[Event \"2\"]\n\n1. c4 e5 2. Nc3 1-0\n";
    // The first Nf3 is White's and legal; the second falls to Black, whose knights cannot reach
    // f3. It stands on the fourth line, counting the tag and the blank line.
    const std::string bad = "[Event \"bad\"]\n\n1. e4 e5\n2. Nf3 Nf3 *\n";
    const engine_test::SessionResult r =
        run("e4\nload missing.pgn\nload bad.pgn\nload two.pgn 3\nload two.pgn x\nload\nsave\n"
            "save no/such/dir.pgn\nfen\nload two.pgn 2\nmoves\n",
            {{"two.pgn", two}, {"bad.pgn", bad}});
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    EXPECT_EQ(r.output, S + P + "Error (cannot open file): missing.pgn: No such file or directory\n" + P +
                            "Error (malformed PGN): bad.pgn line 4: illegal move Nf3\n" + P +
                            "Error (no game 3 in file): two.pgn\n" + P + "Error (bad game number): x\n" + P +
                            "Error (no file given): load\n" + P + "Error (no file given): save\n" + P +
                            "Error (cannot open file): no/such/dir.pgn: No such file or directory\n" + P +
                            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n" + P +
                            "Loaded game 2 of two.pgn (3 half-moves)\n" + P + "1. c4 e5 2. Nc3\n" + P);
}

// A game that failed to load from a FEN start must not take the book away.
TEST(ConsoleNotation, AFailedLoadKeepsTheBook)
{
    engine_test::EngineOptions options;
    options.book = e2e::Book::file;
    options.book_text = "e2e4 e7e5\n";
    // The FEN is valid and two moves play before the second Kd2 fails, the king being on d2
    // already, so the load breaks off after the set-up start was taken in.
    options.files = {{"bad.pgn", "[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. Kd2 Kd7 2. Kd2 *\n"}};
    const engine_test::SessionResult r = engine_test::run_session("load bad.pgn\non\n", options);
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    // A book move prints no search table, so the bare move line shows that the book answered.
    EXPECT_EQ(r.output, e2e::BANNER + P + "Error (malformed PGN): bad.pgn line 3: illegal move Kd2\n" + P +
                            "Computer's move: e2e4\n" + P);
}

TEST(ConsoleNotation, AFullHistoryRefusesStandardNotationLikeCoordinates)
{
    std::string shuffle;
    // Four half-moves a round, 100 rounds: 400, which fills the game exactly. The text has no
    // tags, move numbers or result, and still loads as one game.
    for (int i = 0; i < 100; i++)
        shuffle += "Nf3 Nf6 Ng1 Ng8\n";
    const engine_test::SessionResult r = run("load long.pgn\nNf3\ng1f3\nundo\nNg8\nfen\n", {{"long.pgn", shuffle}});
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    // Undo frees one place, Ng8 fills it again, and the fifty-move draw is announced anew.
    EXPECT_EQ(r.output, S + "Loaded game 1 of long.pgn (400 half-moves)\n1/2-1/2 {Draw by fifty move rule}\n" + P +
                            "Illegal move (game too long): Nf3\n" + P + "Illegal move (game too long): g1f3\n" + P + P +
                            "1/2-1/2 {Draw by fifty move rule}\n" + P +
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 400 201\n" + P);
}

// What annotating a game of seven half-moves prints.
std::string progress_of_seven()
{
    std::string progress;
    for (int i = 1; i <= 7; i++)
        progress += "Annotating game 1, move " + std::to_string(i) + "/7\n";
    return progress;
}

// 3... Nf6 leaves f7 to the queen and bishop, so White mates at once; a search of depth 3 is
// enough to mark it as a blunder.
const std::string BLUNDER_GAME = "[Event \"x\"]\n\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n";

TEST(ConsoleNotation, AnnotatesAtThePrompt)
{
    const engine_test::SessionResult r =
        run("e4\nannotate in.pgn out.pgn depth 3\nfen\nannotate in.pgn\nannotate in.pgn o.pgn 2x\n",
            {{"in.pgn", BLUNDER_GAME}}, {"out.pgn"});
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    EXPECT_EQ(r.output, S + P + progress_of_seven() + "Annotated 1 game into out.pgn\n" + P +
                            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n" + P +
                            "Error (no files given): annotate\n" + P + "Error (bad budget): 2x\n" + P);
    ASSERT_EQ(r.collected.size(), 1u);
    EXPECT_NE(r.collected[0].find("3... Nf6??"), std::string::npos) << r.collected[0];
    EXPECT_NE(r.collected[0].find("[Annotator \"vexa, depth 3\"]"), std::string::npos) << r.collected[0];
}

// Annotating a file into itself would empty it before it is read: refused,
// with the file and the game as they were.
TEST(ConsoleNotation, AnnotateRefusesToWriteOverItsInput)
{
    const engine_test::SessionResult r =
        run("e4\nannotate in.pgn in.pgn depth 3\nfen\n", {{"in.pgn", BLUNDER_GAME}}, {"in.pgn"});
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    // No progress lines come before the error: the refusal precedes any annotating.
    EXPECT_EQ(r.output, S + P + "Error (output is the input file): in.pgn\n" + P +
                            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n" + P);
    EXPECT_EQ(r.collected, std::vector<std::string>{BLUNDER_GAME});
}

TEST(ConsoleNotation, AnnotatesFromTheCommandLine)
{
    // The input is empty: the arguments alone do the work, and the program ends without a banner
    // or prompt.
    const engine_test::SessionResult done =
        run("", {{"in.pgn", BLUNDER_GAME}}, {"out.pgn"}, {"--annotate", "in.pgn", "out.pgn", "depth", "3"});
    ASSERT_TRUE(engine_test::ran_cleanly(done));
    EXPECT_EQ(done.output, progress_of_seven() + "Annotated 1 game into out.pgn\n");
    ASSERT_EQ(done.collected.size(), 1u);
    EXPECT_NE(done.collected[0].find("3... Nf6??"), std::string::npos) << done.collected[0];

    // ran_cleanly does not fit a run that is meant to fail, so the signal and exit status are
    // checked separately: signal 0 means it exited by itself, and wrong usage gives status 2 with
    // the message on the error stream.
    const engine_test::SessionResult usage = run("", {}, {}, {"--annotate", "in.pgn"});
    EXPECT_EQ(usage.signal, 0);
    EXPECT_EQ(usage.exit_status, 2);
    EXPECT_EQ(usage.output, "");
    // rfind from position 0 matches only at the start, so the usage text after "Usage: " may
    // change freely.
    EXPECT_EQ(usage.errors.rfind("vexa: option '--annotate' needs an argument (IN OUT [SIDE] [BUDGET])\n\nUsage: ", 0),
              0u)
        << usage.errors;

    // A game that cannot be read gives status 1, not 2, and its message goes to standard output,
    // as at the prompt. White has no pawn that reaches e5 on the first move.
    const engine_test::SessionResult bad = run("", {{"in.pgn", "1. e5 *"}}, {}, {"--annotate", "in.pgn", "out.pgn"});
    EXPECT_EQ(bad.signal, 0);
    EXPECT_EQ(bad.exit_status, 1);
    EXPECT_EQ(bad.output, "Error (malformed PGN): in.pgn line 1: illegal move e5\n");
}

}  // namespace
