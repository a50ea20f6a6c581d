#include "frontend/annotate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "frontend/budget.h"
#include "frontend/game.h"
#include "frontend/gamerecord.h"
#include "frontend/pgn.h"
#include "frontend/thinking.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/gameend.h"
#include "position/hash.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/san.h"
#include "search/search.h"

namespace {

// The engine's view of one position of the game: the score for the side
// to move, the depth it was reached at (0: none) and the expected line.
struct Judgement {
    int depth;
    int score;
    int line_length;
    Move line[PLY_LIMIT];
    bool game_over;  // mate or stalemate: the score is exact
};

// Working space of the annotation, too large for the stack: one file is
// annotated at a time, game by game, so the process needs one of each.
PgnGame game;
GameSnapshot console_game;
Judgement judgements[UNDO_STACK_SIZE + 1];
char game_san[UNDO_STACK_SIZE][SAN_TEXT_SIZE];
int first_mover;  // the side to move at the start of the game

// "12." before a White move, "12..." before a Black one, counted from the
// start of the game.
void number_text(char *text)
{
    move_number_text(engine.pos.game_ply, first_mover, engine.pos.side_to_move == WHITE, text);
}

// The search of the current position with the book out of the way.
void judge_position(Judgement &j)
{
    engine.pos.search_ply = 0;
    generate_moves(engine.pos);
    j = {};
    if (!has_legal_move(engine.pos)) {
        j.game_over = true;
        j.score = side_in_check(engine.pos, engine.pos.side_to_move) ? -MATE_SCORE : 0;
        return;
    }
    if (engine.pos.game_ply >= UNDO_STACK_SIZE)
        return;
    find_best_move(engine, OUTPUT_SILENT, false);
    j.depth = engine.search.result.completed_depth;
    j.score = engine.search.result.completed_score;
    j.line_length = engine.search.result.completed_line_length;
    memcpy(j.line, engine.search.result.completed_line, sizeof j.line);
    engine.pos.search_ply = 0;
}

// A score for the side to move as White sees it: "+0.35", "-1.20",
// "0.00", "+M3" (White mates in three), "-M2".
void score_text(int score, int side, char *text)
{
    const int white = side == WHITE ? score : -score;
    const int magnitude = white < 0 ? -white : white;
    if (magnitude > MATE_BOUND) {
        snprintf(text, 16, "%cM%d", white < 0 ? '-' : '+', mate_in_moves(magnitude));
        return;
    }
    const int cp = magnitude * 100 / 90;
    snprintf(text, 16, "%s%d.%02d", cp == 0 ? "" : white < 0 ? "-" : "+", cp / 100, cp % 100);
}

// Puts the moves of a line through the wrapper as SAN, numbered when
// `numbered`, starting at the current position (which is left as it was).
// The line stops at a move that cannot be played or when the history would
// be full.
void put_line(TextWrap &wrap, const Move *line, int length, bool numbered, const char *first_comment)
{
    int played = 0;
    char san[SAN_TEXT_SIZE], number[16];
    for (int k = 0; k < length; k++) {
        if (engine.pos.game_ply + 1 >= UNDO_STACK_SIZE || !is_legal_move(engine.pos, line[k]))
            break;
        const bool white = engine.pos.side_to_move == WHITE;
        write_san(engine.pos, line[k], san);
        if (numbered && (white || k == 0 || (k == 1 && first_comment))) {
            char word[SAN_TEXT_SIZE + 20];
            number_text(number);
            snprintf(word, sizeof word, "%s %s", number, san);
            put_word(wrap, word);
        } else {
            put_word(wrap, san);
        }
        if (k == 0 && first_comment)
            put_word(wrap, first_comment);
        step_forward(line[k]);
        played++;
    }
    while (played-- > 0) {
        take_back_game_move(engine.pos);
        engine.pos.search_ply = 0;
    }
}

// "{+0.35/8" ... "}" around the line of a judgement, or nothing when
// there is none.
void put_judgement(TextWrap &wrap, const Judgement &j)
{
    if (j.depth == 0)
        return;
    char text[32];
    score_text(j.score, engine.pos.side_to_move, text);
    char head[48];
    snprintf(head, sizeof head, "{%s/%d", text, j.depth);
    put_word(wrap, head);
    put_line(wrap, j.line, j.line_length, false, nullptr);
    put_word(wrap, "}", true);
}

// Mistakes: how much less the played move is worth to its mover than the
// best move, in centipawns (0 when the engine would have played it or
// either side of the comparison is missing).
int loss_cp(const Judgement &before, const Judgement &after, Move played)
{
    if (before.depth == 0 || (after.depth == 0 && !after.game_over) || before.line_length == 0 ||
        before.line[0] == played)
        return 0;
    const int loss = before.score + after.score;  // best - (-after)
    return loss > 0 ? loss * 100 / 90 : 0;
}

// The tags: the seven of the roster first (unknown ones as "?"), SetUp
// when a FEN tag came without it, the others as they came, then the
// Annotator tag.
void write_tags(FILE *out, const char *annotator)
{
    static const char *const roster[] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};
    for (const char *name : roster) {
        const char *value = pgn_tag(game, name);
        if (!strcmp(name, "Result"))
            value = game.result;
        write_pgn_tag(out, name, value ? value : !strcmp(name, "Date") ? "????.??.??" : "?");
    }
    if (game.fen[0] && !pgn_tag(game, "SetUp"))
        write_pgn_tag(out, "SetUp", "1");
    for (int i = 0; i < game.tag_count; i++) {
        bool known = !strcmp(game.tags[i].name, "Annotator");
        for (const char *name : roster)
            known = known || !strcmp(game.tags[i].name, name);
        if (!known)
            write_pgn_tag(out, game.tags[i].name, game.tags[i].value);
    }
    write_pgn_tag(out, "Annotator", annotator);
    fputc('\n', out);
}

