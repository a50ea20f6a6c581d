#include "frontend/game.h"

#include "frontend/movetext.h"
#include "position/board.h"
#include "position/gameend.h"
#include "position/makemove.h"
#include "position/movegen.h"

void regenerate_root_moves()
{
    search_ply = 0;
    generate_moves();
}

bool game_history_full() { return game_ply >= UNDO_STACK_SIZE; }

bool play_game_move(Move m, GameEndRules rules)
{
    if (!make_move(m))
        return false;
    regenerate_root_moves();
    announce_game_end(rules);
    return true;
}

TypedMoveResult play_typed_move(const char *text, GameEndRules rules)
{
    const int index = parse_coordinate_move(text);
    if (index == NOT_A_MOVE)
        return MOVE_TEXT_NOT_A_MOVE;
    if (index == NO_SUCH_MOVE)
        return MOVE_ILLEGAL;
    if (game_history_full())
        return MOVE_GAME_TOO_LONG;
    return play_game_move(move_list[index].move, rules) ? MOVE_PLAYED : MOVE_ILLEGAL;
}
