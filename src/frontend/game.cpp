#include "frontend/game.h"

#include "position/board.h"
#include "position/gameend.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"

Engine engine;

void regenerate_root_moves()
{
    engine.pos.search_ply = 0;
    generate_moves(engine.pos);
}

bool game_history_full() { return engine.pos.game_ply >= UNDO_STACK_SIZE; }

bool play_game_move(Move m, GameEndRules rules)
{
    if (!make_move(engine.pos, m))
        return false;
    regenerate_root_moves();
    announce_game_end(engine.pos, rules);
    return true;
}

TypedMoveResult play_typed_move(const char *text, GameEndRules rules)
{
    const int index = parse_coordinate_move(engine.pos, text);
    if (index == NOT_A_MOVE)
        return MOVE_TEXT_NOT_A_MOVE;
    if (index == NO_SUCH_MOVE)
        return MOVE_ILLEGAL;
    if (game_history_full())
        return MOVE_GAME_TOO_LONG;
    return play_game_move(engine.pos.move_list[index].move, rules) ? MOVE_PLAYED : MOVE_ILLEGAL;
}
