/*
 * Converts between moves and coordinate text. Reading compares squares with the list already
 * standing at ply 0, so that list must belong to the position, and a match is not tested for
 * legality.
 */
#include "position/movetext.h"

#include "position/board.h"

int parse_coordinate_move(const Position &pos, const char *text)
{
    for (int k = 0; k < 4; k++) {
        const char c = text[k];
        // A short text fails at its terminating zero, before anything beyond it is read. Ranks 0
        // and 9 pass but give squares off the board, which end as NO_SUCH_MOVE.
        const bool ok = (k % 2 == 0) ? (c >= 'a' && c <= 'h') : (c >= '0' && c <= '9');
        if (!ok)
            return NOT_A_MOVE;
    }
    // Row 0 is rank 8: "e2" gives 4 + 8 * 6 = 52.
    const int from = (text[0] - 'a') + 8 * (8 - (text[1] - '0'));
    const int to = (text[2] - 'a') + 8 * (8 - (text[3] - '0'));
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
        const Move m = pos.move_list[i].move;
        if (move_from(m) != from || move_to(m) != to)
            continue;
        if (!(move_flags(m) & MOVE_PROMOTION))
            return i;
        // The first match is the knight promotion; the others follow it.
        switch (text[4]) {
        case 'N':
        case 'n': return i;
        case 'B':
        case 'b': return i + 1;
        case 'R':
        case 'r': return i + 2;
        default: return i + 3;
        }
    }
    return NO_SUCH_MOVE;
}

MoveText format_move(Move move)
{
    MoveText result{};
    char *const text = result.text;
    const int from = move_from(move), to = move_to(move);
    text[0] = static_cast<char>('a' + file_of(from));
    text[1] = static_cast<char>('8' - row_of(from));
    text[2] = static_cast<char>('a' + file_of(to));
    text[3] = static_cast<char>('8' - row_of(to));
    text[4] = '\0';
    if (move_flags(move) & MOVE_PROMOTION) {
        const int piece = move_promotion(move);
        text[4] = piece == KNIGHT ? 'n' : piece == BISHOP ? 'b' : piece == ROOK ? 'r' : 'q';
        text[5] = '\0';
    }
    return result;
}
