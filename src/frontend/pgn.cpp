/*
 * Turns PGN text into moves played on engine.pos, and writes a game record back out as PGN.
 * Characters become tokens in scan_token, and read_pgn_game drives those tokens through a tag
 * section and then the movetext, leaving variations unplayed. The reader can step back by one
 * character and by one token, so a scan that runs one step too far loses nothing. start_pgn_reader
 * has to run first; a later read_pgn_game call continues where the previous one stopped. Failures
 * travel as text: the scanner leaves its message in the token, and fail adds the line number.
 */
#include "frontend/pgn.h"
#include "frontend/game.h"

#include <cctype>
#include <cstring>
#include <ctime>

#include "position/attack.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/gameend.h"
#include "position/history.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "position/san.h"
#include "position/verify.h"

namespace {

enum TokenType {
    TOKEN_END,
    TOKEN_SYMBOL,  // moves, move numbers, results, tag names
    TOKEN_STRING,  // a tag value, unescaped
    TOKEN_PERIOD,
    TOKEN_OPEN_TAG,   // [
    TOKEN_CLOSE_TAG,  // ]
    TOKEN_OPEN_VARIATION,
    TOKEN_CLOSE_VARIATION,
    TOKEN_NAG,    // $n, or a free-standing ! ? run
    TOKEN_STAR,   // the result "*"
    TOKEN_ERROR,  // the message is in token
};

// --- Characters -----------------------------------------------------------

int read_raw(PgnReader &r)
{
    int c;
    if (r.back != EOF) {
        c = r.back;
        r.back = EOF;
    } else {
        c = getc(r.in);
    }
    // A character that was given back is counted here a second time, which is why give_back must
    // restore line and line_start.
    if (c == '\n') {
        r.line++;
        r.line_start = true;
    } else if (c != EOF) {
        r.line_start = false;
    }
    return c;
}

// The next character; a line that begins with '%' is skipped whole.
int next_char(PgnReader &r)
{
    for (;;) {
        // Saved on every pass, so after a skipped '%' line the saved state is the one just before
        // the character finally returned, as give_back needs.
        r.back_line = r.line;
        r.back_line_start = r.line_start;
        // Taken before the read, because read_raw clears line_start as soon as it delivers the
        // '%'.
        const bool at_start = r.line_start;
        int c = read_raw(r);
        if (c != '%' || !at_start)
            return c;
        while (c != EOF && c != '\n')
            c = read_raw(r);
        if (c == EOF)
            return c;
    }
}

// Gives back the character just read by next_char.
void give_back(PgnReader &r, int c)
{
    // EOF in back means "nothing given back", so it cannot be stored; the next read asks the
    // stream again.
    if (c == EOF)
        return;
    r.back = c;
    r.line = r.back_line;
    r.line_start = r.back_line_start;
}

bool symbol_start(int c) { return isalnum(c); }
// strchr also finds the terminating null, so without the test of c a zero byte would pass as part
// of a word. The period is left out, so "12.e4" splits into "12", "." and "e4", while "1/2-1/2"
// and "Nf3!?" stay whole.
bool symbol_char(int c) { return isalnum(c) || (c && strchr("_+#=:-/!?", c)); }

// --- Tokens ---------------------------------------------------------------

int token_error(PgnReader &r, const char *what)
{
    // The message takes the place of the token's text, so a caller that sees TOKEN_ERROR passes
    // r.token to fail as the reason.
    snprintf(r.token, sizeof r.token, "%s", what);
    r.token_type = TOKEN_ERROR;
    return TOKEN_ERROR;
}

int scan_token(PgnReader &r)
{
    int c;
    for (;;) {
        c = next_char(r);
        while (c != EOF && isspace(c))
            c = next_char(r);
        r.token_line = r.line;
        if (c == '{') {
            // Braces do not nest: the first '}' ends the comment. The opening line is kept so that
            // an unterminated comment is reported where it began, not at the end of the file. A
            // '%' line inside the comment is still skipped whole, along with a '}' on it.
            const int start = r.line;
            while ((c = next_char(r)) != EOF && c != '}') {
            }
            if (c == EOF) {
                r.token_line = start;
                return token_error(r, "unterminated comment");
            }
            continue;
        }
        if (c == ';') {
            while ((c = next_char(r)) != EOF && c != '\n') {
            }
            continue;
        }
        break;
    }
    r.token[0] = '\0';
    switch (c) {
    case EOF: return TOKEN_END;
    case '.': return TOKEN_PERIOD;
    case '[': return TOKEN_OPEN_TAG;
    case ']': return TOKEN_CLOSE_TAG;
    case '(': return TOKEN_OPEN_VARIATION;
    case ')': return TOKEN_CLOSE_VARIATION;
    case '*': return TOKEN_STAR;
    default: break;
    }
    if (c == '"') {
        int len = 0;
        for (;;) {
            c = next_char(r);
            // A backslash escapes just a quote or another backslash. In a\"b the quote is stored
            // without ending the value; in a\nb the n is given back and the backslash is kept, so
            // both characters survive.
            if (c == '\\') {
                c = next_char(r);
                if (c != '"' && c != '\\') {
                    give_back(r, c);
                    c = '\\';
                }
            } else if (c == '"') {
                break;
            }
            if (c == EOF || c == '\n')
                return token_error(r, "unterminated tag value");
            // An overlong value keeps its first 255 characters, and the scan goes on to the
            // closing quote so that the next token starts in the right place.
            if (len < PGN_TOKEN_SIZE - 1)
                r.token[len++] = static_cast<char>(c);
        }
        r.token[len] = '\0';
        return TOKEN_STRING;
    }
    if (c == '$' || c == '!' || c == '?') {
        // Covers "$12" as well as a run such as "!?" standing apart from its move. A suffix
        // attached to the move is part of the symbol instead.
        const bool nag = c == '$';
        while ((c = next_char(r)) != EOF && (nag ? isdigit(c) : c == '!' || c == '?')) {
        }
        give_back(r, c);
        return TOKEN_NAG;
    }
    if (symbol_start(c)) {
        int len = 0;
        while (c != EOF && symbol_char(c)) {
            // A word is refused at its 256th character, not cut like a tag value, since a
            // shortened word could read as something else.
            if (len == PGN_TOKEN_SIZE - 1)
                return token_error(r, "word too long");
            r.token[len++] = static_cast<char>(c);
            c = next_char(r);
        }
        give_back(r, c);
        r.token[len] = '\0';
        return TOKEN_SYMBOL;
    }
    char what[64];
    if (isprint(c))
        snprintf(what, sizeof what, "unexpected character '%c'", c);
    else
        snprintf(what, sizeof what, "unexpected byte 0x%02x", c & 0xff);
    return token_error(r, what);
}

int next_token(PgnReader &r)
{
    // Nothing has been scanned since the token was put back, so its text and token_line are still
    // valid along with its type.
    if (r.token_back) {
        r.token_back = false;
        return r.token_type;
    }
    r.token_type = scan_token(r);
    return r.token_type;
}

// --- Games ----------------------------------------------------------------

bool fail(char *error, int line, const char *what, const char *word = nullptr)
{
    // error must have room for PGN_ERROR_SIZE bytes. The result is false so that bool functions
    // can return the call directly; read_pgn_game discards it with a comma and returns PGN_ERROR.
    if (word)
        snprintf(error, PGN_ERROR_SIZE, "line %d: %s %s", line, what, word);
    else
        snprintf(error, PGN_ERROR_SIZE, "line %d: %s", line, what);
    return false;
}

bool is_result(const char *word) { return !strcmp(word, "1-0") || !strcmp(word, "0-1") || !strcmp(word, "1/2-1/2"); }

bool all_digits(const char *word)
{
    // The cast matters because char may be signed, and isdigit is undefined for negative values
    // other than EOF. An empty word counts as all digits.
    for (; *word; word++)
        if (!isdigit(static_cast<unsigned char>(*word)))
            return false;
    return true;
}

bool read_tag(PgnReader &r, PgnGame &game, char *error)
{
    // Expects the '[' to be the token just read. Its line is kept because next_token moves
    // token_line on; a malformed tag is reported at the bracket, a scanner error at its own line.
    const int line = r.token_line;
    char name[PGN_TAG_NAME_SIZE];
    if (next_token(r) != TOKEN_SYMBOL || strlen(r.token) >= sizeof name)
        return r.token_type == TOKEN_ERROR ? fail(error, r.token_line, r.token) : fail(error, line, "malformed tag");
    // The name must be copied out before the value is read into the same token buffer. The length
    // test above guarantees that it fits.
    strcpy(name, r.token);
    if (next_token(r) != TOKEN_STRING)
        return r.token_type == TOKEN_ERROR ? fail(error, r.token_line, r.token) : fail(error, line, "malformed tag");
    // Stored apart from the tag table, so the start position is found even when the table is
    // already full. With repeated FEN tags the last one counts.
    if (!strcmp(name, "FEN"))
        snprintf(game.fen, sizeof game.fen, "%s", r.token);
    if (game.tag_count < PGN_MAX_TAGS) {
        PgnTag &tag = game.tags[game.tag_count++];
        snprintf(tag.name, sizeof tag.name, "%s", name);
        snprintf(tag.value, sizeof tag.value, "%s", r.token);
    }
    if (next_token(r) != TOKEN_CLOSE_TAG)
        return r.token_type == TOKEN_ERROR ? fail(error, r.token_line, r.token) : fail(error, line, "malformed tag");
    return true;
}

// The game's start: its FEN tag when it has one, if that position can
// occur (position/verify.h).
bool set_up_start(const PgnGame &game, int line, char *error)
{
    // A missing FEN tag and an empty one both mean the initial position.
    const char *fen = game.fen[0] ? game.fen : nullptr;
    if (fen && !fen_position_can_occur(fen, engine.pos.chess960))
        return fail(error, line, "bad FEN tag");
    set_position(engine.pos, fen ? fen : START_FEN);
    engine.pos.search_ply = 0;
    return true;
}

// The most half-moves the reader takes.
int ply_limit(const PgnReader &r) { return r.long_games ? PGN_MAX_PLIES : UNDO_STACK_SIZE; }

bool play_word(const PgnReader &r, const char *word, int line, PgnGame &game, char *error)
{
    // Without long_games a full history ends the reading. With it, drop_old_history first tries to
    // make room, and the game is refused if that fails or PGN_MAX_PLIES is reached.
    if (game.move_count >= ply_limit(r) ||
        (engine.pos.game_ply >= UNDO_STACK_SIZE && (!r.long_games || !drop_old_history(engine.pos))))
        return fail(error, line, "game too long at", word);
    Move move = 0;
    switch (parse_san(engine.pos, word, move)) {
    case SAN_FOUND: break;
    case SAN_NO_MOVE: return fail(error, line, "illegal move", word);
    case SAN_AMBIGUOUS: return fail(error, line, "ambiguous move", word);
    case SAN_NOT_SAN: {
        // Some programs write coordinates; take them when they are legal.
        generate_moves(engine.pos);
        // The index refers to the move list just generated. Being in that list is not enough:
        // is_legal_move must accept the move too.
        const int index = parse_coordinate_move(engine.pos, word);
        if (index == NOT_A_MOVE)
            return fail(error, line, "not a move:", word);
        if (index == NO_SUCH_MOVE || !is_legal_move(engine.pos, engine.pos.move_list[index].move))
            return fail(error, line, "illegal move", word);
        move = engine.pos.move_list[index].move;
        break;
    }
    }
    // The position has to advance now, because the next word is parsed against it.
    step_forward(move);
    game.moves[game.move_count++] = move;
    return true;
}

}  // namespace

