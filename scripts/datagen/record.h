// The self-play data: one position a record, 32 bytes, little-endian, the
// records of a game one after another.  A file is nothing but records, so
// that files can be joined with cat and cut at any multiple of 32 bytes.
#pragma once

#include <cstdint>

struct TrainingRecord {
    // Bit sq is set when square sq holds a piece (the engine's numbering:
    // 0 = a8, 7 = h8, 56 = a1, 63 = h1).
    uint64_t occupied;
    // The pieces of the occupied squares in increasing square order, two a
    // byte, the first in the low four bits: colour * 6 + kind (WHITE = 0,
    // BLACK = 1; PAWN = 0 .. KING = 5).  Unused nibbles are 0.
    uint8_t pieces[16];
    int16_t score;         // the search's score in centipawns, White's view
    uint8_t result;        // the game's result: 0 Black won, 1 drawn, 2 White won
    uint8_t side_to_move;  // WHITE or BLACK
    uint32_t game;         // the game's number in its file, from 0; one number a game
};
static_assert(sizeof(TrainingRecord) == 32, "a record is 32 bytes");

constexpr int TRAINING_RECORD_SIZE = 32;
