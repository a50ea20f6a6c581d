#include "position/gameend.h"

#include "position/attack.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/squareset.h"

bool has_legal_move(Position &pos)
{
    const int saved_ply = pos.search_ply;
    pos.search_ply = 0;
    bool found = false;
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1] && !found; i++) {
        if (make_move(pos, pos.move_list[i].move)) {
            take_back(pos);
            found = true;
        }
    }
    pos.search_ply = saved_ply;
    return found;
}

bool insufficient_material(const Position &pos)
{
    // 1. A pawn, rook or queen can still mate.
    int knights = 0, bishops = 0;
    for (int side = WHITE; side <= BLACK; side++) {
        const int *n = pos.piece_count[side];
        if (n[PAWN] || n[ROOK] || n[QUEEN])
            return false;
        knights += n[KNIGHT];
        bishops += n[BISHOP];
    }
    // 2. Bare kings or one minor piece cannot mate.
    if (knights + bishops <= 1)
        return true;
    // 3. Two minor pieces with a knight among them can: the defender's own
    // piece may stand in its king's way.
    if (knights)
        return false;
    // 4. Nor can bishops that all stand on squares of one colour, however
    // many and on whichever side: a king they check always keeps a flight
    // square of the other colour.
    bool bishop_on[2] = {false, false};  // by the colour of the square
    SquareSet all_bishops = pos.piece_squares[WHITE][BISHOP] | pos.piece_squares[BLACK][BISHOP];
    while (all_bishops) {
        const int sq = pop_lowest_square(all_bishops);
        bishop_on[(row_of(sq) + file_of(sq)) & 1] = true;
    }
    return !(bishop_on[0] && bishop_on[1]);
}

GameEnd game_end(Position &pos, GameEndRules rules)
{
    if (!has_legal_move(pos)) {
        if (side_in_check(pos, pos.side_to_move))
            return pos.side_to_move == WHITE ? GAME_BLACK_MATES : GAME_WHITE_MATES;
        return GAME_STALEMATE;
    }
    if (rules == CONSOLE_RULES && insufficient_material(pos))
        return GAME_INSUFFICIENT_MATERIAL;
    if (count_game_repetitions(pos) == 2)
        return GAME_REPETITION;
    if (pos.halfmove_clock >= 100)
        return GAME_FIFTY_MOVES;
    return GAME_GOES_ON;
}

const char *game_end_text(GameEnd end)
{
    switch (end) {
    case GAME_BLACK_MATES: return "0-1 {Black mates}";
    case GAME_WHITE_MATES: return "1-0 {White mates}";
    case GAME_STALEMATE: return "1/2-1/2 {Stalemate}";
    case GAME_INSUFFICIENT_MATERIAL: return "1/2-1/2 {Insufficient material}";
    case GAME_REPETITION: return "1/2-1/2 {Draw by repetition}";
    case GAME_FIFTY_MOVES: return "1/2-1/2 {Draw by fifty move rule}";
    case GAME_GOES_ON: break;
    }
    return "";
}
