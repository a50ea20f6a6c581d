// Chess960: castling with king and rook from any files, the castling field
// of X-FEN and Shredder-FEN, and castling in move text and SAN.  The counts
// of the published Chess960 perft positions prove the rules as a whole;
// the small positions below show each rule on its own (their castlings
// agree with an independent generator's).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "position/key64.h"
#include "position/movetext.h"
#include "position/perft.h"
#include "position/san.h"
#include "position/verify.h"
#include "support.h"

namespace {

// Sets up a position the way a front end in Chess960 (or standard chess)
// does: the setting first, then the FEN.
void load(const char *fen, bool chess960)
{
    pos.chess960 = chess960;
    load_position(fen);
}

std::string written_fen()
{
    char line[FEN_TEXT_SIZE];
    write_fen(pos, line);
    return line;
}

// The castling field of the position as write_fen writes it.
std::string castling_field()
{
    std::istringstream fields(written_fen());
    std::string board, side, castling;
    fields >> board >> side >> castling;
    return castling;
}

// The legal castlings of ply 0, as Chess960 writes them.
std::vector<std::string> legal_castlings()
{
    std::vector<std::string> found;
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
        const Move m = pos.move_list[i].move;
        if ((move_flags(m) & MOVE_CASTLE) && is_legal_root_move(m))
            found.push_back(format_move(m, true).text);
    }
    return found;
}

}  // namespace

// Each test leaves the shared position in standard chess again.
class Chess960 : public testing::Test {
protected:
    void TearDown() override { pos.chess960 = false; }
};

// The published counts to depth 4 everywhere, and to depth 5 where that
// stays under the leaf budget (Release builds only: Debug builds check the
// whole position after every move).
#ifdef NDEBUG
constexpr unsigned long long CHESS960_LEAF_BUDGET = 10000000;
#else
constexpr unsigned long long CHESS960_LEAF_BUDGET = 2000;
#endif

TEST_F(Chess960, PerftMatchesPublishedCounts)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_chess960.epd");
    ASSERT_TRUE(suite.good());
    std::string line;
    int positions = 0, deep = 0;
    while (std::getline(suite, line)) {
        if (line.empty())
            continue;
        const std::string fen = line.substr(0, line.find(';'));
        load(fen.c_str(), true);
        std::istringstream fields(line.substr(line.find(';')));
        std::string tag;
        unsigned long long expected;
        char semicolon;
        while (fields >> semicolon >> tag >> expected) {
            const int depth = std::stoi(tag.substr(1));
            if (depth > 4 && expected > CHESS960_LEAF_BUDGET)
                break;
            if (depth <= 2 || expected <= CHESS960_LEAF_BUDGET) {
                EXPECT_EQ(perft(pos, depth), expected) << fen << " depth " << depth;
                deep += depth == 5;
            }
        }
        const char *why = nullptr;
        EXPECT_TRUE(position_is_consistent(pos, &why)) << fen << ": " << (why ? why : "");
        positions++;
    }
    EXPECT_EQ(positions, 34);
#ifdef NDEBUG
    EXPECT_GE(deep, 8);
#endif
}

// The same counts with the castling field written X-FEN style and read
// back: the castlings it names are the same.
TEST_F(Chess960, PerftAfterTheFenWrittenAndReadAgain)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_chess960.epd");
    ASSERT_TRUE(suite.good());
    for (const std::string &fen : suite_fens(suite)) {
        load(fen.c_str(), true);
#ifdef NDEBUG
        const int depth = 3;
#else
        const int depth = 2;
#endif
        const unsigned long long before = perft(pos, depth);
        const std::string again = written_fen();
        load(again.c_str(), true);
        EXPECT_EQ(perft(pos, depth), before) << fen << " written as " << again;
    }
}

