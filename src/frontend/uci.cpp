#include "frontend/uci.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "book/book.h"
#include "eval/network/network.h"
#include "frontend/budget.h"
#include "frontend/display.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/interrupt.h"
#include "frontend/numbers.h"
#include "frontend/perft.h"
#include "frontend/thinking.h"
#include "frontend/version.h"
#include "frontend/words.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "position/movetext.h"
#include "position/verify.h"
#include "search/classic/ordering.h"
#include "search/modern/modern.h"
#include "search/search.h"

namespace {

// EvalFile's value for the network built into the engine.
constexpr const char *EMBEDDED_NETWORK = "<embedded>";

// What the driver keeps from one command to the next.
struct UciSession {
    bool own_book = true;  // the OwnBook option
    // The BookFile option's file, and the book the session started with
    // (the command line's, or nullptr for the engine's own search for one).
    char book_path[4096] = "";
    const char *first_book = nullptr;
    // What the session started with: the defaults "uci" shows.
    SearchKind first_search = SEARCH_MODERN;
    ModernSettings first_settings;
    int first_move_overhead_ms = DEFAULT_MOVE_OVERHEAD_MS;
};

void print_identity(const UciSession &session)
{
    const ModernSettings &first = session.first_settings;
    printf("id name " VEXA_NAME " " VEXA_VERSION "\n");
    printf("id author " VEXA_AUTHORS "\n");
    printf("option name OwnBook type check default true\n");
    printf("option name BookFile type string default <empty>\n");
    printf("option name Ponder type check default false\n");
    printf("option name Search type combo default %s var classic var modern\n", search_name(session.first_search));
    printf("option name Hash type spin default %d min %d max %d\n", first.hash_mb, MODERN_MIN_HASH_MB,
           MODERN_MAX_HASH_MB);
    printf("option name Threads type spin default %d min 1 max %d\n", first.threads, MODERN_MAX_THREADS);
    printf("option name MultiPV type spin default %d min 1 max %d\n", first.multipv, MODERN_MAX_MULTIPV);
    printf("option name Clear Hash type button\n");
    printf("option name Move Overhead type spin default %d min 0 max %d\n", session.first_move_overhead_ms,
           MAX_MOVE_OVERHEAD_MS);
    printf("option name UCI_LimitStrength type check default %s\n", first.limit_strength ? "true" : "false");
    printf("option name UCI_Elo type spin default %d min %d max %d\n", first.elo, MODERN_MIN_ELO, MODERN_MAX_ELO);
    printf("option name UCI_Chess960 type check default false\n");
    printf("option name UCI_ShowWDL type check default false\n");
    printf("option name EvalFile type string default %s\n",
           engine.network_name[0] ? engine.network_name : EMBEDDED_NETWORK);
    printf("option name Evaluation type combo default %s var network var hand-written\n",
           first.use_network ? "network" : "hand-written");
    printf("uciok\n");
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

// The next word when it is a number that fills it (see frontend/numbers.h):
// its value, and the cursor past it.  Otherwise the cursor stays where it
// was.
bool take_number(char *&cursor, long long &value)
{
    const int length = parse_number(cursor, NUMBER_WORD, value);
    cursor += length;
    return length > 0;
}

// The text from the cursor to the end without leading and trailing blanks,
// the blanks between words made single spaces (the FEN reader expects
// exactly one between its fields).
const char *squeeze_blanks(char *text)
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

// A word of a move list against the moves of ply 0: false when it is not
// shaped like a move; otherwise true, with m the legal move it names or 0
// when it names none (a promotion letter on a move that is no promotion
// names none).
bool read_move_word(const char *word, Move &m)
{
    const size_t len = strlen(word);
    const int index =
        len == 4 || (len == 5 && strchr("nbrqNBRQ", word[4])) ? parse_coordinate_move(engine.pos, word) : NOT_A_MOVE;
    m = 0;
    if (index == NOT_A_MOVE)
        return false;
    const Move listed = index == NO_SUCH_MOVE ? 0 : engine.pos.move_list[index].move;
    if (listed == 0 || (len == 5 && !(move_flags(listed) & MOVE_PROMOTION)) || !make_move(engine.pos, listed))
        return true;
    take_back(engine.pos);
    m = listed;
    return true;
}

// Plays one move of a "position" command; false (with an "info string"
// line) when the move list must stop here.
bool play_listed_move(const char *word)
{
    if (game_history_full()) {
        printf("info string game too long (%d plies): moves from %.16s on ignored\n", UNDO_STACK_SIZE, word);
        return false;
    }
    Move m;
    if (!read_move_word(word, m)) {
        printf("info string malformed move %.16s: it and the moves after it ignored\n", word);
        return false;
    }
    if (m == 0 || !make_move(engine.pos, m)) {
        printf("info string illegal move %.16s: it and the moves after it ignored\n", word);
        return false;
    }
    regenerate_root_moves();
    return true;
}

// position startpos | fen <text> [moves <m1> <m2> ...]
void run_position(UciSession &, char *args)
{
    char *kind = next_word(args);
    if (!kind)
        return;
    char *moves = find_word(args, "moves");
    if (moves) {
        *moves = '\0';
        moves += 5;
    }
    const char *reason;
    if (!strcmp(kind, "startpos")) {
        set_position(engine.pos, START_FEN);
    } else if (!strcmp(kind, "fen")) {
        const char *text = squeeze_blanks(args);
        if (!fen_position_can_occur(text, engine.pos.chess960, &reason)) {
            printf("info string illegal position: %s\n", reason);
            return;
        }
        set_position(engine.pos, text);
    } else {
        return;
    }
    regenerate_root_moves();
    if (!moves)
        return;
    while (const char *word = next_word(moves)) {
        if (!play_listed_move(word))
            break;
    }
}

// A check option's value: "true" or "false" in any case.
bool read_check(const char *word, bool &value)
{
    if (!strcasecmp(word, "true"))
        value = true;
    else if (!strcasecmp(word, "false"))
        value = false;
    else
        return false;
    return true;
}

// A spin option's value: a number that fills its word, clamped to the
// option's range.
bool read_spin(const char *word, int lo, int hi, int &value)
{
    long long n;
    const int length = parse_number(word, NUMBER_WORD, n);
    if (length == 0 || word[length])
        return false;
    value = clamp_number(n, lo, hi);
    return true;
}

// The options of the modern search: each reads its value (nullptr for
// none) into the settings; false when the value is not one it takes.
struct ModernOption {
    const char *name;
    bool (*read)(const char *value, ModernSettings &settings);
};

// Hash: a size above the largest is the largest, and the engine says so.
bool read_hash(const char *word, ModernSettings &settings)
{
    long long n;
    if (!word || !read_spin(word, MODERN_MIN_HASH_MB, MODERN_MAX_HASH_MB, settings.hash_mb))
        return false;
    parse_number(word, NUMBER_WORD, n);
    if (n > MODERN_MAX_HASH_MB)
        printf("info string Hash %.32s MB is above the largest table: using %d MB\n", word, MODERN_MAX_HASH_MB);
    return true;
}

const ModernOption modern_options[] = {
    {"Hash", read_hash},
    {"Threads", [](const char *v, ModernSettings &s) { return v && read_spin(v, 1, MODERN_MAX_THREADS, s.threads); }},
    {"MultiPV", [](const char *v, ModernSettings &s) { return v && read_spin(v, 1, MODERN_MAX_MULTIPV, s.multipv); }},
    {"UCI_LimitStrength", [](const char *v, ModernSettings &s) { return v && read_check(v, s.limit_strength); }},
    {"UCI_Elo",
     [](const char *v, ModernSettings &s) { return v && read_spin(v, MODERN_MIN_ELO, MODERN_MAX_ELO, s.elo); }},
    {"Evaluation",
     [](const char *v, ModernSettings &s) {
         if (!v || (strcasecmp(v, "network") && strcasecmp(v, "hand-written")))
             return false;
         s.use_network = !strcasecmp(v, "network");
         return true;
     }},
};

// EvalFile: the network read from the file named (the whole value, blanks
// inside kept), or the embedded one for "<embedded>" or no value.  A file
// that cannot be used is named with the reason, and the network in use
// stays.
void set_eval_file(char *value)
{
    char none[1] = "";
    char *path = value ? value : none;
    while (is_blank(*path))
        path++;
    char *end = path + strlen(path);
    while (end > path && is_blank(end[-1]))
        *--end = '\0';
    char reason[256];
    if (!*path || !strcmp(path, EMBEDDED_NETWORK)) {
        network_read_embedded(game_network(), reason, sizeof reason);
        engine.network_name[0] = '\0';
        return;
    }
    if (!load_game_network(path, reason, sizeof reason))
        printf("info string EvalFile %.200s not used: %s; the network in use stays\n", path, reason);
    else
        printf("info string EvalFile %.200s in use\n", path);
}

// One option of the modern search set to its value (the first word after
// "value", or nullptr).
void set_modern_option(const ModernOption &option, const char *setting)
{
    if (!engine.modern) {
        printf("info string %s: the modern search is not available\n", option.name);
        return;
    }
    ModernSettings settings = modern_settings(*engine.modern);
    if (!option.read(setting, settings)) {
        if (setting)
            printf("info string bad value %.64s for option %s\n", setting, option.name);
        else
            printf("info string option %s needs a value\n", option.name);
        return;
    }
    if (!configure_modern_search(*engine.modern, settings))
        report_table_size(stdout, "info string ", settings.hash_mb);
}

// The classic search plays only standard chess.
const char *const CLASSIC_ONLY_STANDARD = "the classic search plays only standard chess";

// UCI_Chess960: castling from any files, written as the king taking its
// rook, and the FEN's castling letters read the Chess960 way.  Refused
// while the classic search plays.
void set_chess960_option(const char *setting)
{
    bool on = engine.pos.chess960;
    if (!setting || !read_check(setting, on)) {
        printf("info string bad value %.64s for option UCI_Chess960\n", setting ? setting : "(none)");
        return;
    }
    if (on && engine.search_kind == SEARCH_CLASSIC) {
        printf("info string UCI_Chess960: %s (set Search to modern)\n", CLASSIC_ONLY_STANDARD);
        return;
    }
    engine.pos.chess960 = on;
}

// Search: classic or modern, in any case.
void set_search_option(const char *setting)
{
    SearchKind kind;
    if (!setting)
        printf("info string option Search needs a value\n");
    else if (!read_search_name(setting, kind, true))
        printf("info string bad value %.64s for option Search\n", setting);
    else if (kind == SEARCH_CLASSIC && engine.pos.chess960)
        printf("info string Search: %s (UCI_Chess960 is on)\n", CLASSIC_ONLY_STANDARD);
    else if (!choose_search(kind))
        printf("info string Search: the modern search is not available\n");
}

// BookFile: the book to play from, by the same rules as --book (a name
// ending in ".bin" is a polyglot book); "<empty>" or no value goes back to
// the book the session started with.  A file that cannot be read leaves
// the engine without a book, and says why.
void set_book_option(UciSession &session, char *value)
{
    const char *path = value ? squeeze_blanks(value) : "";
    if (!*path || !strcmp(path, "<empty>")) {
        engine.book.named_path = session.first_book;
        find_book_file(engine.book);
        return;
    }
    snprintf(session.book_path, sizeof session.book_path, "%s", path);
    engine.book.named_path = session.book_path;
    char why[256];
    if (!open_book_at(engine.book, session.book_path, why, sizeof why))
        printf("info string cannot read the opening book %s: %s; playing without a book\n", session.book_path, why);
}

// setoption name <name> [value <value>], the name in any case.  OwnBook
// and Ponder as always (a value they do not take is passed over); Ponder
// tells the engine whether the GUI will let it ponder, and the GUI starts
// and ends pondering itself ("go ponder"), so the setting changes nothing
// here.  Search chooses the search; the others set the modern search,
// which the classic one knows nothing of.  "Clear Hash" (a button) and
// "ucinewgame" empty the modern search's tables.
void run_setoption(UciSession &session, char *args)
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
    const char *option = squeeze_blanks(name);
    if (!strcasecmp(option, "EvalFile")) {
        set_eval_file(value);
        return;
    }
    if (!strcasecmp(option, "BookFile")) {
        set_book_option(session, value);
        return;
    }
    const char *setting = value ? next_word(value) : nullptr;
    if (!strcasecmp(option, "Search")) {
        set_search_option(setting);
        return;
    }
    if (!strcasecmp(option, "Move Overhead")) {
        int ms;
        if (!setting)
            printf("info string option Move Overhead needs a value\n");
        else if (!read_spin(setting, 0, MAX_MOVE_OVERHEAD_MS, ms))
            printf("info string bad value %.64s for option Move Overhead\n", setting);
        else
            engine.move_overhead_ms = ms;
        return;
    }
    if (!strcasecmp(option, "UCI_Chess960")) {
        set_chess960_option(setting);
        return;
    }
    if (!strcasecmp(option, "UCI_ShowWDL")) {
        bool on;
        if (setting && read_check(setting, on))
            set_show_wdl(on);
        else
            printf("info string bad value %.64s for option UCI_ShowWDL\n", setting ? setting : "");
        return;
    }
    if (!strcasecmp(option, "Clear Hash")) {
        if (engine.modern)
            clear_modern_search(*engine.modern);
        return;
    }
    for (const ModernOption &modern_option : modern_options)
        if (!strcasecmp(option, modern_option.name)) {
            set_modern_option(modern_option, setting);
            return;
        }
    const bool is_own_book = !strcasecmp(option, "OwnBook");
    if (!is_own_book && strcasecmp(option, "Ponder")) {
        if (*option)
            printf("info string unknown option %.64s\n", option);
        return;
    }
    if (!setting || !is_own_book)
        return;
    read_check(setting, session.own_book);
}

// searchmoves m1 m2 ...: the legal moves among the words that follow, up to
// the first word that is not shaped like a move (the next keyword), become
// search_root_moves.  A move that is not legal here is left out with an
// "info string"; when none is left, every move is searched.
void read_search_moves(char *&cursor)
{
    engine.search.search_root_move_count = 0;
    for (;;) {
        char *word = cursor;
        while (is_blank(*word))
            word++;
        char *end = word;
        while (*end && !is_blank(*end))
            end++;
        const char saved = *end;
        *end = '\0';
        Move m = 0;
        const bool shaped = *word && read_move_word(word, m);
        if (shaped && m == 0)
            printf("info string searchmoves: illegal move %.16s ignored\n", word);
        *end = saved;
        if (!shaped)
            break;
        cursor = end;
        bool listed = false;
        for (int k = 0; k < engine.search.search_root_move_count; k++)
            listed = listed || engine.search.search_root_moves[k] == m;
        if (m != 0 && !listed && engine.search.search_root_move_count < MAX_SEARCH_ROOT_MOVES)
            engine.search.search_root_moves[engine.search.search_root_move_count++] = m;
    }
    if (engine.search.search_root_move_count == 0)
        printf("info string searchmoves: no legal move given, every move is searched\n");
}

// The number of the request that a keyword sets, or nullptr when the word
// is no such keyword.
long long *number_of_keyword(GoRequest &go, const char *word)
{
    struct Keyword {
        const char *word;
        long long *number;
    };
    const Keyword keywords[] = {
        {"mate", &go.mate},
        {"wtime", &go.clock_ms[WHITE]},
        {"btime", &go.clock_ms[BLACK]},
        {"winc", &go.increment_ms[WHITE]},
        {"binc", &go.increment_ms[BLACK]},
        {"movestogo", &go.moves_to_go},
        {"movetime", &go.move_time},
        {"depth", &go.depth},
        {"nodes", &go.nodes},
    };
    for (const Keyword &keyword : keywords)
        if (!strcmp(keyword.word, word))
            return keyword.number;
    return nullptr;
}

// The words of a "go", in any order; "searchmoves" fills the search's root
// moves.  Words that are no keyword are passed over.
GoRequest read_go(char *args)
{
    GoRequest go;
    while (const char *word = next_word(args)) {
        if (!strcmp(word, "searchmoves")) {
            read_search_moves(args);
        } else if (!strcmp(word, "infinite")) {
            go.infinite = true;
        } else if (!strcmp(word, "ponder")) {
            go.ponder = true;
        } else if (long long *number = number_of_keyword(go, word)) {
            // A keyword without its number is ignored; the next word is
            // read as a keyword again.
            long long n;
            if (take_number(args, n))
                *number = n;
        }
    }
    return go;
}

// What the search of a "go" found: its move and the reply it expects (0
// for none), and whether it is the mate asked for.
struct GoResult {
    Move best = 0;
    Move ponder = 0;
    bool mate_found = false;
};

// The book answers only a game's move on a clock: a "go" with the clock
// times or a move time, and none of what asks for analysis or a search of
// its own (infinite, ponder, depth, nodes, mate N, searchmoves).  MultiPV
// above 1 keeps it out too (find_best_move).
bool book_may_answer(const GoRequest &go)
{
    const bool clock = go.clock_ms[WHITE] != NOT_GIVEN || go.clock_ms[BLACK] != NOT_GIVEN || go.move_time != NOT_GIVEN;
    return clock && !go.infinite && !go.ponder && go.depth == NOT_GIVEN && go.nodes == NOT_GIVEN &&
           (go.mate == NOT_GIVEN || go.mate < 1) && engine.search.search_root_move_count == 0;
}

// The search, without the book when OwnBook is off or the "go" is no
// game's move on a clock.
GoResult search_for_go(const UciSession &session, const GoRequest &go)
{
    GoResult result;
    begin_search_input(engine.listener);
    // The end of the input ends any search.
    engine.listener.stop_at_input_end = true;
    if (game_history_full()) {
        printf("info string game too long: no room for more moves\n");
    } else {
        const bool use_book = session.own_book && book_may_answer(go);
        find_best_move(engine, OUTPUT_UCI, use_book);
        result.best = engine.search.result.move;
        if (result.best != 0 && engine.search.result.line_length >= 2)
            result.ponder = engine.search.result.line[1];
        result.mate_found = engine.search.result.completed_score > MATE_BOUND &&
                            mate_in_moves(engine.search.result.completed_score) <= go.mate;
        regenerate_root_moves();
    }
    engine.listener.node_limit = NO_NODE_LIMIT;
    engine.search.search_root_move_count = 0;
    return result;
}

// An infinite search answers only when told to stop; so does a mate
// search without other bounds that ended without the mate it was asked
// for (it found a longer one, or none within its depth).  A ponder
// search not yet hit waits for "stop" or "ponderhit"; after the
// ponderhit it answers as the search it became would.
void answer_go(const GoBounds &bounds, const GoResult &result)
{
    const bool waits = bounds.infinite || (!bounds.bounded && !(bounds.mate_search && result.mate_found));
    engine.listener.ponderhit_answer_on_stop_only = waits;
    engine.listener.answer_on_stop_only = engine.listener.pondering || waits;
    wait_for_stop(engine.listener, engine.search);
    engine.listener.pondering = false;
    engine.listener.answer_on_stop_only = false;
    if (result.ponder)
        printf("bestmove %s ponder %s\n", format_move(result.best, engine.pos.chess960).text,
               format_move(result.ponder, engine.pos.chess960).text);
    else
        printf("bestmove %s\n", result.best ? format_move(result.best, engine.pos.chess960).text : "0000");
}

void run_go(UciSession &session, char *args)
{
    // go perft DEPTH: the counts of the move generator, no search.
    char *perft_args = const_cast<char *>(skip_blanks(args));
    if (word_end(perft_args) - perft_args == 5 && !strncmp(perft_args, "perft", 5)) {
        perft_args += 5;
        while (is_blank(*perft_args))
            perft_args++;
        long long depth;
        if (take_number(perft_args, depth))
            run_uci_perft(depth > PLY_LIMIT ? PLY_LIMIT : static_cast<int>(depth));
        else
            printf("info string go perft needs a depth\n");
        return;
    }
    engine.search.search_root_move_count = 0;
    const GoRequest go = read_go(args);
    const GoBounds bounds = set_go_budgets(engine, go);
    engine.listener.pondering = go.ponder;
    if (go.ponder)
        keep_budgets_for_ponderhit(engine, bounds);
    answer_go(bounds, search_for_go(session, go));
}

// The other commands.

void identify(UciSession &session, char *) { print_identity(session); }

void answer_isready(UciSession &, char *) { printf("readyok\n"); }

// d: the board as the console draws it, and its FEN.
void show_position(UciSession &, char *)
{
    char fen[FEN_TEXT_SIZE];
    write_fen(engine.pos, fen);
    show_board();
    printf("Fen: %s\n", fen);
}

void new_game(UciSession &, char *)
{
    if (engine.modern)
        clear_modern_search(*engine.modern);
    set_position(engine.pos, START_FEN);
    regenerate_root_moves();
}

struct UciCommand {
    const char *word;  // the whole first word of the line, as typed
    // Runs the command on the rest of the line; nullptr for "quit", which
    // ends the session.
    void (*run)(UciSession &session, char *args);
};

// Any other word is passed over, as a blank line is.
const UciCommand commands[] = {
    {"uci", identify}, {"isready", answer_isready},  {"ucinewgame", new_game}, {"position", run_position},
    {"go", run_go},    {"setoption", run_setoption}, {"d", show_position},     {"quit", nullptr},
};

}  // namespace

void run_uci_mode()
{
    printf("\n");
    UciSession session;
    session.first_book = engine.book.named_path;
    session.first_search = starting_search(SEARCH_MODERN);
    if (engine.modern)
        session.first_settings = modern_settings(*engine.modern);
    session.first_move_overhead_ms = engine.move_overhead_ms;
    engine.search_kind = session.first_search;
    print_identity(session);
    fflush(stdout);
    set_position(engine.pos, START_FEN);
    regenerate_root_moves();
    attach_input(engine.listener, command_input(), LISTEN_UCI);
    // What a person typed after "uci" on the console's edited line.
    char ahead[INPUT_LINE_SIZE];
    for (int n; (n = take_read_ahead(ahead, sizeof ahead)) > 0;)
        add_read_ahead(ahead, n);
    engine.listener.polling = true;

    static char line[INPUT_BUFFER_SIZE];
    while (read_input_line(engine.listener, line)) {
        char *cursor = line;
        const char *word = next_word(cursor);
        const UciCommand *command = word ? find_command(commands, word) : nullptr;
        if (command && !command->run)
            break;
        if (command)
            command->run(session, cursor);
        fflush(stdout);
    }
    engine.listener.polling = false;
    fflush(stdout);
}
