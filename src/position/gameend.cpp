#include "position/gameend.h"

#include <cstdio>

#include "position/attack.h"
#include "position/board.h"
#include "position/makemove.h"

int count_repetitions()
{
    int count = 0;
    for (int j = game_ply - halfmove_clock; j < game_ply; j++)
        if (undo_stack[j].saved_hash == position_hash)
            count++;
    return count;
}

int count_game_repetitions()
{
    int count = 0;
    for (int j = game_ply - halfmove_clock; j < game_ply; j++)
        if (undo_stack[j].saved_hash == position_hash && undo_stack[j].castle_rights == castle_rights)
            count++;
    return count;
}

bool has_legal_move()
{
    const int saved_ply = search_ply;
    search_ply = 0;
    bool found = false;
    for (int i = ply_first_move[0]; i < ply_first_move[1] && !found; i++) {
        if (make_move(move_list[i].move)) {
            take_back();
            found = true;
        }
    }
    search_ply = saved_ply;
    return found;
}

void announce_game_end()
{
    if (!has_legal_move()) {
        if (side_in_check(side_to_move))
            printf(side_to_move == WHITE ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
        else
            printf("1/2-1/2 {Stalemate}\n");
        return;
    }
    if (count_game_repetitions() == 2) {
        printf("1/2-1/2 {Draw by repetition}\n");
        return;
    }
    if (halfmove_clock >= 100)
        printf("1/2-1/2 {Draw by fifty move rule}\n");
}
