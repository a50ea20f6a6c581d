// The bytes up to the first '@' are book.txt; the rest choose the positions
// in which the book is asked for a move.  After the '@', "f<FEN>\n" sets up
// a position (the start position otherwise), and each following byte picks
// one of the legal moves, so the book is asked at every ply of the game.
// Whatever the book answers must be a move of the position that make_move
// accepts, and asking must leave the position as it was.
#include <cstddef>
#include <cstdint>

#include "book/book.h"
#include "fuzz_support.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/makemove.h"
#include "position/movegen.h"

namespace {

constexpr int MAX_GAME_PLIES = 30;
constexpr size_t MAX_FEN = 300;

void write_book(const uint8_t *data, size_t size)
{
    FILE *book = fopen("book.txt", "wb");
    FUZZ_CHECK(book != nullptr, "cannot write book.txt");
    FUZZ_CHECK(fwrite(data, 1, size, book) == size, "short write");
    fclose(book);
}

void check_book_answer()
{
    engine.pos.search_ply = 0;
    generate_moves(engine.pos);
    PositionCopy before;
    before.take();
    const Move m = choose_book_move(engine.book, engine.pos);
    FUZZ_CHECK(before.matches(), "choose_book_move changed the position");
    if (m == -1)
        return;
    bool generated = false;
    for (int i = engine.pos.ply_first_move[0]; i < engine.pos.ply_first_move[1]; i++)
        generated = generated || engine.pos.move_list[i].move == m;
    FUZZ_CHECK(generated, "book move %08x is not a generated move", static_cast<unsigned>(m));
    FUZZ_CHECK(make_move(engine.pos, m), "book move %08x refused by make_move", static_cast<unsigned>(m));
    check_position("after the book move");
    take_back(engine.pos);
    FUZZ_CHECK(before.matches(), "take back of the book move");
}

// The legal moves of ply 0, for choosing the next move of the game.
int legal_moves(Move *moves)
{
    engine.pos.search_ply = 0;
    generate_moves(engine.pos);
    int count = 0;
    for (int i = engine.pos.ply_first_move[0]; i < engine.pos.ply_first_move[1]; i++) {
        if (make_move(engine.pos, engine.pos.move_list[i].move)) {
            take_back(engine.pos);
            moves[count++] = engine.pos.move_list[i].move;
        }
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silence_stdout();
    enter_scratch_folder("book");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t *at = static_cast<const uint8_t *>(memchr(data, '@', size));
    const size_t book_size = at ? static_cast<size_t>(at - data) : size;
    write_book(data, book_size);
    const uint8_t *rest = at ? at + 1 : data + size;
    const uint8_t *end = data + size;

    if (rest < end && *rest == 'f') {
        char fen[MAX_FEN + 1];
        size_t n = 0;
        rest++;
        while (rest < end && *rest != '\n' && n < MAX_FEN)
            fen[n++] = static_cast<char>(*rest++);
        fen[n] = '\0';
        if (rest < end)
            rest++;
        set_position(engine.pos, fen);
    } else {
        set_position(engine.pos, START_FEN);
    }

    close_book_file(engine.book);
    open_book_file(engine.book);
    FUZZ_CHECK(engine.book.stream != nullptr, "book.txt was written but is missing");
    srand(1);  // the same draws for the same input

    Move moves[MOVE_LIST_SIZE];
    for (int ply = 0; ply <= MAX_GAME_PLIES; ply++) {
        check_book_answer();
        if (rest >= end)
            break;
        const int count = legal_moves(moves);
        if (count == 0)
            break;
        FUZZ_CHECK(make_move(engine.pos, moves[*rest++ % count]), "legal move refused");
    }
    close_book_file(engine.book);
    check_position("at the end");
    return 0;
}