void write_game(FILE *out, const char *annotator, int judged_side)
{
    write_tags(out, annotator);
    TextWrap wrap{out, 0, false};
    char number[16], word[SAN_TEXT_SIZE + 20];
    for (int i = 0; i < game.move_count; i++) {
        // Every move has its number (a comment stands before each), kept
        // on the move's line.
        number_text(number);
        const bool judged = judged_side < 0 || engine.pos.side_to_move == judged_side;
        const int loss = judged ? loss_cp(judgements[i], judgements[i + 1], game.moves[i]) : 0;
        snprintf(word, sizeof word, "%.15s %.11s%s", number, game_san[i],
                 loss > ANNOTATE_BLUNDER_CP   ? "??"
                 : loss > ANNOTATE_MISTAKE_CP ? "?"
                                              : "");
        put_word(wrap, word);
        step_forward(game.moves[i]);
        if (judged)
            put_judgement(wrap, judgements[i + 1]);

        if (loss > ANNOTATE_MISTAKE_CP) {
            // The better move as a variation, with its value after it.
            take_back_game_move(engine.pos);
            engine.pos.search_ply = 0;
            const Judgement &best = judgements[i];
            char text[16], comment[32];
            score_text(best.score, engine.pos.side_to_move, text);
            snprintf(comment, sizeof comment, "{%s/%d}", text, best.depth);
            put_word(wrap, "(");
            put_line(wrap, best.line, best.line_length, true, comment);
            put_word(wrap, ")", true);
            step_forward(game.moves[i]);
        }
    }
    put_word(wrap, game.result);
    end_line(wrap);
    fputc('\n', out);
}

// The budget as the Annotator tag tells it.
void annotator_text(const AnnotateBudget &budget, char *text, int size)
{
    const char *side = budget.side == WHITE ? ", White's moves" : budget.side == BLACK ? ", Black's moves" : "";
    if (budget.depth > 0)
        snprintf(text, size, "vexa, depth %d%s", budget.depth, side);
    else
        snprintf(text, size, "vexa, %d ms per move%s", budget.time_ms, side);
}

