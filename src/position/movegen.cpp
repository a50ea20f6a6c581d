/*
 * Runs the generator templates with an output that writes each move straight into the list segment
 * of the current search ply. The finish call must come last: it stores the segment's end, where
 * the next ply's moves begin.
 */
#include "position/movegen.h"

namespace {

// The plain list: moves without ordering scores.
struct PlainOutput {
    MoveListWriter list;

    void quiet(int from, int to, int flags) { list.push(make_move_value(from, to, 0, flags), 0); }
    void capture(int from, int to, int flags) { list.push(make_move_value(from, to, 0, flags), 0); }
    void promotions(int from, int to, int flags)
    {
        // parse_coordinate_move adds 1 to 3 to the knight's index, so these four entries stay
        // adjacent.
        for (int piece = KNIGHT; piece <= QUEEN; piece++)
            list.push(make_move_value(from, to, piece, flags | MOVE_PROMOTION), 0);
    }
};

}  // namespace

[[gnu::flatten]] void generate_moves(Position &pos)
{
    PlainOutput out{MoveListWriter(pos)};
    list_moves(pos, out);
    out.list.finish();
}

[[gnu::flatten]] void generate_captures(Position &pos)
{
    PlainOutput out{MoveListWriter(pos)};
    list_captures(pos, out);
    out.list.finish();
}
