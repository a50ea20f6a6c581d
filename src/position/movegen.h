// Move generation: the pseudo-legal moves of the side to move, written into
// the segment of move_list that belongs to search_ply, each with its
// ordering score.  Legality (own king left attacked, castling through check)
// is settled later by make_move.
#pragma once

// Ordering scores: promotions 1000010..1000040 (knight..queen); other moves
// to an occupied square CAPTURE_SCORE_BASE + 10 * victim - attacker; other
// moves to an empty square their history credit.
constexpr int CAPTURE_SCORE_BASE = 1000000;

// Every pseudo-legal move: each own piece in square order (a8 first), then
// castling by the rights alone, then en passant captures.
void generate_moves();
// Captures, en passant captures and promotions only, in the same order.
void generate_captures();
// The four promotions of one pawn move, knight, bishop, rook, queen, as four
// consecutive entries (move text relies on the order).
void push_promotions(int from, int to, int flags);
