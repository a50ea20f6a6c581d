#include "frontend/xboard.h"

#include <cctype>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/interrupt.h"
#include "frontend/numbers.h"
#include "frontend/thinking.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/makemove.h"
#include "position/movetext.h"
#include "search/ordering.h"
#include "search/search.h"

namespace {

constexpr int MAX_INCREMENT_MS = 100000000;
// Time kept back from the clock: it covers the deadline's 1024-node
// granularity, the reply and the GUI's own reaction.
constexpr int CLOCK_MARGIN_MS = 150;
constexpr int ANALYSIS_TIME_MS = 10000000;
constexpr int ANALYSIS_DEPTH = 96;

const char *const feature_lines[] = {
    "\nfeature colors=1\n",
    "feature myname=\"VEXA 1.81d Quillon by Brundell\"\n",
    "feature sigint=0\n",
    "feature sigterm=0\n",
    "feature time=1\n",
    "feature pause=0\n",
    "feature variants=\"normal,nocastle\"\n",
    "feature ping=0\n",
    "feature random=0\n",
    "feature name=0\n",
    "feature reuse=0\n",
    "feature setboard=1\n",
    "feature ics=1\n",
    "feature done=1\n",
};

int engine_side;
OutputMode xboard_output_mode;
int level_increment_ms;
bool analyzing;
bool on_ics;

// A number at the cursor, as many digits as follow (see
// frontend/numbers.h), clamped to [lo, hi].  Advances the cursor past it.
bool scan_number(const char *&cursor, int &value, int lo, int hi)
{
    long long n;
    const int length = parse_number(cursor, NUMBER_PREFIX, n);
    if (length == 0)
        return false;
    value = clamp_number(n, lo, hi);
    cursor += length;
    return true;
}

// The base time of "level": minutes, or minutes:seconds.  Read and
// dropped; advances the cursor.
bool scan_base_time(const char *&cursor)
{
    int minutes, seconds;
    const char *p = cursor;
    if (!scan_number(p, minutes, INT_MIN, INT_MAX))
        return false;
    if (*p == ':') {
        p++;
        if (!isdigit(static_cast<unsigned char>(*p)) || !scan_number(p, seconds, 0, INT_MAX))
            return false;
    }
    cursor = p;
    return true;
}

// Seconds with an optional decimal fraction ("12", "0.1", "2.25"), as
// milliseconds clamped to [0, MAX_INCREMENT_MS]; digits past the
// millisecond are dropped.  Advances the cursor.
bool scan_seconds_ms(const char *&cursor, int &ms)
{
    NumberScan seconds;
    const int length = scan_number_text(cursor, NUMBER_PREFIX, seconds);
    if (length == 0)
        return false;
    const char *p = cursor + length;
    long long value = seconds.magnitude * 1000;
    if (*p == '.') {
        p++;
        for (int scale = 100; isdigit(static_cast<unsigned char>(*p)); p++, scale /= 10)
            value += (*p - '0') * scale;
    }
    if (seconds.negative)
        value = 0;
    ms = static_cast<int>(value > MAX_INCREMENT_MS ? MAX_INCREMENT_MS : value);
    cursor = p;
    return true;
}

// The cursor just after the first word of the line.
const char *after_first_word(const char *line)
{
    const char *p = line;
    while (isspace(static_cast<unsigned char>(*p)))
        p++;
    while (*p && !isspace(static_cast<unsigned char>(*p)))
        p++;
    return p;
}

// The second word of the line, at most size - 1 characters; false if none.
bool second_word(const char *line, char *word, int size)
{
    const char *p = after_first_word(line);
    while (isspace(static_cast<unsigned char>(*p)))
        p++;
    int len = 0;
    while (*p && !isspace(static_cast<unsigned char>(*p)) && len < size - 1)
        word[len++] = *p++;
    word[len] = '\0';
    return len > 0;
}

// The engine's own move.  The search listens: true when a line ended it;
// that line and the lines before it are left for the caller to run.
bool play_engine_move()
{
    if (game_history_full()) {
        printf("tellusererror Game too long: no room for more moves\n");
        engine_side = EMPTY;
        return false;
    }
    input_listener = LISTEN_XBOARD_MOVE;
    stop_at_input_end = false;
    begin_search_input();
    input_polling = true;
    find_best_move(engine, xboard_output_mode);
    input_polling = false;
    const Move m = engine.search.pv_line[0][0];
    if (stop_requested && !move_now_requested) {
        regenerate_root_moves();
        return true;
    }
    if (m == 0) {
        engine_side = EMPTY;
        regenerate_root_moves();
        return stop_requested;
    }
    printf("move %s\n", format_move(m).text);
    play_game_move(m, PROTOCOL_RULES);
    return stop_requested;
}

// The analysis search on the position as it stands, with the budgets of
// "analyze" and without the book.  Any line but "." ends it; the end of the
// input too.
void run_analysis()
{
    engine.search.time_limit_ms = ANALYSIS_TIME_MS;
    engine.search.depth_limit = ANALYSIS_DEPTH;
    input_listener = LISTEN_XBOARD_ANALYSIS;
    stop_at_input_end = true;
    begin_search_input();
    input_polling = true;
    find_best_move(engine, xboard_output_mode, false);
    input_polling = false;
    regenerate_root_moves();
}

// True when the last move of the history was made by the side now waiting.
// "white" and "black" can hand the turn over without a move; a move made
// before that is no longer the one that led to this position, and taking it
// back would put its piece back in the other side's colour.
bool last_move_undoable()
{
    return engine.pos.game_ply > 0 &&
           engine.pos.square_color[move_to(engine.pos.undo_stack[engine.pos.game_ply - 1].move)] ==
               engine.pos.side_waiting;
}

// "white" and "black": whose turn it is, and which side the engine plays.
// A stale en-passant square would belong to the wrong side, so it goes.
void set_side(int side)
{
    engine.pos.side_to_move = side;
    engine.pos.side_waiting = side ^ 1;
    engine.pos.ep_square = NO_SQUARE;
    compute_hash(engine.pos);
    regenerate_root_moves();
    engine_side = side ^ 1;
}

// A line that is no command is a move; the line end after a promotion's
// four characters counts as its fifth and picks a queen.
void play_typed_line(const char *line, const char *word)
{
    switch (play_typed_move(line, PROTOCOL_RULES)) {
    case MOVE_TEXT_NOT_A_MOVE: printf("Error (unknown command): %s\n", word); break;
    case MOVE_ILLEGAL: printf("Illegal move.\n"); break;
    case MOVE_GAME_TOO_LONG: printf("Illegal move (game too long): %s\n", word); break;
    case MOVE_PLAYED: break;
    }
}

void set_board(const char *line)
{
    close_book_file();
    char word[INPUT_LINE_SIZE];
    const char *text = "";
    if (second_word(line, word, sizeof word))
        text = strstr(after_first_word(line), word);
    set_position(engine.pos, text);
    regenerate_root_moves();
}

// Runs one command; false when the word is no command.
bool run_command(const char *line, const char *word, int noted_side)
{
    const char *args = after_first_word(line);
    char name[INPUT_LINE_SIZE];
    int n;
    if (!strcmp(word, "xboard")) {
    } else if (!strcmp(word, "new")) {
        set_position(engine.pos, START_FEN);
        regenerate_root_moves();
        engine_side = BLACK;
    } else if (!strcmp(word, "force")) {
        engine_side = EMPTY;
    } else if (!strcmp(word, "white")) {
        set_side(WHITE);
    } else if (!strcmp(word, "black")) {
        set_side(BLACK);
    } else if (!strcmp(word, "st")) {
        if (scan_number(args, n, 0, MAX_SEARCH_SECONDS)) {
            engine.search.time_limit_ms = n * 1000;
            engine.search.depth_limit = 32;
        }
    } else if (!strcmp(word, "sd")) {
        if (scan_number(args, n, -MAX_SEARCH_DEPTH, MAX_SEARCH_DEPTH)) {
            engine.search.depth_limit = n;
            engine.search.time_limit_ms = NO_TIME_LIMIT_MS;
        }
    } else if (!strcmp(word, "time")) {
        if (scan_number(args, n, 0, INT_MAX)) {
            engine.search.time_limit_ms = xboard_time_budget_ms(n, level_increment_ms);
            engine.search.depth_limit = 32;
        }
    } else if (!strcmp(word, "otim")) {
    } else if (!strcmp(word, "level")) {
        int moves, increment;
        if (scan_number(args, moves, INT_MIN, INT_MAX) && scan_base_time(args) && scan_seconds_ms(args, increment))
            level_increment_ms = increment;
    } else if (!strcmp(word, "result")) {
        engine_side = EMPTY;
    } else if (!strcmp(word, "protover")) {
        for (const char *feature : feature_lines)
            printf("%s", feature);
    } else if (!strcmp(word, "name")) {
        if (second_word(line, name, sizeof name)) {
            printf("opponent's name is %s\n", name);
            if (on_ics)
                printf("tellics say Vexa is playing %s\n", name);
        }
    } else if (!strcmp(word, "variant")) {
        if (second_word(line, name, sizeof name) && strcmp(name, "normal") && strcmp(name, "nocastle"))
            printf("unknown variant\n");
    } else if (!strcmp(word, "ping")) {
        if (scan_number(args, n, INT_MIN, INT_MAX))
            printf("pong %d\n", n);
    } else if (!strcmp(word, "setboard")) {
        set_board(line);
    } else if (!strcmp(word, "analyze")) {
        engine_side = EMPTY;
        analyzing = true;
    } else if (analyzing && !strcmp(word, "exit")) {
        analyzing = false;
    } else if (!strcmp(word, "told")) {
        printf("tellics kibitz %s\n", strlen(line) > 5 ? line + 5 : "");
        printf("tellics draw\n");
    } else if (!strcmp(word, "whispered") || !strcmp(word, "heardkibitz") || !strcmp(word, "heardshout") ||
               !strcmp(word, "heardsshout")) {
    } else if (!strcmp(word, "ics")) {
        on_ics = !(strlen(line) > 4 && line[4] == '-');
    } else if (!strcmp(word, "go")) {
        engine_side = noted_side;
    } else if (!strcmp(word, "hint")) {
        find_best_move(engine, OUTPUT_SILENT);
        if (engine.search.pv_line[0][0] != 0)
            printf("Hint: %s\n", format_move(engine.search.pv_line[0][0]).text);
        regenerate_root_moves();
    } else if (!strcmp(word, "undo")) {
        if (last_move_undoable()) {
            take_back(engine.pos);
            regenerate_root_moves();
        }
    } else if (!strcmp(word, "remove")) {
        if (engine.pos.game_ply >= 2 && last_move_undoable()) {
            take_back(engine.pos);
            if (last_move_undoable())
                take_back(engine.pos);
            else
                make_move(engine.pos, engine.pos.undo_stack[engine.pos.game_ply].move);  // both or neither
            regenerate_root_moves();
        }
    } else if (!strcmp(word, "post")) {
        xboard_output_mode = OUTPUT_POST;
    } else if (!strcmp(word, "nopost")) {
        xboard_output_mode = OUTPUT_SILENT;
    } else if (!strcmp(word, "accepted") || !strcmp(word, "rejected") || !strcmp(word, "computer") ||
               !strcmp(word, "hard") || !strcmp(word, ".") || !strcmp(word, "easy") || !strcmp(word, "?") ||
               !strcmp(word, "random")) {
    } else {
        return false;
    }
    return true;
}

// The next line as the driver takes it: at most INPUT_LINE_SIZE - 1
// characters with its line end, or the first INPUT_LINE_SIZE - 1 characters
// of a longer line (the rest is dropped).
bool next_line(char *line)
{
    static char whole[INPUT_BUFFER_SIZE];
    bool line_end;
    if (!read_input_line(whole, &line_end))
        return false;
    size_t len = strlen(whole);
    if (len >= INPUT_LINE_SIZE - 1) {
        len = INPUT_LINE_SIZE - 1;
        line_end = false;
    }
    memcpy(line, whole, len);
    if (line_end)
        line[len++] = '\n';
    line[len] = '\0';
    return true;
}

// Runs one input line; false on "quit".  analysis_due tells the loop
// whether the analysis search must start again afterwards: after every
// line but "." while analysis mode is on.
bool run_line(const char *line, int noted_side, bool &analysis_due)
{
    char word[INPUT_LINE_SIZE];
    const bool has_word = line[0] != '\n' && sscanf(line, "%255s", word) == 1;
    if (has_word && !strcmp(word, "quit"))
        return false;
    if (has_word && !run_command(line, word, noted_side))
        play_typed_line(line, word);
    analysis_due = analyzing && !(has_word && !strcmp(word, "."));
    return true;
}

// After a search that a line ended: the lines it heard, up to and
// including that one, in order.  False on "quit".
bool run_heard_lines(bool &analysis_due)
{
    char line[INPUT_LINE_SIZE];
    for (int n = heard_line_count(); n > 0; n--) {
        if (!next_line(line))
            break;
        if (!run_line(line, engine.pos.side_to_move, analysis_due))
            return false;
    }
    return true;
}

}  // namespace

