#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "support.h"

namespace {

constexpr size_t MIN_PLIES = 8;
constexpr size_t MAX_PLIES = 20;

bool is_square_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_square_rank(char c) { return c >= '1' && c <= '8'; }

// A move as the game text writes it: four characters of two squares, and
// for a promotion a fifth, lower-case piece letter.
bool is_move_shaped(const std::string &w)
{
    if (w.size() != 4 && w.size() != 5)
        return false;
    if (!is_square_file(w[0]) || !is_square_rank(w[1]) || !is_square_file(w[2]) || !is_square_rank(w[3]))
        return false;
    return w.size() == 4 || w[4] == 'q' || w[4] == 'r' || w[4] == 'b' || w[4] == 'n';
}

}  // namespace

// The book that ships with the engine: every line is well formed and is a
// legal game from the initial position, move by move, written exactly as
// the engine writes the game (so that the book can match it).
TEST(ShippedBook, EveryLineIsWellFormedAndLegal)
{
    const std::string path = VEXA_SOURCE_DIR "/book.txt";
    std::ifstream book(path, std::ios::binary);
    ASSERT_TRUE(book.good()) << path << " is missing";

    std::string line;
    int line_number = 0;
    int lines_checked = 0;
    while (std::getline(book, line)) {
        line_number++;
        const std::string where = path + ":" + std::to_string(line_number) + ": ";

        // Format: characters, length, single spaces.
        EXPECT_LE(line.size(), static_cast<size_t>(BOOK_LINE_SIZE - 1)) << where << "longer than 255 characters";
        if (line.empty()) {
            ADD_FAILURE() << where << "empty line";
            continue;
        }
        if (line.find('\r') != std::string::npos) {
            ADD_FAILURE() << where << "carriage return";
            continue;
        }
        if (line.front() == ' ' || line.back() == ' ') {
            ADD_FAILURE() << where << "leading or trailing space";
            continue;
        }
        if (line.find("  ") != std::string::npos) {
            ADD_FAILURE() << where << "two spaces in a row";
            continue;
        }
        std::vector<std::string> moves;
        for (size_t at = 0; at <= line.size();) {
            const size_t space = line.find(' ', at);
            const size_t end = space == std::string::npos ? line.size() : space;
            moves.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        EXPECT_GE(moves.size(), MIN_PLIES) << where << moves.size() << " half-moves";
        EXPECT_LE(moves.size(), MAX_PLIES) << where << moves.size() << " half-moves";

        // Legality: replayed from the initial position as a front end would.
        load_position(START_FEN);
        for (size_t k = 0; k < moves.size(); k++) {
            const std::string &w = moves[k];
            const std::string at_move = where + "half-move " + std::to_string(k + 1) + " \"" + w + "\": ";
            if (!is_move_shaped(w)) {
                ADD_FAILURE() << at_move << "malformed (lower-case coordinate moves only)";
                break;
            }
            pos.search_ply = 0;
            generate_moves(pos);
            const int index = parse_coordinate_move(pos, w.c_str());
            if (index < 0) {
                ADD_FAILURE() << at_move << "no such move in the position";
                break;
            }
            const Move m = pos.move_list[index].move;
            if (format_move(m).text != w) {
                ADD_FAILURE() << at_move << "the game would write it as " << format_move(m).text;
                break;
            }
            if (!make_move(pos, m)) {
                ADD_FAILURE() << at_move << "illegal";
                break;
            }
        }
        lines_checked++;
    }
    EXPECT_GT(lines_checked, 0) << path << " has no lines";
}
