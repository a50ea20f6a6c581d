// The self-play generator of scripts/datagen/: its records stand for the
// positions they came from, it keeps only the positions it should, and a
// run's file depends on the seed alone: not on the number of threads, nor
// on whether the run was cut short and resumed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datagen.h"
#include "eval/network/network.h"
#include "position/attack.h"
#include "position/fen.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "search/modern/modern.h"
#include "search/score.h"

namespace {

// Small games, so that a run of a few of them takes a moment.
DatagenSettings small_settings()
{
    DatagenSettings s;
    s.nodes = 1500;
    return s;
}

// The process id keeps two test processes running at once off each other's files, and the name
// separates the files within one test.
std::string temp_path(const char *name)
{
    return std::string("/tmp/vexa_datagen_test_") + std::to_string(getpid()) + "_" + name;
}

// A file that cannot be opened gives an empty vector, just as an empty file does, so the tests
// assert that a result is not empty before they compare it with another.
std::vector<unsigned char> file_bytes(const std::string &path)
{
    std::vector<unsigned char> bytes;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    // An int, not a char: fgetc returns EOF as a value outside 0 to 255, so a data byte of 0xff
    // does not end the loop early.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    return bytes;
}

std::vector<TrainingRecord> file_records(const std::string &path)
{
    const std::vector<unsigned char> bytes = file_bytes(path);
    // The division rounds down, so a partial record at the end of the file is dropped. The bytes
    // are copied straight into the structs, which holds only while the file has the in-memory
    // layout of TrainingRecord.
    std::vector<TrainingRecord> records(bytes.size() / sizeof(TrainingRecord));
    if (!records.empty())
        std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TrainingRecord));
    return records;
}

// Returns what run_datagen returns, which the tests expect to be 0. `games` is the total the file
// should end up with, not a number to add: an existing file is continued, so a test that wants a
// fresh run removes the file first. Without a network the hand-written evaluation plays.
int run_games(const std::string &path, int threads, long long games, uint64_t seed = 7,
              const Network *network = nullptr)
{
    DatagenSettings settings = small_settings();
    settings.network = network;
    DatagenRun run;
    // Only the pointer is stored; `path` outlives the call, so it stays valid for the whole run.
    run.out = path.c_str();
    run.seed = seed;
    run.threads = threads;
    run.games = games;
    run.quiet = true;
    return run_datagen(settings, run);
}

// The board and side fields of FEN text (what a record keeps).
std::string board_and_side(const char *fen)
{
    const std::string text = fen;
    // The cut falls at the second space. In "8/8/8/4k3/8/8/8/K7 b - - 12 80" the spaces are at 18
    // and 20, so the first 20 characters remain: the board and "b".
    const size_t first = text.find(' ');
    return text.substr(0, text.find(' ', first + 1));
}

TEST(DatagenRecord, DecodesToThePositionItCameFrom)
{
    // Full boards, castling and en passant (not kept), promoted pieces,
    // Black to move, a bare ending.
    const char *const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "QQQ1k3/8/8/8/8/8/8/4K1qq b - - 0 60",
        "8/8/8/4k3/8/8/8/K7 b - - 12 80",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    auto pos = std::make_unique<Position>();
    for (const char *fen : fens) {
        SCOPED_TRACE(fen);
        set_position(*pos, fen);
        // The score is negative so that a field that lost its sign would show up in the comparison
        // below.
        const TrainingRecord r = encode_record(*pos, -321, RESULT_WHITE_WINS, 41);
        char text[FEN_TEXT_SIZE];
        ASSERT_TRUE(decode_record(r, text));
        EXPECT_EQ(board_and_side(fen), board_and_side(text));
        EXPECT_EQ(-321, r.score);
        EXPECT_EQ(RESULT_WHITE_WINS, r.result);
        EXPECT_EQ(41u, r.game);
        // The position read back encodes to the same record.
        auto again = std::make_unique<Position>();
        set_position(*again, text);
        const TrainingRecord r2 = encode_record(*again, -321, RESULT_WHITE_WINS, 41);
        // The text read back has lost the castling and en passant rights of some of these
        // positions, so equal bytes also show that those rights leave no trace in a record. All
        // bytes are compared, including any padding, so encode_record must fill the record the
        // same way each time.
        EXPECT_EQ(0, std::memcmp(&r, &r2, sizeof r));
    }
}

