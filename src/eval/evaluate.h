// Static evaluation: material (a pawn is 90), piece-square tables, pawn
// structure, rooks on files and king placement, from the view of the side
// to move.  A pure function of the board.
#pragma once

// material_value[piece]: the search's null-move reduction reads it too.
constexpr int material_value[6] = {90, 300, 300, 500, 900, 0};

constexpr int DOUBLED_PAWN_MALUS = 10;
constexpr int ISOLATED_PAWN_MALUS = 20;
constexpr int BACKWARD_PAWN_MALUS = 8;
constexpr int PASSED_PAWN_STEP_BONUS = 20;
constexpr int ROOK_HALF_OPEN_FILE_BONUS = 10;
constexpr int ROOK_CLEAR_FILE_BONUS = 15;
constexpr int ROOK_SEVENTH_RANK_BONUS = 20;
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

// The score of the current position for side_to_move (positive is good).
int evaluate();
// The same score computed the plain way from the board arrays alone, term
// by term; the tests hold evaluate() to it.
void evaluate_terms(EvalTerms &terms);
// evaluate_terms' score.
int evaluate_from_scratch();
