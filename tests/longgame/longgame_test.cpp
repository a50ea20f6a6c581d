// Thousands of random legal games played in-process through the console
// loop and through the XBoard loop, past the undo stack's bound of 400 plies
// where the game allows, with take backs and illegal moves mixed in.  After
// every command the position must be consistent and equal to the one its
// move history leads to from the starting FEN; a move at the bound is
// played after the history has been shortened to the moves since the last
// capture or pawn move (the model does the same), and mate and stalemate
// must be announced.
#include <sys/types.h>

#include <algorithm>
#include <cstdio>

#include "frontend/console.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/xboard.h"
#include "session.h"

namespace {

// Games per front end.  Both fit in well under a minute in a Release build
// and in a few minutes under the sanitizers.
constexpr int GAMES = 1000;

const char *const start_positions[] = {
    START_FEN,
    START_FEN,
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
};
constexpr int START_POSITIONS = sizeof start_positions / sizeof start_positions[0];

struct Totals {
    int games = 0;
    int reached_bound = 0;
    int bound_refusals = 0;
    int bound_crossings = 0;
    int take_backs = 0;
    int engine_moves = 0;
    int ended_by_rules = 0;
    std::string first_failure;

    void add(const RandomGame &game, int index)
    {
        games++;
        reached_bound += game.max_ply() == UNDO_STACK_SIZE;
        bound_refusals += game.bound_refusals();
        bound_crossings += game.bound_crossings();
        take_backs += game.take_backs();
        engine_moves += game.engine_moves();
        ended_by_rules += game.ended_by_rules();
        if (first_failure.empty() && !game.failure().empty())
            first_failure = "game " + std::to_string(index) + ": " + game.failure();
    }

    void expect_good_mix(const char *name) const
    {
        EXPECT_EQ(first_failure, "");
        EXPECT_EQ(games, GAMES);
        // Random play mostly runs into the bound, and mostly plays on past
        // it; some games end in mate or stalemate.
        EXPECT_GT(reached_bound, GAMES / 2);
        EXPECT_GT(bound_crossings, reached_bound / 2);
        EXPECT_GT(ended_by_rules, 0);
        EXPECT_GT(take_backs, GAMES);
        EXPECT_GT(engine_moves, GAMES / 10);
        printf("%s: %d games, %d reached %d plies (%d moves past it, %d refusals there), %d ended in mate or "
               "stalemate, %d take backs, %d engine moves at ply %d or past the bound\n",
               name, games, reached_bound, UNDO_STACK_SIZE, bound_crossings, bound_refusals, ended_by_rules, take_backs,
               engine_moves, UNDO_STACK_SIZE - 1);
    }
};

// The XBoard loop reads through this stream: each time it wants input, the
// game checks what the last command did and hands out the next command.
struct XboardFeed {
    RandomGame *game;
    OutputCapture *output;
    std::string pending;
    size_t position = 0;
};

ssize_t read_xboard_feed(void *cookie, char *buffer, size_t size)
{
    XboardFeed &feed = *static_cast<XboardFeed *>(cookie);
    if (feed.position == feed.pending.size()) {
        feed.pending = feed.game->next(feed.output->take_new());
        feed.position = 0;
    }
    const size_t n = std::min(size, feed.pending.size() - feed.position);
    memcpy(buffer, feed.pending.data() + feed.position, n);
    feed.position += n;
    return static_cast<ssize_t>(n);
}

}  // namespace

// The console loop returns at the end of its input, so each command gets a
// stream of its own and the check runs between two calls of the loop.
TEST(LongGames, ThroughTheConsoleLoop)
{
    OutputCapture output;
    ASSERT_TRUE(output.ok());
    output.begin();
    start_up();
    Totals totals;
    for (int g = 0; g < GAMES && totals.first_failure.empty(); g++) {
        RandomGame game(RandomGame::CONSOLE, 1000u + static_cast<unsigned>(g), start_positions[g % START_POSITIONS]);
        output.reset();
        std::string printed;
        for (;;) {
            std::string command = game.next(printed);
            if (command.empty())
                break;
            set_command_input(fmemopen(command.data(), command.size(), "r"));
            if (!command_input())
                break;
            run_console_loop();
            fclose(command_input());
            set_command_input(stdin);
            printed = output.take_new();
        }
        totals.add(game, g);
    }
    close_book_file(engine.book);
    output.end();
    totals.expect_good_mix("console");
}

// The XBoard loop sets up the start position when it begins, so each game is
// one run of the loop, fed and checked command by command from its stream.
TEST(LongGames, ThroughTheXboardLoop)
{
    OutputCapture output;
    ASSERT_TRUE(output.ok());
    output.begin();
    start_up();
    Totals totals;
    for (int g = 0; g < GAMES && totals.first_failure.empty(); g++) {
        RandomGame game(RandomGame::XBOARD, 5000u + static_cast<unsigned>(g), start_positions[g % START_POSITIONS]);
        output.reset();
        XboardFeed feed{&game, &output, "", 0};
        cookie_io_functions_t functions = {};
        functions.read = read_xboard_feed;
        set_command_input(fopencookie(&feed, "r", functions));
        if (!command_input())
            break;
        run_xboard_mode();
        fclose(command_input());
        set_command_input(stdin);
        totals.add(game, g);
    }
    close_book_file(engine.book);
    output.end();
    totals.expect_good_mix("xboard");
}
