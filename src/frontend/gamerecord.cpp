/*
 * Rewinds the shared engine.pos to the game's start and replays it, turning the move history into
 * standard notation that a column-counting wrapper prints. record_game fills the record this way;
 * put_record_moves then reads only the record and leaves the position alone. TextWrap carries the
 * column from one put_word to the next until end_line resets it.
 */
#include "frontend/gamerecord.h"

#include <cstring>

#include "frontend/game.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"

namespace {

constexpr int LINE_WIDTH = 79;

}  // namespace

void take_snapshot(GameSnapshot &s) { s.pos = engine.pos; }

void restore_snapshot(const GameSnapshot &s)
{
    engine.pos = s.pos;
    engine.pos.search_ply = 0;
    engine.pos.ply_first_move[0] = 0;
}

void rewind_game()
{
    while (engine.pos.game_ply > 0)
        take_back_game_move(engine.pos);
    engine.pos.search_ply = 0;
}

bool step_forward(Move m)
{
    const bool played = make_move(engine.pos, m);
    engine.pos.search_ply = 0;
    return played;
}

void record_game(GameRecord &record)
{
    record.move_count = engine.pos.game_ply;
    // Copied before the rewind, which brings game_ply, the bound of this loop, down to 0.
    for (int i = 0; i < engine.pos.game_ply; i++)
        record.moves[i] = engine.pos.undo_stack[i].move;
    rewind_game();
    write_fen(engine.pos, record.start_fen);
    record.from_initial = strncmp(record.start_fen, START_FEN, strlen(START_FEN)) == 0 &&
                          strcmp(record.start_fen + strlen(START_FEN), " 0 1") == 0;
    record.first_side = engine.pos.side_to_move == BLACK ? BLACK : WHITE;
    for (int i = 0; i < record.move_count; i++) {
        // The notation depends on the position before the move, so it is written before the move
        // is played.
        write_san(engine.pos, record.moves[i], record.san[i]);
        step_forward(record.moves[i]);
    }
    generate_moves(engine.pos);
}

void put_word(TextWrap &wrap, const char *word, bool attach)
{
    const int len = static_cast<int>(strlen(word));
    attach = attach || wrap.attach_next;
    wrap.attach_next = !strcmp(word, "(");
    // The blank counts too: at column 76 a three-letter word would reach 80 and moves down, but
    // attached it ends at 79 and stays. At column 0 nothing breaks, so an overlong word leaves no
    // empty line.
    if (wrap.column > 0 && wrap.column + (attach ? 0 : 1) + len > LINE_WIDTH) {
        fputc('\n', wrap.out);
        wrap.column = 0;
    }
    if (wrap.column > 0 && !attach) {
        fputc(' ', wrap.out);
        wrap.column++;
    }
    fputs(word, wrap.out);
    wrap.column += len;
}

void end_line(TextWrap &wrap)
{
    if (wrap.column > 0)
        fputc('\n', wrap.out);
    wrap.column = 0;
    wrap.attach_next = false;
}

void move_number_text(int ply, int first_side, bool white_to_move, char *text)
{
    // If Black began, ply 0 gives 1 / 2 + 1 = 1 ("1...") and ply 1 gives 2 / 2 + 1 = 2 ("2.").
    const int game_ply_number = ply + (first_side == BLACK ? 1 : 0);
    snprintf(text, 16, "%d.%s", game_ply_number / 2 + 1, white_to_move ? "" : "..");
}

void put_record_moves(TextWrap &wrap, const GameRecord &record)
{
    char number[16], word[SAN_TEXT_SIZE + 20];
    for (int i = 0; i < record.move_count; i++) {
        const bool white = (i + (record.first_side == BLACK ? 1 : 0)) % 2 == 0;
        if (white || i == 0) {
            // A number stays on the line of its move.
            move_number_text(i, record.first_side, white, number);
            snprintf(word, sizeof word, "%s %s", number, record.san[i]);
            put_word(wrap, word);
        } else {
            put_word(wrap, record.san[i]);
        }
    }
}
