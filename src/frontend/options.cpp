/*
 * Turns the command line into an Options record, then carries that record out. parse_options walks
 * the words, find_option matches each against OPTION_TABLE, and the entry's apply function checks
 * the arguments and stores them. A failure comes back as message text, which refuse copies into
 * the record along with OPTIONS_BAD. Engine settings are written later, by apply_options and
 * start_search, from the finished record. print_usage lists the options from the same table, so a
 * new entry appears in the help by itself.
 */
#include "frontend/options.h"
#include "frontend/game.h"

#include <cstring>

#include "book/book.h"
#include "eval/network/network.h"
#include "frontend/bench.h"
#include "frontend/numbers.h"
#include "frontend/version.h"
#include "search/modern/modern.h"

namespace {

constexpr int MAX_OPTION_ARGUMENTS = 5;
// The largest seed --book-seed takes.
constexpr int MAX_BOOK_SEED = 2147483647;

// A whole word that is a number from lo to hi: its value, else false.
bool read_count(const char *word, int lo, int hi, int &value)
{
    long long n;
    const int length = parse_number(word, NUMBER_WORD, n);
    // parse_number accepts a number that ends at a blank, so "12 " passes it with length 2; the
    // test of word[length] refuses that here. A length of 0 is tested first because n has no value
    // then.
    if (length == 0 || word[length] || n < lo || n > hi)
        return false;
    value = static_cast<int>(n);
    return true;
}

// What is wrong with a number out of its range, as the error says it.
const char *range_error(const char *what, int lo, int hi)
{
    // Static because the pointer outlives the call. The next call overwrites the text, so it must
    // be copied before then, as refuse does.
    static char text[96];
    snprintf(text, sizeof text, "%s must be a number from %d to %d", what, lo, hi);
    return text;
}

// One option of the command line.  Its arguments are the `required` words
// after it, then up to `optional` more that do not begin with '-'.
struct OptionEntry {
    const char *name;       // "--book"
    const char *alias;      // a short form such as "-h", or nullptr
    const char *arguments;  // the arguments as the help shows them
    // Words taken as required arguments may begin with '-': "--book -x" names a file "-x".
    int required;
    int optional;
    const char *help;
    // Stores the option; returns what is wrong with its arguments, or nullptr.
    const char *(*apply)(Options &options, const char *const *args, int count);
};

static_assert(COMMAND_LINE_BENCH_DEPTH == 13, "the help of bench names its depth");

// The options, in the order the help lists them.  One line each.
constexpr OptionEntry OPTION_TABLE[] = {
    {"--book", nullptr, "FILE", 1, 0, "use FILE as the opening book",
     [](Options &o, const char *const *a, int) -> const char * {
         // Keeps a pointer into the argument word itself, not a copy, so the words of argv must
         // outlive the record.
         o.book_file = a[0];
         return nullptr;
     }},
    {"--book-seed", nullptr, "N", 1, 0, "draw the book's moves from seed N (default: the clock)",
     [](Options &o, const char *const *a, int) -> const char * {
         int seed;
         if (!read_count(a[0], 0, MAX_BOOK_SEED, seed))
             return range_error("N", 0, MAX_BOOK_SEED);
         // A separate flag is needed because 0 is a seed that can be given.
         o.book_seed_given = true;
         o.book_seed = static_cast<uint64_t>(seed);
         return nullptr;
     }},
    {"--annotate", nullptr, "IN OUT [SIDE] [BUDGET]", 2, 3,
     "annotate the PGN games of IN into OUT and exit;\n"
     "SIDE: white or black; BUDGET: seconds per move or depth N",
     [](Options &o, const char *const *a, int count) -> const char * {
         // The first two arguments are required, so count is at least 2 and count - 2 is the
         // number of budget words, from 0 to 3.
         if (!read_annotate_budget(a + 2, count - 2, o.annotate_budget))
             return "after IN and OUT come white or black, then seconds or depth N";
         o.action = OPTIONS_ANNOTATE;
         o.annotate_in = a[0];
         o.annotate_out = a[1];
         return nullptr;
     }},
    {"--search", nullptr, "KIND", 1, 0,
     "search with KIND, classic or modern, in every mode\n"
     "(default: classic, but modern for UCI)",
     [](Options &o, const char *const *a, int) -> const char * {
         if (!read_search_name(a[0], o.search, false))
             return "KIND must be classic or modern";
         o.search_named = true;
         return nullptr;
     }},
    {"--hash", nullptr, "N", 1, 0, "give the modern search's table N megabytes",
     [](Options &o, const char *const *a, int) -> const char * {
         return read_count(a[0], MODERN_MIN_HASH_MB, MODERN_MAX_HASH_MB, o.hash_mb)
                    ? nullptr
                    : range_error("N", MODERN_MIN_HASH_MB, MODERN_MAX_HASH_MB);
     }},
    {"--threads", nullptr, "N", 1, 0, "let N threads run the modern search",
     [](Options &o, const char *const *a, int) -> const char * {
         return read_count(a[0], 1, MODERN_MAX_THREADS, o.threads) ? nullptr : range_error("N", 1, MODERN_MAX_THREADS);
     }},
    {"--move-overhead", nullptr, "MS", 1, 0,
     "leave MS milliseconds a move on the clock for the\n"
     "GUI (the modern search; default 100)",
     [](Options &o, const char *const *a, int) -> const char * {
         return read_count(a[0], 0, MAX_MOVE_OVERHEAD_MS, o.move_overhead_ms)
                    ? nullptr
                    : range_error("MS", 0, MAX_MOVE_OVERHEAD_MS);
     }},
    {"--without", nullptr, "PARTS", 1, 0,
     "switch off parts of the modern search, to measure\n"
     "them; PARTS, separated by commas: table, pvs,\n"
     "aspiration, killers, counters, exchange, reductions,\n"
     "nullmove, futility, movecount, delta, checks,\n"
     "softtime",
     [](Options &o, const char *const *a, int) -> const char * {
         // Starting from 0 means a second --without replaces the first instead of adding to it.
         o.disabled_parts = 0;
         for (const char *p = a[0]; *p;) {
             const char *end = strchr(p, ',');
             const size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
             int k = 0;
             // The lengths are compared as well as the letters, so "null" does not pass for
             // "nullmove". The names come from modern_part_name while the help spells them out by
             // hand, so a new part needs both.
             while (modern_part_name(k) && (strlen(modern_part_name(k)) != len || strncmp(modern_part_name(k), p, len)))
                 k++;
             if (!modern_part_name(k))
                 return "PARTS must be names of parts of the modern search, separated by commas";
             // A part's bit is its index in modern_part_name, so the order of the names there
             // decides what the mask means.
             o.disabled_parts |= 1u << k;
             // Steps over the name and its comma, if there is one. For "pvs,table" the first step
             // is 3 + 1 and the second 5 + 0, which lands on the end of the text. One trailing
             // comma is accepted in the same way.
             p += len + (end ? 1 : 0);
         }
         return nullptr;
     }},
    {"--evaluation", nullptr, "KIND", 1, 0,
     "evaluate with KIND in the modern search: network\n"
     "or hand-written (default: hand-written)",
     [](Options &o, const char *const *a, int) -> const char * {
         if (strcmp(a[0], "network") && strcmp(a[0], "hand-written"))
             return "KIND must be network or hand-written";
         o.use_network = !strcmp(a[0], "network");
         return nullptr;
     }},
    {"--eval-file", nullptr, "FILE", 1, 0, "read the network from FILE instead of the built-in one",
     [](Options &o, const char *const *a, int) -> const char * {
         o.eval_file = a[0];
         return nullptr;
     }},
    {"bench", nullptr, "[DEPTH]", 0, 1,
     "search a fixed set of positions with the modern search\n"
     "(one thread, 16 MB) to DEPTH (default 13) and exit;\n"
     "the last line is \"N nodes R nps\"",
     [](Options &o, const char *const *a, int count) -> const char * {
         o.action = OPTIONS_BENCH;
         // The default goes in first; read_count writes the depth only when it succeeds, so plain
         // "bench" keeps the default.
         o.bench_depth = COMMAND_LINE_BENCH_DEPTH;
         if (count == 1 && !read_count(a[0], 1, COMMAND_LINE_BENCH_MAX_DEPTH, o.bench_depth))
             return range_error("DEPTH", 1, COMMAND_LINE_BENCH_MAX_DEPTH);
         return nullptr;
     }},
    {"--help", "-h", "", 0, 0, "show this help and exit",
     [](Options &o, const char *const *, int) -> const char * {
         o.action = OPTIONS_HELP;
         return nullptr;
     }},
    {"--version", nullptr, "", 0, 0, "show the version and exit",
     [](Options &o, const char *const *, int) -> const char * {
         o.action = OPTIONS_VERSION;
         return nullptr;
     }},
};

static_assert(DEFAULT_MOVE_OVERHEAD_MS == 100, "the help of --move-overhead names the default");

// Evaluated at compile time, this protects the fixed args array in parse_options, which is filled
// without a bounds check of its own. --annotate, with 2 + 3 arguments, uses the whole of it.
constexpr bool arguments_fit()
{
    for (const OptionEntry &entry : OPTION_TABLE)
        if (entry.required < 0 || entry.optional < 0 || entry.required + entry.optional > MAX_OPTION_ARGUMENTS)
            return false;
    return true;
}
static_assert(arguments_fit(), "an option takes more arguments than MAX_OPTION_ARGUMENTS");

// The option a word names, with the text after '=' in a "--name=VALUE"
// word (or nullptr when there is none); nullptr when no option matches.
const OptionEntry *find_option(const char *word, const char *&value)
{
    value = nullptr;
    // Only words that begin with "--" are split at '=', so "bench=5" is looked up whole and
    // matches nothing. In "--hash=64" the '=' is at index 6, which gives the name's length, and
    // the value is "64".
    const char *equals = strncmp(word, "--", 2) == 0 ? strchr(word, '=') : nullptr;
    const size_t length = equals ? static_cast<size_t>(equals - word) : strlen(word);
    for (const OptionEntry &entry : OPTION_TABLE) {
        // Equal length plus equal letters makes the match exact, so "--book" does not match
        // "--book-seed" and abbreviations are not accepted.
        const bool named = strlen(entry.name) == length && strncmp(entry.name, word, length) == 0;
        const bool aliased = !equals && entry.alias && strcmp(entry.alias, word) == 0;
        if (named || aliased) {
            value = equals ? equals + 1 : nullptr;
            return &entry;
        }
    }
    return nullptr;
}

// Takes the record by value and returns the marked copy. Formats with a single %s leave b unused,
// and a message too long for the error field is cut short.
Options refuse(Options options, const char *format, const char *a, const char *b = "")
{
    options.action = OPTIONS_BAD;
    snprintf(options.error, sizeof options.error, format, a, b);
    return options;
}

// The modern search's tables and the search the command line named.
void start_search(const Options &options)
{
    ModernSettings settings;
    if (options.hash_mb)
        settings.hash_mb = options.hash_mb;
    if (options.threads)
        settings.threads = options.threads;
    settings.disabled_parts = options.disabled_parts;
    settings.use_network = options.use_network;
    // The modern search is started with default settings first. The second start, with the
    // settings asked for, happens only if the first returned true and at least one of these four
    // options differs from zero.
    if (start_modern_search(ModernSettings{}) &&
        (options.hash_mb || options.threads || options.disabled_parts || options.use_network))
        start_modern_search(settings);
    engine.search_named = options.search_named;
    engine.named_search = options.search;
    // Zero is a valid overhead, so a negative value stands for "not given" here, unlike the hash
    // size and thread count, where 0 does.
    if (options.move_overhead_ms >= 0)
        engine.move_overhead_ms = options.move_overhead_ms;
    engine.search_kind = starting_search(SEARCH_CLASSIC);
}

}  // namespace

