#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "position/perft.h"
#include "position/verify.h"
#include "support.h"

// Every position of the suite at the depths whose published count is at
// most this many leaves; deeper counts belong to the benchmark scripts.
constexpr unsigned long long SUITE_LEAF_BUDGET = 200000;

TEST(Perft, StandardSuiteMatchesPublishedCounts)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    std::string line;
    int positions = 0;
    while (std::getline(suite, line)) {
        if (line.empty())
            continue;
        const std::string fen = line.substr(0, line.find(';'));
        load_position(fen.c_str());
        std::istringstream fields(line.substr(line.find(';')));
        std::string tag;
        int depth;
        unsigned long long expected;
        char semicolon;
        while (fields >> semicolon >> tag >> expected) {
            depth = std::stoi(tag.substr(1));
            if (expected > SUITE_LEAF_BUDGET)
                break;
            EXPECT_EQ(perft(pos, depth), expected) << fen << " depth " << depth;
        }
        const char *why = nullptr;
        EXPECT_TRUE(position_is_consistent(pos, &why)) << fen << ": " << (why ? why : "");
        positions++;
    }
    EXPECT_EQ(positions, 128);
}
