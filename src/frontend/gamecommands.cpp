#include "frontend/gamecommands.h"
#include "frontend/game.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/annotate.h"
#include "frontend/display.h"
#include "frontend/gamerecord.h"
#include "frontend/input.h"
#include "frontend/pgn.h"
#include "position/board.h"
#include "position/gameend.h"
#include "position/san.h"

namespace {

constexpr int ARGUMENT_LINE_SIZE = 1024;
constexpr int MAX_ARGUMENTS = 8;

// The words of the rest of the line, at most MAX_ARGUMENTS (the rest is
// dropped).  A word that begins with a double quote runs to the next one
// and may hold blanks; the quotes are not part of it.  False, with a
// message, when the line is too long or a quote is not closed.
struct Arguments {
    char line[ARGUMENT_LINE_SIZE];
    const char *words[MAX_ARGUMENTS];
    int count;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool read_arguments(Arguments &args, const char *command)
{
    args.count = 0;
    if (!read_rest_of_line(args.line, sizeof args.line)) {
        printf("Error (line too long): %s\n", command);
        return false;
    }
    char *p = args.line;
    while (*p && args.count < MAX_ARGUMENTS) {
        while (is_blank(*p))
            *p++ = '\0';
        if (!*p)
            break;
        if (*p == '"') {
            char *end = strchr(p + 1, '"');
            if (!end) {
                printf("Error (no closing quote): %s\n", command);
                return false;
            }
            *end = '\0';
            args.words[args.count++] = p + 1;
            p = end + 1;
            continue;
        }
        args.words[args.count++] = p;
        while (*p && !is_blank(*p))
            p++;
    }
    return true;
}

// "Error (cannot open file): NAME: the system's reason".
void report_file_error(const char *what, const char *name, int error)
{
    printf("Error (%s): %s: %s\n", what, name, strerror(error));
}

// The tags and moves of the game loaded last, kept for "save" while the
// console plays on in that game.
struct LoadedGame {
    bool kept;
    int tag_count;
    PgnTag tags[PGN_MAX_TAGS];
    int move_count;
    Move moves[PGN_MAX_PLIES];  // a game past the history keeps them all too
};

// Tags that describe the moves themselves, wrong once the moves changed.
const char *const move_tags[] = {"Result", "PlyCount", "Termination"};

bool is_move_tag(const char *name)
{
    for (const char *tag : move_tags)
        if (!strcmp(name, tag))
            return true;
    return false;
}

// Working space of the commands above, too large for the stack: there is
// one console, and a command runs to its end before the next, so the
// process needs one of each.
GameRecord record;
PgnGame loaded;
GameSnapshot before_load;
LoadedGame kept_game;
PgnTag save_tags[PGN_MAX_TAGS];

bool moves_as_loaded(const GameRecord &game)
{
    if (game.move_count != kept_game.move_count)
        return false;
    for (int i = 0; i < game.move_count; i++)
        if (game.moves[i] != kept_game.moves[i])
            return false;
    return true;
}

// The tags "save" writes beside the seven it always writes: those of the
// game loaded last, less the ones its moves no longer bear out, and the
// result to write.
int tags_to_save(const GameRecord &game, const char *&result)
{
    result = position_result();
    if (!kept_game.kept)
        return 0;
    const bool unchanged = moves_as_loaded(game);
    int count = 0;
    for (int i = 0; i < kept_game.tag_count; i++) {
        const PgnTag &tag = kept_game.tags[i];
        if (unchanged && !strcmp(tag.name, "Result") && strcmp(tag.value, "*"))
            result = tag.value;
        if (!unchanged && is_move_tag(tag.name))
            continue;
        save_tags[count++] = tag;
    }
    return count;
}

}  // namespace

SanWordResult play_san_word(const char *word)
{
    Move move = 0;
    const SanResult found = parse_san(engine.pos, word, move);
    if (found != SAN_FOUND) {
        regenerate_root_moves();
        return found == SAN_NO_MOVE ? SAN_WORD_NO_MOVE : found == SAN_AMBIGUOUS ? SAN_WORD_AMBIGUOUS : SAN_WORD_NOT_SAN;
    }
    if (game_history_full()) {
        regenerate_root_moves();
        return SAN_WORD_GAME_TOO_LONG;
    }
    return play_game_move(move, CONSOLE_RULES) ? SAN_WORD_PLAYED : SAN_WORD_NO_MOVE;
}

void forget_loaded_game() { kept_game.kept = false; }

void list_moves()
{
    record_game(record);
    if (record.move_count == 0) {
        printf("(no moves)\n");
        return;
    }
    TextWrap wrap{stdout, 0, false};
    put_record_moves(wrap, record);
    end_line(wrap);
}

void save_game()
{
    Arguments args;
    if (!read_arguments(args, "save"))
        return;
    if (args.count == 0) {
        printf("Error (no file given): save\n");
        return;
    }
    const char *name = args.words[0];
    FILE *out = fopen(name, "w");
    if (!out) {
        report_file_error("cannot open file", name, errno);
        return;
    }
    record_game(record);
    const char *result = nullptr;
    const int tag_count = tags_to_save(record, result);
    write_pgn_record(out, record, result, save_tags, tag_count);
    // A full disk shows at the latest when the file is closed.
    const bool written = !ferror(out);
    const int error = errno;
    if (fclose(out) != 0 || !written) {
        report_file_error("cannot write file", name, written ? errno : error);
        return;
    }
    printf("Game saved to %s\n", name);
}

bool load_game()
{
    Arguments args;
    if (!read_arguments(args, "load"))
        return false;
    if (args.count == 0) {
        printf("Error (no file given): load\n");
        return false;
    }
    const char *name = args.words[0];
    long wanted = 1;
    if (args.count > 1) {
        char *end = nullptr;
        wanted = strtol(args.words[1], &end, 10);
        if (end == args.words[1] || *end || wanted < 1 || wanted > 1000000000L) {
            printf("Error (bad game number): %s\n", args.words[1]);
            return false;
        }
    }
    // A folder opens for reading, and reads as an error: said at once.
    struct stat st;
    const bool folder = stat(name, &st) == 0 && S_ISDIR(st.st_mode);
    FILE *in = folder ? nullptr : fopen(name, "r");
    if (!in) {
        report_file_error("cannot open file", name, folder ? EISDIR : errno);
        return false;
    }
    PgnReader reader;
    start_pgn_reader(reader, in);
    reader.long_games = true;
    take_snapshot(before_load);
    char error[PGN_ERROR_SIZE];
    PgnStatus status = PGN_GAME;
    for (long n = 1; n <= wanted && status == PGN_GAME; n++)
        status = read_pgn_game(reader, loaded, n == wanted, error);
    fclose(in);
    if (status != PGN_GAME) {
        restore_snapshot(before_load);
        regenerate_root_moves();
        if (status == PGN_ERROR)
            printf("Error (malformed PGN): %s %s\n", name, error);
        else
            printf("Error (no game %ld in file): %s\n", wanted, name);
        return false;
    }
    regenerate_root_moves();
    kept_game.kept = true;
    kept_game.tag_count = loaded.tag_count;
    memcpy(kept_game.tags, loaded.tags, sizeof(PgnTag) * static_cast<size_t>(loaded.tag_count));
    kept_game.move_count = loaded.move_count;
    memcpy(kept_game.moves, loaded.moves, sizeof(Move) * static_cast<size_t>(loaded.move_count));
    printf("Loaded game %ld of %s (%d half-moves)\n", wanted, name, loaded.move_count);
    announce_game_end(engine.pos, CONSOLE_RULES);
    return true;
}

void annotate_games()
{
    Arguments args;
    if (!read_arguments(args, "annotate"))
        return;
    AnnotateBudget budget;
    if (args.count < 2) {
        printf("Error (no files given): annotate\n");
        return;
    }
    // The first two words are the files. "a.pgn b.pgn depth 8" leaves the two budget words "depth"
    // and "8"; with the files alone the count is 0.
    if (!read_annotate_budget(args.words + 2, args.count - 2, budget)) {
        printf("Error (bad budget): %s\n", args.words[2]);
        return;
    }
    annotate_file(args.words[0], args.words[1], budget);
    // Done whether or not the annotation succeeded.
    regenerate_root_moves();
}