TEST(DatagenRecord, RefusesRecordsNoPositionFits)
{
    auto pos = std::make_unique<Position>();
    set_position(*pos, START_FEN);
    const TrainingRecord good = encode_record(*pos, 0, RESULT_DRAW, 0);
    char text[FEN_TEXT_SIZE];
    // The untouched record has to decode first; each refusal below then comes from the single
    // field changed in a fresh copy.
    ASSERT_TRUE(decode_record(good, text));
    TrainingRecord bad = good;
    bad.pieces[3] = 0xc0;  // piece code 12
    EXPECT_FALSE(decode_record(bad, text));
    bad = good;
    // The start position has 32 occupied squares and as many piece nibbles. Clearing bit 0 leaves
    // 31 squares, and the leftover nibble must make the decoder refuse.
    bad.occupied &= ~uint64_t{1};  // a8 emptied: one nibble too many
    EXPECT_FALSE(decode_record(bad, text));
    bad = good;
    bad.result = 3;
    EXPECT_FALSE(decode_record(bad, text));
}

TEST(DatagenFilter, LeavesOutChecksCapturesPromotionsAndMates)
{
    struct Case {
        const char *fen;
        const char *move;
        int score;
        bool kept;
    };
    // Several positions appear twice with different moves or scores, so that the verdict is shown
    // to hang on the move or the score and not on the board alone.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 20, true},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5", 30, false},  // capture
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "b1c3", 30, true},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 900, false},  // promotion
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "e1d2", 900, true},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", MATE_SCORE - 15, false},    // mate score
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", -(MATE_SCORE - 8), false},  // being mated
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", MATE_BOUND, true},          // the largest evaluation
        {"rnb1kbnr/pppp1ppp/8/4p3/5PPq/8/PPPPP2P/RNBQKBNR w KQkq - 1 3", "e1f2", 0,
         false},                                                   // in check (mated, in fact)
        {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "e1d1", -500, false},  // in check
    };
    auto pos = std::make_unique<Position>();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        set_position(*pos, c.fen);
        // Moves are generated into the list from the start of ply 0, so both values are set before
        // generate_moves; the index found below is then used directly in move_list.
        pos->search_ply = 0;
        pos->ply_first_move[0] = 0;
        generate_moves(*pos);
        const int index = parse_coordinate_move(*pos, c.move);
        // A negative index means the move was not found in the list. The case e1f2 steps along the
        // queen's diagonal from h4 and stays in check, so the test relies on such moves being
        // listed too.
        ASSERT_GE(index, 0);
        EXPECT_EQ(c.kept, keeps_position(*pos, pos->move_list[index].move, c.score));
    }
}

TEST(DatagenGames, RecordsHoldWhatTheFiltersAndTheGameSay)
{
    ModernSettings ms;
    ms.hash_mb = 1;
    // One search object serves all six games and is passed to play_game each time; it is released
    // after the last one.
    ModernSearch *modern = create_modern_search(ms);
    ASSERT_NE(nullptr, modern);
    auto pos = std::make_unique<Position>();
    const DatagenSettings s = small_settings();
    int decided = 0;
    for (uint32_t game = 0; game < 6; game++) {
        SCOPED_TRACE(game);
        std::vector<TrainingRecord> records;
        GameSummary summary;
        ASSERT_TRUE(play_game(s, 3, game, *modern, records, summary));
        ASSERT_FALSE(records.empty());
        // The plies counted in the summary and the least number of random plies must together fit
        // the limit on a game's length.
        EXPECT_LE(summary.plies + s.random_plies_min, s.max_plies);
        decided += summary.result != RESULT_DRAW;
        for (const TrainingRecord &r : records) {
            char text[FEN_TEXT_SIZE];
            ASSERT_TRUE(decode_record(r, text));
            set_position(*pos, text);
            // Each record is turned back into a position, so the filter's rule about checks is
            // tested on what was stored, not on what the game held in memory.
            EXPECT_FALSE(side_in_check(*pos, pos->side_to_move)) << text;
            EXPECT_LT(r.score, MATE_BOUND);
            EXPECT_GT(r.score, -MATE_BOUND);
            EXPECT_EQ(game, r.game);
            // Every record carries the final result of its game, including those taken long before
            // the game was decided.
            EXPECT_EQ(summary.result, r.result);
        }
    }
    EXPECT_GT(decided, 0) << "six games and not one won: the adjudication of wins never fires";
    destroy_modern_search(modern);
}

