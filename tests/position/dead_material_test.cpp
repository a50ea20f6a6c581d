// Dead positions: the material rule the console's result line reads, and
// the modern search's narrower rule built on it, over a table of hand-made
// boards and over every combination of minor pieces up to two of a kind.
#include <string>
#include <vector>

#include "position/gameend.h"
#include "support.h"

namespace {

struct MaterialCase {
    const char *fen;
    bool dead;                    // insufficient_material
    bool dead_one_bishop_a_side;  // insufficient_material_one_bishop_a_side
};

// Square colours: (rank + file) even for a8, c8, ..., b1, d1, ...
const MaterialCase material_cases[] = {
    // Bare kings, or one minor piece.
    {"8/8/4k3/8/8/3K4/8/8 w - -", true, true},
    {"8/8/4k3/8/8/3K4/8/5N2 w - -", true, true},
    {"8/8/4k3/8/8/3K4/8/5B2 b - -", true, true},
    {"5b2/8/4k3/8/8/3K4/8/8 w - -", true, true},
    // A bishop each on squares of one colour; on two colours they can mate.
    {"2b5/8/4k3/8/8/3K4/8/5B2 w - -", true, true},
    {"5b2/8/4k3/8/8/3K4/8/5B2 w - -", false, false},
    {"2b5/8/4k3/8/8/3K4/8/2B5 w - -", false, false},
    // Two bishops or more of one side, all on squares of one colour: dead,
    // but the modern search's rule leaves them to the search.
    {"8/8/4k3/8/8/3K4/8/2B1B3 w - -", true, false},
    {"b1b5/1b6/4k3/8/8/3K4/8/1B1B4 w - -", true, false},
    {"2b5/8/4k3/8/8/3K4/8/1B1B4 b - -", true, false},
    // The bishop pair.
    {"8/8/4k3/8/8/3K4/8/2B2B2 w - -", false, false},
    // Two minor pieces with a knight among them can mate.
    {"8/8/4k3/8/8/3K4/8/5NN1 w - -", false, false},
    {"5n2/8/4k3/8/8/3K4/8/5N2 w - -", false, false},
    {"5n2/8/4k3/8/8/3K4/8/2B5 w - -", false, false},
    {"4kb2/8/8/8/8/8/8/2B1KN2 w - -", false, false},
    // A pawn, a rook or a queen is always enough.
    {"8/8/4k3/8/8/3K4/7P/8 w - -", false, false},
    {"8/p7/4k3/8/8/3K4/8/8 w - -", false, false},
    {"8/8/4k3/8/8/3K4/8/7R w - -", false, false},
    {"q7/8/4k3/8/8/3K4/8/8 w - -", false, false},
    {"2b5/8/4k3/8/8/3K4/7P/5B2 w - -", false, false},
    {START_FEN, false, false},
};

}  // namespace

TEST(DeadPosition, TableOfMaterial)
{
    for (const MaterialCase &c : material_cases) {
        load_position(c.fen);
        EXPECT_EQ(insufficient_material(pos), c.dead) << c.fen;
        EXPECT_EQ(insufficient_material_one_bishop_a_side(pos), c.dead_one_bishop_a_side) << c.fen;
    }
}

namespace {

// A side's minor pieces: knights, bishops on even and on odd squares.
struct Minors {
    int knights, even_bishops, odd_bishops;
    int bishops() const { return even_bishops + odd_bishops; }
    int total() const { return knights + bishops(); }
};

// FEN text of the kings on e1 and e8 with these minor pieces, White's on
// the first three ranks and Black's on the last three, and a pawn of
// White's on h3 when asked for.
std::string board_with(const Minors &white, const Minors &black, bool white_pawn)
{
    char board[64];
    for (char &c : board)
        c = ' ';
    board[square_of("e1")] = 'K';
    board[square_of("e8")] = 'k';
    if (white_pawn)
        board[square_of("h3")] = 'P';
    const auto place = [&](char letter, int count, int parity, int first_row, int last_row) {
        for (int sq = first_row * 8; sq < (last_row + 1) * 8 && count > 0; sq++)
            if (board[sq] == ' ' && (parity < 0 || ((sq / 8 + sq % 8) & 1) == parity)) {
                board[sq] = letter;
                count--;
            }
    };
    place('N', white.knights, -1, 5, 7);
    place('B', white.even_bishops, 0, 5, 7);
    place('B', white.odd_bishops, 1, 5, 7);
    place('n', black.knights, -1, 0, 2);
    place('b', black.even_bishops, 0, 0, 2);
    place('b', black.odd_bishops, 1, 0, 2);
    std::string fen;
    for (int row = 0; row < 8; row++) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const char c = board[row * 8 + file];
            if (c == ' ') {
                empty++;
                continue;
            }
            if (empty)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (row < 7)
            fen += '/';
    }
    return fen + " w - -";
}

}  // namespace

// Every combination of up to two knights and two bishops of each square
// colour on each side, with and without a pawn.  The two rules differ
// exactly where one side has two bishops or more, no knight is on the
// board and all bishops stand on squares of one colour: the material rule
// calls that dead, the modern search's rule does not.  Everywhere else
// they agree, and the narrower rule never calls a position dead that the
// material rule does not.
TEST(DeadPosition, TheTwoRulesDifferOnlyOnTwoBishopsOfOneSide)
{
    std::vector<Minors> sides;
    for (int n = 0; n <= 2; n++)
        for (int e = 0; e <= 2; e++)
            for (int o = 0; o <= 2; o++)
                sides.push_back({n, e, o});
    int boards = 0, differing = 0, dead = 0;
    for (bool pawn : {false, true})
        for (const Minors &w : sides)
            for (const Minors &b : sides) {
                const std::string fen = board_with(w, b, pawn);
                load_position(fen.c_str());
                ASSERT_EQ(pos.piece_count[WHITE][BISHOP], w.bishops()) << fen;
                ASSERT_EQ(pos.piece_count[BLACK][KNIGHT], b.knights) << fen;
                const bool wide = insufficient_material(pos);
                const bool narrow = insufficient_material_one_bishop_a_side(pos);
                const bool minors_only = !pawn;
                const bool one_colour = (w.even_bishops + b.even_bishops == 0) || (w.odd_bishops + b.odd_bishops == 0);
                const bool no_knights = w.knights + b.knights == 0;
                const bool pair_of_bishops_on_a_side = w.bishops() >= 2 || b.bishops() >= 2;
                EXPECT_EQ(wide, minors_only && (w.total() + b.total() <= 1 || (no_knights && one_colour))) << fen;
                EXPECT_EQ(wide != narrow, minors_only && no_knights && one_colour && pair_of_bishops_on_a_side) << fen;
                EXPECT_TRUE(!narrow || wide) << fen;
                boards++;
                differing += wide != narrow;
                dead += wide;
            }
    EXPECT_EQ(boards, 2 * 27 * 27);
    // Without knights, all bishops on squares of one colour: White's 0..2
    // of them and Black's 0..2, on the even or on the odd squares, bare
    // kings counted once: 17 boards, 10 of them with two bishops of one
    // side.  Then the two boards of a lone knight.
    EXPECT_EQ(dead, 17 + 2);
    EXPECT_EQ(differing, 10);
}