Options parse_options(int argc, const char *const *argv)
{
    Options options;
    for (int i = 1; i < argc; i++) {
        const char *word = argv[i];
        const char *value;
        const OptionEntry *entry = find_option(word, value);
        // A lone "-" counts as an unexpected argument, not as an unknown option.
        if (!entry)
            return refuse(options, word[0] == '-' && word[1] ? "unknown option '%s'" : "unexpected argument '%s'",
                          word);

        // Its arguments: "=VALUE" first, then the words that follow.
        const char *args[MAX_OPTION_ARGUMENTS];
        int count = 0;
        // Tests the pointer, not the text, so "--book=" supplies an empty argument instead of
        // taking the next word.
        if (value) {
            if (entry->required + entry->optional == 0)
                return refuse(options, "option '%s' takes no argument", entry->name);
            args[count++] = value;
        }
        while (count < entry->required) {
            if (i + 1 == argc)
                return refuse(options, "option '%s' needs an argument (%s)", entry->name, entry->arguments);
            args[count++] = argv[++i];
        }
        // Stopping at '-' leaves the next option alone: in "bench --hash 64" the depth stays at
        // its default. Any other word is taken, so "bench foo" is refused as a bad depth.
        while (count < entry->required + entry->optional && i + 1 < argc && argv[i + 1][0] != '-')
            args[count++] = argv[++i];

        if (const char *wrong = entry->apply(options, args, count))
            return refuse(options, "option '%s': %s", entry->name, wrong);
        // Help and version end the parsing at once, so mistakes after them go unreported while
        // mistakes before them still win. Other actions let it go on, and the last one named
        // stands.
        if (options.action == OPTIONS_HELP || options.action == OPTIONS_VERSION)
            return options;
    }
    return options;
}

