#include "frontend/uci.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "book/book.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/movetext.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "search/interrupt.h"
#include "search/ordering.h"
#include "search/search.h"

namespace {

// Depth of a search bounded by time, as the XBoard driver's "st" and "time".
constexpr int TIMED_SEARCH_DEPTH = 32;
// Clock budgets: see uci_time_budget_ms.
constexpr int DEFAULT_MOVES_TO_GO = 30;
constexpr long long KEEP_PER_MOVE_MS = 20;
constexpr long long CLOCK_MARGIN_MS = 50;
constexpr long long MIN_BUDGET_MS = 1;
// "go movetime T" searches T less this margin (but at least T / 2).
constexpr long long MOVETIME_MARGIN_MS = 20;
// Numbers beyond this are taken as this (times in ms, node counts).
constexpr long long NUMBER_CAP = 1000000000000000LL;

char line[INPUT_BUFFER_SIZE];
bool own_book;

void print_identity()
{
    printf("id name VEXA 1.81d\n");
    printf("id author Quillon by Brundell\n");
    printf("option name OwnBook type check default true\n");
    printf("uciok\n");
}

bool is_blank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// The next blank-separated word at the cursor, ended in place; nullptr when
// the line has no more.  Advances the cursor past the word.
char *next_word(char *&cursor)
{
    while (is_blank(*cursor))
        cursor++;
    if (!*cursor)
        return nullptr;
    char *word = cursor;
    while (*cursor && !is_blank(*cursor))
        cursor++;
    if (*cursor)
        *cursor++ = '\0';
    return word;
}

// The first occurrence of the word as a whole word in text, or nullptr.
char *find_word(char *text, const char *word)
{
    const size_t len = strlen(word);
    for (char *p = text; *p; p++) {
        if ((p == text || is_blank(p[-1])) && !strncmp(p, word, len) && (!p[len] || is_blank(p[len])))
            return p;
    }
    return nullptr;
}

// A decimal integer filling the whole word (optional sign), clamped to
// [-NUMBER_CAP, NUMBER_CAP].
bool parse_number(const char *word, long long &value)
{
    const char *p = word;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    if (!isdigit(static_cast<unsigned char>(*p)))
        return false;
    long long n = 0;
    for (; *p; p++) {
        if (!isdigit(static_cast<unsigned char>(*p)))
            return false;
        if (n < NUMBER_CAP)
            n = n * 10 + (*p - '0');
    }
    if (n > NUMBER_CAP)
        n = NUMBER_CAP;
    value = negative ? -n : n;
    return true;
}

// The next word when it is a number (see parse_number): its value, and the
// cursor past it.  Otherwise the cursor stays where it was.
bool take_number(char *&cursor, long long &value)
{
    char *p = cursor;
    while (is_blank(*p))
        p++;
    char *end = p;
    while (*end && !is_blank(*end))
        end++;
    const char saved = *end;
    *end = '\0';
    const bool ok = parse_number(p, value);
    *end = saved;
    if (ok)
        cursor = end;
    return ok;
}

// The FEN text from the cursor to the end, blanks between fields made
// single spaces (the FEN reader expects exactly one).
const char *squeeze_fen(char *text)
{
    while (is_blank(*text))
        text++;
    char *out = text;
    for (const char *in = text; *in;) {
        if (is_blank(*in)) {
            while (is_blank(*in))
                in++;
            if (*in)
                *out++ = ' ';
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
    return text;
}

// Plays one move of a "position" command; false (with an "info string"
// line) when the move list must stop here.
bool play_listed_move(const char *word)
{
    if (game_ply >= UNDO_STACK_SIZE) {
        printf("info string game too long (%d plies): moves from %.16s on ignored\n", UNDO_STACK_SIZE, word);
        return false;
    }
    const size_t len = strlen(word);
    const int index = len == 4 || (len == 5 && strchr("nbrqNBRQ", word[4])) ? parse_coordinate_move(word) : NOT_A_MOVE;
    if (index == NOT_A_MOVE) {
        printf("info string malformed move %.16s: it and the moves after it ignored\n", word);
        return false;
    }
    const Move m = index == NO_SUCH_MOVE ? 0 : move_list[index].move;
    if (m == 0 || (len == 5 && !(move_flags(m) & MOVE_PROMOTION)) || !make_move(m)) {
        printf("info string illegal move %.16s: it and the moves after it ignored\n", word);
        return false;
    }
    regenerate_root_moves();
    return true;
}

// position startpos | fen <text> [moves <m1> <m2> ...]
void run_position(char *args)
{
    char *kind = next_word(args);
    if (!kind)
        return;
    char *moves = find_word(args, "moves");
    if (moves) {
        *moves = '\0';
        moves += 5;
    }
    if (!strcmp(kind, "startpos"))
        set_position(START_FEN);
    else if (!strcmp(kind, "fen"))
        set_position(squeeze_fen(args));
    else
        return;
    regenerate_root_moves();
    if (!moves)
        return;
    while (const char *word = next_word(moves)) {
        if (!play_listed_move(word))
            break;
    }
}

// setoption name <name> [value <value>]: only OwnBook.
void run_setoption(char *args)
{
    char *name = find_word(args, "name");
    if (!name)
        return;
    name += 4;
    char *value = find_word(name, "value");
    if (value) {
        *value = '\0';
        value += 5;
    }
    const char *option = next_word(name);
    if (!option || next_word(name) || strcasecmp(option, "OwnBook") || !value)
        return;
    const char *setting = next_word(value);
    if (!setting)
        return;
    if (!strcasecmp(setting, "true"))
        own_book = true;
    else if (!strcasecmp(setting, "false"))
        own_book = false;
}

void run_go(char *args)
{
    constexpr long long NOT_GIVEN = LLONG_MIN;
    long long clock_ms[2] = {NOT_GIVEN, NOT_GIVEN};
    long long increment_ms[2] = {0, 0};
    long long moves_to_go = 0, move_time = NOT_GIVEN, depth = NOT_GIVEN, nodes = NOT_GIVEN;
    bool infinite = false, ponder = false;
    while (const char *word = next_word(args)) {
        long long *target = nullptr;
        if (!strcmp(word, "wtime"))
            target = &clock_ms[WHITE];
        else if (!strcmp(word, "btime"))
            target = &clock_ms[BLACK];
        else if (!strcmp(word, "winc"))
            target = &increment_ms[WHITE];
        else if (!strcmp(word, "binc"))
            target = &increment_ms[BLACK];
        else if (!strcmp(word, "movestogo"))
            target = &moves_to_go;
        else if (!strcmp(word, "movetime"))
            target = &move_time;
        else if (!strcmp(word, "depth"))
            target = &depth;
        else if (!strcmp(word, "nodes"))
            target = &nodes;
        else if (!strcmp(word, "infinite"))
            infinite = true;
        else if (!strcmp(word, "ponder"))
            ponder = true;
        if (!target)
            continue;
        // A keyword without its number is ignored; the next word is read
        // as a keyword again.
        long long n;
        if (take_number(args, n))
            *target = n;
    }

    // The budgets: the clock of the side to move (the other one when only
    // that is given), the move time, the depth and the node count, each
    // when given.  Without any of them the search runs until "stop".
    int side = side_to_move == BLACK ? BLACK : WHITE;
    if (clock_ms[side] == NOT_GIVEN)
        side ^= 1;
    long long budget = NOT_GIVEN;
    if (clock_ms[side] != NOT_GIVEN) {
        const long long to_go = moves_to_go < 0 ? 0 : moves_to_go > 1000 ? 1000 : moves_to_go;
        budget = uci_time_budget_ms(clock_ms[side], increment_ms[side] < 0 ? 0 : increment_ms[side],
                                    static_cast<int>(to_go));
    }
    if (move_time != NOT_GIVEN) {
        const long long t = move_time > 2 * MOVETIME_MARGIN_MS ? move_time - MOVETIME_MARGIN_MS
                            : move_time > 0                    ? move_time / 2
                                                               : 0;
        if (budget == NOT_GIVEN || t < budget)
            budget = t;
    }
    if (budget == NOT_GIVEN && depth == NOT_GIVEN && nodes == NOT_GIVEN)
        infinite = true;
    if (infinite) {
        depth_limit = MAX_SEARCH_DEPTH;
        time_limit_ms = NO_TIME_LIMIT_MS;
        search_node_limit = NO_NODE_LIMIT;
    } else {
        if (depth != NOT_GIVEN)
            depth_limit = depth < 1 ? 1 : depth > MAX_SEARCH_DEPTH ? MAX_SEARCH_DEPTH : static_cast<int>(depth);
        else
            depth_limit = budget != NOT_GIVEN ? TIMED_SEARCH_DEPTH : MAX_SEARCH_DEPTH;
        time_limit_ms = budget != NOT_GIVEN && budget < NO_TIME_LIMIT_MS ? static_cast<int>(budget) : NO_TIME_LIMIT_MS;
        search_node_limit = nodes == NOT_GIVEN ? NO_NODE_LIMIT : nodes < 0 ? 0 : nodes;
    }

    // A ponder search has no budget until "ponderhit" gives it the ones
    // above, from that moment.
    pondering = ponder;
    answer_on_stop_only = infinite || ponder;
    if (ponder) {
        ponderhit_time_limit_ms = time_limit_ms;
        ponderhit_depth_limit = depth_limit;
        ponderhit_node_limit = search_node_limit;
        ponderhit_answer_on_stop_only = infinite;
        depth_limit = MAX_SEARCH_DEPTH;
        time_limit_ms = NO_TIME_LIMIT_MS;
        search_node_limit = NO_NODE_LIMIT;
    }

    // The search, with the book out of sight when OwnBook is off.  The end
    // of the input ends any search.
    Move best = 0;
    begin_search_input();
    stop_at_input_end = true;
    if (game_ply >= UNDO_STACK_SIZE) {
        printf("info string game too long: no room for more moves\n");
    } else {
        FILE *const book = book_stream;
        if (!own_book)
            book_stream = nullptr;
        find_best_move(OUTPUT_UCI);
        book_stream = book;
        best = pv_line[0][0];
        regenerate_root_moves();
    }
    search_node_limit = NO_NODE_LIMIT;

    // An infinite search, or a ponder search not yet hit, answers only when
    // told to stop.
    wait_for_stop();
    pondering = false;
    answer_on_stop_only = false;
    printf("bestmove %s\n", best ? format_move(best) : "0000");
}

}  // namespace

int uci_time_budget_ms(long long time_left_ms, long long increment_ms, int moves_to_go)
{
    const long long t = time_left_ms < 0 ? 0 : time_left_ms;
    const long long moves = moves_to_go > 0 ? moves_to_go : DEFAULT_MOVES_TO_GO;
    const long long keep = t * 3 / 4 < KEEP_PER_MOVE_MS * moves ? t * 3 / 4 : KEEP_PER_MOVE_MS * moves;
    long long budget = (t - keep) / (moves_to_go > 0 ? moves_to_go + 1 : DEFAULT_MOVES_TO_GO) + increment_ms * 3 / 4;
    if (budget > t - CLOCK_MARGIN_MS)
        budget = t - CLOCK_MARGIN_MS;
    if (budget < MIN_BUDGET_MS)
        budget = MIN_BUDGET_MS;
    return budget > INT_MAX ? INT_MAX : static_cast<int>(budget);
}

void run_uci_mode()
{
    printf("\n");
    print_identity();
    fflush(stdout);
    set_position(START_FEN);
    regenerate_root_moves();
    own_book = true;
    attach_input(command_input, LISTEN_UCI);
    input_polling = true;

    while (read_input_line(line)) {
        char *cursor = line;
        const char *command = next_word(cursor);
        if (!command) {
        } else if (!strcmp(command, "uci")) {
            print_identity();
        } else if (!strcmp(command, "isready")) {
            printf("readyok\n");
        } else if (!strcmp(command, "ucinewgame")) {
            set_position(START_FEN);
            regenerate_root_moves();
        } else if (!strcmp(command, "position")) {
            run_position(cursor);
        } else if (!strcmp(command, "go")) {
            run_go(cursor);
        } else if (!strcmp(command, "setoption")) {
            run_setoption(cursor);
        } else if (!strcmp(command, "quit")) {
            break;
        }
        fflush(stdout);
    }
    input_polling = false;
    fflush(stdout);
}