void start_pgn_reader(PgnReader &reader, FILE *in)
{
    reader = {};
    reader.in = in;
    reader.line = 1;
    reader.line_start = true;
    // The reset above leaves 0 here, which read_raw would deliver as a real zero byte.
    reader.back = EOF;
    // A byte order mark in front of the first line.
    // A first byte 0xef that begins no mark is no PGN either: it is given
    // back alone and refused as an unexpected byte.
    const int c = getc(in);
    if (c == 0xef) {
        const int c2 = getc(in), c3 = getc(in);
        if (c2 != 0xbb || c3 != 0xbf)
            reader.back = c;
    } else if (c != EOF) {
        // The byte returns to the stream uncounted, so a leading newline or '%' is handled by
        // read_raw and next_char as on later lines.
        ungetc(c, in);
    }
}

PgnStatus read_pgn_game(PgnReader &r, PgnGame &game, bool play, char *error)
{
    game.tag_count = 0;
    game.fen[0] = '\0';
    game.move_count = 0;
    strcpy(game.result, "*");
    bool seen_anything = false;  // a tag or movetext
    bool in_movetext = false;
    int depth = 0;       // nesting of variations
    int depth_line = 0;  // where the outermost open one began
    for (;;) {
        const int type = next_token(r);
        const int line = r.token_line;
        if (type == TOKEN_ERROR)
            return fail(error, line, r.token), PGN_ERROR;
        if (type == TOKEN_END) {
            // Separates a clean end of file from a last game whose result is missing.
            if (!seen_anything)
                return PGN_NO_GAME;
            if (depth > 0)
                return fail(error, depth_line, "unterminated variation"), PGN_ERROR;
            // A game with tags but no movetext still has its start set up, so the position matches
            // the game returned.
            if (play && !in_movetext && !set_up_start(game, line, error))
                return PGN_ERROR;
            return PGN_GAME;  // the result was left out: "*"
        }
        if (type == TOKEN_OPEN_TAG) {
            if (in_movetext) {
                if (depth > 0)
                    return fail(error, line, "tag inside a variation"), PGN_ERROR;
                // The '[' belongs to the next game; putting it back lets the next call begin with
                // that tag.
                r.token_back = true;  // the next game, its result left out
                return PGN_GAME;
            }
            seen_anything = true;
            if (!read_tag(r, game, error))
                return PGN_ERROR;
            continue;
        }
        if (type == TOKEN_CLOSE_TAG || type == TOKEN_STRING)
            return fail(error, line, type == TOKEN_STRING ? "unexpected text" : "unexpected ]"), PGN_ERROR;

        // Movetext.
        if (!in_movetext) {
            // The start waits for the first movetext token, so the FEN tag may stand anywhere
            // among the tags.
            in_movetext = true;
            seen_anything = true;
            if (play && !set_up_start(game, line, error))
                return PGN_ERROR;
        }
        switch (type) {
        case TOKEN_PERIOD:
        case TOKEN_NAG: break;
        case TOKEN_OPEN_VARIATION:
            if (depth++ == 0)
                depth_line = line;
            break;
        case TOKEN_CLOSE_VARIATION:
            if (depth == 0)
                return fail(error, line, "unmatched )"), PGN_ERROR;
            depth--;
            break;
        case TOKEN_STAR:
            if (depth == 0)
                return PGN_GAME;
            break;
        case TOKEN_SYMBOL:
            // Inside a variation every word is passed over, results included. Outside, bare
            // numbers are move numbers; "1-0" contains a dash and so reaches the result test.
            if (depth > 0 || all_digits(r.token))
                break;
            if (is_result(r.token)) {
                strcpy(game.result, r.token);
                return PGN_GAME;
            }
            if (play) {
                if (!play_word(r, r.token, line, game, error))
                    return PGN_ERROR;
            } else if (game.move_count < ply_limit(r)) {
                // Words are counted without checking that they are moves, and game.moves is not
                // filled. The count stops at the limit instead of failing.
                game.move_count++;
            }
            break;
        default: break;
        }
    }
}

