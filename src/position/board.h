// The position and the constant geometry around it.
#pragma once

#include "position/types.h"

// One position with its game history: the two board arrays, the scalar
// game state, the values kept move by move beside them, the move list of
// every ply of a search and the undo stack.  Plain data: every function of
// the position, the evaluation and the search takes the position it works
// on as an argument, so that a program may hold several.
struct Position {
    // square_color[sq]: WHITE, BLACK or EMPTY.  square_piece[sq]: PAWN..KING
    // or EMPTY.  Both entries of a square are always written together.
    int square_color[64];
    int square_piece[64];

    int side_to_move;    // colour to move, or -1 after FEN text without a side
    int side_waiting;    // the other colour (side_to_move ^ 1 once a side is set)
    int castle_rights;   // CASTLE_* bits
    int ep_square;       // square passed over by the last double push, or -1
    int halfmove_clock;  // plies since the last capture or pawn move
    int position_hash;   // hash key of the position (see hash.h)
    int search_ply;      // moves made since the front end last set it to 0
    int game_ply;        // records in use on undo_stack

    // Kept next to the arrays so that the hot paths need not scan the
    // board: the squares of each colour, the squares of each colour's
    // pieces of each kind, how many of each there are, and the hash key of
    // the board as it stands.  make_move and take_back keep them in step;
    // whoever writes the arrays or the side and en-passant fields directly
    // calls sync_board_state (parse_fen and compute_hash do).
    SquareSet colour_squares[2];
    SquareSet piece_squares[2][6];
    int piece_count[2][6];
    // board_key always equals hash_of_position().  position_hash takes its
    // value after every move, but keeps the key from before the turn
    // passed during the search's null move (see hash.h).
    int board_key;

    // The evaluation's share of the work kept move by move:
    // piece_square_sum[colour] adds up piece_square_values.value over the
    // colour's pieces, piece_material_sum[colour] their .material (pawns
    // not counted), see piecevalues.h.
    int piece_square_sum[2];
    int piece_material_sum[2];

    // True when the last set_position set up the initial position: its
    // pieces on their squares, White to move, all four castling rights and
    // no en-passant square (the move counters do not matter).  The opening
    // book answers only games that began there.
    bool game_from_initial_position;

    // move_list: the generated moves of all plies.  The moves of ply p are
    // the entries from ply_first_move[p] up to, not including,
    // ply_first_move[p + 1].
    ScoredMove move_list[MOVE_LIST_SIZE];
    int ply_first_move[PLY_LIMIT];

    // undo_stack[i]: the i-th move played since the position was last set.
    // A game holds at most UNDO_STACK_SIZE moves; the one spare record lets
    // the game-end test try a move in a game that has used all of them.
    UndoRecord undo_stack[UNDO_STACK_SIZE + 1];

    // Chess960: a setting of the front end (UCI_Chess960, XBoard's variant
    // fischerandom), which set_position keeps.  It decides how the FEN's
    // castling letters K, Q, k and q are read and written (see fen.h).
    bool chess960;
    // castling[slot]: the castlings of this game, in the order of
    // standard_castlings (types.h): those of the initial position unless
    // the FEN put a king or a rook elsewhere.  Set with the position, kept
    // through its moves.
    Castling castling[4];
    // castle_rights_mask[sq] is AND-ed into the rights for both squares of
    // every move: a king or rook leaving home, or a capture on a rook's
    // home square, clears the matching rights.
    int castle_rights_mask[64];
};

// Rebuilds colour_squares, piece_squares, piece_count, piece_square_sum,
// piece_material_sum and board_key from the board arrays and the scalar
// state.
void sync_board_state(Position &pos);

// The 10x12 frame: two border rows above and below the board, one border
// column on each side.  board64_to_120[sq] is the frame index of a square;
// board120_to_64[i] is the square of frame index i, or -1 on the border.
// clang-format off
constexpr int board64_to_120[64] = {
    21, 22, 23, 24, 25, 26, 27, 28, 31, 32, 33, 34, 35, 36, 37, 38,
    41, 42, 43, 44, 45, 46, 47, 48, 51, 52, 53, 54, 55, 56, 57, 58,
    61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73, 74, 75, 76, 77, 78,
    81, 82, 83, 84, 85, 86, 87, 88, 91, 92, 93, 94, 95, 96, 97, 98,
};
// clang-format on
// clang-format off
constexpr int board120_to_64[120] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1,  0,  1,  2,  3,  4,  5,  6,  7, -1,
    -1,  8,  9, 10, 11, 12, 13, 14, 15, -1,
    -1, 16, 17, 18, 19, 20, 21, 22, 23, -1,
    -1, 24, 25, 26, 27, 28, 29, 30, 31, -1,
    -1, 32, 33, 34, 35, 36, 37, 38, 39, -1,
    -1, 40, 41, 42, 43, 44, 45, 46, 47, -1,
    -1, 48, 49, 50, 51, 52, 53, 54, 55, -1,
    -1, 56, 57, 58, 59, 60, 61, 62, 63, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};
// clang-format on

// The square one step from sq along a frame offset, or -1 off the board.
constexpr int step_square(int sq, int offset) { return board120_to_64[board64_to_120[sq] + offset]; }

// Step offsets in frame units, by piece code.  The order is the order in
// which moves are generated and rays are scanned, so it decides ties in
// move ordering.
// clang-format off
constexpr int piece_offsets[6][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},                   // pawn: own rules
    {-21, -19, -12, -8, 8, 12, 19, 21},         // knight
    {-11, -9, 9, 11, 0, 0, 0, 0},               // bishop
    {-10, -1, 1, 10, 0, 0, 0, 0},               // rook
    {-11, -10, -9, -1, 1, 9, 10, 11},           // queen
    {-11, -10, -9, -1, 1, 9, 10, 11},           // king
};
// clang-format on
constexpr int piece_offset_count[6] = {0, 8, 4, 4, 8, 8};
constexpr int piece_slides[6] = {0, 0, 1, 1, 1, 0};

// The castling of `colour` with its king on king_from and the rook on
// rook_from, on its own back rank: to the king's side when the rook stands
// towards the h-file.  For the squares of the initial position it equals
// the slot of standard_castlings.
Castling castling_between(int colour, int king_from, int rook_from);
// Puts the four slots of standard_castlings into the position and makes
// castle_rights_mask from them.
void set_standard_castlings(Position &pos);
// Remakes castle_rights_mask from the position's castlings.
void set_castle_rights_mask(Position &pos);

// mirror_square[sq]: the square reflected between the first and eighth rank.
constexpr int mirror_square(int sq) { return sq ^ 56; }

constexpr char piece_letters[] = "PNBRQK";

// square_names[sq]: "a8", "b8", ..., "h1".
extern const char *const square_names[64];

constexpr int row_of(int sq) { return sq >> 3; }
constexpr int file_of(int sq) { return sq & 7; }
