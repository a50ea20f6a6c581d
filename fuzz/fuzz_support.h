// Shared pieces of the fuzz targets: the checks that abort on the first
// fault (libFuzzer then saves the input), a copy of the position to compare
// against, and the set-up that keeps every command of an input short.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "frontend/game.h"
#include "frontend/perft.h"
#include "position/board.h"
#include "position/verify.h"
#include "search/search.h"

#define FUZZ_CHECK(condition, ...)                                                                                     \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            fprintf(stderr, "fuzz check failed: %s (%s:%d): ", #condition, __FILE__, __LINE__);                        \
            fprintf(stderr, __VA_ARGS__);                                                                              \
            fprintf(stderr, "\n");                                                                                     \
            abort();                                                                                                   \
        }                                                                                                              \
    } while (0)

inline void check_position(const char *where)
{
    const char *why = nullptr;
    FUZZ_CHECK(position_is_consistent(engine.pos, &why), "%s: %s", where, why ? why : "?");
}

// Everything a move and its take back must leave as it was.
struct PositionCopy {
    int color[64];
    int piece[64];
    int side_to_move, side_waiting, castle_rights, ep_square, halfmove_clock, position_hash;
    int search_ply, game_ply;
    UndoRecord undo[UNDO_STACK_SIZE];

    void take()
    {
        memcpy(color, engine.pos.square_color, sizeof color);
        memcpy(piece, engine.pos.square_piece, sizeof piece);
        side_to_move = engine.pos.side_to_move;
        side_waiting = engine.pos.side_waiting;
        castle_rights = engine.pos.castle_rights;
        ep_square = engine.pos.ep_square;
        halfmove_clock = engine.pos.halfmove_clock;
        position_hash = engine.pos.position_hash;
        search_ply = engine.pos.search_ply;
        game_ply = engine.pos.game_ply;
        memcpy(undo, engine.pos.undo_stack, sizeof undo);
    }

    bool matches() const
    {
        return !memcmp(color, engine.pos.square_color, sizeof color) &&
               !memcmp(piece, engine.pos.square_piece, sizeof piece) && side_to_move == engine.pos.side_to_move &&
               side_waiting == engine.pos.side_waiting && castle_rights == engine.pos.castle_rights &&
               ep_square == engine.pos.ep_square && halfmove_clock == engine.pos.halfmove_clock &&
               position_hash == engine.pos.position_hash && search_ply == engine.pos.search_ply &&
               game_ply == engine.pos.game_ply &&
               !memcmp(undo, engine.pos.undo_stack, sizeof(UndoRecord) * static_cast<size_t>(game_ply));
    }
};

// Engine output goes nowhere; the checks report on standard error.
inline void silence_stdout()
{
    if (!freopen("/dev/null", "w", stdout))
        abort();
}

// Every search of an input stops after a few plies or milliseconds, and perft
// after a few plies, so that an input of many commands stays within the
// fuzzer's time-out.
inline void bound_commands(int depth, int milliseconds, int perft_depth)
{
    engine.search.search_depth_ceiling = depth;
    engine.search.search_time_ceiling_ms = milliseconds;
    set_perft_depth_ceiling(perft_depth);
}

// The modern search's tables, made once as the engine makes them at
// start-up.  The fuzz build caps their size and the number of threads
// (VEXA_MAX_HASH_MB, VEXA_MAX_THREADS in fuzz/CMakeLists.txt).
inline void start_fuzzed_modern_search()
{
    FUZZ_CHECK(start_modern_search(ModernSettings{}), "the modern search could not be made");
}

// Before each input: the modern search at its starting settings with empty
// tables, so that an input does the same whatever ran before it, and the
// search the command line would have named (none, or the given one).  The
// table starts at its smallest, which is cheap to empty; an input that sets
// Hash gets what it asks for, up to the cap.
inline void reset_fuzzed_modern_search(bool named, SearchKind kind = SEARCH_CLASSIC)
{
    ModernSettings settings;
    settings.hash_mb = MODERN_MIN_HASH_MB;
    FUZZ_CHECK(configure_modern_search(*engine.modern, settings), "configure_modern_search");
    clear_modern_search(*engine.modern);
    engine.search_named = named;
    engine.named_search = kind;
}

// A fresh empty folder as the current directory, so that no book.txt of the
// place the fuzzer was started from takes part.
// The folder and a book written into it are removed at exit.
inline char scratch_folder[256];

inline void remove_scratch_folder()
{
    char book[300];
    snprintf(book, sizeof book, "%s/book.txt", scratch_folder);
    unlink(book);
    rmdir(scratch_folder);
}

inline void enter_scratch_folder(const char *name)
{
    snprintf(scratch_folder, sizeof scratch_folder, "/tmp/vexa-%s-XXXXXX", name);
    if (!mkdtemp(scratch_folder) || chdir(scratch_folder) != 0)
        abort();
    atexit(remove_scratch_folder);
}