void print_usage(FILE *out)
{
    fprintf(out, "Usage: vexa [OPTION]...\n");
    fprintf(out, "A chess engine.  Without options it starts at its console prompt (\"help\"\n");
    fprintf(out, "lists the commands); \"xboard\" or \"uci\", as a GUI sends it, switches to\n");
    fprintf(out, "that protocol.\n");
    fprintf(out, "\n");
    fprintf(out, "Options:\n");
    for (const OptionEntry &entry : OPTION_TABLE) {
        char left[64];
        // The four blanks are as wide as "-h, ", which lines up the names of options with and
        // without an alias.
        snprintf(left, sizeof left, "%s%s%s%s%s", entry.alias ? entry.alias : "", entry.alias ? ", " : "    ",
                 entry.name, entry.arguments[0] ? " " : "", entry.arguments);
        // A long left column stands on a line of its own; each line of the
        // help text goes in the right column.
        const char *help = entry.help;
        // The column is 20 wide: "    --book FILE" is 15 characters and shares its line with the
        // help, while "    --move-overhead MS" is 22 and stands alone.
        if (strlen(left) > 20)
            fprintf(out, "  %s\n", left);
        for (bool first = true; *help; first = false) {
            const char *end = strchr(help, '\n');
            const int length = end ? static_cast<int>(end - help) : static_cast<int>(strlen(help));
            fprintf(out, "  %-20s %.*s\n", first && strlen(left) <= 20 ? left : "", length, help);
            help += length + (end ? 1 : 0);
        }
    }
    fprintf(out, "\n");
    fprintf(out, "The opening book is the file that --book names; without that option,\n");
    if (engine.book.installed_path && engine.book.path_from_binary)
        fprintf(out, "book.txt in the current folder, else %s,\nelse %s from the folder that holds this program.\n",
                engine.book.installed_path, engine.book.path_from_binary);
    else if (engine.book.installed_path)
        fprintf(out, "book.txt in the current folder, else %s.\n", engine.book.installed_path);
    else
        fprintf(out, "book.txt in the current folder.\n");
    fprintf(out, "A FILE whose name ends in .bin is read as a polyglot book.  Without a\n");
    fprintf(out, "book the engine searches every move.\n");
}