const char *pgn_tag(const PgnGame &game, const char *name)
{
    // The first tag of that name wins. The pointer leads into game, so reading another game into
    // it changes the text.
    for (int i = 0; i < game.tag_count; i++)
        if (!strcmp(game.tags[i].name, name))
            return game.tags[i].value;
    return nullptr;
}

const char *position_result()
{
    if (engine.pos.side_to_move != WHITE && engine.pos.side_to_move != BLACK)
        return "*";
    // Mate is tested before the draw rules, so a mating move that also brings the halfmove clock
    // to 100 still wins. Two earlier occurrences make the present one the third.
    if (!has_legal_move(engine.pos)) {
        if (side_in_check(engine.pos, engine.pos.side_to_move))
            return engine.pos.side_to_move == WHITE ? "0-1" : "1-0";
        return "1/2-1/2";
    }
    if (insufficient_material(engine.pos) || count_game_repetitions(engine.pos) >= 2 ||
        engine.pos.halfmove_clock >= 100)
        return "1/2-1/2";
    return "*";
}

void write_pgn_tag(FILE *out, const char *name, const char *value)
{
    fprintf(out, "[%s \"", name);
    for (const char *p = value; *p; p++) {
        // Mirrors the unescaping in scan_token, so a"b is written as a\"b and reads back
        // unchanged.
        if (*p == '"' || *p == '\\')
            fputc('\\', out);
        fputc(*p, out);
    }
    fprintf(out, "\"]\n");
}

