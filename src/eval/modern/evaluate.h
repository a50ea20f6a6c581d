// The modern evaluation: every term is a count of some feature of the
// position (a piece on a square, a move of a bishop, a passed pawn on the
// fifth rank, ...) times a weight with a middle-game and an end-game part.
// The two sums are blended by the material left on the board (the game's
// phase), and the blend is scaled down in endings that the stronger side
// cannot usually win.  Because the score is linear in the weights, the
// weights can be fitted to game results (scripts/tune/): the evaluation
// can list the features of a position instead of adding them up.
#pragma once

#include <cstdint>

#include "position/board.h"

// No evaluation goes past this many centipawns, so that even a board of
// queens scores below every mate score of the searches.
constexpr int MODERN_EVAL_LIMIT = 8000;

// The features, in blocks.  Counts are White's minus Black's; the
// piece-square block is indexed from White's view (Black's squares are
// mirrored).
enum ModernFeature : int {
    MF_MATERIAL = 0,                               // 5: pawn .. queen
    MF_PIECE_SQUARE = MF_MATERIAL + 5,             // 6 x 64: piece * 64 + square
    MF_KNIGHT_MOBILITY = MF_PIECE_SQUARE + 384,    // 9: squares a knight reaches
    MF_BISHOP_MOBILITY = MF_KNIGHT_MOBILITY + 9,   // 14
    MF_ROOK_MOBILITY = MF_BISHOP_MOBILITY + 14,    // 15
    MF_QUEEN_MOBILITY = MF_ROOK_MOBILITY + 15,     // 28
    MF_KING_ZONE_ATTACK = MF_QUEEN_MOBILITY + 28,  // 4: knight .. queen, squares of the zone attacked
    MF_KING_ATTACKERS = MF_KING_ZONE_ATTACK + 4,   // 8: by the number of pieces attacking the zone
    MF_KING_SHELTER = MF_KING_ATTACKERS + 8,       // 2: own pawns one and two steps ahead of the king
    MF_KING_OPEN_FILE = MF_KING_SHELTER + 2,       // 2: files at the king without own pawn, without any
    MF_PASSED_PAWN = MF_KING_OPEN_FILE + 2,        // 8: by rank from the pawn's side
    MF_PASSED_FREE = MF_PASSED_PAWN + 8,           // 8: the square ahead empty, by rank
    MF_PASSED_KING_DISTANCE = MF_PASSED_FREE + 8,  // 2: own and enemy king to the square ahead, times rank
    MF_DOUBLED_PAWN = MF_PASSED_KING_DISTANCE + 2,
    MF_ISOLATED_PAWN,
    MF_BACKWARD_PAWN,
    MF_CONNECTED_PAWN,  // 8: protected or side by side, by rank
    MF_BISHOP_PAIR = MF_CONNECTED_PAWN + 8,
    MF_ROOK_OPEN_FILE,
    MF_ROOK_HALF_OPEN_FILE,
    MF_ROOK_SEVENTH,
    MF_KNIGHT_OUTPOST,
    MF_MINORS_FOR_ROOK,  // two minor pieces more, a rook less
    MF_PAWN_THREAT,      // pieces attacked by enemy pawns
    MF_TEMPO,            // the side to move
    MODERN_FEATURE_COUNT
};

struct ModernWeight {
    int16_t mg, eg;
};

// Phase: 24 with every piece on the board, 0 with pawns and kings only.
constexpr int MODERN_PHASE_FULL = 24;
// The end-game scale is out of this.
constexpr int MODERN_SCALE_FULL = 64;

// The features of one position, for fitting the weights.
struct ModernFeatures {
    int16_t count[MODERN_FEATURE_COUNT];
    int phase;  // 0 .. MODERN_PHASE_FULL
    int scale;  // 0 .. MODERN_SCALE_FULL, applied to White's side of the score
    int scale_black;
};

// Centipawns from the view of the side to move.
int modern_evaluate(const Position &pos);
// The same with other weights (the tuner's).
int modern_evaluate_with(const Position &pos, const ModernWeight *weights);
// Lists the features instead of adding them up.  The score is then
// blend(sum of count * weight) with the phase and the scale of the side
// that is ahead, as modern_evaluate computes it (White's view).
void modern_features(const Position &pos, ModernFeatures &features);
// The weights the engine plays with.
const ModernWeight *modern_default_weights();
