/*
 * Prints the engine's current position as a text board, and the result line of a game that has
 * ended.
 */
#include "frontend/display.h"
#include "frontend/game.h"

#include <cstdio>

#include "position/board.h"

void show_board()
{
    printf("\n8 ");
    for (int sq = 0; sq < 64; sq++) {
        if (engine.pos.square_color[sq] == EMPTY)
            printf(" .");
        else if (engine.pos.square_color[sq] == WHITE)
            printf(" %c", piece_letters[engine.pos.square_piece[sq]]);
        else
            printf(" %c", piece_letters[engine.pos.square_piece[sq]] + 32);
        // After the last file of a rank comes the next rank's label: square 7 gives 7 - 7 / 8 = 7,
        // square 55 gives 1. Square 63 has no rank after it.
        if ((sq + 1) % 8 == 0 && sq != 63)
            printf("\n%d ", 7 - sq / 8);
    }
    printf("\n\n   a b c d e f g h\n\n");
}

void announce_game_end(Position &pos, GameEndRules rules)
{
    const GameEnd end = game_end(pos, rules);
    if (end != GAME_GOES_ON)
        printf("%s\n", game_end_text(end));
}
