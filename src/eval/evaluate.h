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

// The score of the current position for side_to_move (positive is good).
int evaluate();
// The same score computed the plain way from the board arrays alone; the
// tests hold evaluate() to it.
int evaluate_from_scratch();
