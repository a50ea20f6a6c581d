/*
 * Finds the move that a coordinate text names in the list already generated for ply 0, and turns a
 * packed move back into text. Reading generates nothing itself, so that list must hold the current
 * position's moves beforehand. Both directions share a helper that rewrites the destination of a
 * castling, which lets either spelling be read and Chess960 text be written.
 */
#include "position/movetext.h"

#include "position/board.h"

namespace {

// A castling move with the destination it is written with: the king's
// landing square (the g- or c-file) or its rook's start (for the king's
// move of standard castling, the corner).  Only text is made of it.
Move castling_written(Move m, bool king_takes_rook)
{
    const int from = move_from(m);
    const bool king_side = !(castling_slot(m) & 1);
    // The a-file square of the king's rank: for e1 (60) it is 56, so king's side castling ends on
    // 63 (h1) or 62 (g1).
    const int rank_start = from - file_of(from);
    // A move that already takes its rook is kept as it is, because that rook may not have started
    // in the corner.
    if (king_takes_rook && !(move_flags(m) & MOVE_ROOK_TAKEN))
        return make_move_value(from, rank_start + (king_side ? 7 : 0), 0, move_flags(m));
    if (!king_takes_rook && (move_flags(m) & MOVE_ROOK_TAKEN))
        return make_move_value(from, rank_start + (king_side ? 6 : 2), 0, move_flags(m));
    return m;
}

}  // namespace

int parse_coordinate_move(const Position &pos, const char *text)
{
    for (int k = 0; k < 4; k++) {
        // A shorter text fails at its ending zero, so nothing behind it is read.
        const char c = text[k];
        const bool ok = (k % 2 == 0) ? (c >= 'a' && c <= 'h') : (c >= '0' && c <= '9');
        if (!ok)
            return NOT_A_MOVE;
    }
    const int from = (text[0] - 'a') + 8 * (8 - (text[1] - '0'));
    const int to = (text[2] - 'a') + 8 * (8 - (text[3] - '0'));
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
        const Move m = pos.move_list[i].move;
        if (move_from(m) != from || move_to(m) != to)
            continue;
        if (!(move_flags(m) & MOVE_PROMOTION))
            return i;
        // Relies on the four promotions standing side by side in the list as knight, bishop, rook,
        // queen, with i at the knight.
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
    // Castling written the other way.
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
        const Move m = pos.move_list[i].move;
        if ((move_flags(m) & MOVE_CASTLE) && move_from(m) == from &&
            (move_to(castling_written(m, true)) == to || move_to(castling_written(m, false)) == to))
            return i;
    }
    return NO_SUCH_MOVE;
}

MoveText format_move(Move move, bool chess960)
{
    return format_move(chess960 && (move_flags(move) & MOVE_CASTLE) ? castling_written(move, true) : move);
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
