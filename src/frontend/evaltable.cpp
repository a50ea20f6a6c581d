#include "frontend/evaltable.h"
#include "frontend/game.h"

#include <algorithm>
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

// The classic evaluation: each term for each side, then the score.
void show_classic_evaluation()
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
}

// The modern evaluation's features in blocks, as its table of features
// lays them out: rows[i] adds up the features first .. first + count - 1.
struct FeatureRow {
    const char *name;
    int first;
    int count;
};
const FeatureRow modern_rows[] = {
    {"material", MF_MATERIAL, 5},
    {"piece squares", MF_PIECE_SQUARE, 384},
    {"knight mobility", MF_KNIGHT_MOBILITY, 9},
    {"bishop mobility", MF_BISHOP_MOBILITY, 14},
    {"rook mobility", MF_ROOK_MOBILITY, 15},
    {"queen mobility", MF_QUEEN_MOBILITY, 28},
    {"king zone attacks", MF_KING_ZONE_ATTACK, 4},
    {"king attackers", MF_KING_ATTACKERS, 8},
    {"king shelter", MF_KING_SHELTER, 2},
    {"king open files", MF_KING_OPEN_FILE, 2},
    {"passed pawns", MF_PASSED_PAWN, 8},
    {"passed, path free", MF_PASSED_FREE, 8},
    {"passed, kings", MF_PASSED_KING_DISTANCE, 2},
    {"doubled pawns", MF_DOUBLED_PAWN, 1},
    {"isolated pawns", MF_ISOLATED_PAWN, 1},
    {"backward pawns", MF_BACKWARD_PAWN, 1},
    {"connected pawns", MF_CONNECTED_PAWN, 8},
    {"bishop pair", MF_BISHOP_PAIR, 1},
    {"rooks, open files", MF_ROOK_OPEN_FILE, 1},
    {"rooks, half-open", MF_ROOK_HALF_OPEN_FILE, 1},
    {"rooks on 7th rank", MF_ROOK_SEVENTH, 1},
    {"knight outposts", MF_KNIGHT_OUTPOST, 1},
    {"minors for a rook", MF_MINORS_FOR_ROOK, 1},
    {"pawn threats", MF_PAWN_THREAT, 1},
    {"side to move", MF_TEMPO, 1},
};
static_assert(MF_TEMPO + 1 == MODERN_FEATURE_COUNT, "a feature block without a row");

// The modern evaluation: each block of features as White's middle-game and
// end-game sums, the blend by phase, the scale of drawish endings, then
// the score the search sees.
void show_modern_evaluation()
{
    // 1. The blocks, White's view: features counted times their weights.
    ModernFeatures features;
    modern_features(engine.pos, features);
    const ModernWeight *weights = modern_default_weights();
    printf("\n%-18s %7s %7s\n", "(White's view)", "middle", "end");
    int mg = 0, eg = 0;
    for (const FeatureRow &row : modern_rows) {
        int row_mg = 0, row_eg = 0;
        for (int f = row.first; f < row.first + row.count; f++) {
            row_mg += features.count[f] * weights[f].mg;
            row_eg += features.count[f] * weights[f].eg;
        }
        printf("%-18s %7d %7d\n", row.name, row_mg, row_eg);
        mg += row_mg;
        eg += row_eg;
    }
    printf("%-18s %7d %7d\n", "total", mg, eg);

    // 2. The blend by phase, then the ending's scale for the side ahead.
    const int blended = (mg * features.phase + eg * (MODERN_PHASE_FULL - features.phase)) / MODERN_PHASE_FULL;
    const int scale = blended > 0 ? features.scale : features.scale_black;
    const int scaled = std::clamp(blended * scale / MODERN_SCALE_FULL, -MODERN_EVAL_LIMIT, MODERN_EVAL_LIMIT);
    printf("Phase %d of %d: %d; scale %d of %d: %d\n", features.phase, MODERN_PHASE_FULL, blended, scale,
           MODERN_SCALE_FULL, scaled);

    // 3. The score as the search takes it, from the side to move's view.
    const int view = engine.pos.side_to_move == BLACK ? BLACK : WHITE;
    printf("Score: %d for %s, %s (centipawns)\n", modern_evaluate(engine.pos), side_names[view],
           engine.pos.side_to_move == view ? "the side to move" : "as no side is to move");
}

// Each search's evaluation and the table that shows it.
struct EvaluationTable {
    SearchKind search;
    void (*show)();
};
const EvaluationTable evaluation_tables[] = {
    {SEARCH_CLASSIC, show_classic_evaluation},
    {SEARCH_MODERN, show_modern_evaluation},
};

}  // namespace

void show_evaluation()
{
    for (const EvaluationTable &table : evaluation_tables)
        if (table.search == engine.search_kind)
            table.show();
    if (engine.search_kind != SEARCH_MODERN)
        return;

    // Under the modern table: the network's score of the same position, in
    // centipawns, from the same side's view as the table's score.
    const int view = engine.pos.side_to_move == BLACK ? BLACK : WHITE;
    printf("Network: %d for %s (%s)\n", network_evaluate(game_network(), engine.pos, MODERN_EVAL_LIMIT),
           side_names[view], engine.network_name[0] ? engine.network_name : "the built-in network");
}
