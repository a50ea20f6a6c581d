// XBoard's variant fischerandom: offered and played by the modern search
// only, castling written O-O and O-O-O both ways, and taken back.
#include <gtest/gtest.h>

#include <string>

#include "engine_process.h"

using engine_test::EngineOptions;
using engine_test::run_session;
using engine_test::SessionResult;

namespace {

EngineOptions modern_search()
{
    EngineOptions options;
    options.args = {"--search", "modern"};
    return options;
}

bool has(const std::string &output, const std::string &text) { return output.find(text) != std::string::npos; }

}  // namespace

TEST(XBoardFischerandom, OfferedByTheModernSearchOnly)
{
    const SessionResult modern = run_session("xboard\nprotover 2\nquit\n", modern_search());
    ASSERT_TRUE(engine_test::ran_cleanly(modern));
    EXPECT_TRUE(has(modern.output, "feature variants=\"normal,nocastle,fischerandom\"\n")) << modern.output;

    const SessionResult classic = run_session("xboard\nprotover 2\nnew\nvariant fischerandom\nquit\n");
    ASSERT_TRUE(engine_test::ran_cleanly(classic));
    EXPECT_TRUE(has(classic.output, "feature variants=\"normal,nocastle\"\n")) << classic.output;
    EXPECT_TRUE(has(classic.output, "Error (the classic search plays only standard chess): variant fischerandom\n"))
        << classic.output;
}

// White's only legal move is castling with the king on g1 (the rook goes
// from h1 to f1): the engine plays it as O-O.  Then the opponent's O-O-O,
// read, taken back and refused where it is no longer allowed.
TEST(XBoardFischerandom, CastlingWrittenAndReadAsOO)
{
    const SessionResult only_castling = run_session(
        "xboard\nprotover 2\nnew\nvariant fischerandom\nsetboard k7/8/b7/8/8/7p/r6P/6KR w H - 0 1\nsd 3\ngo\nquit\n",
        modern_search());
    ASSERT_TRUE(engine_test::ran_cleanly(only_castling));
    EXPECT_TRUE(has(only_castling.output, "\nmove O-O\n")) << only_castling.output;

    // Black (king b8, rook a8) castles on the queen's side: king c8, rook
    // d8.  After "undo" the same castling can be played again; a second
    // O-O-O in a row has no right left.
    const SessionResult replies =
        run_session("xboard\nprotover 2\nnew\nvariant fischerandom\nforce\n"
                    "setboard rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R b HAha - 0 1\nO-O-O\nundo\nO-O-O\n"
                    "a2a3\nO-O-O\nd8e8\nquit\n",
                    modern_search());
    ASSERT_TRUE(engine_test::ran_cleanly(replies));
    EXPECT_EQ(replies.output.find("Illegal move: O-O-O\n"), replies.output.rfind("Illegal move: O-O-O\n"))
        << replies.output;
    EXPECT_TRUE(has(replies.output, "Illegal move: O-O-O\n")) << replies.output;
    // d8e8: the rook stands on d8 after the castling.
    EXPECT_FALSE(has(replies.output, "Illegal move.\n")) << replies.output;
}