TEST(DatagenRun, SameSeedSameFileWhateverTheThreads)
{
    const std::string one = temp_path("one"), three = temp_path("three"), other = temp_path("other");
    // A file left by an earlier run would be resumed instead of written anew, so all three are
    // removed first.
    std::remove(one.c_str());
    std::remove(three.c_str());
    std::remove(other.c_str());
    ASSERT_EQ(0, run_games(one, 1, 6));
    ASSERT_EQ(0, run_games(three, 3, 6));
    ASSERT_EQ(0, run_games(other, 2, 6, 8));
    const std::vector<unsigned char> a = file_bytes(one), b = file_bytes(three), c = file_bytes(other);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(0u, a.size() % TRAINING_RECORD_SIZE);
    // The vectors are compared inside EXPECT_TRUE so that a failure prints the message and not the
    // bytes of both files.
    EXPECT_TRUE(a == b) << "1 thread and 3 threads wrote different files";
    EXPECT_FALSE(a == c) << "another seed wrote the same file";
    // Games in order, numbered from 0, each number once.
    const std::vector<TrainingRecord> records = file_records(one);
    uint32_t last = 0;
    for (const TrainingRecord &r : records) {
        // The number may stay or rise by one: 0, 0, 1, 2 passes, while 1, 3 or 2, 1 fails. With
        // the checks on the first and last record, this shows that each of the six games left at
        // least one record.
        EXPECT_TRUE(r.game == last || r.game == last + 1);
        last = r.game;
    }
    EXPECT_EQ(0u, records.front().game);
    EXPECT_EQ(5u, records.back().game);
    std::remove(one.c_str());
    std::remove(three.c_str());
    std::remove(other.c_str());
}

// With a network the games are the network's (other scores, other moves),
// and as reproducible as the hand-written evaluation's.
TEST(DatagenRun, ANetworkPlaysItsOwnGamesReproducibly)
{
    // Static storage keeps the network off the stack, and it outlives the runs that are handed its
    // address.
    static Network network;
    char reason[160] = "";
    ASSERT_TRUE(network_read_embedded(network, reason, sizeof reason)) << reason;
    const std::string hand = temp_path("hand"), net1 = temp_path("net1"), net2 = temp_path("net2");
    for (const std::string &path : {hand, net1, net2})
        std::remove(path.c_str());
    ASSERT_EQ(0, run_games(hand, 1, 3));
    ASSERT_EQ(0, run_games(net1, 1, 3, 7, &network));
    // Two threads here against one for net1, with the same seed, so the comparison covers the
    // thread count as well as the repetition.
    ASSERT_EQ(0, run_games(net2, 2, 3, 7, &network));
    const std::vector<unsigned char> a = file_bytes(hand), b = file_bytes(net1), c = file_bytes(net2);
    ASSERT_FALSE(b.empty());
    EXPECT_TRUE(b == c) << "the network's games differ between runs";
    EXPECT_FALSE(a == b) << "the network played the hand-written evaluation's games";
    for (const std::string &path : {hand, net1, net2})
        std::remove(path.c_str());
}

TEST(DatagenRun, ResumedRunEqualsAnUninterruptedOne)
{
    const std::string whole = temp_path("whole"), resumed = temp_path("resumed");
    std::remove(whole.c_str());
    std::remove(resumed.c_str());
    ASSERT_EQ(0, run_games(whole, 2, 7));
    const std::vector<unsigned char> expected = file_bytes(whole);
    ASSERT_FALSE(expected.empty());
    // Cut short after 3 games, in the middle of a record; resumed; and then
    // resumed again on a whole file, which must change nothing.
    ASSERT_EQ(0, run_games(resumed, 2, 3));
    const size_t size = file_bytes(resumed).size();
    // Makes sure the subtraction below cannot wrap around and that data remains to resume from.
    ASSERT_GT(size, 100u);
    ASSERT_EQ(0, truncate(resumed.c_str(), static_cast<off_t>(size - 45)));
    // The total is 7, so the run has to repair the torn end and add the missing games. It uses
    // three threads where the reference used two, so the seam must not depend on the thread count
    // either.
    ASSERT_EQ(0, run_games(resumed, 3, 7));
    EXPECT_TRUE(file_bytes(resumed) == expected) << "the resumed file differs";
    ASSERT_EQ(0, run_games(resumed, 1, 7));
    EXPECT_TRUE(file_bytes(resumed) == expected) << "a rerun of a finished file changed it";
    std::remove(whole.c_str());
    std::remove(resumed.c_str());
}

}  // namespace
