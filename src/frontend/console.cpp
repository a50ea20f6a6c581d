/*
 * Reads one word at a time, looks it up in a table of commands and runs the entry's function, or
 * tries the word as a move when the table has no such command. Functions with arguments read them
 * from the input still waiting after the word, so they must run before anything else reads. The
 * position, its moves and the search limits live in the global engine, while the session holds
 * just the side the engine plays. The loop compares that side with the side to move to decide
 * whose turn it is. start_up has to come before the loop, since it sets up the position, moves,
 * book and limits that the commands use.
 */
#include "frontend/console.h"

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "frontend/bench.h"
#include "frontend/budget.h"
#include "frontend/display.h"
#include "frontend/evaltable.h"
#include "frontend/game.h"
#include "frontend/gamecommands.h"
#include "frontend/input.h"
#include "frontend/perft.h"
#include "frontend/thinking.h"
#include "frontend/uci.h"
#include "frontend/version.h"
#include "frontend/words.h"
#include "frontend/xboard.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "position/verify.h"
#include "search/classic/ordering.h"
#include "search/search.h"

namespace {

// The set-board line holds the blank after "sb" and a FEN text of up to 255
// characters.
constexpr int SET_BOARD_LINE_SIZE = 257;

// Printed in this order by help(). Nothing ties these lines to the command table below, so a new
// command needs a line here as well as a row there.
const char *const help_lines[] = {
    "on     - computer plays for the side to move\n",
    "off    - computer stops playing\n",
    "st n   - search for n seconds per move\n",
    "sd n   - search n ply per move\n",
    "undo   - takes back a move\n",
    "new    - starts a new game\n",
    "d      - display the board\n",
    "bench  - run the built-in benchmark\n",
    "bye    - exit the program\n",
    "xboard - switch to XBoard mode\n",
    "sb s   - set board position using s (fen notation)\n",
    "fen    - print the board position as a fen string\n",
    "search - show the search in use; search classic|modern chooses it\n",
    "Enter moves in coordinate notation, e.g., e2e4, e7e8Q\n",
    // Added after the seed's lines, which stay as they were.
    "or in standard notation, e.g., e4, Nf3, O-O, e8=Q\n",
    "perft n - count the positions n ply deep, by first move\n",
    "eval   - show the evaluation of the search in use, term by term\n",
    "moves  - list the game's moves in standard notation\n",
    "save f - save the game to file f (PGN; \"a name\" may have blanks)\n",
    "load f [n] - load game n (default 1) of the PGN file f\n",
    "annotate in out [white|black] [s | depth n] - annotate the games of in into out\n",
    "uci    - switch to UCI mode\n",
    "quit   - exit the program\n",
    "help   - show this list\n",
};

// What the console keeps from one command to the next.  start_up sets it
// up; it lasts from one call of run_console_loop to the next (a harness
// runs the loop once for each stream of commands on the same game), and
// the process has one console.
struct ConsoleSession {
    // Tested before each prompt, so a command that changes this or the side to move can make the
    // engine move at once.
    int engine_side = EMPTY;  // the side the engine plays, EMPTY for none
};

ConsoleSession console;

// Searches and plays one move for the engine. Both early returns clear engine_side: the loop comes
// straight back here while the engine's side is to move, and would otherwise repeat the message
// without ever reading input.
void play_engine_move(ConsoleSession &session)
{
    if (game_history_full()) {
        printf("(game too long)\n");
        session.engine_side = EMPTY;
        return;
    }
    find_best_move(engine, OUTPUT_CONSOLE);
    const Move m = engine.search.result.move;
    if (m == 0) {
        printf("(no legal moves)\n");
        session.engine_side = EMPTY;
        // play_game_move renews the moves of ply 0 after a played move; with none played it has to
        // be done here, as the next typed move is matched against that list.
        regenerate_root_moves();
        return;
    }
    printf("Computer's move: %s\n", format_move(m).text);
    play_game_move(m, CONSOLE_RULES);
}

// A word that is no command: a move in coordinate or standard notation,
// or nothing the console knows.
void play_typed_word(const char *word)
{
    // Coordinate notation is tried first, and only text that is not of that form goes on to
    // standard notation. A coordinate move that is illegal ends here and is not read a second way.
    const TypedMoveResult result = play_typed_move(word, CONSOLE_RULES);
    switch (result) {
    case MOVE_ILLEGAL: printf("Illegal move.\n"); return;
    case MOVE_GAME_TOO_LONG: printf("Illegal move (game too long): %s\n", word); return;
    case MOVE_PLAYED: return;
    case MOVE_TEXT_NOT_A_MOVE: break;
    }
    switch (play_san_word(word)) {
    case SAN_WORD_NOT_SAN: printf("Error (unknown command): %s\n", word); break;
    case SAN_WORD_NO_MOVE: printf("Illegal move.\n"); break;
    case SAN_WORD_AMBIGUOUS: printf("Illegal move (ambiguous): %s\n", word); break;
    case SAN_WORD_GAME_TOO_LONG: printf("Illegal move (game too long): %s\n", word); break;
    case SAN_WORD_PLAYED: break;
    }
}

// The commands.  Those with arguments read them from the input that
// follows the word.

void play_side_to_move(ConsoleSession &session) { session.engine_side = engine.pos.side_to_move; }

void stop_playing(ConsoleSession &session) { session.engine_side = EMPTY; }

void show_fen(ConsoleSession &)
{
    char line[FEN_TEXT_SIZE];
    write_fen(engine.pos, line);
    printf("%s\n", line);
}

// sb FEN: the rest of the line.
void set_board(ConsoleSession &)
{
    char line[SET_BOARD_LINE_SIZE];
    if (!read_rest_of_line(line, sizeof line)) {
        printf("Error (position too long): sb\n");
        return;
    }
    // Steps over the single blank after "sb". An empty line has no blank to skip, and stepping on
    // would pass its terminating zero.
    const char *text = line[0] ? line + 1 : line;
    if (!text[0]) {
        printf("Error (no position given): sb\n");
        return;
    }
    printf("%s\n", text);
    const char *reason;
    // The text is tested before the position is touched, so a refused FEN leaves the game as it
    // was. The reason is read only after a refusal.
    if (!fen_position_can_occur(text, engine.pos.chess960, &reason)) {
        printf("Error (illegal position): %s\n", reason);
        return;
    }
    // The moves are generated from the new position, so they come second. engine_side is left
    // alone: if that side is to move in the new position, the engine plays at once.
    set_position(engine.pos, text);
    regenerate_root_moves();
    forget_loaded_game();
}

// st SECONDS
void set_move_time(ConsoleSession &)
{
    int n;
    // The upper bound keeps the milliseconds within an int: 2147483 s is 2147483000 ms, just under
    // 2147483647. When no number is accepted, the budget before stays.
    if (read_number(n, 0, MAX_SEARCH_SECONDS))
        set_move_time_budget(engine.search, n);
}

// sd DEPTH
void set_depth(ConsoleSession &)
{
    int n;
    if (read_number(n, -MAX_SEARCH_DEPTH, MAX_SEARCH_DEPTH))
        set_depth_budget(engine.search, n);
}

// perft DEPTH
void count_leaves(ConsoleSession &)
{
    int n;
    if (read_number(n, -1000, 1000))
        run_perft(n);
}

void undo_move(ConsoleSession &session)
{
    // At ply 0 there is nothing to take back. The engine stops playing because taking back its
    // reply makes it the side to move again, and it would answer at once instead of leaving the
    // person the turn.
    if (engine.pos.game_ply > 0) {
        take_back_game_move(engine.pos);
        regenerate_root_moves();
        session.engine_side = EMPTY;
    }
}

void new_game(ConsoleSession &session)
{
    set_position(engine.pos, START_FEN);
    regenerate_root_moves();
    forget_loaded_game();
    session.engine_side = EMPTY;
}

// search [classic|modern]: the rest of the line.
void choose_console_search(ConsoleSession &)
{
    char line[COMMAND_WORD_SIZE];
    if (!read_rest_of_line(line, sizeof line)) {
        printf("Error (line too long): search\n");
        return;
    }
    // Trims blanks at both ends in place. The test end > word comes before end[-1] is read, so a
    // line of blanks alone ends as an empty word and shows the search in use. The '\r' goes too,
    // for input with CR LF line ends.
    char *word = line;
    while (*word == ' ' || *word == '\t')
        word++;
    char *end = word + strlen(word);
    while (end > word && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r'))
        *--end = '\0';
    // Set only when read_search_name succeeds, and the order of the tests below means
    // choose_search is reached only then.
    SearchKind kind;
    if (!*word)
        printf("search: %s\n", search_name(engine.search_kind));
    else if (!read_search_name(word, kind, false))
        printf("Error (unknown search): %s\n", word);
    else if (!choose_search(kind))
        printf("Error (modern search not available): search\n");
}

void display_board(ConsoleSession &) { show_board(); }

void display_evaluation(ConsoleSession &) { show_evaluation(); }

void bench(ConsoleSession &session)
{
    run_benchmark();
    forget_loaded_game();
    session.engine_side = EMPTY;
}

// "quit": the loop ends without a word.
void leave(ConsoleSession &) {}

void say_goodbye(ConsoleSession &) { printf("Share and enjoy!\n"); }

void run_xboard(ConsoleSession &)
{
    stop_line_editing();
    run_xboard_mode();
}

void run_uci(ConsoleSession &)
{
    stop_line_editing();
    skip_char();  // the line end after the word
    run_uci_mode();
}

void show_moves(ConsoleSession &) { list_moves(); }

void save(ConsoleSession &) { save_game(); }

void load(ConsoleSession &session)
{
    // A load that fails leaves the engine playing the side it had.
    if (load_game())
        session.engine_side = EMPTY;
}

void annotate(ConsoleSession &) { annotate_games(); }

void help(ConsoleSession &)
{
    for (const char *line : help_lines)
        printf("%s", line);
}

constexpr bool ENDS_LOOP = true;

struct ConsoleCommand {
    const char *word;  // the whole word, as typed
    // One signature lets a single table hold every command; those that do not need the session
    // leave the parameter unnamed.
    void (*run)(ConsoleSession &session);
    // The loop ends after the command, with the book closed.
    bool ends_loop = false;
};

// A row without a third value gets ends_loop false from the member's default. For "xboard" and
// "uci" the whole protocol mode runs inside the row's function, and the console loop ends once it
// returns.
const ConsoleCommand commands[] = {
    {"on", play_side_to_move},
    {"off", stop_playing},
    {"fen", show_fen},
    {"sb", set_board},
    {"st", set_move_time},
    {"sd", set_depth},
    {"perft", count_leaves},
    {"undo", undo_move},
    {"new", new_game},
    {"d", display_board},
    {"eval", display_evaluation},
    {"bench", bench},
    {"search", choose_console_search},
    {"quit", leave, ENDS_LOOP},
    {"bye", say_goodbye, ENDS_LOOP},
    {"xboard", run_xboard, ENDS_LOOP},
    {"uci", run_uci, ENDS_LOOP},
    {"moves", show_moves},
    {"save", save},
    {"load", load},
    {"annotate", annotate},
    {"help", help},
};

}  // namespace

void start_up()
{
    printf("\n");
    printf("Brundell's Wendmoor (" VEXA_NAME ")\n");
    printf("version " VEXA_VERSION ", " VEXA_VERSION_DATE "\n");
    printf("(fen and null move capabilities - Ostrey 3/5/05)\n");
    printf("(setboard and analysis capabilities - Quillon " VEXA_VERSION_DATE ")\n");
    printf("Free software: play it, read it, change it.\n");
    printf("\n");
    printf("\"help\" displays a list of commands.\n");
    printf("\n");
    // The position comes before generate_moves, which reads it.
    set_position(engine.pos, START_FEN);
    open_book_file(engine.book);
    generate_moves(engine.pos);
    // Until "st" or "sd" changes them, searches go 4 plies deep with no limit of time.
    engine.search.time_limit_ms = NO_TIME_LIMIT_MS;
    engine.search.depth_limit = 4;
    // Falls back to the classic search when engine.modern is null, so the modern search has to be
    // made before start_up for a mode or command line to get it.
    engine.search_kind = starting_search(SEARCH_CLASSIC);
    console = {};
}

void run_console_loop()
{
    // A reference to the one session, not a copy, so the engine's side outlasts a return from the
    // loop.
    ConsoleSession &session = console;
    char word[COMMAND_WORD_SIZE];
    for (;;) {
        // 1. The engine's turn.
        if (engine.pos.side_to_move == session.engine_side) {
            // After the move the turn is tested again, which normally brings the person's prompt.
            play_engine_move(session);
            continue;
        }

        // 2. The person's turn.
        print_prompt("\nvexa> ");
        if (!read_word(word))
            return;

        // 3. Commands, then 4. moves.
        const ConsoleCommand *command = find_command(commands, word);
        if (!command) {
            play_typed_word(word);
            continue;
        }
        // The command runs before ends_loop is looked at, so the book stays open while a protocol
        // mode started from here is running.
        command->run(session);
        if (command->ends_loop) {
            close_book_file(engine.book);
            return;
        }
    }
}
