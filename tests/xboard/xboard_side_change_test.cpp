// "white" and "black" hand the turn to a side without a move.  A take back
// of a move made before that used to put the moved piece back in the other
// side's colour: the hash no longer matched the board, and a white pawn
// taken back to the first rank as a black one sent the move generator past
// the end of the board arrays.  Found with the XBoard fuzz target; the
// inputs below replay it in-process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frontend/input.h"
#include "frontend/xboard.h"
#include "position/board.h"
#include "position/verify.h"
#include "support.h"

namespace {

// Runs the XBoard loop over the script with its output thrown away.
void run_xboard_script(const std::string &script)
{
    FILE *input = fmemopen(const_cast<char *>(script.data()), script.size(), "r");
    ASSERT_NE(input, nullptr);
    FILE *saved_stdout = stdout;
    FILE *sink = fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    stdout = sink;
    set_command_input(input);
    run_xboard_mode();
    set_command_input(stdin);
    stdout = saved_stdout;
    fclose(sink);
    fclose(input);
}

int sq(const char *name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

bool holds(const char *square, int colour, int piece)
{
    return pos.square_color[sq(square)] == colour && pos.square_piece[sq(square)] == piece;
}

struct SideChangeCase {
    const char *script;
    int game_ply;             // moves left in the history afterwards
    int side;                 // side to move afterwards
    const char *pawn_square;  // where the white pawn that moved stands afterwards
};

}  // namespace

TEST(XboardSideChange, TakeBackAcrossASideChangeIsRefused)
{
    const SideChangeCase cases[] = {
        // "white" after White's move: the move is no longer undoable ("force"
        // keeps the engine from playing the side "white" gives it).
        {"new\nforce\ne2e4\nwhite\nforce\nundo\n", 1, WHITE, "e4"},
        {"new\nforce\ne2e4\ne7e5\nblack\nforce\nremove\n", 2, BLACK, "e4"},
        // A pawn's double step, the case that once put a black pawn where it
        // had no moves (then on the first rank, and read past the board).
        {"setboard 4k3/8/8/8/8/8/P7/4K3 w - -\na2a4\nwhite\nforce\nundo\nundo\n", 1, WHITE, "a4"},
        // Moves made after the side change can be taken back; "remove"
        // takes back both moves or neither.
        {"new\nforce\ne2e4\nwhite\nforce\nd2d4\nundo\n", 1, WHITE, "e4"},
        {"new\nforce\ne2e4\nwhite\nforce\nd2d4\nremove\n", 2, BLACK, "e4"},
        // Handing the turn back restores the history.
        {"new\nforce\ne2e4\nwhite\nforce\nblack\nforce\nundo\n", 0, WHITE, "e2"},
        {"setboard 4k3/8/8/8/8/8/P7/4K3 w - -\na2a4\nwhite\nforce\nblack\nforce\nundo\n", 0, WHITE, "a2"},
    };
    for (const SideChangeCase &c : cases) {
        SCOPED_TRACE(c.script);
        run_xboard_script(c.script);
        const char *why = nullptr;
        EXPECT_TRUE(position_is_consistent(pos, &why)) << why;
        EXPECT_EQ(pos.game_ply, c.game_ply);
        EXPECT_EQ(pos.side_to_move, c.side);
        EXPECT_TRUE(holds(c.pawn_square, WHITE, PAWN));
        for (int s = 0; s < 64; s++)
            EXPECT_FALSE(pos.square_piece[s] == PAWN && pos.square_color[s] == BLACK && s >= 56)
                << "black pawn on rank 1";
    }
}

// The input as the fuzzer first reported it: "go" has the engine play
// White's move, the second "go" Black's, "black" hands the turn back to
// Black, and "undo" then took Black's move back in White's colours.
TEST(XboardSideChange, FuzzerInputLeavesAConsistentPosition)
{
    run_xboard_script("\x90"
                      "ew\nforce\nte\ngo\nblack\nforce\nund\x90"
                      "ew\nforce\nte\ngo\nblack\nforce\nundo\n");
    const char *why = nullptr;
    EXPECT_TRUE(position_is_consistent(pos, &why)) << why;
    EXPECT_EQ(pos.game_ply, 2);
    EXPECT_EQ(pos.side_to_move, BLACK);
}
