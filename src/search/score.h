// What a score means, for both searches: the mate scores, the moves to the
// mate one stands for, the conversion of mate scores for a table that
// keeps them from node to node, and the bound a score may be.
#pragma once

// A side mated at search ply p scores p - MATE_SCORE; scores beyond
// MATE_BOUND (either sign) are mates, all others are evaluations.
constexpr int MATE_SCORE = 10000;
constexpr int MATE_BOUND = 9000;

// The moves to the mate a mate score stands for, whichever side mates
// (a mate next move is 1).
inline int mate_in_moves(int score) { return (MATE_SCORE - (score < 0 ? -score : score) + 1) / 2; }

// What a score says of the true value: it is the value (exact), or the
// value is at most it (upper: every move failed low) or at least it
// (lower: a move failed high).  The values are what the transposition
// table keeps in two bits of an entry; a report of a search that does not
// tell says BOUND_NONE.
enum ScoreBound : int { BOUND_NONE = 0, BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3 };

// A table keeps a mate score relative to the node that stores it (plies to
// the mate from there) and gives it back relative to the root of the
// search that reads it, at whatever ply that search meets the node.
inline int score_to_table(int score, int ply)
{
    return score > MATE_BOUND ? score + ply : score < -MATE_BOUND ? score - ply : score;
}
inline int score_from_table(int score, int ply)
{
    return score > MATE_BOUND ? score - ply : score < -MATE_BOUND ? score + ply : score;
}
