/*
 * Decides whether an exchange on one square reaches a threshold without working out its exact
 * value. Two early tests settle the clear cases; otherwise the sides capture in turn, cheapest
 * piece first, until one has no attacker left or gains nothing by going on.
 */
#include "position/see.h"

#include "position/attack.h"
#include "position/slider.h"

bool see_at_least(const Position &pos, Move m, int threshold)
{
    const int from = move_from(m), to = move_to(m), flags = move_flags(m);
    // For these moves the pieces on the two squares do not tell what is won, so they count as an
    // even exchange.
    if (flags & (MOVE_CASTLE | MOVE_PROMOTION | MOVE_EN_PASSANT))
        return threshold <= 0;
    int swap = see_value[pos.square_piece[to]] - threshold;
    if (swap < 0)
        return false;
    // Even if the moving piece is lost for nothing, the threshold is still met when this is not
    // positive.
    swap = see_value[pos.square_piece[from]] - swap;
    if (swap <= 0)
        return true;
    SquareSet occupied = (pos.colour_squares[WHITE] | pos.colour_squares[BLACK]) ^ square_bit(from) ^ square_bit(to);
    int side = pos.side_to_move;
    const SquareSet diagonal = pos.piece_squares[WHITE][BISHOP] | pos.piece_squares[BLACK][BISHOP] |
                               pos.piece_squares[WHITE][QUEEN] | pos.piece_squares[BLACK][QUEEN];
    const SquareSet straight = pos.piece_squares[WHITE][ROOK] | pos.piece_squares[BLACK][ROOK] |
                               pos.piece_squares[WHITE][QUEEN] | pos.piece_squares[BLACK][QUEEN];
    // occupied is captured by reference, so each call sees sliders uncovered by earlier captures.
    auto attackers_of = [&](int s) {
        return (pawn_attackers[s][to] & pos.piece_squares[s][PAWN]) |
               (knight_steps[to] & pos.piece_squares[s][KNIGHT]) | (king_steps[to] & pos.piece_squares[s][KING]) |
               (bishop_attacks(to, occupied) & diagonal & pos.colour_squares[s]) |
               (rook_attacks(to, occupied) & straight & pos.colour_squares[s]);
    };
    bool result = true;
    for (;;) {
        side ^= 1;
        const SquareSet mine = attackers_of(side) & occupied;
        if (!mine)
            break;
        result = !result;
        int piece = PAWN;
        while (!(mine & pos.piece_squares[side][piece]))
            piece++;
        // A king may not capture onto a square that is still attacked, so the flip is undone.
        if (piece == KING)
            return (attackers_of(side ^ 1) & occupied) ? result ^ true : result;
        occupied ^= square_bit(lowest_square(mine & pos.piece_squares[side][piece]));
        swap = see_value[piece] - swap;
        // Knight takes a pawn guarded by a pawn, threshold 0: swap goes 100, 220, -120, and the
        // result is false.
        if (swap < static_cast<int>(result))
            break;
    }
    return result;
}
