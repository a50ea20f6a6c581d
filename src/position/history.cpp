/*
 * Shortens the undo stack by rewinding to the last irreversible move, restarting the game from
 * that position's FEN text and replaying the moves since.
 */
#include "position/history.h"

#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"

bool drop_old_history(Position &pos)
{
    const int keep = pos.halfmove_clock < pos.game_ply ? pos.halfmove_clock : pos.game_ply;
    if (keep >= pos.game_ply)
        return false;
    Move moves[UNDO_STACK_SIZE + 1];
    // Copied in playing order before the rewind, because the replay writes over these records.
    for (int k = 0; k < keep; k++)
        moves[keep - 1 - k] = pos.undo_stack[pos.game_ply - 1 - k].move;
    for (int k = 0; k < keep; k++)
        take_back_game_move(pos);
    char fen[FEN_TEXT_SIZE];
    write_fen(pos, fen);
    // This zeroes the halfmove clock and game_ply; the replay counts both up again.
    set_position(pos, fen);
    for (int k = 0; k < keep; k++)
        make_move(pos, moves[k]);
    pos.search_ply = 0;
    return true;
}
