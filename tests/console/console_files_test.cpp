// The console's files and its evaluation table: a loaded game's tags kept
// by "save", names in quotes, the system's reason for a file that cannot be
// read or written, and "eval" by the search in use, through the built
// binary.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transcript.h"

namespace {

const std::string &P = e2e::PROMPT;
const std::string &S = e2e::START;

engine_test::SessionResult run(const std::string &input, std::vector<std::pair<std::string, std::string>> files = {},
                               std::vector<std::string> collect = {})
{
    engine_test::EngineOptions options;
    options.files = std::move(files);
    options.collect = std::move(collect);
    return engine_test::run_session(input, options);
}

// The tag section of a PGN text: everything before its first blank line.
std::string tags_of(const std::string &pgn) { return pgn.substr(0, pgn.find("\n\n") + 1); }

// A game White won by resignation, with more tags than the seven, in
// another order than the writer's.
const std::string RESIGNED = "[White \"Anna Weiss\"]\n[Black \"Boris Schwarz\"]\n[Event \"Club \\\"Open\\\"\"]\n"
                             "[Site \"Berlin\"]\n[Date \"2024.03.01\"]\n[Round \"4\"]\n[Result \"1-0\"]\n"
                             "[ECO \"C20\"]\n[PlyCount \"3\"]\n[WhiteElo \"1900\"]\n\n1. e4 e5 2. Nf3 1-0\n";
const std::string ROSTER = "[Event \"Club \\\"Open\\\"\"]\n[Site \"Berlin\"]\n[Date \"2024.03.01\"]\n[Round \"4\"]\n"
                           "[White \"Anna Weiss\"]\n[Black \"Boris Schwarz\"]\n";

TEST(ConsoleFiles, SaveKeepsTheTagsOfALoadedGame)
{
    const engine_test::SessionResult r = run("load in.pgn\nsave same.pgn\nNc6\nsave longer.pgn\nundo\nsave back.pgn\n"
                                             "new\ne4\nsave new.pgn\n",
                                             {{"in.pgn", RESIGNED}}, {"same.pgn", "longer.pgn", "back.pgn", "new.pgn"});
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    ASSERT_EQ(r.collected.size(), 4u);
    // Unchanged: every tag, the result of the file (no rule ends the game).
    EXPECT_EQ(r.collected[0], ROSTER + "[Result \"1-0\"]\n[ECO \"C20\"]\n[PlyCount \"3\"]\n[WhiteElo \"1900\"]\n\n"
                                       "1. e4 e5 2. Nf3 1-0\n\n");
    // Played on: the players stay, what described the moves goes.
    EXPECT_EQ(r.collected[1],
              ROSTER + "[Result \"*\"]\n[ECO \"C20\"]\n[WhiteElo \"1900\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n\n");
    // Taken back to the loaded moves: the file's result again.
    EXPECT_EQ(tags_of(r.collected[2]), tags_of(r.collected[0]));
    // A new game is nobody's.
    EXPECT_NE(r.collected[3].find("[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n\n1. e4 *\n"), std::string::npos)
        << r.collected[3];
    EXPECT_EQ(r.collected[3].find("Berlin"), std::string::npos) << r.collected[3];
}

// A game loaded from a position is saved from that position, once.
TEST(ConsoleFiles, SaveWritesTheStartOfALoadedGameOnce)
{
    const std::string from_fen = "[Event \"ending\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n"
                                 "1. e4 Kd7 *\n";
    const engine_test::SessionResult r = run("load in.pgn\nsave out.pgn\nsb 4k3/8/8/8/8/8/8/4K3 w - -\nsave bare.pgn\n",
                                             {{"in.pgn", from_fen}}, {"out.pgn", "bare.pgn"});
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    ASSERT_EQ(r.collected.size(), 2u);
    const std::string &out = r.collected[0];
    EXPECT_EQ(out.substr(0, out.find("[Date")), "[Event \"ending\"]\n[Site \"?\"]\n") << out;
    EXPECT_NE(out.find("[Result \"*\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1. e4 Kd7 *\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("[FEN"), out.rfind("[FEN")) << out;
    // "sb" starts another game: the loaded one's tags are gone.
    EXPECT_EQ(r.collected[1].find("ending"), std::string::npos) << r.collected[1];
}

TEST(ConsoleFiles, NamesInQuotesMayHoldBlanks)
{
    const engine_test::SessionResult r =
        run("e4\nsave \"my game.pgn\"\nnew\nload \"my game.pgn\"\nfen\nsave \"open\nload  \"\"  \n", {},
            {"my game.pgn", "my"});
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    EXPECT_EQ(r.output, S + P + "Game saved to my game.pgn\n" + P + P +
                            "Loaded game 1 of my game.pgn (1 half-moves)\n" + P +
                            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n" + P +
                            "Error (no closing quote): save\n" + P +
                            "Error (cannot open file): : No such file or directory\n" + P);
    ASSERT_EQ(r.collected.size(), 2u);
    EXPECT_NE(r.collected[0].find("1. e4 *"), std::string::npos) << r.collected[0];
    EXPECT_EQ(r.collected[1], "");  // no file "my"
}

// Each failure names the file and the system's reason; the game stays.
TEST(ConsoleFiles, FileErrorsSayWhy)
{
    const engine_test::SessionResult r =
        run("e4\nload .\nload missing.pgn\nsave .\nsave no/such/dir.pgn\nsave /dev/full\nannotate . out.pgn\n"
            "annotate in.pgn /dev/full depth 1\nfen\n",
            {{"in.pgn", "1. d4 *\n"}});
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    EXPECT_EQ(r.output, S + P + "Error (cannot open file): .: Is a directory\n" + P +
                            "Error (cannot open file): missing.pgn: No such file or directory\n" + P +
                            "Error (cannot open file): .: Is a directory\n" + P +
                            "Error (cannot open file): no/such/dir.pgn: No such file or directory\n" + P +
                            "Error (cannot write file): /dev/full: No space left on device\n" + P +
                            "Error (cannot open file): .: Is a directory\n" + P +
                            "Annotating game 1, move 1/1\n"
                            "Error (cannot write file): /dev/full: No space left on device\n" +
                            P + "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n" + P);
}

// The numbers of one line of the modern table: its middle-game and
// end-game sums.
struct TableRow {
    std::string name;
    int mg, eg;
};

// Reads the modern table that "eval" printed: its rows up to "total", then
// the line of the blend.
bool read_modern_table(const std::string &text, std::vector<TableRow> &rows, TableRow &total, int &phase, int &blended,
                       int &scale, int &scaled, int &score)
{
    std::istringstream in(text.substr(text.find("(White's view)")));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        TableRow row;
        const size_t numbers = line.find_first_of("-0123456789", 18);
        if (line.size() < 19 || numbers == std::string::npos)
            return false;
        row.name = line.substr(0, line.find_last_not_of(' ', 17) + 1);
        if (sscanf(line.c_str() + 18, "%d %d", &row.mg, &row.eg) != 2)
            return false;
        if (row.name == "total") {
            total = row;
            break;
        }
        rows.push_back(row);
    }
    std::getline(in, line);
    if (sscanf(line.c_str(), "Phase %d of 24: %d; scale %d of 64: %d", &phase, &blended, &scale, &scaled) != 4)
        return false;
    std::getline(in, line);
    return sscanf(line.c_str(), "Score: %d for", &score) == 1;
}

TEST(ConsoleEval, ShowsTheEvaluationOfTheSearchInUse)
{
    // White two knights up, Black to move; and the same board with the colours
    // swapped, White to move.
    const std::string fen = "r1bqkb1r/pppp1ppp/8/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - 0 4";
    const std::string swapped = "r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/8/PPPP1PPP/R1BQKB1R w KQkq - 0 4";
    const engine_test::SessionResult r =
        run("sb " + fen + "\neval\nsearch modern\neval\nsb " + swapped + "\neval\nsearch classic\neval\n");
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    // What each "eval" printed: the pieces between prompts with a score.
    std::vector<std::string> parts;
    for (size_t at = 0, next; at < r.output.size(); at = next + P.size()) {
        next = r.output.find(P, at);
        if (next == std::string::npos)
            next = r.output.size();
        const std::string piece = r.output.substr(at, next - at);
        if (piece.find("Score: ") != std::string::npos)
            parts.push_back(piece);
    }
    ASSERT_EQ(parts.size(), 4u) << r.output;

    // The classic table before and after, as it always was.
    EXPECT_NE(parts[0].find("material"), std::string::npos);
    EXPECT_NE(parts[0].find("(a pawn is 90)"), std::string::npos) << parts[0];
    EXPECT_EQ(parts[0].find("(White's view)"), std::string::npos) << parts[0];
    EXPECT_NE(parts[3].find("(a pawn is 90)"), std::string::npos) << parts[3];

    // The modern table: its rows add up, the blend and the scale give the
    // score, and the colours swapped give the same score to the other side.
    int scores[2];
    for (int k = 0; k < 2; k++) {
        std::vector<TableRow> rows;
        TableRow total;
        int phase, blended, scale, scaled;
        ASSERT_TRUE(read_modern_table(parts[1 + k], rows, total, phase, blended, scale, scaled, scores[k]))
            << parts[1 + k];
        EXPECT_EQ(rows.size(), 25u);
        int mg = 0, eg = 0;
        for (const TableRow &row : rows) {
            mg += row.mg;
            eg += row.eg;
        }
        EXPECT_EQ(mg, total.mg);
        EXPECT_EQ(eg, total.eg);
        EXPECT_EQ(blended, (total.mg * phase + total.eg * (24 - phase)) / 24);
        EXPECT_EQ(scaled, blended * scale / 64);
        EXPECT_EQ(scores[k], k == 0 ? -scaled : scaled) << parts[1 + k];
        EXPECT_NE(rows[0].mg, 0);  // two knights more on one side
    }
    EXPECT_LT(scores[0], -200) << "Black, two knights down, is to move";
    EXPECT_EQ(scores[0], scores[1]);

    // The network's score comes under the modern table only, from the same
    // side's view: the side two knights down is far behind by it too.
    for (int k = 0; k < 4; k++) {
        const size_t at = parts[k].find("Network: ");
        EXPECT_EQ(at != std::string::npos, k == 1 || k == 2) << parts[k];
        if (at == std::string::npos)
            continue;
        const int network_score = std::stoi(parts[k].substr(at + 9));
        EXPECT_LT(network_score, -200) << parts[k];
        EXPECT_NE(parts[k].find(k == 1 ? "for Black" : "for White", at), std::string::npos) << parts[k];
    }
}

}  // namespace