// A castling made from its king's and rook's squares is, for the squares of
// the initial position, exactly the constant of standard chess.
TEST_F(Chess960, StandardCastlingsMadeFromTheirSquares)
{
    for (const Castling &c : standard_castlings) {
        const Castling made = castling_between(c.colour, c.king_from, c.rook_from);
        EXPECT_EQ(made.right, c.right);
        EXPECT_EQ(made.king_to, c.king_to);
        EXPECT_EQ(made.rook_to, c.rook_to);
        EXPECT_EQ(made.between, c.between);
        EXPECT_EQ(made.king_path, c.king_path);
        EXPECT_EQ(made.move_to, c.move_to);
        EXPECT_FALSE(made.king_takes_rook);
    }
}

// The modern search's key kept move by move equals the key computed afresh
// after every move two plies deep, castlings of every kind among them.
TEST_F(Chess960, ModernKeyFollowsEveryMove)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_chess960.epd");
    ASSERT_TRUE(suite.good());
    int castlings = 0;
    for (const std::string &fen : suite_fens(suite)) {
        load(fen.c_str(), true);
        const uint64_t root = modern_key(pos);
        for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
            const Move m = pos.move_list[i].move;
            const uint64_t next = modern_key_after(pos, root, m);
            if (!make_move(pos, m))
                continue;
            EXPECT_EQ(next, modern_key(pos)) << fen << " " << format_move(m, true).text;
            castlings += (move_flags(m) & MOVE_CASTLE) != 0;
            generate_moves(pos);
            for (int j = pos.ply_first_move[1]; j < pos.ply_first_move[2]; j++) {
                const Move reply = pos.move_list[j].move;
                const uint64_t after = modern_key_after(pos, next, reply);
                if (!make_move(pos, reply))
                    continue;
                EXPECT_EQ(after, modern_key(pos))
                    << fen << " " << format_move(m, true).text << " " << format_move(reply, true).text;
                castlings += (move_flags(reply) & MOVE_CASTLE) != 0;
                take_back(pos);
            }
            take_back(pos);
        }
    }
    EXPECT_GT(castlings, 10);
}

struct CastlingRuleCase {
    const char *fen;
    std::vector<const char *> legal;  // as the king taking its rook
    const char *after;                // the board after the first of them, or nullptr
};

void PrintTo(const CastlingRuleCase &c, std::ostream *os) { *os << c.fen; }

class Chess960Castling : public testing::TestWithParam<CastlingRuleCase> {
protected:
    void TearDown() override { pos.chess960 = false; }
};

// Each castling made and taken back: the board after it, and the position
// exactly as before once it is taken back.
TEST_P(Chess960Castling, LegalExactlyWhenTheRulesAllow)
{
    const CastlingRuleCase &c = GetParam();
    load(c.fen, true);
    std::vector<std::string> expected(c.legal.begin(), c.legal.end());
    EXPECT_EQ(legal_castlings(), expected);
    if (!c.after)
        return;
    const BoardSnapshot before = board_snapshot();
    const int index = parse_coordinate_move(pos, c.legal[0]);
    ASSERT_GE(index, 0);
    ASSERT_TRUE(make_move(pos, pos.move_list[index].move));
    const char *why = nullptr;
    EXPECT_TRUE(position_is_consistent(pos, &why)) << (why ? why : "");
    const std::string fen = written_fen();
    EXPECT_EQ(fen.substr(0, fen.find(' ')), c.after);
    take_back(pos);
    EXPECT_TRUE(board_snapshot() == before);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Chess960Castling,
    testing::Values(
        // The king already on its landing square: only the rook moves.
        CastlingRuleCase{"4k3/8/8/8/8/8/8/6KR w H - 0 1", {"g1h1"}, "4k3/8/8/8/8/8/8/5RK1"},
        // King and rook change places.
        CastlingRuleCase{"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", {"f1g1"}, "4k3/8/8/8/8/8/8/5RK1"},
        // The king on the e-file lands on its rook's square.
        CastlingRuleCase{"4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", {"e1g1"}, "4k3/8/8/8/8/8/8/5RK1"},
        // The rook on b1 hides c1 from the rook on a1 until it leaves.
        CastlingRuleCase{"k7/8/8/8/8/8/8/rR4KR w HB - 0 1", {"g1h1"}, "k7/8/8/8/8/8/8/rR3RK1"},
        // A square the king crosses is attacked.
        CastlingRuleCase{"4k3/8/8/8/8/8/4r3/1K5R w H - 0 1", {}, nullptr},
        // The rook's landing square is taken.
        CastlingRuleCase{"4k3/8/8/8/8/8/8/RK1N4 w A - 0 1", {}, nullptr},
        // Both ways, the king crossing its own rook's start or not.
        CastlingRuleCase{"1k6/8/8/8/8/8/8/R2K1R2 w FA - 0 1", {"d1f1", "d1a1"}, "1k6/8/8/8/8/8/8/R4RK1"},
        CastlingRuleCase{"4k3/8/8/8/8/8/5r2/RK6 w A - 0 1", {"b1a1"}, "4k3/8/8/8/8/8/5r2/2KR4"},
        // Black, queen's side, with the king on the b-file.
        CastlingRuleCase{"rk5r/8/8/8/8/8/8/4K3 b ha - 0 1", {"b8h8", "b8a8"}, "r4rk1/8/8/8/8/8/8/4K3"}));

