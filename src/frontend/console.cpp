#include "frontend/console.h"

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "frontend/bench.h"
#include "frontend/display.h"
#include "frontend/evaltable.h"
#include "frontend/game.h"
#include "frontend/gamecommands.h"
#include "frontend/input.h"
#include "frontend/perft.h"
#include "frontend/thinking.h"
#include "frontend/uci.h"
#include "frontend/xboard.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "search/ordering.h"
#include "search/search.h"

namespace {

// The set-board line holds the blank after "sb" and a FEN text of up to 255
// characters.
constexpr int SET_BOARD_LINE_SIZE = 257;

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
    "Enter moves in coordinate notation, e.g., e2e4, e7e8Q\n",
};

int engine_side;

void play_engine_move()
{
    if (game_history_full()) {
        printf("(game too long)\n");
        engine_side = EMPTY;
        return;
    }
    find_best_move(engine, OUTPUT_CONSOLE);
    const Move m = engine.search.pv_line[0][0];
    if (m == 0) {
        printf("(no legal moves)\n");
        engine_side = EMPTY;
        regenerate_root_moves();
        return;
    }
    printf("Computer's move: %s\n", format_move(m).text);
    play_game_move(m, CONSOLE_RULES);
}

void play_typed_word(const char *word)
{
    TypedMoveResult result = play_typed_move(word, CONSOLE_RULES);
    if (result == MOVE_TEXT_NOT_A_MOVE)
        result = play_san_word(word);
    switch (result) {
    case MOVE_TEXT_NOT_A_MOVE: printf("Error (unknown command): %s\n", word); break;
    case MOVE_ILLEGAL: printf("Illegal move.\n"); break;
    case MOVE_GAME_TOO_LONG: printf("Illegal move (game too long): %s\n", word); break;
    case MOVE_PLAYED: break;
    }
}

void set_board()
{
    char line[SET_BOARD_LINE_SIZE];
    if (!read_rest_of_line(line, sizeof line)) {
        printf("Error (position too long): sb\n");
        return;
    }
    const char *text = line[0] ? line + 1 : line;
    if (!text[0]) {
        printf("Error (no position given): sb\n");
        return;
    }
    printf("%s\n", text);
    set_position(engine.pos, text);
    regenerate_root_moves();
}

}  // namespace

void start_up()
{
    printf("\n");
    printf("Brundell's Wendmoor (VEXA)\n");
    printf("version 1.81d, 5/7/10\n");
    printf("(fen and null move capabilities - Ostrey 3/5/05)\n");
    printf("(setboard and analysis capabilities - Quillon 5/7/10)\n");
    printf("Free software: play it, read it, change it.\n");
    printf("\n");
    printf("\"help\" displays a list of commands.\n");
    printf("\n");
    set_position(engine.pos, START_FEN);
    open_book_file();
    generate_moves(engine.pos);
    engine.search.time_limit_ms = NO_TIME_LIMIT_MS;
    engine.search.depth_limit = 4;
    engine_side = EMPTY;
}

void run_console_loop()
{
    char word[COMMAND_WORD_SIZE];
    for (;;) {
        // 1. The engine's turn.
        if (engine.pos.side_to_move == engine_side) {
            play_engine_move();
            continue;
        }

        // 2. The person's turn.
        print_prompt("\nvexa> ");
        if (!read_word(word))
            return;

        // 3. Commands, then 4. moves.
        int n;
        if (!strcmp(word, "on")) {
            engine_side = engine.pos.side_to_move;
        } else if (!strcmp(word, "off")) {
            engine_side = EMPTY;
        } else if (!strcmp(word, "fen")) {
            print_fen(engine.pos);
        } else if (!strcmp(word, "sb")) {
            set_board();
        } else if (!strcmp(word, "st")) {
            if (read_number(n, 0, MAX_SEARCH_SECONDS)) {
                engine.search.time_limit_ms = n * 1000;
                engine.search.depth_limit = 32;
            }
        } else if (!strcmp(word, "sd")) {
            if (read_number(n, -MAX_SEARCH_DEPTH, MAX_SEARCH_DEPTH)) {
                engine.search.depth_limit = n;
                engine.search.time_limit_ms = NO_TIME_LIMIT_MS;
            }
        } else if (!strcmp(word, "perft")) {
            if (read_number(n, -1000, 1000))
                run_perft(n);
        } else if (!strcmp(word, "undo")) {
            if (engine.pos.game_ply > 0) {
                take_back(engine.pos);
                regenerate_root_moves();
                engine_side = EMPTY;
            }
        } else if (!strcmp(word, "new")) {
            set_position(engine.pos, START_FEN);
            regenerate_root_moves();
            engine_side = EMPTY;
        } else if (!strcmp(word, "d")) {
            show_board();
        } else if (!strcmp(word, "eval")) {
            show_evaluation();
        } else if (!strcmp(word, "bench")) {
            run_benchmark();
            engine_side = EMPTY;
        } else if (!strcmp(word, "quit")) {
            close_book_file();
            return;
        } else if (!strcmp(word, "bye")) {
            printf("Share and enjoy!\n");
            close_book_file();
            return;
        } else if (!strcmp(word, "xboard")) {
            stop_line_editing();
            run_xboard_mode();
            close_book_file();
            return;
        } else if (!strcmp(word, "uci")) {
            stop_line_editing();
            skip_char();  // the line end after the word
            run_uci_mode();
            close_book_file();
            return;
        } else if (!strcmp(word, "moves")) {
            list_moves();
        } else if (!strcmp(word, "save")) {
            save_game();
        } else if (!strcmp(word, "load")) {
            if (load_game())
                engine_side = EMPTY;
        } else if (!strcmp(word, "annotate")) {
            annotate_games();
        } else if (!strcmp(word, "help")) {
            for (const char *line : help_lines)
                printf("%s", line);
        } else {
            play_typed_word(word);
        }
    }
}
