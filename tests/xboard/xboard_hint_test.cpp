// "hint" while the engine thinks on its own move waits for that move, and
// the hint's own search listens like the engine's: a stopper behind it is
// heard at once.
#include <gtest/gtest.h>

#include <string>

#include "engine_process.h"

namespace {

// Position of the first line that begins with the text, or npos.
size_t line_at(const std::string &output, const std::string &start)
{
    if (output.compare(0, start.size(), start) == 0)
        return 0;
    const size_t at = output.find("\n" + start);
    return at == std::string::npos ? at : at + 1;
}

}  // namespace

TEST(XBoardHint, AnsweredAfterTheEnginesMove)
{
    const engine_test::SessionResult run =
        engine_test::run_session("xboard\nnew\nst 1\ne2e4\nhint\nping 1\n", engine_test::classic_search());
    ASSERT_TRUE(engine_test::ran_cleanly(run));
    const size_t move = line_at(run.output, "move "), hint = line_at(run.output, "Hint: ");
    ASSERT_NE(move, std::string::npos) << run.output;
    ASSERT_NE(hint, std::string::npos) << run.output;
    EXPECT_LT(move, hint) << run.output;
    EXPECT_LT(hint, line_at(run.output, "pong 1")) << run.output;
}

// A 15 s budget for each of the engine's move and the hint: "quit" behind
// the hint ends both at once, and neither a move nor a hint is given.
TEST(XBoardHint, DoesNotHoldUpQuit)
{
    for (const char *search : {"classic", "modern"}) {
        SCOPED_TRACE(search);
        engine_test::EngineOptions options;
        options.args = {"--search", search};
        const engine_test::SessionResult run =
            engine_test::run_session("xboard\nnew\nlevel 0 5 0\ntime 30000\ne2e4\nhint\nquit\n", options);
        ASSERT_TRUE(engine_test::ran_cleanly(run));
        EXPECT_LT(run.elapsed_ms, 3000);
        EXPECT_EQ(line_at(run.output, "move "), std::string::npos) << run.output;
        EXPECT_EQ(line_at(run.output, "Hint: "), std::string::npos) << run.output;
    }
}

// Outside the engine's move a hint searches until a line ends it: "force"
// (which ends the engine's own search) ends the hint's too.
TEST(XBoardHint, CutShortByAStopper)
{
    const engine_test::SessionResult run =
        engine_test::run_session("xboard\nforce\nst 30\nhint\nforce\nping 1\n", engine_test::classic_search());
    ASSERT_TRUE(engine_test::ran_cleanly(run));
    EXPECT_LT(run.elapsed_ms, 3000);
    EXPECT_EQ(line_at(run.output, "Hint: "), std::string::npos) << run.output;
    EXPECT_NE(line_at(run.output, "pong 1"), std::string::npos) << run.output;
}
