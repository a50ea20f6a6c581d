// XBoard with the modern search: its features and commands, pondering on
// the expected reply, draw offers and mate scores.  Plain vexa (the classic
// search) keeps the protocol it always had.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "frontend/game.h"
#include "position/fen.h"
#include "position/movetext.h"
#include "search/modern/modern.h"
#include "support.h"

namespace {

engine_test::EngineOptions modern_search()
{
    engine_test::EngineOptions options;
    options.args = {"--search", "modern"};
    return options;
}

std::vector<std::string> words_of(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// A thinking line: depth, score, time, nodes, then the line.
bool is_thinking(const std::string &line)
{
    const std::vector<std::string> w = words_of(line);
    return w.size() >= 5 && isdigit(static_cast<unsigned char>(w[0][0]));
}

// The engine's lines up to and including its next "move" line: the move,
// and the thinking lines before it.
struct EngineTurn {
    std::string move;
    std::vector<std::string> thinking;
};

EngineTurn next_move(engine_test::EngineProcess &vexa, int timeout_ms)
{
    EngineTurn turn;
    std::string line;
    while (vexa.next_line_matching("*", timeout_ms, &line)) {
        if (line.rfind("move ", 0) == 0) {
            turn.move = line.substr(5);
            return turn;
        }
        if (is_thinking(line))
            turn.thinking.push_back(line);
    }
    return turn;
}

// The thinking lines printed until no line has come for quiet_ms.
std::vector<std::string> thinking_until_quiet(engine_test::EngineProcess &vexa, int quiet_ms)
{
    std::vector<std::string> lines;
    std::string line;
    while (vexa.next_line_matching("*", quiet_ms, &line))
        if (is_thinking(line))
            lines.push_back(line);
    return lines;
}

int depth_of(const std::string &thinking) { return std::stoi(words_of(thinking)[0]); }

// The second move of the last thinking line: the reply the engine expects.
std::string expected_reply(const EngineTurn &turn)
{
    if (turn.thinking.empty())
        return "";
    const std::vector<std::string> w = words_of(turn.thinking.back());
    return w.size() >= 6 ? w[5] : "";
}

// The first move is searched to depth 7, so that its line (and the reply
// it expects) is the last one shown; "time" during the pondering gives the
// next move its budget.
const char *const START = "xboard\nprotover 2\nhard\npost\nnew\nlevel 0 1 0\ntime 3000\notim 3000\nsd 7\n";

}  // namespace

TEST(XBoardModern, FeaturesAndCommands)
{
    const engine_test::SessionResult modern = engine_test::run_session(
        "xboard\nprotover 2\nmemory 8\ncores 2\noption MultiPV=2\noption Elo=1500\noption Limit Strength=0\n"
        "option Clear Hash\noption Bogus=3\noption Search=classic\nping 4\n",
        modern_search());
    ASSERT_TRUE(engine_test::ran_cleanly(modern));
    for (const char *line :
         {"feature ping=1\n", "feature memory=1\n", "feature smp=1\n",
          "feature option=\"Search -combo classic /// *modern\"\n", "feature option=\"MultiPV -spin 1 1 64\"\n",
          "feature option=\"Limit Strength -check 0\"\n", "feature option=\"Elo -spin 2600 1000 2600\"\n",
          "feature option=\"Clear Hash -button\"\n", "telluser bad option: Bogus\n", "pong 4\n"})
        EXPECT_NE(modern.output.find(line), std::string::npos) << line << modern.output;
    EXPECT_EQ(modern.output.find("feature ping=0"), std::string::npos);
    EXPECT_EQ(modern.output.find("Error"), std::string::npos) << modern.output;
    EXPECT_LT(modern.output.find("feature option="), modern.output.find("feature done=1"));

    // The classic search: the list and the commands as they always were.
    const engine_test::SessionResult classic =
        engine_test::run_session("xboard\nprotover 2\nmemory 8\ncores 2\ndraw\noption MultiPV=2\nhard\nping 4\n");
    ASSERT_TRUE(engine_test::ran_cleanly(classic));
    EXPECT_NE(classic.output.find("feature ping=0\n"), std::string::npos);
    for (const char *absent : {"feature memory", "feature smp", "feature option", "feature ping=1"})
        EXPECT_EQ(classic.output.find(absent), std::string::npos) << absent;
    for (const char *word : {"memory", "cores", "draw", "option"})
        EXPECT_NE(classic.output.find(std::string("Error (unknown command): ") + word + "\n"), std::string::npos)
            << word;
}

// A mate in N moves is 100000 + N, being mated in N is -100000 - N, with
// the modern search; the classic search keeps its figures.
TEST(XBoardModern, MateScoresInTheProtocolsForm)
{
    const std::string mating = "xboard\npost\nsetboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -\nsd 3\ngo\n";
    const std::string mated = "xboard\npost\nsetboard k7/8/1K6/8/8/8/8/7R b - -\nsd 3\ngo\n";
    const engine_test::SessionResult win = engine_test::run_session(mating, modern_search());
    const engine_test::SessionResult loss = engine_test::run_session(mated, modern_search());
    const engine_test::SessionResult classic = engine_test::run_session(mated);
    EXPECT_NE(win.output.find("\n3 100001 "), std::string::npos) << win.output;
    EXPECT_NE(loss.output.find("\n3 -100001 "), std::string::npos) << loss.output;
    EXPECT_NE(classic.output.find("\n3 -9998 "), std::string::npos) << classic.output;
}

// A draw offer is taken only when the last search saw no more than a draw.
TEST(XBoardModern, DrawOffers)
{
    const engine_test::SessionResult run = engine_test::run_session(
        "xboard\nnew\ndraw\nping 1\n"                                          // no search yet: declined
        "setboard 4k3/8/8/8/8/8/8/4K3 w - -\nsd 4\ngo\ndraw\nping 2\nforce\n"  // bare kings: taken
        "setboard 4k3/8/8/8/8/8/8/3QK3 w - -\ngo\ndraw\nping 3\n",             // a queen up: declined
        modern_search());
    ASSERT_TRUE(engine_test::ran_cleanly(run));
    const size_t pong1 = run.output.find("pong 1"), pong2 = run.output.find("pong 2"),
                 pong3 = run.output.find("pong 3");
    ASSERT_NE(pong3, std::string::npos) << run.output;
    const size_t offer = run.output.find("offer draw\n");
    EXPECT_GT(offer, pong1) << run.output;
    EXPECT_LT(offer, pong2) << run.output;
    EXPECT_EQ(run.output.find("offer draw\n", offer + 1), std::string::npos) << run.output;
}

// The GUI plays the expected reply: the search that pondered on it goes on
// as the engine's move (no new first iteration) and answers within the
// move's budget, counted from the reply.
TEST(XBoardPonder, TheExpectedReplyContinuesTheSearch)
{
    engine_test::EngineProcess vexa(modern_search());
    // No "sd": the clock alone times the move.
    const std::string start = std::string(START).replace(std::string(START).find("sd 7\n"), 5, "");
    vexa.send(start + "e2e4\n");
    const EngineTurn first = next_move(vexa, 10000);
    ASSERT_FALSE(first.move.empty());
    const std::string reply = expected_reply(first);
    ASSERT_FALSE(reply.empty()) << first.thinking.back();
    // Pondering: its thinking comes while the GUI's clock runs.
    const std::vector<std::string> pondering = thinking_until_quiet(vexa, 600);
    ASSERT_FALSE(pondering.empty());
    const long long sent = engine_test::now_ms();
    vexa.send("time 2900\notim 2900\n" + reply + "\n");
    const EngineTurn second = next_move(vexa, 10000);
    const long long answered = engine_test::now_ms();
    ASSERT_FALSE(second.move.empty());
    // Timed from the clock sent meanwhile: not at once (the soft aim is
    // counted from the reply), and within the hard limit of 29 s.
    const long long hard = modern_time_budget(29000, 0, 0, DEFAULT_MOVE_OVERHEAD_MS).hard_ms;
    EXPECT_GT(answered - sent, 300);
    EXPECT_LT(answered - sent, hard + 500);
    // The pondering search went on past the first move's depth.
    for (const std::string &line : second.thinking)
        EXPECT_GT(depth_of(line), 7) << line;

    // The move is legal in the game as it stands.
    load_position(START_FEN);
    ASSERT_TRUE(play("e2e4"));
    ASSERT_TRUE(play(first.move.c_str()));
    ASSERT_TRUE(play(reply.c_str()));
    EXPECT_NE(find_root_move(second.move.c_str()), 0) << second.move;
    vexa.send("quit\n");
    EXPECT_EQ(vexa.wait_exit(5000), 0);
}

// Another reply ends the pondering: the expected one is taken back, the
// GUI's is played and the engine searches afresh.  "quit" while it
// ponders ends the program at once.
TEST(XBoardPonder, AnotherReplyIsSearchedAfresh)
{
    engine_test::EngineProcess vexa(modern_search());
    vexa.send(std::string(START) + "d2d4\n");
    const EngineTurn first = next_move(vexa, 10000);
    ASSERT_FALSE(first.move.empty());
    const std::string reply = expected_reply(first);
    thinking_until_quiet(vexa, 300);
    load_position(START_FEN);
    ASSERT_TRUE(play("d2d4"));
    ASSERT_TRUE(play(first.move.c_str()));
    // The first legal reply the expected one is not.
    std::string other;
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1] && other.empty(); i++) {
        const std::string text = format_move(pos.move_list[i].move).text;
        if (text != reply && is_legal_root_move(pos.move_list[i].move))
            other = text;
    }
    ASSERT_FALSE(other.empty());
    vexa.send("time 2900\notim 2900\n" + other + "\n");
    const EngineTurn second = next_move(vexa, 10000);
    ASSERT_FALSE(second.move.empty());
    ASSERT_FALSE(second.thinking.empty());
    EXPECT_EQ(depth_of(second.thinking.front()), 1) << second.thinking.front();
    ASSERT_TRUE(play(other.c_str()));
    EXPECT_NE(find_root_move(second.move.c_str()), 0) << second.move;

    thinking_until_quiet(vexa, 300);
    const long long sent = engine_test::now_ms();
    vexa.send("quit\n");
    EXPECT_EQ(vexa.wait_exit(5000), 0);
    EXPECT_LT(engine_test::now_ms() - sent, 1000);
}

// "easy" (and plain vexa) never ponder: nothing is printed between moves.
TEST(XBoardPonder, OffOnEasy)
{
    engine_test::EngineProcess vexa(modern_search());
    vexa.send("xboard\nprotover 2\nhard\neasy\npost\nnew\nlevel 0 1 0\ntime 3000\notim 3000\ne2e4\n");
    ASSERT_FALSE(next_move(vexa, 10000).move.empty());
    EXPECT_TRUE(thinking_until_quiet(vexa, 500).empty());
    vexa.send("quit\n");
    EXPECT_EQ(vexa.wait_exit(5000), 0);
}
