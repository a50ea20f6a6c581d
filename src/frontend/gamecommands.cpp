#include "frontend/gamecommands.h"
#include "frontend/game.h"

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
// dropped).  False, with a message, when the line is too long.
struct Arguments {
    char line[ARGUMENT_LINE_SIZE];
    const char *words[MAX_ARGUMENTS];
    int count;
};

bool read_arguments(Arguments &args, const char *command)
{
    args.count = 0;
    if (!read_rest_of_line(args.line, sizeof args.line)) {
        printf("Error (line too long): %s\n", command);
        return false;
    }
    char *p = args.line;
    while (*p && args.count < MAX_ARGUMENTS) {
        while (*p == ' ' || *p == '\t' || *p == '\r')
            *p++ = '\0';
        if (!*p)
            break;
        args.words[args.count++] = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r')
            p++;
    }
    return true;
}

// Working space of the commands above, too large for the stack: there is
// one console, and a command runs to its end before the next, so the
// process needs one of each.
GameRecord record;
PgnGame loaded;
GameSnapshot before_load;

}  // namespace

TypedMoveResult play_san_word(const char *word)
{
    Move move = 0;
    if (parse_san(engine.pos, word, move) != SAN_FOUND) {
        regenerate_root_moves();
        return MOVE_TEXT_NOT_A_MOVE;
    }
    if (game_history_full()) {
        regenerate_root_moves();
        return MOVE_GAME_TOO_LONG;
    }
    return play_game_move(move, CONSOLE_RULES) ? MOVE_PLAYED : MOVE_TEXT_NOT_A_MOVE;
}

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
        printf("Error (cannot open file): %s\n", name);
        return;
    }
    record_game(record);
    write_pgn_record(out, record, position_result());
    if (fclose(out) != 0) {
        printf("Error (cannot write file): %s\n", name);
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
    FILE *in = fopen(name, "r");
    if (!in) {
        printf("Error (cannot open file): %s\n", name);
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
    if (!read_annotate_budget(args.words + 2, args.count - 2, budget)) {
        printf("Error (bad budget): %s\n", args.words[2]);
        return;
    }
    annotate_file(args.words[0], args.words[1], budget);
    regenerate_root_moves();
}