int xboard_time_budget_ms(int clock_cs, int increment_ms)
{
    const long long clock_ms = static_cast<long long>(clock_cs) * 10;
    long long budget = static_cast<long long>(clock_cs / 20) * 10 + increment_ms;
    if (budget > clock_ms - CLOCK_MARGIN_MS)
        budget = clock_ms - CLOCK_MARGIN_MS;
    if (budget < 0)
        budget = 0;
    return budget > INT_MAX ? INT_MAX : static_cast<int>(budget);
}

void run_xboard_mode()
{
    signal(SIGINT, SIG_IGN);
    printf("\n");
    set_position(engine.pos, START_FEN);
    regenerate_root_moves();
    engine_side = EMPTY;
    xboard_output_mode = OUTPUT_SILENT;
    level_increment_ms = 0;
    analyzing = false;
    on_ics = false;

    // The rest of the line that held "xboard" is read as it was typed, with
    // stdio (or the console's line editor); from then on the input comes
    // through the search's listener, what the editor still holds first.
    char line[INPUT_LINE_SIZE];
    if (!read_line(line, sizeof line))
        return;
    attach_input(command_input, LISTEN_XBOARD_MOVE);
    char ahead[INPUT_LINE_SIZE];
    for (int n; (n = take_read_ahead(ahead, sizeof ahead)) > 0;)
        add_read_ahead(ahead, n);
    bool analysis_due = false;
    if (!run_line(line, engine.pos.side_to_move, analysis_due))
        return;

    for (;;) {
        fflush(stdout);
        const int noted_side = engine.pos.side_to_move;
        if (engine.pos.side_to_move == engine_side) {
            // A line that ended the search: it and the lines before it run
            // now, with no engine turn between them.
            if (play_engine_move() && !run_heard_lines(analysis_due))
                return;
            continue;
        }
        if (analyzing && analysis_due) {
            analysis_due = false;
            if (input_exhausted())
                return;
            run_analysis();
            if (input_exhausted())
                return;
            continue;
        }
        if (!next_line(line))
            return;
        if (!run_line(line, noted_side, analysis_due))
            return;
    }
}