// A castling's rights go with the king's and the rook's first move, and
// with a capture on the rook's square.
TEST_F(Chess960, RightsGoWithTheKingOrTheRook)
{
    struct Case {
        const char *fen;
        const char *move;
        const char *field;
    };
    const Case cases[] = {
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "g1g2", "Qkq"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "b1b2", "Kkq"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1e2", "kq"},
        {"1r2k1r1/8/8/8/8/8/6R1/1R2K1R1 w GBgb - 0 1", "g2g8", "KQq"},
        {"1r2k2r/8/8/8/8/8/8/1R2K1R1 w GBhb - 0 1", "e1g1", "kq"},
    };
    for (const Case &c : cases) {
        load(c.fen, true);
        ASSERT_TRUE(play(c.move)) << c.fen << " " << c.move;
        EXPECT_EQ(castling_field(), c.field) << c.fen << " " << c.move;
    }
}

struct FieldCase {
    const char *fen;
    bool chess960;
    const char *field;  // as write_fen writes it back
};

void PrintTo(const FieldCase &c, std::ostream *os) { *os << c.fen << (c.chess960 ? " (Chess960)" : ""); }

class CastlingField : public testing::TestWithParam<FieldCase> {
protected:
    void TearDown() override { pos.chess960 = false; }
};

TEST_P(CastlingField, ReadAndWrittenBack)
{
    const FieldCase &c = GetParam();
    load(c.fen, c.chess960);
    EXPECT_EQ(castling_field(), c.field);
    // What is written reads back as the same castlings.
    const Position first = pos;
    const std::string again = written_fen();
    load(again.c_str(), c.chess960);
    for (int slot = 0; slot < 4; slot++) {
        if (!(first.castle_rights & first.castling[slot].right))
            continue;
        EXPECT_TRUE(pos.castle_rights & pos.castling[slot].right) << again;
        EXPECT_EQ(pos.castling[slot].rook_from, first.castling[slot].rook_from) << again;
        EXPECT_EQ(pos.castling[slot].king_from, first.castling[slot].king_from) << again;
    }
    EXPECT_EQ(pos.castle_rights, first.castle_rights) << again;
}

