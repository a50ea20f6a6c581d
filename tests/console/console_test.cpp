// The console as a person uses it: whole sessions through the built binary.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eval/modern/evaluate.h"
#include "eval/network/network.h"
#include "position/fen.h"
#include "signatures.h"
#include "transcript.h"

namespace {

using e2e::Book;
using e2e::Session;

const std::string &P = e2e::PROMPT;
const std::string &S = e2e::START;
const std::string &START_FEN_TEXT = e2e::START_FEN_TEXT;

// The "d" picture of a board given as eight rows of eight characters, a8
// first ('.' for an empty square).
std::string board_picture(const std::vector<std::string> &rows)
{
    std::string text = "\n";
    for (int r = 0; r < 8; r++) {
        text += std::to_string(8 - r) + " ";
        for (char c : rows[r])
            text += std::string(" ") + c;
        text += "\n";
    }
    return text + "\n   a b c d e f g h\n\n";
}

const std::string START_BOARD = board_picture({
    "rnbqkbnr",
    "pppppppp",
    "........",
    "........",
    "........",
    "........",
    "PPPPPPPP",
    "RNBQKBNR",
});

// The seed's lines, unchanged, then the commands added since.
const std::string HELP = "on     - computer plays for the side to move\n"
                         "off    - computer stops playing\n"
                         "st n   - search for n seconds per move\n"
                         "sd n   - search n ply per move\n"
                         "undo   - takes back a move\n"
                         "new    - starts a new game\n"
                         "d      - display the board\n"
                         "bench  - run the built-in benchmark\n"
                         "bye    - exit the program\n"
                         "xboard - switch to XBoard mode\n"
                         "sb s   - set board position using s (fen notation)\n"
                         "fen    - print the board position as a fen string\n"
                         "search - show the search in use; search classic|modern chooses it\n"
                         "Enter moves in coordinate notation, e.g., e2e4, e7e8Q\n"
                         "or in standard notation, e.g., e4, Nf3, O-O, e8=Q\n"
                         "perft n - count the positions n ply deep, by first move\n"
                         "eval   - show the evaluation of the search in use, term by term\n"
                         "moves  - list the game's moves in standard notation\n"
                         "save f - save the game to file f (PGN; \"a name\" may have blanks)\n"
                         "load f [n] - load game n (default 1) of the PGN file f\n"
                         "annotate in out [white|black] [s | depth n] - annotate the games of in into out\n"
                         "uci    - switch to UCI mode\n"
                         "quit   - exit the program\n"
                         "help   - show this list\n";

const std::string TABLE_HEADER = "ply      nodes  score  pv\n";
const std::string INSUFFICIENT = "1/2-1/2 {Insufficient material}\n";

// The start position searched to depth 5.
const std::string START_DEPTH_5_TABLE = TABLE_HEADER + signature::console_lines(signature::START, 5);
// The same to depth 3, and the move it chooses.
const std::string START_DEPTH_3_LINES = signature::console_lines(signature::START, 3);
const std::string START_DEPTH_3_MOVE = "Computer's move: " + signature::first_move(signature::START[2]) + "\n";
// Depth 1 and its move.
const std::string START_DEPTH_1 = signature::console_lines(signature::START, 1) +
                                  "Computer's move: " + signature::first_move(signature::START[0]) + "\n";

// The "eval" table of a position with all the pieces on their home
// squares and the pawns placed so that only the square tables differ.
std::string eval_table(int white_squares, int black_squares, int white_total, int black_total)
{
    char squares[64], total[64];
    snprintf(squares, sizeof squares, "square tables      %7d %7d\n", white_squares, black_squares);
    snprintf(total, sizeof total, "total              %7d %7d\n", white_total, black_total);
    return std::string("\n                     White   Black\n") + "material              3820    3820\n" + squares +
           "doubled pawns            0       0\n"
           "isolated pawns           0       0\n"
           "backward pawns           0       0\n"
           "passed pawns             0       0\n"
           "rooks on files           0       0\n"
           "rooks on 7th rank        0       0\n"
           "king                     0       0\n" +
           total +
           "White king: (table 0 + shelter 0) * 3100 / 3100\n"
           "Black king: (table 0 + shelter 0) * 3100 / 3100\n";
}

// "sb" with the text padded by trailing characters that the FEN reader
// ignores, to exactly `length` characters.
std::string padded_fen(size_t length)
{
    std::string text = "8/8/8/8/8/8/8/K6k w - - 0 1 ";
    text.resize(length, 'x');
    return text;
}

std::string long_sb_refused()
{
    // The rest of the refused line must not come back as commands.
    return "e2e4\nsb " + padded_fen(300) + "\nfen\n";
}

const std::string AFTER_E2E4_FEN = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

const std::string BENCH_BOARD = board_picture({
    ".rb..rk.",
    "p....ppp",
    ".p.qp.n.",
    "...n..N.",
    "..pP....",
    "..P...P.",
    "PPQ..PBP",
    "R.B.R.K.",
});

std::vector<Session> console_sessions()
{
    const std::string bench_table = TABLE_HEADER + signature::console_lines(signature::BENCHMARK, 5) + "Time: # ms\n";
    const std::string perft_3 =
        "a2a3: 380\na2a4: 420\nb2b3: 420\nb2b4: 421\nc2c3: 420\nc2c4: 441\nd2d3: 539\nd2d4: 560\n"
        "e2e3: 599\ne2e4: 600\nf2f3: 380\nf2f4: 401\ng2g3: 420\ng2g4: 421\nh2h3: 380\nh2h4: 420\n"
        "b1a3: 400\nb1c3: 440\ng1f3: 440\ng1h3: 400\n"
        "\nNodes: 8902\nTime: # ms\n";
    const std::string perft_trivial = "\nNodes: 1\nTime: # ms\n";

    return {
        {"empty_input_banner_and_prompt", "", S},
        {"help_lists_commands", "help\n", S + HELP + P},
        {"fen_of_start_and_after_a_move", "fen\ne2e4\nfen\n",
         S + START_FEN_TEXT + "\n" + P + P + AFTER_E2E4_FEN + "\n" + P},
        {"d_shows_the_board", "d\n", S + START_BOARD + P},
        // The clocks of the text are not read: the game starts afresh.
        {"sb_echoes_and_sets", "sb rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 5 9\nfen\nd\n",
         S + "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 5 9\n" + P + AFTER_E2E4_FEN + "\n" + P +
             board_picture(
                 {"rnbqkbnr", "pppppppp", "........", "........", "....P...", "........", "PPPP.PPP", "RNBQKBNR"}) +
             P},
        // Only the one blank after "sb" is skipped; a text starting with a
        // blank has an empty board field and no side.
        {"sb_skips_one_blank_only", "sb   8/8/8/8/8/8/8/K6k b - - 3 9\nfen\n",
         S + "  8/8/8/8/8/8/8/K6k b - - 3 9\nError (illegal position): blanks before the board field\n" + P +
             START_FEN_TEXT + "\n" + P},
        {"sb_refuses_impossible_positions", "e2e4\nsb 4k3/8/8/8/8/8/8/4R1K1 w - -\nsb 4k3/8/8/8/8/8/8/4K3\nfen\n",
         S + P + "4k3/8/8/8/8/8/8/4R1K1 w - -\nError (illegal position): the side not to move is in check\n" + P +
             "4k3/8/8/8/8/8/8/4K3\nError (illegal position): no side to move\n" + P + AFTER_E2E4_FEN + "\n" + P},
        {"sb_without_text", "sb\nsb \nfen\n",
         S + "Error (no position given): sb\n" + P + "Error (no position given): sb\n" + P + START_FEN_TEXT + "\n" + P},
        {"sb_too_long_keeps_position", long_sb_refused(),
         S + P + "Error (position too long): sb\n" + P + AFTER_E2E4_FEN + "\n" + P},
        {"sb_accepts_254_characters", "sb " + padded_fen(254) + "\nfen\n",
         S + padded_fen(254) + "\n" + P + "8/8/8/8/8/8/8/K6k w - - 0 1\n" + P},
        {"sb_accepts_255_characters", "sb " + padded_fen(255) + "\nfen\n",
         S + padded_fen(255) + "\n" + P + "8/8/8/8/8/8/8/K6k w - - 0 1\n" + P},
        {"sb_refuses_256_characters", "sb " + padded_fen(256) + "\nfen\n",
         S + "Error (position too long): sb\n" + P + START_FEN_TEXT + "\n" + P},
        {"new_restarts_and_undo_then_does_nothing", "e2e4\ne7e5\nnew\nfen\nundo\nfen\n",
         S + P + P + P + START_FEN_TEXT + "\n" + P + P + START_FEN_TEXT + "\n" + P},
        {"undo_at_start_does_nothing", "undo\nfen\n", S + P + START_FEN_TEXT + "\n" + P},
        // The engine's reply is taken back, the person's move stays, and the
        // engine does not move again.
        {"undo_takes_back_only_the_reply", "sd 2\ne2e4\non\nundo\nfen\n",
         S + P + P + TABLE_HEADER + "  1         23      0  d7d5\n  2        116    -35  d7d5 b1c3\n" +
             "Computer's move: d7d5\n" + P + P + AFTER_E2E4_FEN + "\n" + P},
        {"on_keeps_playing", "sd 1\non\ne7e5\n",
         S + P + TABLE_HEADER + START_DEPTH_1 + P + TABLE_HEADER +
             "  1         30     92  d4e5\nComputer's move: d4e5\n" + P},
        {"off_stops_the_engine", "sd 1\non\noff\ne7e5\nfen\n",
         S + P + TABLE_HEADER + START_DEPTH_1 + P + P + P +
             "rnbqkbnr/pppp1ppp/8/4p3/3P4/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 2\n" + P},
        // "sd" lifts the time bound of an earlier "st": no time at all would
        // end the search inside depth 4.
        {"sd_after_st_wins", "st 0\nsd 5\non\n",
         S + P + P + START_DEPTH_5_TABLE + "Computer's move: " + signature::first_move(signature::START[4]) + "\n" + P},
        // "st" lifts the depth bound of an earlier "sd": with no time at
        // all the search ends at its first clock check, inside depth 4.
        {"st_after_sd_searches_by_time", "sd 1\nst 0\non\n",
         S + P + P + TABLE_HEADER + START_DEPTH_3_LINES + START_DEPTH_3_MOVE + P},
        // No iteration gives no move of its own: the engine plays the
        // first legal move of the generated list.
        {"sd_0_plays_the_first_legal_move", "sd 0\non\nfen\n",
         S + P + TABLE_HEADER + "Computer's move: a2a3\n" + P +
             "rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR b KQkq - 0 1\n" + P},
        {"sd_negative_plays_the_first_legal_move", "sd -3\non\n", S + P + TABLE_HEADER + "Computer's move: a2a3\n" + P},
        // The deadline falls before the first root move is searched (eight
        // queens a side make its quiescence search long): the first legal
        // move is played all the same.
        {"no_time_still_moves", "sb rnbqkbnr/pppppppp/8/qqqqqqqq/QQQQQQQQ/8/PPPPPPPP/RNBQKBNR w - -\nst 0\non\n",
         S + "rnbqkbnr/pppppppp/8/qqqqqqqq/QQQQQQQQ/8/PPPPPPPP/RNBQKBNR w - -\n" + P + P + TABLE_HEADER +
             "Computer's move: a4a5\n" + P},
        {"on_with_sd_5_from_the_start", "sd 5\non\n",
         S + P + START_DEPTH_5_TABLE + "Computer's move: " + signature::first_move(signature::START[4]) + "\n" + P},
        {"two_moves_on_one_line", "e2e4 e7e5\nfen\n",
         S + P + P + "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2\n" + P},
        {"upper_case_d_is_unknown", "D\n", S + "Error (unknown command): D\n" + P},
        {"quit_is_silent", "quit\nfen\n", S},
        {"bye_says_goodbye", "bye\nfen\n", S + "Share and enjoy!\n"},
        {"last_line_without_line_end", "fen", S + START_FEN_TEXT + "\n" + P},
        {"illegal_move_lines", "e2e5\ne1e2\na1\ni2i4\ne9e4\nfen\n",
         S + "Illegal move.\n" + P + "Illegal move.\n" + P + "Illegal move.\n" + P + "Error (unknown command): i2i4\n" +
             P + "Illegal move.\n" + P + START_FEN_TEXT + "\n" + P},
        {"move_into_check_is_illegal", "sb 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1\ne2d3\ne1d1\nfen\n",
         S + "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1\n" + P + "Illegal move.\n" + P + P +
             "4k3/4r3/8/8/8/8/4B3/3K4 b - - 1 1\n" + P},
        // No letter promotes to a queen; either case of a letter chooses.
        // A lone knight or bishop cannot mate: those games are drawn.
        {"promotions",
         "sb 8/P6k/8/8/8/8/8/K7 w - - 0 1\na7a8\nfen\nundo\na7a8n\nfen\nundo\na7a8R\nfen\nundo\na7a8b\nfen\n",
         S + "8/P6k/8/8/8/8/8/K7 w - - 0 1\n" + P + P + "Q7/7k/8/8/8/8/8/K7 b - - 0 1\n" + P + P + INSUFFICIENT + P +
             "N7/7k/8/8/8/8/8/K7 b - - 0 1\n" + P + P + P + "R7/7k/8/8/8/8/8/K7 b - - 0 1\n" + P + P + INSUFFICIENT +
             P + "B7/7k/8/8/8/8/8/K7 b - - 0 1\n" + P},
        // A budget command followed by something else ignores itself and
        // leaves the item to be read as the next word.
        {"budgets_without_numbers", "sd foo\nperft bar\nst baz\nsd e2e4\nfen\n",
         S + P + "Error (unknown command): foo\n" + P + P + "Error (unknown command): bar\n" + P + P +
             "Error (unknown command): baz\n" + P + P + P + AFTER_E2E4_FEN + "\n" + P},
        {"long_word_is_cut", std::string(300, 'z') + "\nfen\n",
         S + "Error (unknown command): " + std::string(255, 'z') + "\n" + P + START_FEN_TEXT + "\n" + P},
        // After the mate no move is legal, and the engine finds none.
        {"black_mates", "f2f3 e7e5 g2g4 d8h4\ne2e4\non\n",
         S + P + P + P + "0-1 {Black mates}\n" + P + "Illegal move.\n" + P + TABLE_HEADER +
             "  1          1  -10000 \n(no legal moves)\n" + P},
        {"white_mates", "sb 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\na1a8\n",
         S + "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\n" + P + "1-0 {White mates}\n" + P},
        {"stalemate", "sb 7k/8/6K1/8/8/8/5Q2/8 w - - 0 1\nf2f7\non\n",
         S + "7k/8/6K1/8/8/8/5Q2/8 w - - 0 1\n" + P + "1/2-1/2 {Stalemate}\n" + P + TABLE_HEADER +
             "  1          1      0 \n  2          2      0 \n  3          3      0 \n  4          4      0 \n" +
             "(no legal moves)\n" + P},
        // A capture down to bare kings is drawn; set up, such a board is not
        // announced (no game end is), and the game goes on after the draw.
        {"capture_leaves_bare_kings",
         "sb 8/8/8/8/8/2k5/8/2rK4 w - - 0 1\nd1c1\nc3d3\nsb 8/8/8/8/8/2k5/8/3K4 w - - 0 1\n",
         S + "8/8/8/8/8/2k5/8/2rK4 w - - 0 1\n" + P + INSUFFICIENT + P + INSUFFICIENT + P +
             "8/8/8/8/8/2k5/8/3K4 w - - 0 1\n" + P},
        // The evaluation term by term; after e2e4 the pawn's table entry
        // goes from -40 to 8 and Black, to move, sees -48.
        {"eval_term_by_term", "eval\ne2e4\neval\n",
         S + eval_table(-180, -180, 3640, 3640) + "Score: 0 for White, the side to move (a pawn is 90)\n" + P + P +
             eval_table(-132, -180, 3688, 3640) + "Score: -48 for Black, the side to move (a pawn is 90)\n" + P},
        // Plies 8 and 9 each reach a position for the third time.
        {"draw_by_repetition", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6\n",
         S + P + P + P + P + P + P + P + "1/2-1/2 {Draw by repetition}\n" + P + "1/2-1/2 {Draw by repetition}\n" + P +
             "1/2-1/2 {Draw by repetition}\n" + P},
        {"perft_3_from_the_start", "perft 3\nfen\n", S + perft_3 + P + START_FEN_TEXT + "\n" + P},
        {"perft_refusals", "perft 0\nperft -5\nperft 31\nperft 99999\n",
         S + perft_trivial + P + perft_trivial + P + "Error (perft depth too large): 31\n" + P +
             "Error (perft depth too large): 1000\n" + P},
        {"bench_then_start_position", "bench\nd\nfen\n",
         S + BENCH_BOARD + bench_table + bench_table + bench_table + "\nNodes: " +
             std::to_string(signature::BENCH_NODES) + "\nBest time: # ms\nNodes per second: # (Score: #)\n" +
             e2e::NO_BOOK + P + START_BOARD + P + START_FEN_TEXT + "\n" + P},
        {"book_gives_the_first_moves", "sd 2\non\ne7e5\nb8c6\n",
         e2e::BANNER + P + P + "Computer's move: e2e4\n" + P + "Computer's move: g1f3\n" + P + TABLE_HEADER +
             "  1         41     48  d2d4\n  2        237     13  d2d4 g8f6\nComputer's move: d2d4\n" + P,
         Book::file, "e2e4 e7e5 g1f3\n"},
        // The book's e8f7 would walk into the queen's check: it is skipped
        // and the engine searches.
        {"book_skips_an_illegal_continuation", "sd 1\ne2e4\non\nd1h5\n",
         e2e::BANNER + P + P + P + "Computer's move: f7f6\n" + P + TABLE_HEADER +
             "  1         74    -51  g7g6 h5d5\nComputer's move: g7g6\n" + P,
         Book::file, "e2e4 f7f6 d1h5 e8f7\n"},
        // A game set up from FEN text is no opening line: the engine
        // searches (and plays d2d4, not the book's e2e4) until a new game.
        {"book_answers_only_games_from_the_initial_position",
         "sb 4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1\nsd 1\non\nnew\non\n",
         e2e::BANNER + P + "4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1\n" + P + P + TABLE_HEADER +
             "  1          8    220  d2d4\nComputer's move: d2d4\n" + P + P + "Computer's move: e2e4\n" + P,
         Book::file, "e2e4\n"},
        // The search in use: shown, switched, and a word it does not know
        // (in another case, or with more words) refused.
        {"search_shows_and_switches",
         "search\nsearch modern\nsearch\nsearch  classic \nsearch\nsearch bogus\nsearch Modern\nsearch modern extra\n",
         S + "search: classic\n" + P + P + "search: modern\n" + P + P + "search: classic\n" + P +
             "Error (unknown search): bogus\n" + P + "Error (unknown search): Modern\n" + P +
             "Error (unknown search): modern extra\n" + P},
        {"search_classic_again_plays_as_before", "search modern\nsearch classic\nsd 3\non\n",
         S + P + P + P + TABLE_HEADER + START_DEPTH_3_LINES + START_DEPTH_3_MOVE + P},
        {"book_that_is_a_directory_is_missing", "sd 1\non\n", S + P + TABLE_HEADER + START_DEPTH_1 + P, Book::directory,
         ""},
    };
}

class ConsoleSession : public ::testing::TestWithParam<Session> {};

TEST_P(ConsoleSession, WholeOutput) { e2e::check_session(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Console, ConsoleSession, ::testing::ValuesIn(console_sessions()), e2e::SessionName());

// The middlegame of the benchmark.
const char *const MIDDLEGAME = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1";

// The table lines of the first search in the output, without the header;
// `rest` gets what follows them.
std::vector<std::string> table_lines(const std::string &out, std::string &rest)
{
    std::vector<std::string> lines;
    size_t pos = out.find(TABLE_HEADER);
    if (pos == std::string::npos)
        return lines;
    pos += TABLE_HEADER.size();
    while (pos < out.size() && out.compare(pos, 17, "Computer's move: ") != 0) {
        const size_t end = out.find('\n', pos);
        if (end == std::string::npos)
            break;
        lines.push_back(out.substr(pos, end - pos));
        pos = end + 1;
    }
    rest = out.substr(pos);
    return lines;
}

// "st 1" stops within the second, and what it printed are completed
// iterations: the same lines as a search limited to that depth.
TEST(ConsoleTimedSearch, OneSecondShowsOnlyCompletedDepths)
{
    const std::string setup = std::string("sb ") + MIDDLEGAME + "\n";
    const engine_test::SessionResult timed = engine_test::run_session(setup + "st 1\non\n");
    ASSERT_TRUE(engine_test::ran_cleanly(timed));
    EXPECT_GE(timed.elapsed_ms, 1000);
    EXPECT_LE(timed.elapsed_ms, 2000);

    const std::string before = S + MIDDLEGAME + "\n" + P + P + TABLE_HEADER;
    ASSERT_EQ(timed.output.substr(0, before.size()), before);
    std::string rest;
    const std::vector<std::string> lines = table_lines(timed.output, rest);
    ASSERT_GE(lines.size(), 2u) << timed.output;

    long long last_nodes = 0;
    for (size_t k = 0; k < lines.size(); k++) {
        // "%3d  %9lld  %5d " and then " move" for each move of the line.
        int depth = 0, score = 0;
        long long nodes = 0;
        ASSERT_EQ(sscanf(lines[k].c_str(), "%d %lld %d", &depth, &nodes, &score), 3) << lines[k];
        char figures[64];
        snprintf(figures, sizeof figures, "%3d  %9lld  %5d ", depth, nodes, score);
        ASSERT_EQ(lines[k].compare(0, strlen(figures), figures), 0) << lines[k];
        ASSERT_GT(lines[k].size(), strlen(figures) + 1) << lines[k];
        ASSERT_EQ(lines[k][strlen(figures)], ' ') << lines[k];
        const std::vector<std::string> moves = e2e::split_blanks(lines[k].substr(strlen(figures) + 1));
        for (const std::string &move : moves)
            EXPECT_TRUE(e2e::is_move(move)) << lines[k];
        EXPECT_EQ(depth, static_cast<int>(k + 1)) << lines[k];
        EXPECT_GT(nodes, last_nodes) << lines[k];
        last_nodes = nodes;
    }
    const std::string mover = "Computer's move: ";
    ASSERT_EQ(rest.compare(0, mover.size(), mover), 0) << rest;
    const size_t line_end = rest.find('\n');
    ASSERT_NE(line_end, std::string::npos) << rest;
    EXPECT_TRUE(e2e::is_move(rest.substr(mover.size(), line_end - mover.size()))) << rest;
    EXPECT_EQ(rest.substr(line_end + 1), P);

    const engine_test::SessionResult bounded =
        engine_test::run_session(setup + "sd " + std::to_string(lines.size()) + "\non\n");
    ASSERT_TRUE(engine_test::ran_cleanly(bounded));
    std::string bounded_rest;
    EXPECT_EQ(table_lines(bounded.output, bounded_rest), lines);
}

// The knights' round trip g1f3 g8f6 f3g1 f6g8, repeated: ply p (counted
// from 1) reaches a position for the third time at plies 8 to 11 only
// (later the count is beyond two), and from ply 100 on the fifty-move
// rule holds.
const char *const KNIGHT_CYCLE[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};

std::string knight_shuffle_announcement(int ply)
{
    if (ply >= 8 && ply <= 11)
        return "1/2-1/2 {Draw by repetition}\n";
    if (ply >= 100)
        return "1/2-1/2 {Draw by fifty move rule}\n";
    return "";
}

// 400 plies fill the game: no more moves, no engine move, no perft beyond
// it, but "undo" gives one ply back.
TEST(ConsoleLongGame, FourHundredPliesThenRefusals)
{
    std::string input, expected = S;
    for (int ply = 1; ply <= 400; ply++) {
        input += std::string(KNIGHT_CYCLE[(ply - 1) % 4]) + "\n";
        expected += knight_shuffle_announcement(ply) + P;
    }
    input += "g1f3\nperft 1\nperft 0\non\nundo\nfen\nf6g8\nfen\n";
    expected += "Illegal move (game too long): g1f3\n" + P;
    expected += "Error (perft depth too large): 1\n" + P;
    expected += "\nNodes: 1\nTime: # ms\n" + P;
    expected += "(game too long)\n" + P;
    expected += P;
    expected += "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 399 200\n" + P;
    expected += "1/2-1/2 {Draw by fifty move rule}\n" + P;
    expected += "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 400 201\n" + P;

    const engine_test::SessionResult run = engine_test::run_session(input);
    ASSERT_TRUE(engine_test::ran_cleanly(run));
    EXPECT_EQ(e2e::mask_varying(run.output), expected);
}

}  // namespace
