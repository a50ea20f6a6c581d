#include "frontend/xboard.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "frontend/budget.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/interrupt.h"
#include "frontend/numbers.h"
#include "frontend/thinking.h"
#include "frontend/version.h"
#include "frontend/words.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/makemove.h"
#include "position/movetext.h"
#include "position/san.h"
#include "search/classic/ordering.h"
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

// What the driver keeps from one command to the next.
struct XBoardSession {
    int engine_side = EMPTY;  // the side the engine plays, EMPTY for none
    OutputMode output_mode = OUTPUT_SILENT;
    int level_increment_ms = 0;  // of the last "level" that could be read
    bool analyzing = false;      // from "analyze" to "exit"
    // While analysing: the analysis search must start again before the
    // next line is read.
    bool analysis_due = false;
    bool on_ics = false;
};

// The cursor just after the first word of the line.
const char *after_first_word(const char *line) { return word_end(skip_blanks(line)); }

// The second word of the line, at most size - 1 characters; false if none.
bool second_word(const char *line, char *word, int size) { return copy_first_word(after_first_word(line), word, size); }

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
    const Move m = engine.search.result.move;
    if (engine.listener.stop_requested && !engine.listener.move_now_requested) {
        regenerate_root_moves();
        return true;
    }
    if (m == 0) {
        session.engine_side = EMPTY;
        regenerate_root_moves();
        return engine.listener.stop_requested;
    }
    if (engine.pos.chess960 && (move_flags(m) & MOVE_CASTLE))
        printf("move %s\n", castling_slot(m) & 1 ? "O-O-O" : "O-O");
    else
        printf("move %s\n", format_move(m).text);
    play_game_move(m, PROTOCOL_RULES);
    return engine.listener.stop_requested;
}

// The analysis search on the position as it stands, with the budgets of
// "analyze" and without the book.  Any line but "." ends it; the end of the
// input too.
void run_analysis(const XBoardSession &session)
{
    set_analysis_budget(engine.search);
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
}

// "force" and "result": the engine plays neither side.
void stop_playing(XBoardSession &session, const char *) { session.engine_side = EMPTY; }

void white_to_move(XBoardSession &session, const char *) { set_side(session, WHITE); }

void black_to_move(XBoardSession &session, const char *) { set_side(session, BLACK); }

// st SECONDS
void set_move_time(XBoardSession &, const char *line)
{
    const char *args = after_first_word(line);
    int n;
    if (scan_clamped_number(args, n, 0, MAX_SEARCH_SECONDS))
        set_move_time_budget(engine.search, n);
}

// sd DEPTH
void set_depth(XBoardSession &, const char *line)
{
    const char *args = after_first_word(line);
    int n;
    if (scan_clamped_number(args, n, -MAX_SEARCH_DEPTH, MAX_SEARCH_DEPTH))
        set_depth_budget(engine.search, n);
}

// time CENTISECONDS: the engine's clock.
void set_clock(XBoardSession &session, const char *line)
{
    const char *args = after_first_word(line);
    int n;
    if (scan_clamped_number(args, n, 0, INT_MAX))
        set_clock_budget(engine.search, n, session.level_increment_ms);
}

// level MOVES BASE INCREMENT: only the increment is kept.
void set_level(XBoardSession &session, const char *line)
{
    const int increment = xboard_level_increment_ms(after_first_word(line));
    if (increment >= 0)
        session.level_increment_ms = increment;
}

// The modern search plays Chess960 too.
void list_features(XBoardSession &, const char *)
{
    for (const char *feature : feature_lines)
        printf("%s", engine.search_kind == SEARCH_MODERN && strstr(feature, "variants=")
                         ? "feature variants=\"normal,nocastle,fischerandom\"\n"
                         : feature);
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

void set_board(XBoardSession &, const char *line)
{
    close_book_file(engine.book);
    char word[INPUT_LINE_SIZE];
    const char *text = "";
    if (second_word(line, word, sizeof word))
        text = strstr(after_first_word(line), word);
    set_position(engine.pos, text);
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

void give_hint(XBoardSession &, const char *)
{
    find_best_move(engine, OUTPUT_SILENT);
    if (engine.search.result.move != 0)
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
    {"hard", ignore_line},
    {".", ignore_line},
    {"easy", ignore_line},
    {"?", ignore_line},
    {"random", ignore_line},
};

// The command the word names as things stand, or nullptr.
const XBoardCommand *command_named(const XBoardSession &session, const char *word)
{
    const XBoardCommand *command = find_command(commands, word);
    return command && (!command->analysis_only || session.analyzing) ? command : nullptr;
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