int apply_options(const Options &options)
{
    // Loaded before any search starts, and just for the two actions named, so a bad network file
    // cannot keep --help or an error message from being shown.
    if (options.eval_file && (options.action == OPTIONS_PLAY || options.action == OPTIONS_ANNOTATE)) {
        char reason[256];
        if (!load_game_network(options.eval_file, reason, sizeof reason)) {
            fprintf(stderr, "vexa: cannot use the network %s: %s\n", options.eval_file, reason);
            return EXIT_USAGE;
        }
    }
    switch (options.action) {
    case OPTIONS_HELP: print_usage(stdout); return 0;
    case OPTIONS_VERSION: printf("vexa %s\n", VEXA_VERSION); return 0;
    case OPTIONS_BAD:
        fprintf(stderr, "vexa: %s\n\n", options.error);
        print_usage(stderr);
        return EXIT_USAGE;
    case OPTIONS_ANNOTATE:
        start_search(options);
        return annotate_for_command_line(options.annotate_in, options.annotate_out, options.annotate_budget);
    // Returns without start_search, so the search settings in the record are not applied on this
    // path.
    case OPTIONS_BENCH: return run_command_line_bench(options.bench_depth);
    case OPTIONS_PLAY: break;
    }
    start_search(options);
    if (options.book_file) {
        char why[256];
        // The book is checked before its path is stored, so an unreadable file ends startup with
        // an error instead of play going on without it.
        if (!check_book_file(options.book_file, why, sizeof why)) {
            fprintf(stderr, "vexa: cannot read the opening book %s: %s\n", options.book_file, why);
            return EXIT_USAGE;
        }
        engine.book.named_path = options.book_file;
    }
    engine.book.seed_given = options.book_seed_given;
    engine.book.given_seed = options.book_seed;
    // Reached only for OPTIONS_PLAY, once the search and book are set up; the other actions have
    // returned their exit status above.
    return -1;
}
