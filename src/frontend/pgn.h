// Games in PGN, the text format chess programs and databases exchange.
//
// The reader takes what real files hold: tag pairs (values with escaped
// quotes and backslashes), {brace} and ; comments, nested (variations),
// NAGs ($n), move numbers ("12." "12..."), suffixes (! ? !? ...), results,
// % escape lines, a UTF-8 byte order mark, CR LF line ends, and coordinate
// moves where SAN was expected.  Variations, comments and NAGs are skipped;
// the main line is played on the position.  The writer produces the
// export shape: the seven tag roster first, SAN, lines under 80 columns.
#pragma once

#include <cstdio>

#include "frontend/gamerecord.h"
#include "position/types.h"

constexpr int PGN_MAX_TAGS = 32;
constexpr int PGN_TAG_NAME_SIZE = 64;
constexpr int PGN_TAG_VALUE_SIZE = 256;
constexpr int PGN_TOKEN_SIZE = 256;
constexpr int PGN_ERROR_SIZE = 320;
// Half-moves a game may have when read for "load" (the history keeps the
// moves that can still matter, position/history.h); a reader that walks a
// game back to its start takes at most UNDO_STACK_SIZE.
constexpr int PGN_MAX_PLIES = 12000;

struct PgnTag {
    char name[PGN_TAG_NAME_SIZE];
    char value[PGN_TAG_VALUE_SIZE];  // longer values keep their beginning
};

// One game as read: its tags in file order (the first PGN_MAX_TAGS), its
// moves and its result ("1-0", "0-1", "1/2-1/2" or "*").
struct PgnGame {
    int tag_count;
    PgnTag tags[PGN_MAX_TAGS];
    char fen[PGN_TAG_VALUE_SIZE];  // the FEN tag's value, or empty
    int move_count;
    Move moves[PGN_MAX_PLIES];
    char result[8];
};

// A file being read, token by token.
struct PgnReader {
    FILE *in;
    int line;         // line of the next character, from 1
    bool line_start;  // the next character begins a line
    int back;         // a character given back, or EOF
    int back_line;
    bool back_line_start;
    bool token_back;  // the last token is to be read again
    int token_type;
    int token_line;
    char token[PGN_TOKEN_SIZE];
    // Games longer than the history are read (up to PGN_MAX_PLIES), the
    // history shortened on the way; the game then cannot be walked back to
    // its start.  Off after start_pgn_reader.
    bool long_games;
};
void start_pgn_reader(PgnReader &reader, FILE *in);

enum PgnStatus { PGN_GAME, PGN_NO_GAME, PGN_ERROR };
// Reads the next game.  With `play` the game's start is set up (its FEN
// tag, or the initial position) and its moves are played, leaving the
// position at its end with the moves as history; without it the moves are
// only stepped over.  PGN_NO_GAME at the end of the file; PGN_ERROR with
// "line N: what" in error (the position is then undefined: callers keep a
// snapshot).
PgnStatus read_pgn_game(PgnReader &reader, PgnGame &game, bool play, char *error);

// The value of a tag, or nullptr.
const char *pgn_tag(const PgnGame &game, const char *name);
// The result the rules give the current position: "1-0"/"0-1" after mate,
// "1/2-1/2" after stalemate, with material that cannot mate, after a third
// repetition or fifty moves, else "*".
// Expects the moves of ply 0.
const char *position_result();
// Writes a tag pair, escaping quotes and backslashes.
void write_pgn_tag(FILE *out, const char *name, const char *value);
// Writes the game so far as one PGN game: the seven tags, SetUp and FEN
// when it did not start at the initial position, the other tags, the moves
// and the result.  The seven take their values from `tags` where it has
// them (else today's date and unknown names); its other tags follow in
// their order, less SetUp and FEN, which come from the record.
void write_pgn_record(FILE *out, const GameRecord &record, const char *result, const PgnTag *tags = nullptr,
                      int tag_count = 0);
