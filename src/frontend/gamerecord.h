// The game as a record: the whole of the position and its history kept
// aside and put back, and the game so far as its start and its moves in
// standard notation (for "moves", PGN files and annotation).
#pragma once

#include <cstdio>

#include "position/board.h"
#include "position/fen.h"
#include "position/san.h"
#include "position/types.h"

// Everything the game consists of: board, scalar state, history and
// whether it began at the initial position.
struct GameSnapshot {
    Position pos;
};
void take_snapshot(GameSnapshot &snapshot);
// Puts the game back as it was and leaves search_ply at 0; the caller
// regenerates the moves of ply 0.
void restore_snapshot(const GameSnapshot &snapshot);

// The game so far: where it started and each move in standard notation.
struct GameRecord {
    char start_fen[FEN_TEXT_SIZE];
    bool from_initial;  // the start is the initial position
    int first_side;     // WHITE or BLACK: who made the first move
    int move_count;
    Move moves[UNDO_STACK_SIZE];
    char san[UNDO_STACK_SIZE][SAN_TEXT_SIZE];
};
// Walks the game back to its start and forward again to fill the record;
// the game is as before afterwards, with search_ply at 0 and the moves of
// ply 0 generated afresh.
void record_game(GameRecord &record);

// Takes the game back to its start (search_ply 0).
void rewind_game();
// Plays a move of a game being walked through: make_move, then search_ply
// back to 0 so that long games never climb the ply table.
bool step_forward(Move m);

// Writes words separated by blanks, breaking lines so that none reaches 80
// columns.  A word longer than a line stands on a line of its own.
struct TextWrap {
    FILE *out;
    int column;
    bool attach_next;  // the next word follows without a blank ("(" was put)
};
// With `attach` the word follows the previous one without a blank ("}",
// ")"), unless it must go to the next line.
void put_word(TextWrap &wrap, const char *word, bool attach = false);
// Ends the current line if anything is on it.
void end_line(TextWrap &wrap);
// The number that goes before the ply-th move of a game whose first mover is
// first_side ("12." for White, "12..." for Black), into text.
void move_number_text(int ply, int first_side, bool white_to_move, char *text);
// The record's moves, numbered ("1. e4 e5 2. Nf3"; "1... e5" for a game that
// Black began), through the wrapper.
void put_record_moves(TextWrap &wrap, const GameRecord &record);