namespace {

// The seven tag roster, in its order, with the value of a game nobody
// named; the date is today's.
struct RosterTag {
    const char *name;
    // Null for Date and Result, whose values write_pgn_record works out when it writes.
    const char *unknown;
};
const RosterTag roster[] = {{"Event", "?"}, {"Site", "?"},  {"Date", nullptr},  {"Round", "-"},
                            {"White", "?"}, {"Black", "?"}, {"Result", nullptr}};

const PgnTag *find_tag(const PgnTag *tags, int count, const char *name)
{
    for (int i = 0; i < count; i++)
        if (!strcmp(tags[i].name, name))
            return &tags[i];
    return nullptr;
}

// Tags the writer makes itself.
bool written_by_writer(const char *name)
{
    for (const RosterTag &tag : roster)
        if (!strcmp(name, tag.name))
            return true;
    return !strcmp(name, "SetUp") || !strcmp(name, "FEN");
}

}  // namespace

void write_pgn_record(FILE *out, const GameRecord &record, const char *result, const PgnTag *tags, int tag_count)
{
    // Stays as question marks if the local time cannot be had.
    char date[16] = "????.??.??";
    const time_t now = time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local))
        strftime(date, sizeof date, "%Y.%m.%d", &local);
    for (const RosterTag &tag : roster) {
        const PgnTag *given = find_tag(tags, tag_count, tag.name);
        // The result argument overrides a Result tag among the given ones. For the others a given
        // tag comes first, then the roster's placeholder; a null placeholder leaves the date.
        const char *value = !strcmp(tag.name, "Result") ? result
                            : given                     ? given->value
                            : tag.unknown               ? tag.unknown
                                                        : date;
        write_pgn_tag(out, tag.name, value);
    }
    if (!record.from_initial) {
        write_pgn_tag(out, "SetUp", "1");
        write_pgn_tag(out, "FEN", record.start_fen);
    }
    // Skips the names already handled above, so a tag given by the caller is not written twice.
    for (int i = 0; i < tag_count; i++)
        if (!written_by_writer(tags[i].name))
            write_pgn_tag(out, tags[i].name, tags[i].value);
    fputc('\n', out);
    TextWrap wrap{out, 0, false};
    put_record_moves(wrap, record);
    // The result goes through the same wrapper as the moves, so it too moves to a new line when
    // the current one is full.
    put_word(wrap, result);
    end_line(wrap);
    fputc('\n', out);
}