INSTANTIATE_TEST_SUITE_P(
    Fen, CastlingField,
    testing::Values(
        // Shredder letters of outermost rooks come out as KQkq in Chess960,
        // as letters in standard chess.
        FieldCase{"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true, "KQkq"},
        FieldCase{"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9", true, "KQkq"},
        FieldCase{"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", false, "HFhf"},
        // The castlings of the initial position are KQkq either way.
        FieldCase{"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", false, "KQkq"},
        FieldCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, "KQkq"},
        // An inner rook needs its letter; K and Q name the outer one.
        FieldCase{"4k3/8/8/8/8/8/8/RR1K4 w B - 0 1", true, "B"},
        FieldCase{"4k3/8/8/8/8/8/8/RR1K4 w Q - 0 1", true, "Q"},
        FieldCase{"4k3/8/8/8/8/8/8/3K1RR1 w F - 0 1", true, "F"},
        // K in Chess960 with the king on e1 and no rook on h1: the rook on g1.
        FieldCase{"4k3/8/8/8/8/8/8/4K1R1 w K - 0 1", true, "K"},
        // The same in standard chess is no right at all, nor is a letter
        // without a rook, or a rook on the other side of no king.
        FieldCase{"4k3/8/8/8/8/8/8/4K1R1 w K - 0 1", false, "-"},
        FieldCase{"4k3/8/8/8/8/8/8/4K1R1 w F - 0 1", true, "-"},
        FieldCase{"4k3/8/8/8/8/8/8/R5R1 w GA - 0 1", true, "-"},
        // A king off the e-file in Chess960: KQkq find the outer rooks.
        FieldCase{"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", true, "KQkq"},
        FieldCase{"rk2r3/8/8/8/8/8/8/RK2R3 w KQkq - 0 1", true, "KQkq"}));

// Castling in coordinate text: written as the move stands or, in Chess960,
// as the king taking its rook; read either way, a plain king move first.
TEST_F(Chess960, CastlingReadAndWrittenBothWays)
{
    struct Case {
        const char *fen;
        const char *standard_text;  // format_move(m): the move as it stands
        const char *chess960_text;  // format_move(m, true)
        const char *other_text;     // read as the same castling
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "e1h1", "e1h1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "e8a8", "e8a8"},
        {"4k3/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", "b1h1", "b1g1"},
        {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1", "b1a1", "b1c1"},
    };
    for (const Case &c : cases) {
        load(c.fen, true);
        const int index = parse_coordinate_move(pos, c.chess960_text);
        ASSERT_GE(index, 0) << c.fen;
        const Move m = pos.move_list[index].move;
        ASSERT_TRUE(move_flags(m) & MOVE_CASTLE) << c.fen;
        EXPECT_STREQ(format_move(m).text, c.standard_text);
        EXPECT_STREQ(format_move(m, true).text, c.chess960_text);
        EXPECT_STREQ(format_move(m, false).text, c.standard_text);
        EXPECT_EQ(parse_coordinate_move(pos, c.standard_text), index) << c.fen;
        const int other = parse_coordinate_move(pos, c.other_text);
        if (strcmp(c.other_text, "b1c1") == 0)
            // b1c1 is the king's own step, not the castling.
            EXPECT_FALSE(other >= 0 && (move_flags(pos.move_list[other].move) & MOVE_CASTLE));
        else
            EXPECT_EQ(other, index) << c.fen << " " << c.other_text;
    }
}

// SAN names a castling by its side, whatever squares it uses.
TEST_F(Chess960, SanCastling)
{
    struct Case {
        const char *fen;
        const char *san;
        const char *move;
    };
    const Case cases[] = {
        {"1k6/8/8/8/8/8/8/R2K1R2 w FA - 0 1", "O-O", "d1f1"},
        {"1k6/8/8/8/8/8/8/R2K1R2 w FA - 0 1", "O-O-O", "d1a1"},
        {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "O-O", "g1h1"},
        {"rk5r/8/8/8/8/8/8/4K3 b ha - 0 1", "O-O-O", "b8a8"},
    };
    for (const Case &c : cases) {
        load(c.fen, true);
        Move m = 0;
        ASSERT_EQ(parse_san(pos, c.san, m), SAN_FOUND) << c.fen << " " << c.san;
        EXPECT_STREQ(format_move(m, true).text, c.move) << c.fen;
        char text[16];
        write_san(pos, m, text);
        EXPECT_STREQ(text, c.san) << c.fen;
    }
}
