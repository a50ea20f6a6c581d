#include "book/book.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "book/polyglot.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "position/movetext.h"

// The build gives the paths from its installation folders; a build without
// them has no installed book.
#ifdef VEXA_INSTALLED_BOOK
const char *built_installed_book_path() { return VEXA_INSTALLED_BOOK; }
const char *built_book_path_from_binary() { return VEXA_BOOK_FROM_BINARY; }
#else
const char *built_installed_book_path() { return nullptr; }
const char *built_book_path_from_binary() { return nullptr; }
#endif

namespace {

struct BookCandidate {
    Move move;
    int count;
};

// The moves of the game so far, each followed by one space.
void build_game_text(Position &pos, char *text)
{
    int len = 0;
    text[0] = '\0';
    for (int i = 0; i < pos.game_ply && len + 7 < BOOK_LINE_SIZE; i++)
        len += snprintf(text + len, BOOK_LINE_SIZE - len, "%s ", format_move(pos.undo_stack[i].move).text);
}

// The book offers only what the game can play: a continuation that leaves
// the mover's king attacked is skipped like any other line without one.
bool is_playable(Position &pos, Move m)
{
    if (!make_move(pos, m))
        return false;
    take_back(pos);
    return true;
}

// The installed book where an installation that was moved as a whole has
// it: the binary's own folder (from /proc/self/exe) joined with the path
// from there to the book.
FILE *open_book_beside_binary(const char *path_from_binary)
{
    if (!path_from_binary)
        return nullptr;
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return nullptr;
    path[length] = '\0';
    char *const slash = strrchr(path, '/');
    if (!slash)
        return nullptr;
    const size_t folder = static_cast<size_t>(slash - path) + 1;
    if (folder + strlen(path_from_binary) >= sizeof path)
        return nullptr;
    strcpy(path + folder, path_from_binary);
    return open_regular_file(path);
}

}  // namespace

FILE *open_regular_file(const char *path)
{
    FILE *const file = fopen(path, "r");
    if (!file)
        return nullptr;
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode))
        return file;
    const int error = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    fclose(file);
    errno = error;
    return nullptr;
}

bool is_polyglot_book_name(const char *path)
{
    const size_t length = strlen(path);
    return length >= 4 && strcasecmp(path + length - 4, ".bin") == 0;
}

bool open_book_at(BookFile &book, const char *path, char *why, size_t why_size)
{
    close_book_file(book);
    FILE *const file = open_regular_file(path);
    if (!file) {
        snprintf(why, why_size, "%s", strerror(errno));
        return false;
    }
    long entries = 0;
    const bool polyglot = is_polyglot_book_name(path);
    if (polyglot && !check_polyglot_book(file, entries, why, why_size)) {
        fclose(file);
        return false;
    }
    book.stream = file;
    book.polyglot = polyglot;
    book.polyglot_entries = entries;
    return true;
}

bool check_book_file(const char *path, char *why, size_t why_size)
{
    BookFile book;
    const bool good = open_book_at(book, path, why, why_size);
    close_book_file(book);
    return good;
}

bool find_book_file(BookFile &book)
{
    close_book_file(book);
    book.seed = book.seed_given ? book.given_seed : static_cast<uint64_t>(time(nullptr));
    srand(static_cast<unsigned>(book.seed));
    char why[256];
    if (book.named_path)
        return open_book_at(book, book.named_path, why, sizeof why);
    if (open_book_at(book, "book.txt", why, sizeof why))
        return true;
    if (book.installed_path && open_book_at(book, book.installed_path, why, sizeof why))
        return true;
    book.stream = open_book_beside_binary(book.path_from_binary);
    return book.stream != nullptr;
}

void open_book_file(BookFile &book)
{
    if (!find_book_file(book))
        printf("Opening book missing.\n");
}

void close_book_file(BookFile &book)
{
    if (book.stream)
        fclose(book.stream);
    book.stream = nullptr;
    book.polyglot = false;
    book.polyglot_entries = 0;
}

bool line_starts_with(const char *game_text, const char *line)
{
    for (int i = 0; game_text[i]; i++)
        if (line[i] != game_text[i])
            return false;
    return true;
}

Move choose_book_move(const BookFile &book, Position &pos)
{
    // 1.-2. No book, a game that did not begin at the initial position (its
    // moves are no opening line), or past the book's depth.  A polyglot
    // book answers under the same rules, although its keys would find a
    // position however it came about: the engine plays from a book only in
    // the opening of a game, whichever book it is.
    if (!book.stream || !pos.game_from_initial_position || pos.game_ply > BOOK_PLY_LIMIT)
        return -1;
    if (book.polyglot)
        return choose_polyglot_move(book.stream, book.polyglot_entries, book.seed, pos);

    // 3. The game so far as text.
    char game_text[BOOK_LINE_SIZE];
    build_game_text(pos, game_text);
    const size_t game_len = strlen(game_text);

    // 4.-6. Every line that continues the game votes for its next move.
    // A continuation beyond the table's BOOK_MAX_CANDIDATES distinct moves
    // gets no vote.
    BookCandidate candidates[BOOK_MAX_CANDIDATES];
    int candidate_count = 0;
    int total = 0;
    char line[BOOK_LINE_SIZE];
    rewind(book.stream);
    while (fgets(line, sizeof line, book.stream)) {
        if (!line_starts_with(game_text, line))
            continue;
        const int index = parse_coordinate_move(pos, line + game_len);
        if (index < 0)
            continue;
        const Move m = pos.move_list[index].move;
        int c = 0;
        while (c < candidate_count && candidates[c].move != m)
            c++;
        if (c == candidate_count) {
            if (candidate_count == BOOK_MAX_CANDIDATES || !is_playable(pos, m))
                continue;
            candidates[candidate_count++] = {m, 0};
        }
        candidates[c].count++;
        total++;
    }

    // 7.-9. A weighted draw.
    if (candidate_count == 0)
        return -1;
    int r = rand() % total;
    for (int c = 0; c < candidate_count; c++) {
        r -= candidates[c].count;
        if (r < 0)
            return candidates[c].move;
    }
    return -1;
}