// Reads every game once to find errors and count the moves.
bool check_file(const char *in, int &games, int &moves)
{
    // A folder opens for reading, and reads as an error: said at once.
    struct stat st;
    const bool folder = stat(in, &st) == 0 && S_ISDIR(st.st_mode);
    FILE *file = folder ? nullptr : fopen(in, "r");
    if (!file) {
        printf("Error (cannot open file): %s: %s\n", in, strerror(folder ? EISDIR : errno));
        return false;
    }
    PgnReader reader;
    start_pgn_reader(reader, file);
    char error[PGN_ERROR_SIZE];
    games = moves = 0;
    PgnStatus status;
    while ((status = read_pgn_game(reader, game, true, error)) == PGN_GAME) {
        games++;
        moves += game.move_count;
    }
    fclose(file);
    if (status == PGN_ERROR) {
        printf("Error (malformed PGN): %s %s\n", in, error);
        return false;
    }
    if (games == 0) {
        printf("Error (no game in file): %s\n", in);
        return false;
    }
    return true;
}

// True when both paths lead to one file (one device, one inode), however
// they are spelt: a hard link, a symbolic link, "./" in front.
bool same_file(const char *a, const char *b)
{
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Where the annotated games go.  A regular OUT (or a new one) is written as
// a hidden file beside it that takes its place only once it is complete, so
// a failure leaves OUT as it was; anything else (a terminal, a pipe,
// /dev/null) is written directly.
struct Output {
    FILE *file;
    char target[PATH_MAX];          // the file replaced: OUT, or where its link leads
    char temporary[PATH_MAX + 16];  // empty when writing directly
};

mode_t current_umask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

bool open_output(const char *out, Output &o)
{
    o.file = nullptr;
    o.temporary[0] = '\0';
    struct stat st;
    const bool exists = stat(out, &st) == 0;
    if (exists ? !S_ISREG(st.st_mode) : lstat(out, &st) == 0) {  // not a regular file, or a dangling link
        o.file = fopen(out, "w");
        return o.file != nullptr;
    }
    // A file that fopen could not open for writing is not replaced either.
    if (exists && faccessat(AT_FDCWD, out, W_OK, AT_EACCESS) != 0)
        return false;
    if (!(exists && realpath(out, o.target)) && snprintf(o.target, sizeof o.target, "%s", out) >= PATH_MAX)
        return false;
    const char *slash = strrchr(o.target, '/');
    const int folder = slash ? static_cast<int>(slash - o.target) + 1 : 0;
    if (snprintf(o.temporary, sizeof o.temporary, "%.*s.%s.XXXXXX", folder, o.target, o.target + folder) >=
        static_cast<int>(sizeof o.temporary)) {
        o.temporary[0] = '\0';
        return false;
    }
    const int fd = mkostemp(o.temporary, O_CLOEXEC);
    if (fd < 0) {
        o.temporary[0] = '\0';
        return false;
    }
    // The file replaced keeps its owner where that is allowed, and its
    // mode; a new one gets the mode fopen would have given it.
    if (exists && fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Another owner, or a group we are not in: the file stays ours.
    }
    const mode_t mode = exists ? st.st_mode & 07777 : 0666 & ~current_umask();
    if (fchmod(fd, mode) == 0)
        o.file = fdopen(fd, "w");
    if (!o.file) {
        close(fd);
        unlink(o.temporary);
    }
    return o.file != nullptr;
}

// Closes the output, every byte on disk before it takes OUT's place.  On
// failure the temporary file is gone and OUT is as it was.
bool close_output(Output &o)
{
    if (!o.temporary[0]) {
        const bool clean = !ferror(o.file);
        return fclose(o.file) == 0 && clean;
    }
    bool written = fflush(o.file) == 0 && !ferror(o.file) && (fsync(fileno(o.file)) == 0 || errno == EINVAL);
    written = fclose(o.file) == 0 && written;
    written = written && rename(o.temporary, o.target) == 0;
    if (!written)
        unlink(o.temporary);
    return written;
}

// 0 done, 1 failed (the error printed), 2 refused: OUT is IN.
int annotate_games(const char *in, const char *out, const AnnotateBudget &budget)
{
    if (same_file(in, out)) {
        printf("Error (output is the input file): %s\n", out);
        return 2;
    }
    int games = 0, total = 0;
    if (!check_file(in, games, total))
        return 1;
    FILE *source = fopen(in, "r");
    Output target;
    if (!source || !open_output(out, target)) {
        const int error = errno;
        if (source)
            fclose(source);
        printf("Error (cannot open file): %s: %s\n", source ? out : in, strerror(error));
        return 1;
    }
    char annotator[64];
    annotator_text(budget, annotator, sizeof annotator);
    set_annotation_budget(engine.search, budget.depth, budget.time_ms);

    PgnReader reader;
    start_pgn_reader(reader, source);
    char error[PGN_ERROR_SIZE];
    for (int g = 1; read_pgn_game(reader, game, true, error) == PGN_GAME; g++) {
        rewind_game();
        first_mover = engine.pos.side_to_move;
        for (int i = 0; i <= game.move_count; i++) {
            if (i < game.move_count)
                printf("Annotating game %d, move %d/%d\n", g, i + 1, game.move_count);
            fflush(stdout);
            judge_position(judgements[i]);
            if (i < game.move_count) {
                write_san(engine.pos, game.moves[i], game_san[i]);
                step_forward(game.moves[i]);
            }
        }
        rewind_game();
        write_game(target.file, annotator, budget.side);
    }
    fclose(source);
    if (!close_output(target)) {
        printf("Error (cannot write file): %s: %s\n", out, strerror(errno));
        return 1;
    }
    printf("Annotated %d game%s into %s\n", games, games == 1 ? "" : "s", out);
    return 0;
}

// The annotation with the console's game and budgets as they were after it.
int annotate_keeping_the_game(const char *in, const char *out, const AnnotateBudget &budget)
{
    const int saved_time = engine.search.time_limit_ms, saved_depth = engine.search.depth_limit;
    take_snapshot(console_game);
    const int status = annotate_games(in, out, budget);
    restore_snapshot(console_game);
    engine.search.time_limit_ms = saved_time;
    engine.search.depth_limit = saved_depth;
    return status;
}

}  // namespace

