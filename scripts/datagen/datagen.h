// The self-play generator: the modern search plays itself at a fixed node
// budget from random starts, and the positions of its games are kept as
// TrainingRecords (record.h) with the search's score and the game's result.
//
// A game depends on nothing but the settings, the seed and its number:
// its start comes from a generator seeded by (seed, game number), and its
// search starts from empty tables.  A run writes its games in the order of
// their numbers, whatever the number of threads, so that its file is the
// same byte for byte however the threads happened to run.
#pragma once

#include <cstdint>
#include <vector>

#include "position/board.h"
#include "record.h"
#include "record_fen.h"

struct Network;

struct DatagenSettings {
    long long nodes = 5000;    // node budget of a move (the search looks every 1024 nodes)
    int random_plies_min = 8;  // random legal plies from the initial position ...
    int random_plies_max = 9;  // ... at least the first and at most the second
    int start_margin = 300;    // a start whose short search scores beyond this (cp) is drawn again
    int win_margin = 1000;     // a win once every score (White's view) lies beyond this ...
    int win_plies = 6;         // ... for this many plies running, or a mate is seen
    int draw_margin = 10;      // a draw once every score lies within this ...
    int draw_plies = 12;       // ... for this many plies running ...
    int draw_from_ply = 80;    // ... from this ply of the game on
    int max_plies = 300;       // a game still going at this ply is scored a draw
    int hash_mb = 4;           // each game's own table
    // The network the search evaluates with (eval/network/network.h);
    // nullptr: the hand-written evaluation.
    const Network *network = nullptr;
};

// A game's outcome from White's view, as record.h stores it.
constexpr uint8_t RESULT_BLACK_WINS = 0;
constexpr uint8_t RESULT_DRAW = 1;
constexpr uint8_t RESULT_WHITE_WINS = 2;

// The record of a position (its pieces and side; castling rights, en
// passant and the move counters are not kept; of a position set up with
// more than 32 pieces only the first 32 in square order).
TrainingRecord encode_record(const Position &pos, int white_score, uint8_t result, uint32_t game);
// decode_record (record_fen.h) turns a record back into FEN text.

// Whether a searched position is kept: the side to move is not in check,
// the move chosen neither captures nor promotes, and the score (the side
// to move's) is no mate.
bool keeps_position(const Position &pos, Move best, int score);

struct ModernSearch;

// What became of one game.
struct GameSummary {
    int plies = 0;           // moves played after the random start
    int start_attempts = 0;  // starts drawn until one was balanced
    uint8_t result = RESULT_DRAW;
};

// Plays game number `game` of the run seeded `seed` with `search` (cleared
// first), appending its kept positions to `records`.  False only when the
// search could not be built.
bool play_game(const DatagenSettings &settings, uint64_t seed, uint32_t game, ModernSearch &search,
               std::vector<TrainingRecord> &records, GameSummary &summary);

// A run of games into one file.
struct DatagenRun {
    const char *out = nullptr;     // the file; continued when it exists
    const char *status = nullptr;  // a file rewritten now and then with the count (nullptr: none)
    uint64_t seed = 1;
    int threads = 1;
    long long games = 0;      // stop after this game number (0: no limit)
    long long positions = 0;  // stop once the file holds this many records (0: no limit)
    long long seconds = 0;    // stop handing out games after this many seconds (0: no limit)
    int report_seconds = 30;  // a line of speed on stderr this often
    bool quiet = false;       // no speed lines
};

// Runs games from the first one the file does not hold whole: an existing
// file is cut after its last whole record, then the last game it holds is
// dropped (it may be cut short) and played again.  Returns 0, or 1 when
// the file cannot be read or written.
int run_datagen(const DatagenSettings &settings, const DatagenRun &run);
