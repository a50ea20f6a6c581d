#include "frontend/xboard.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "frontend/budget.h"
#include "frontend/display.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/interrupt.h"
#include "frontend/numbers.h"
#include "frontend/thinking.h"
#include "frontend/version.h"
#include "frontend/words.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/gameend.h"
#include "position/hash.h"
#include "position/makemove.h"
#include "position/movetext.h"
#include "position/san.h"
#include "position/verify.h"
#include "search/classic/ordering.h"
#include "search/modern/modern.h"
#include "search/score.h"
#include "search/search.h"

namespace {

const char *const feature_lines[] = {
    "\nfeature colors=1\n",
    "feature myname=\"" VEXA_NAME " " VEXA_VERSION " " VEXA_AUTHORS "\"\n",
    "feature sigint=0\n",
    "feature sigterm=0\n",
    "feature time=1\n",
    "feature pause=0\n",
    "feature variants=\"normal,nocastle\"\n",  // the classic search's; see list_features
    "feature ping=0\n",
    "feature random=0\n",
    "feature name=0\n",
    "feature reuse=0\n",
    "feature setboard=1\n",
    "feature ics=1\n",
    "feature done=1\n",
};

// With the modern search the list says more (before "done=1"): ping is
// answered, "memory" and "cores" set its table and threads, and its
// settings are options (the choices, then the current values, written by
// list_features).
const char *const MODERN_PING_FEATURE = "feature ping=1\n";
const char *const modern_feature_lines[] = {
    "feature memory=1\n",
    "feature smp=1\n",
};

// What the driver keeps from one command to the next.
struct XBoardSession {
    int engine_side = EMPTY;  // the side the engine plays, EMPTY for none
    OutputMode output_mode = OUTPUT_SILENT;
    int level_increment_ms = 0;  // of the last "level" that could be read
    // "level", "st", "sd" and the last "time" (-1: none yet), which the
    // modern search's budgets read together.
    XBoardTimeControl time_control;
    int clock_cs = -1;
    bool analyzing = false;  // from "analyze" to "exit"
    // While analysing: the analysis search must start again before the
    // next line is read.
    bool analysis_due = false;
    bool on_ics = false;
    // Started with the modern search: the features, commands and pondering
    // that come with it (see list_features), kept for the whole session.
    bool modern = false;
    // "hard": think on the expected reply after each own move.
    bool ponder = false;
    // The reply the last own move's line expects, 0 for none; pondered on
    // once.
    Move expected_reply = 0;
    // The score of the last own move's search, for the side that played it
    // (a book move has none).
    bool has_own_score = false;
    int own_score = 0;
};

// The cursor just after the first word of the line.
const char *after_first_word(const char *line) { return word_end(skip_blanks(line)); }

// The second word of the line, at most size - 1 characters; false if none.
bool second_word(const char *line, char *word, int size) { return copy_first_word(after_first_word(line), word, size); }

// After the search of the engine's own move: the move played, unless a
// line other than "?" ended the search.  True when a line ended it.  With
// the modern search the move's score and the reply its line expects are
// kept, for "draw" and for pondering.
bool finish_engine_move(XBoardSession &session)
{
    const SearchResult &result = engine.search.result;
    const Move m = result.move;
    if (engine.listener.stop_requested && !engine.listener.move_now_requested) {
        regenerate_root_moves();
        return true;
    }
    if (m == 0) {
        session.engine_side = EMPTY;
        regenerate_root_moves();
        return engine.listener.stop_requested;
    }
    const bool modern_search = session.modern && engine.search_kind == SEARCH_MODERN;
    session.has_own_score = modern_search && result.completed_depth > 0;
    session.own_score = result.completed_score;
    session.expected_reply = modern_search && result.line_length >= 2 && result.line[0] == m ? result.line[1] : 0;
    if (engine.pos.chess960 && (move_flags(m) & MOVE_CASTLE))
        printf("move %s\n", castling_slot(m) & 1 ? "O-O-O" : "O-O");
    else
        printf("move %s\n", format_move(m).text);
    play_game_move(m, PROTOCOL_RULES);
    return engine.listener.stop_requested;
}

// The engine's own move.  The search listens: true when a line ended it;
// that line and the lines before it are left for the caller to run.
bool play_engine_move(XBoardSession &session)
{
    if (game_history_full()) {
        printf("tellusererror Game too long: no room for more moves\n");
        session.engine_side = EMPTY;
        return false;
    }
    engine.listener.mode = LISTEN_XBOARD_MOVE;
    engine.listener.stop_at_input_end = false;
    begin_search_input(engine.listener);
    engine.listener.polling = true;
    find_best_move(engine, session.output_mode);
    engine.listener.polling = false;
    return finish_engine_move(session);
}

// True when the move is one of the legal moves of the position.
bool is_legal_reply(Move m)
{
    for (int i = engine.pos.ply_first_move[0]; i < engine.pos.ply_first_move[1]; i++)
        if (engine.pos.move_list[i].move == m && make_move(engine.pos, m)) {
            take_back(engine.pos);
            return true;
        }
    return false;
}

// Pondering ("hard", the modern search): after its move the engine makes
// the reply it expects on the board and searches on, without a budget,
// while it listens.  When the GUI plays that reply, the search goes on as
// the engine's own move, timed from then on with the clock the GUI sent
// meanwhile (or the budget it had), and ends as a search of its own move
// does.  Any other line but "time" and "otim" (another move, "force",
// "quit", ...) ends it: the expected reply is taken back and the lines run
// as after the engine's own search.  A search that ends by itself (a
// mate, the deepest depth) waits for the reply.  True when a line ended it.
bool ponder_on_reply(XBoardSession &session)
{
    // 1. The reply on the board, when it is legal and leaves a game to play.
    const Move reply = session.expected_reply;
    session.expected_reply = 0;
    if (game_history_full() || !is_legal_reply(reply))
        return false;
    make_move(engine.pos, reply);
    regenerate_root_moves();
    if (game_end(engine.pos, PROTOCOL_RULES) != GAME_GOES_ON) {
        take_back_game_move(engine.pos);
        regenerate_root_moves();
        return false;
    }

    // 2. Search without a time or depth limit; the own move's limits wait
    // for the reply (its soft aim stays: the search heeds it only once the
    // reply has restarted the clock).
    Listener &listener = engine.listener;
    SearchContext &search = engine.search;
    const int own_time_ms = search.time_limit_ms, own_depth = search.depth_limit;
    const int own_soft_time_ms = engine.modern_soft_time_ms;
    snprintf(listener.ponder_reply, sizeof listener.ponder_reply, "%s", format_move(reply).text);
    listener.ponder_clock_cs = -1;
    listener.ponder_increment_ms = session.level_increment_ms;
    listener.ponder_moves_to_go = xboard_moves_to_go(session.time_control, engine.pos.game_ply);
    listener.ponder_overhead_ms = engine.move_overhead_ms;
    listener.ponderhit_time_limit_ms = own_time_ms;
    listener.ponderhit_depth_limit = own_depth;
    listener.ponderhit_node_limit = NO_NODE_LIMIT;
    listener.ponderhit_answer_on_stop_only = false;
    listener.pondering = true;
    listener.answer_on_stop_only = true;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    search.depth_limit = MAX_SEARCH_DEPTH;
    listener.mode = LISTEN_XBOARD_PONDER;
    listener.stop_at_input_end = true;
    begin_search_input(listener);
    listener.polling = true;
    find_best_move(engine, session.output_mode, false);
    if (listener.pondering && !listener.stop_requested)
        wait_for_stop(listener, search);
    listener.polling = false;
    const bool hit = !listener.pondering;
    listener.pondering = false;
    listener.answer_on_stop_only = false;
    search.time_limit_ms = own_time_ms;
    search.depth_limit = own_depth;
    engine.modern_soft_time_ms = own_soft_time_ms;

    // 3. The reply played: announced as a move of the GUI's is, then the
    // search's move.  Otherwise the reply is taken back.
    if (!hit) {
        take_back_game_move(engine.pos);
        regenerate_root_moves();
        return listener.stop_requested;
    }
    announce_game_end(engine.pos, PROTOCOL_RULES);
    return finish_engine_move(session);
}

// The analysis search on the position as it stands, with the budgets of
// "analyze" and without the book.  Any line but "." ends it; the end of the
// input too.
void run_analysis(const XBoardSession &session)
{
    set_analysis_budget(engine.search);
    engine.modern_soft_time_ms = 0;
    engine.listener.mode = LISTEN_XBOARD_ANALYSIS;
    engine.listener.stop_at_input_end = true;
    begin_search_input(engine.listener);
    engine.listener.polling = true;
    find_best_move(engine, session.output_mode, false);
    engine.listener.polling = false;
    regenerate_root_moves();
}

// True when the last move of the history was made by the side now waiting.
// "white" and "black" can hand the turn over without a move; a move made
// before that is no longer the one that led to this position, and taking it
// back would put its piece back in the other side's colour.
bool last_move_undoable()
{
    if (engine.pos.game_ply == 0)
        return false;
    const Move last = engine.pos.undo_stack[engine.pos.game_ply - 1].move;
    const int landing =
        (move_flags(last) & MOVE_CASTLE) ? engine.pos.castling[castling_slot(last)].king_to : move_to(last);
    return engine.pos.square_color[landing] == engine.pos.side_waiting;
}

// "white" and "black": whose turn it is, and which side the engine plays.
// A stale en-passant square would belong to the wrong side, so it goes.
void set_side(XBoardSession &session, int side)
{
    engine.pos.side_to_move = side;
    engine.pos.side_waiting = side ^ 1;
    engine.pos.ep_square = NO_SQUARE;
    compute_hash(engine.pos);
    regenerate_root_moves();
    session.engine_side = side ^ 1;
}

// A line that is no command is a move; the line end after a promotion's
// four characters counts as its fifth and picks a queen.
void play_typed_line(const char *line, const char *word)
{
    // In fischerandom XBoard writes castling O-O and O-O-O.
    Move castling = 0;
    if (engine.pos.chess960 && (word[0] == 'O' || word[0] == '0')) {
        if (parse_san(engine.pos, word, castling) != SAN_FOUND || !(move_flags(castling) & MOVE_CASTLE))
            printf("Illegal move: %s\n", word);
        else if (game_history_full())
            printf("Illegal move (game too long): %s\n", word);
        else
            play_game_move(castling, PROTOCOL_RULES);
        return;
    }
    switch (play_typed_move(line, PROTOCOL_RULES)) {
    case MOVE_TEXT_NOT_A_MOVE: printf("Error (unknown command): %s\n", word); break;
    case MOVE_ILLEGAL: printf("Illegal move.\n"); break;
    case MOVE_GAME_TOO_LONG: printf("Illegal move (game too long): %s\n", word); break;
    case MOVE_PLAYED: break;
    }
}

// The commands.  Each gets the whole line, its line end included (a line
// cut at INPUT_LINE_SIZE - 1 characters has none).

// Known, and nothing to do.
void ignore_line(XBoardSession &, const char *) {}

void new_game(XBoardSession &session, const char *)
{
    engine.pos.chess960 = false;
    set_position(engine.pos, START_FEN);
    regenerate_root_moves();
    session.engine_side = BLACK;
    session.has_own_score = false;
    session.expected_reply = 0;
}

// "force" and "result": the engine plays neither side.
void stop_playing(XBoardSession &session, const char *) { session.engine_side = EMPTY; }

void white_to_move(XBoardSession &session, const char *) { set_side(session, WHITE); }

void black_to_move(XBoardSession &session, const char *) { set_side(session, BLACK); }

// The time commands: the classic search's budget is the last command's;
// the modern search reads them together.
bool modern_budgets() { return engine.search_kind == SEARCH_MODERN; }

// st SECONDS
void set_move_time(XBoardSession &session, const char *line)
{
    const char *args = after_first_word(line);
    int n;
    if (!scan_clamped_number(args, n, 0, MAX_SEARCH_SECONDS))
        return;
    set_move_time_budget(engine.search, n);
    session.time_control.move_time_s = n;
    if (modern_budgets())
        set_xboard_modern_budgets(engine, session.time_control, -1);
}

// sd DEPTH
void set_depth(XBoardSession &session, const char *line)
{
    const char *args = after_first_word(line);
    int n;
    if (!scan_clamped_number(args, n, -MAX_SEARCH_DEPTH, MAX_SEARCH_DEPTH))
        return;
    session.time_control.depth_set = true;
    session.time_control.depth = n;
    if (modern_budgets()) {
        set_xboard_modern_budgets(engine, session.time_control, session.clock_cs);
    } else {
        set_depth_budget(engine.search, n);
    }
}

// time CENTISECONDS: the engine's clock.
void set_clock(XBoardSession &session, const char *line)
{
    const char *args = after_first_word(line);
    int n;
    if (!scan_clamped_number(args, n, 0, INT_MAX))
        return;
    session.clock_cs = n;
    if (modern_budgets())
        set_xboard_modern_budgets(engine, session.time_control, n);
    else
        set_clock_budget(engine.search, n, session.level_increment_ms);
}

// level MOVES BASE INCREMENT: the classic search keeps only the increment.
void set_level(XBoardSession &session, const char *line)
{
    int moves, increment;
    if (!read_xboard_level(after_first_word(line), moves, increment))
        return;
    session.level_increment_ms = increment;
    session.time_control.moves_per_control = moves;
    session.time_control.increment_ms = increment;
    session.time_control.move_time_s = 0;
}

// The modern search's settings as options: the choices, then what is set.
void list_modern_options()
{
    const ModernSettings &settings = modern_settings(*engine.modern);
    printf("feature option=\"Search -combo %sclassic /// %smodern\"\n", engine.search_kind == SEARCH_CLASSIC ? "*" : "",
           engine.search_kind == SEARCH_MODERN ? "*" : "");
    printf("feature option=\"MultiPV -spin %d 1 %d\"\n", settings.multipv, MODERN_MAX_MULTIPV);
    printf("feature option=\"Limit Strength -check %d\"\n", settings.limit_strength ? 1 : 0);
    printf("feature option=\"Elo -spin %d %d %d\"\n", settings.elo, MODERN_MIN_ELO, MODERN_MAX_ELO);
    printf("feature option=\"Clear Hash -button\"\n");
}

void list_features(XBoardSession &session, const char *)
{
    for (const char *feature : feature_lines) {
        if (session.modern && !strcmp(feature, "feature ping=0\n")) {
            printf("%s", MODERN_PING_FEATURE);
            continue;
        }
        if (session.modern && !strcmp(feature, "feature done=1\n")) {
            for (const char *line : modern_feature_lines)
                printf("%s", line);
            list_modern_options();
        }
        // The modern search plays Chess960 too.
        printf("%s", session.modern && strstr(feature, "variants=")
                         ? "feature variants=\"normal,nocastle,fischerandom\"\n"
                         : feature);
    }
}

// The modern search's settings changed through one of its commands; a
// table that cannot be had is told to the user.
void apply_modern_settings(const ModernSettings &settings)
{
    if (!configure_modern_search(*engine.modern, settings))
        report_table_size(stdout, "telluser ", settings.hash_mb);
}

// memory MEGABYTES: the table (clamped to the sizes it may have).
void set_memory(XBoardSession &, const char *line)
{
    const char *args = after_first_word(line);
    int n;
    if (!scan_clamped_number(args, n, MODERN_MIN_HASH_MB, MODERN_MAX_HASH_MB))
        return;
    ModernSettings settings = modern_settings(*engine.modern);
    settings.hash_mb = n;
    apply_modern_settings(settings);
}

// cores N: the threads (clamped to 1 up to the most it may have).
void set_cores(XBoardSession &, const char *line)
{
    const char *args = after_first_word(line);
    int n;
    if (!scan_clamped_number(args, n, 1, MODERN_MAX_THREADS))
        return;
    ModernSettings settings = modern_settings(*engine.modern);
    settings.threads = n;
    apply_modern_settings(settings);
}

// option NAME[=VALUE]: one of the options of list_modern_options.  A
// value that cannot be read, or an unknown name, is told to the user.
void set_option(XBoardSession &, const char *line)
{
    char text[INPUT_LINE_SIZE];
    snprintf(text, sizeof text, "%s", skip_blanks(after_first_word(line)));
    text[strcspn(text, "\r\n")] = '\0';
    char *value = strchr(text, '=');
    if (value)
        *value++ = '\0';
    ModernSettings settings = modern_settings(*engine.modern);
    const char *cursor = value;
    int n;
    const bool number = cursor && scan_clamped_number(cursor, n, INT_MIN, INT_MAX);
    SearchKind kind;
    if (!strcmp(text, "Search") && value && read_search_name(value, kind, true)) {
        choose_search(kind);
        return;
    }
    if (!strcmp(text, "Clear Hash")) {
        clear_modern_search(*engine.modern);
        return;
    }
    if (!strcmp(text, "MultiPV") && number)
        settings.multipv = clamp_number(n, 1, MODERN_MAX_MULTIPV);
    else if (!strcmp(text, "Limit Strength") && number)
        settings.limit_strength = n != 0;
    else if (!strcmp(text, "Elo") && number)
        settings.elo = clamp_number(n, MODERN_MIN_ELO, MODERN_MAX_ELO);
    else {
        printf("telluser bad option: %.64s\n", text);
        return;
    }
    apply_modern_settings(settings);
}

// "hard" and "easy": pondering on and off.
void ponder_on(XBoardSession &session, const char *) { session.ponder = session.modern; }

void ponder_off(XBoardSession &session, const char *) { session.ponder = false; }

// draw: the opponent offers one.  Taken ("offer draw" accepts it) only
// when the last own move's search saw no more than a draw for the engine;
// otherwise passed over in silence.
void answer_draw(XBoardSession &session, const char *)
{
    if (session.has_own_score && session.own_score <= 0)
        printf("offer draw\n");
}

void note_opponent(XBoardSession &session, const char *line)
{
    char name[INPUT_LINE_SIZE];
    if (second_word(line, name, sizeof name)) {
        printf("opponent's name is %s\n", name);
        if (session.on_ics)
            printf("tellics say Vexa is playing %s\n", name);
    }
}

// fischerandom: the modern search only; the position that follows comes
// with "setboard", its castling letters read the Chess960 way.
void check_variant(XBoardSession &, const char *line)
{
    char name[INPUT_LINE_SIZE];
    if (!second_word(line, name, sizeof name))
        return;
    if (!strcmp(name, "fischerandom")) {
        if (engine.search_kind == SEARCH_MODERN)
            engine.pos.chess960 = true;
        else
            printf("Error (the classic search plays only standard chess): variant fischerandom\n");
        return;
    }
    if (strcmp(name, "normal") && strcmp(name, "nocastle"))
        printf("unknown variant\n");
    else
        engine.pos.chess960 = false;
}

void answer_ping(XBoardSession &, const char *line)
{
    const char *args = after_first_word(line);
    int n;
    if (scan_clamped_number(args, n, INT_MIN, INT_MAX))
        printf("pong %d\n", n);
}

// setboard FEN: a position that cannot occur leaves the game as it was.
void set_board(XBoardSession &session, const char *line)
{
    char word[INPUT_LINE_SIZE];
    const char *text = "";
    if (second_word(line, word, sizeof word))
        text = strstr(after_first_word(line), word);
    if (!fen_position_can_occur(text, engine.pos.chess960)) {
        printf("tellusererror Illegal position\n");
        return;
    }
    close_book_file(engine.book);
    set_position(engine.pos, text);
    session.has_own_score = false;
    regenerate_root_moves();
}

void start_analysis(XBoardSession &session, const char *)
{
    session.engine_side = EMPTY;
    session.analyzing = true;
}

void leave_analysis(XBoardSession &session, const char *) { session.analyzing = false; }

// The text after the first five characters of the line, whatever they are.
void answer_told(XBoardSession &, const char *line)
{
    printf("tellics kibitz %s\n", strlen(line) > 5 ? line + 5 : "");
    printf("tellics draw\n");
}

// "ics -" (a '-' as the line's fifth character) is no server.
void note_ics(XBoardSession &session, const char *line) { session.on_ics = !(strlen(line) > 4 && line[4] == '-'); }

// The engine plays the side to move.
void play_side_to_move(XBoardSession &session, const char *) { session.engine_side = engine.pos.side_to_move; }

// The move the engine would play, searched with the budget of its own
// moves.  The search listens as the engine's own search does (in analysis
// mode as the analysis does, the end of the input included), so that a
// hint that waited behind the engine's move never holds up a "quit" or a
// "new" behind it; a hint cut short by such a line is not given.
void give_hint(XBoardSession &session, const char *)
{
    engine.listener.mode = session.analyzing ? LISTEN_XBOARD_ANALYSIS : LISTEN_XBOARD_MOVE;
    engine.listener.stop_at_input_end = session.analyzing;
    begin_search_input(engine.listener);
    engine.listener.polling = true;
    find_best_move(engine, OUTPUT_SILENT);
    engine.listener.polling = false;
    const bool cut_short = engine.listener.stop_requested && !engine.listener.move_now_requested;
    if (engine.search.result.move != 0 && !cut_short)
        printf("Hint: %s\n", format_move(engine.search.result.move).text);
    regenerate_root_moves();
}

void undo_move(XBoardSession &, const char *)
{
    if (last_move_undoable()) {
        take_back_game_move(engine.pos);
        regenerate_root_moves();
    }
}

void remove_two_moves(XBoardSession &, const char *)
{
    if (engine.pos.game_ply >= 2 && last_move_undoable()) {
        take_back_game_move(engine.pos);
        if (last_move_undoable())
            take_back_game_move(engine.pos);
        else
            make_move(engine.pos, engine.pos.undo_stack[engine.pos.game_ply].move);  // both or neither
        regenerate_root_moves();
    }
}

void post_thinking(XBoardSession &session, const char *) { session.output_mode = OUTPUT_POST; }

void hide_thinking(XBoardSession &session, const char *) { session.output_mode = OUTPUT_SILENT; }

struct XBoardCommand {
    const char *word;  // the whole first word of the line, as typed
    void (*run)(XBoardSession &session, const char *line);
    // Only while analysing; otherwise the word is read as a move.
    bool analysis_only = false;
    // Only in a session started with the modern search; otherwise the word
    // is read as a move.
    bool modern_only = false;
};

const XBoardCommand commands[] = {
    {"xboard", ignore_line},
    {"new", new_game},
    {"force", stop_playing},
    {"white", white_to_move},
    {"black", black_to_move},
    {"st", set_move_time},
    {"sd", set_depth},
    {"time", set_clock},
    {"otim", ignore_line},
    {"level", set_level},
    {"result", stop_playing},
    {"protover", list_features},
    {"name", note_opponent},
    {"variant", check_variant},
    {"ping", answer_ping},
    {"setboard", set_board},
    {"analyze", start_analysis},
    {"exit", leave_analysis, true},
    {"told", answer_told},
    {"whispered", ignore_line},
    {"heardkibitz", ignore_line},
    {"heardshout", ignore_line},
    {"heardsshout", ignore_line},
    {"ics", note_ics},
    {"go", play_side_to_move},
    {"hint", give_hint},
    {"undo", undo_move},
    {"remove", remove_two_moves},
    {"post", post_thinking},
    {"nopost", hide_thinking},
    {"accepted", ignore_line},
    {"rejected", ignore_line},
    {"computer", ignore_line},
    {"hard", ponder_on},
    {".", ignore_line},
    {"easy", ponder_off},
    {"memory", set_memory, false, true},
    {"cores", set_cores, false, true},
    {"option", set_option, false, true},
    {"draw", answer_draw, false, true},
    {"?", ignore_line},
    {"random", ignore_line},
};

// The command the word names as things stand, or nullptr.
const XBoardCommand *command_named(const XBoardSession &session, const char *word)
{
    const XBoardCommand *command = find_command(commands, word);
    return command && (!command->analysis_only || session.analyzing) && (!command->modern_only || session.modern)
               ? command
               : nullptr;
}

// The next line as the driver takes it: at most INPUT_LINE_SIZE - 1
// characters with its line end, or the first INPUT_LINE_SIZE - 1 characters
// of a longer line (the rest is dropped).
bool next_line(char *line)
{
    static char whole[INPUT_BUFFER_SIZE];
    bool line_end;
    if (!read_input_line(engine.listener, whole, &line_end))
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

// Runs one input line: a command, else a move; false on "quit".  Then
// notes whether the analysis search must start again: after every line but
// "." while analysis mode is on.
bool run_line(XBoardSession &session, const char *line)
{
    char word[INPUT_LINE_SIZE];
    const bool has_word = copy_first_word(line, word, sizeof word);
    if (has_word && !strcmp(word, "quit"))
        return false;
    // The engine ponders right after its move or not at all.
    session.expected_reply = 0;
    if (has_word) {
        if (const XBoardCommand *command = command_named(session, word))
            command->run(session, line);
        else
            play_typed_line(line, word);
    }
    session.analysis_due = session.analyzing && !(has_word && !strcmp(word, "."));
    return true;
}

// After a search that a line ended: the lines it heard, up to and
// including that one, in order.  False on "quit".
bool run_heard_lines(XBoardSession &session)
{
    char line[INPUT_LINE_SIZE];
    for (int n = heard_line_count(); n > 0; n--) {
        if (!next_line(line))
            break;
        if (!run_line(session, line))
            return false;
    }
    return true;
}

}  // namespace

void run_xboard_mode()
{
    signal(SIGINT, SIG_IGN);
    printf("\n");
    engine.search_kind = starting_search(SEARCH_CLASSIC);
    set_position(engine.pos, START_FEN);
    regenerate_root_moves();
    XBoardSession session;
    session.modern = engine.search_kind == SEARCH_MODERN;

    // The rest of the line that held "xboard" is read as it was typed, with
    // stdio (or the console's line editor); from then on the input comes
    // through the search's listener, what the editor still holds first.
    char line[INPUT_LINE_SIZE];
    if (!read_line(line, sizeof line))
        return;
    attach_input(engine.listener, command_input(), LISTEN_XBOARD_MOVE);
    char ahead[INPUT_LINE_SIZE];
    for (int n; (n = take_read_ahead(ahead, sizeof ahead)) > 0;)
        add_read_ahead(ahead, n);
    if (!run_line(session, line))
        return;

    for (;;) {
        fflush(stdout);
        if (engine.pos.side_to_move == session.engine_side) {
            // A line that ended the search: it and the lines before it run
            // now, with no engine turn between them.
            if (play_engine_move(session) && !run_heard_lines(session))
                return;
            continue;
        }
        if (session.ponder && session.expected_reply && session.engine_side == engine.pos.side_waiting &&
            !session.analyzing && engine.search_kind == SEARCH_MODERN && !input_exhausted()) {
            if (ponder_on_reply(session) && !run_heard_lines(session))
                return;
            continue;
        }
        if (session.analyzing && session.analysis_due) {
            session.analysis_due = false;
            if (input_exhausted())
                return;
            run_analysis(session);
            if (input_exhausted())
                return;
            continue;
        }
        if (!next_line(line))
            return;
        if (!run_line(session, line))
            return;
    }
}
