// What every front end does with the game: keeps the moves of ply 0
// current, plays a move with the steps that follow it, and knows the bounds
// of what a user may ask for.
#pragma once

#include <cstdio>

#include "book/book.h"
#include "eval/network/network.h"
#include "frontend/interrupt.h"
#include "position/board.h"
#include "position/gameend.h"
#include "search/classic/classic.h"
#include "search/modern/modern.h"
#include "search/search.h"

// The time a move costs the clock beyond the engine's thinking (the GUI's
// reaction, the pipes, a loaded machine), which the modern search leaves
// on the clock: by default a little more than the 75 ms a move that xboard
// was seen to charge, which also covers 50 ms of latency between a GUI
// and the engine with room to spare.
constexpr int DEFAULT_MOVE_OVERHEAD_MS = 100;
constexpr int MAX_MOVE_OVERHEAD_MS = 5000;

// The two searches a user may choose between.
enum SearchKind { SEARCH_CLASSIC = 0, SEARCH_MODERN = 1 };

// The program's one game and the searches that think about it.  The front
// ends own it and hand its parts to the position, evaluation and search
// functions they call.  Both searches take their budgets from `search` and
// leave their move and line in its result; the classic one keeps its
// tables in `classic`, the modern one in `modern`, made once at start-up
// (nullptr when they could not be had: then only the classic search
// plays).
struct Engine {
    Position pos;
    SearchContext search;
    ClassicSearch classic;
    SearchKind search_kind = SEARCH_CLASSIC;  // the search that plays now
    ModernSearch *modern = nullptr;
    // The time the modern search aims at (see ModernRequest::soft_time_ms)
    // in the next search; 0: the hard limit.
    int modern_soft_time_ms = 0;
    // A mate search's N (see ModernRequest::mate_moves) in the next
    // search; 0: none.
    int modern_mate_moves = 0;
    // The UCI option Move Overhead, or --move-overhead: milliseconds the
    // modern search's time budgets leave for each move's way to the GUI.
    int move_overhead_ms = DEFAULT_MOVE_OVERHEAD_MS;
    // The search the command line named, which every mode starts with.
    bool search_named = false;
    SearchKind named_search = SEARCH_CLASSIC;
    // What the search listens for while a protocol driver runs it, and the
    // node budget its stop hook keeps.
    Listener listener;
    // The opening book the engine plays from.
    BookFile book;
    // The network the modern search and "eval" use (read from the
    // embedded copy by game_network the first time it is asked for), and
    // the file it came from ("" for the embedded one).
    Network network;
    bool network_read = false;
    char network_name[256] = "";
};
extern Engine engine;

// The game's network, read from the embedded copy the first time.
Network &game_network();
// Reads the game's network from a file and names it; false with the
// reason, and the network kept, when the file cannot be used.
bool load_game_network(const char *path, char *reason, size_t reason_size);

// Makes the modern search's tables with these settings, unless they are
// made already (then the settings are applied to them).  False, with a
// line on standard error, when the memory could not be had: the modern
// search is then not there, or keeps its settings.
bool start_modern_search(const ModernSettings &settings);
// After a table size could not be had: the line that says so and what is
// kept, on `out`, after `prefix`.
void report_table_size(FILE *out, const char *prefix, int asked_mb);
// The search a mode starts with: the one the command line named, else the
// mode's own; the classic one when the modern one is not there.
SearchKind starting_search(SearchKind mode_default);
// Chooses the search; false (nothing changed) for the modern one when it
// is not there.
bool choose_search(SearchKind kind);
// "classic" or "modern".
const char *search_name(SearchKind kind);
// The kind a word names (in any case when any_case, else in lower case
// only); false when it names none.
bool read_search_name(const char *word, SearchKind &kind, bool any_case);

// Generates the moves of the current position at ply 0, where move entry,
// the book and the game-end test read them.
void regenerate_root_moves();
// True when the history has no room for another move.  A history that is
// full, or with the modern search chosen nearly full, is first shortened
// to the moves since the last capture or pawn move (position/history.h),
// so that games are not too long; the classic search keeps every move of
// a game's first UNDO_STACK_SIZE half-moves, so those play as they always
// have.
bool game_history_full();
// Plays a move in the game: make_move, then the moves of the new position
// and the game-end announcement under the front end's rules.  False, with
// nothing changed, when make_move refuses it.
bool play_game_move(Move m, GameEndRules rules);

// What became of a typed move.
enum TypedMoveResult { MOVE_PLAYED, MOVE_TEXT_NOT_A_MOVE, MOVE_ILLEGAL, MOVE_GAME_TOO_LONG };
// Reads coordinate text against the moves of ply 0 and plays it.
TypedMoveResult play_typed_move(const char *text, GameEndRules rules);