bool annotate_file(const char *in, const char *out, const AnnotateBudget &budget)
{
    return annotate_keeping_the_game(in, out, budget) == 0;
}

bool read_annotate_budget(const char *const *words, int count, AnnotateBudget &budget)
{
    budget = {1000, 0, -1};
    if (count > 0 && (!strcmp(words[0], "white") || !strcmp(words[0], "black"))) {
        budget.side = words[0][0] == 'w' ? WHITE : BLACK;
        words++;
        count--;
    }
    if (count == 0)
        return true;
    char *end = nullptr;
    if (count == 1) {
        const double seconds = strtod(words[0], &end);
        if (end == words[0] || *end || !(seconds > 0) || seconds > MAX_SEARCH_SECONDS)
            return false;
        budget.time_ms = seconds * 1000 < 1 ? 1 : static_cast<int>(seconds * 1000);
        return true;
    }
    if (count == 2 && !strcmp(words[0], "depth")) {
        const long depth = strtol(words[1], &end, 10);
        if (end == words[1] || *end || depth < 1 || depth > MAX_SEARCH_DEPTH)
            return false;
        budget.depth = static_cast<int>(depth);
        return true;
    }
    return false;
}

int annotate_for_command_line(const char *in, const char *out, const AnnotateBudget &budget)
{
    set_position(engine.pos, START_FEN);
    regenerate_root_moves();
    const int status = annotate_keeping_the_game(in, out, budget);
    fflush(stdout);
    return status;
}
