#include "frontend/evaltable.h"
#include "frontend/game.h"

#include <cstdio>

#include "eval/classic/evaluate.h"
#include "eval/modern/evaluate.h"
#include "eval/network/network.h"
#include "position/board.h"

namespace {

const char *const side_names[2] = {"White", "Black"};

void show_row(const char *name, const int (&value)[2]) { printf("%-18s %7d %7d\n", name, value[WHITE], value[BLACK]); }

bool has_king(int colour)
{
    for (int sq = 0; sq < 64; sq++)
        if (engine.pos.square_color[sq] == colour && engine.pos.square_piece[sq] == KING)
            return true;
    return false;
}

// Where a king's term comes from: the end-game table, or the middle-game
// table and the pawn shelter scaled by the opponent's piece material.
void show_king_note(const EvalTerms &t, int colour)
{
    if (!has_king(colour))
        return;
    if (t.king_endgame[colour]) {
        printf("%s king: end-game table\n", side_names[colour]);
        return;
    }
    printf("%s king: (table %d + shelter %d) * %d / %d\n", side_names[colour], t.king_table[colour],
           t.king_shelter[colour], t.piece_material[colour ^ 1], FULL_PIECE_MATERIAL);
}

}  // namespace

void show_evaluation()
{
    EvalTerms t;
    evaluate_terms(engine.pos, t);
    printf("\n%-18s %7s %7s\n", "", side_names[WHITE], side_names[BLACK]);
    show_row("material", t.material);
    show_row("square tables", t.square_tables);
    show_row("doubled pawns", t.doubled_pawns);
    show_row("isolated pawns", t.isolated_pawns);
    show_row("backward pawns", t.backward_pawns);
    show_row("passed pawns", t.passed_pawns);
    show_row("rooks on files", t.rook_files);
    show_row("rooks on 7th rank", t.rook_seventh_rank);
    show_row("king", t.king);
    show_row("total", t.total);
    show_king_note(t, WHITE);
    show_king_note(t, BLACK);
    // evaluate() takes White's view with White to move and Black's
    // otherwise, also when the position has no side to move.
    const int view = engine.pos.side_to_move == WHITE ? WHITE : BLACK;
    printf("Score: %d for %s, %s (a pawn is 90)\n", t.score, side_names[view],
           engine.pos.side_to_move == view ? "the side to move" : "as no side is to move");

    // The network's score of the same position, in centipawns.
    printf("Network: %d for %s (%s)\n", network_evaluate(network_in_use, engine.pos, MODERN_EVAL_LIMIT),
           side_names[view], network_in_use_name[0] ? network_in_use_name : "the built-in network");
}
