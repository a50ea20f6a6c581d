// The rules that end a game, in one place: repetitions, dead positions,
// mate, stalemate and the fifty-move rule.  Both searches' draw tests and
// the front ends' result lines read them; the position only computes, the
// front ends print.
#pragma once

#include "position/board.h"
#include "position/types.h"

// Repetitions ---------------------------------------------------------------
//
// Only the positions since the last capture, pawn move or null move can come
// back: halfmove_clock counts the plies back to it (never more than
// game_ply), and undo_stack[j] holds the hash key and the castling rights
// of the position before move j.  The three draw tests ask the same scan
// three questions, which differ in two ways.

// Which earlier positions the scan compares with the current one.  The
// hash covers the side to move, so a position with the other side to move
// matches only by a collision of keys: EVERY_PLY looks at them all the
// same, EVERY_SECOND_PLY only at those with the current side to move.
enum RepetitionPlies { EVERY_PLY = 1, EVERY_SECOND_PLY = 2 };
// Whether an earlier position must also have had the current castling
// rights.  The rules of chess count positions with other rights as
// different; the hash leaves the rights out.
enum RepetitionRights { ANY_RIGHTS, SAME_RIGHTS };
// `enough` for a scan that counts every match.
constexpr int COUNT_ALL = 0;

// The number of earlier positions, newest first, whose hash key equals
// position_hash (and, with SAME_RIGHTS, whose castling rights equal the
// current ones), stopping once `enough` are found.  Inline: the modern
// search asks at every node.
inline int count_earlier_positions(const Position &pos, RepetitionPlies plies, RepetitionRights rights, int enough)
{
    const int first = pos.game_ply - pos.halfmove_clock;
    int count = 0;
    for (int j = pos.game_ply - plies; j >= first && j >= 0; j -= plies) {
        const UndoRecord &earlier = pos.undo_stack[j];
        if (earlier.saved_hash == pos.position_hash &&
            (rights == ANY_RIGHTS || earlier.castle_rights == pos.castle_rights) && ++count == enough)
            break;
    }
    return count;
}

// The classic search's count: every earlier position with the same key.
inline int count_repetitions(const Position &pos)
{
    return count_earlier_positions(pos, EVERY_PLY, ANY_RIGHTS, COUNT_ALL);
}
// The game's count: only the earlier positions that also had the current
// castling rights.  2 means the position stands for the third time.
inline int count_game_repetitions(const Position &pos)
{
    return count_earlier_positions(pos, EVERY_PLY, SAME_RIGHTS, COUNT_ALL);
}
// The modern search's test: the position stood before with the same side
// to move and the same castling rights (one occurrence is enough).
inline bool position_repeated(const Position &pos)
{
    return count_earlier_positions(pos, EVERY_SECOND_PLY, SAME_RIGHTS, 1) > 0;
}

// Dead positions ---------------------------------------------------------------

// True when neither side can mate by any series of legal moves, judged by
// the material alone: no pawn, rook or queen, and at most one minor piece
// or only bishops, all on squares of one colour.  The console's result line
// and the game record read it.
bool insufficient_material(const Position &pos);
// The modern search's narrower rule: insufficient_material while neither
// side has two bishops or more, that is at most one minor piece on the
// board, or one bishop each on squares of one colour.  What it leaves out
// is dead all the same: no knight, two or more bishops on one side (a
// promotion's doing), every bishop on squares of one colour; the search
// plays such a position on instead of scoring it a draw at once.
inline bool insufficient_material_one_bishop_a_side(const Position &pos)
{
    return pos.piece_count[WHITE][BISHOP] < 2 && pos.piece_count[BLACK][BISHOP] < 2 && insufficient_material(pos);
}

// The end of the game ---------------------------------------------------------

// Which ends a front end announces.  The protocols announce mate,
// stalemate, repetition and the fifty-move rule; the console also draws a
// position in which neither side can mate any more (an XBoard GUI judges
// that itself).
enum GameEndRules { PROTOCOL_RULES, CONSOLE_RULES };

// How the game stands after a move, in the order game_end tests them.
enum GameEnd {
    GAME_GOES_ON,
    GAME_BLACK_MATES,  // White to move and mated
    GAME_WHITE_MATES,  // Black to move and mated
    GAME_STALEMATE,
    GAME_INSUFFICIENT_MATERIAL,  // only under CONSOLE_RULES
    GAME_REPETITION,             // the position stands for the third time
    GAME_FIFTY_MOVES,            // 100 plies without capture or pawn move
};

// The end of the game under the rules: mate and stalemate first, then
// (CONSOLE_RULES only) insufficient material, then the third occurrence,
// then the fifty-move rule.  Expects the moves of the current position at
// ply 0 and leaves the position as it was.
GameEnd game_end(Position &pos, GameEndRules rules);
// The result line of an end, without the line end ("0-1 {Black mates}");
// the empty text for GAME_GOES_ON.
const char *game_end_text(GameEnd end);
// True when the side to move has at least one legal move among the moves
// of ply 0.
bool has_legal_move(Position &pos);
