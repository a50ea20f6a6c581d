// Static evaluation: material (a pawn is 90), piece-square tables, pawn
// structure, rooks on files and king placement, from the view of the side
// to move.  A function of the board alone (the pawn table it is handed
// only saves work).
#pragma once

#include <cstdint>

#include "position/board.h"
#include "position/piecevalues.h"

constexpr int DOUBLED_PAWN_MALUS = 10;
constexpr int ISOLATED_PAWN_MALUS = 20;
constexpr int BACKWARD_PAWN_MALUS = 8;
constexpr int PASSED_PAWN_STEP_BONUS = 20;
constexpr int ROOK_HALF_OPEN_FILE_BONUS = 10;
constexpr int ROOK_CLEAR_FILE_BONUS = 15;
constexpr int ENDGAME_MATERIAL = 1200;
constexpr int FULL_PIECE_MATERIAL = 3100;

// The evaluation term by term, for each colour ([WHITE], [BLACK]), as
// evaluate_terms finds it from the board arrays alone.  Every term is
// already signed (a malus is negative); total[c] adds up the colour's terms
// and score is the difference from the view of side_to_move, the value
// evaluate() returns.
struct EvalTerms {
    int material[2];       // pieces and pawns, a pawn 90
    int square_tables[2];  // pawns, knights and bishops on their tables
    int doubled_pawns[2];
    int isolated_pawns[2];
    int backward_pawns[2];
    int passed_pawns[2];
    int rook_files[2];         // rooks on open and half-open files
    int rook_seventh_rank[2];  // rooks on the opponent's second rank
    int king[2];               // the king's table and shelter, scaled
    int total[2];
    int score;
    // How the king's term came about.  piece_material[c]: c's material
    // without pawns, which scales the other king's term.  king_endgame[c]:
    // c's king reads the end-game table; otherwise king[c] is
    // (king_table[c] + king_shelter[c]) * piece_material[c ^ 1] /
    // FULL_PIECE_MATERIAL.
    int piece_material[2];
    bool king_endgame[2];
    int king_table[2];
    int king_shelter[2];
};

// Everything in the evaluation that depends on nothing but where the pawns
// stand: the pawn terms, and by file the rook's file bonus and the king's
// shelter.  The pawns change in few of the positions a search visits, so
// these are kept in a table under the exact sets of white and black pawns:
// an entry answers only for exactly the pawns it was made from, and a
// position whose slot holds other pawns overwrites it.
// An entry fills one 64-byte cache line: the bonuses lie within -100..15.
struct alignas(64) PawnEntry {
    SquareSet white_pawns;
    SquareSet black_pawns;
    bool filled;
    int score[2];
    int8_t rook_file_bonus[2][8];
    int8_t king_shelter[2][8];
};

constexpr int PAWN_TABLE_BITS = 13;
// One per classic search (search/classic/classic.h), so that searches never
// share one.
struct PawnTable {
    PawnEntry entries[1 << PAWN_TABLE_BITS];
};

// The score of the position for its side to move (positive is good).  The
// pawn table only remembers what the pawns alone give; the score is the
// same with any table.
int evaluate(const Position &pos, PawnTable &table);
// The same score computed the plain way from the board arrays alone, term
// by term; the tests hold evaluate() to it.
void evaluate_terms(const Position &pos, EvalTerms &terms);
// evaluate_terms' score.
int evaluate_from_scratch(const Position &pos);
