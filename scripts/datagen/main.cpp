// vexa_datagen: self-play games of the modern search into a file of
// training records (record.h; README.md here).  The same settings and seed
// give the same file, whatever the number of threads; a rerun continues a
// file that was cut short.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datagen.h"
#include "eval/network/network.h"
#include "position/fen.h"

namespace {

// Turns the command line into a DatagenSettings and a DatagenRun and hands both to run_datagen,
// whose result becomes the exit status. The arguments are read from left to right in main, each
// value being taken by a small lambda that moves the loop's own index on, and numbers are checked
// against a range before they are stored. With --dump the program plays nothing: it reads a file
// of records and prints each as text through decode_record. A bad command line leaves through
// usage_error with status 2, while a file or record that cannot be used gives status 1.
const char *const USAGE =
    "usage: vexa_datagen [options] --out FILE\n"
    "  --out FILE          the records (continued when it exists)\n"
    "  --seed S            seed of the random starts (default 1)\n"
    "  --threads N         games played at once (default 1)\n"
    "  --games N           stop after game N-1 (default: no limit)\n"
    "  --positions N       stop once the file holds N records (default: no limit)\n"
    "  --seconds N         begin no game after N seconds (default: no limit)\n"
    "  --status FILE       rewritten now and then: \"running|done positions P games G\"\n"
    "  --report N          a line of speed on stderr every N seconds (default 30)\n"
    "  --quiet             no lines on stderr but errors\n"
    "  --nodes N           node budget of a move (default 5000)\n"
    "  --random-plies A-B  random plies of a start (default 8-9)\n"
    "  --start-margin CP   largest score of a start (default 300)\n"
    "  --win-margin CP     a win once the score stays beyond CP ... (default 1000)\n"
    "  --win-plies N       ... for N plies (default 6)\n"
    "  --draw-margin CP    a draw once the score stays within CP ... (default 10)\n"
    "  --draw-plies N      ... for N plies ... (default 12)\n"
    "  --draw-from-ply N   ... from ply N on (default 80)\n"
    "  --max-plies N       a game reaching ply N is a draw (default 300, at most 300)\n"
    "  --hash MB           each game's table (default 4)\n"
    "  --network FILE      evaluate with this network (\"embedded\": the engine's own;\n"
    "                      default: the hand-written evaluation)\n"
    "usage: vexa_datagen --dump FILE\n"
    "  prints each record as \"FEN;SCORE;RESULT;GAME\" (score in cp, White's view; result 0, 0.5 or 1)\n";

// Being noreturn, this lets number and the value lambda end in a call to it without returning
// anything of their own.
[[noreturn]] void usage_error(const std::string &what)
{
    std::fprintf(stderr, "vexa_datagen: %s\n%s", what.c_str(), USAGE);
    std::exit(2);
}

// Both bounds are inclusive and are named in the error text, so each caller states its option's
// whole range here.
long long number(const std::string &option, const char *text, long long low, long long high)
{
    char *end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // strtoll leaves end at the start when it finds no digits and at the first character it cannot
    // use otherwise. So an empty text and "8x" are both refused, and --threads 0 fails on its low
    // bound of 1.
    if (end == text || *end != '\0' || v < low || v > high)
        usage_error(option + " needs a number from " + std::to_string(low) + " to " + std::to_string(high));
    return v;
}

// Every record of the file as a line of text; 1 when a record is broken.
int dump(const char *path)
{
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "vexa_datagen: cannot read %s\n", path);
        return 1;
    }
    static const char *const results[3] = {"0", "0.5", "1"};
    TrainingRecord r;
    char fen[FEN_TEXT_SIZE];
    long long index = 0;
    // The bytes go straight into the struct, so its layout in memory is the file's format. A tail
    // shorter than 32 bytes ends the loop just as the end of the file does: 70 bytes print two
    // records.
    while (std::fread(&r, sizeof r, 1, f) == 1) {
        // This must come before the line is printed: it fills fen and refuses a result above 2,
        // which keeps the index into results within its three entries. Records before a broken one
        // have already been printed.
        if (!decode_record(r, fen)) {
            std::fprintf(stderr, "vexa_datagen: record %lld of %s is broken\n", index, path);
            std::fclose(f);
            return 1;
        }
        std::printf("%s;%d;%s;%u\n", fen, r.score, results[r.result], r.game);
        index++;
    }
    std::fclose(f);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    // The deepest game leaves the search room on the undo stack.
    constexpr int MAX_GAME_PLIES = 300;
    DatagenSettings s;
    // The out and status pointers are set to argv's own strings, which live as long as the
    // program, so nothing is copied or freed.
    DatagenRun run;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        // Captures i by reference: taking a value moves the loop past it, so the next turn starts
        // at the next option.
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                usage_error(a + " needs a value");
            return argv[++i];
        };
        // Dumping is a mode of its own and needs exactly the option and its file; beside further
        // arguments, --dump falls through to the unknown argument error.
        if (a == "--dump" && argc == 3)
            return dump(argv[2]);
        if (a == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (a == "--out")
            run.out = value();
        else if (a == "--seed")
            run.seed = static_cast<uint64_t>(number(a, value(), 0, 0x7fffffffffffffffLL));
        else if (a == "--threads")
            run.threads = static_cast<int>(number(a, value(), 1, 256));
        else if (a == "--games")
            run.games = number(a, value(), 1, 0xffffffffLL);
        else if (a == "--positions")
            run.positions = number(a, value(), 1, 0x7fffffffffffffffLL);
        else if (a == "--seconds")
            run.seconds = number(a, value(), 1, 0x7fffffffffffffffLL);
        else if (a == "--status")
            run.status = value();
        else if (a == "--report")
            run.report_seconds = static_cast<int>(number(a, value(), 1, 1000000));
        else if (a == "--quiet")
            run.quiet = true;
        else if (a == "--nodes")
            s.nodes = number(a, value(), 1, 1000000000);
        else if (a == "--random-plies") {
            // "8-9" splits into 8 and 9. A plain "8" has no dash, so the first part is the whole
            // text and both ends become 8. "-9" leaves an empty first part and "8-9-10" a second
            // part of "9-10", both of which number refuses.
            const std::string v = value();
            const size_t dash = v.find('-');
            s.random_plies_min = static_cast<int>(number(a, v.substr(0, dash).c_str(), 0, 100));
            s.random_plies_max = dash == std::string::npos
                                     ? s.random_plies_min
                                     : static_cast<int>(number(a, v.substr(dash + 1).c_str(), 0, 100));
            if (s.random_plies_max < s.random_plies_min)
                usage_error("--random-plies A-B needs A <= B");
        } else if (a == "--start-margin")
            s.start_margin = static_cast<int>(number(a, value(), 0, 9000));
        else if (a == "--win-margin")
            s.win_margin = static_cast<int>(number(a, value(), 1, 9000));
        else if (a == "--win-plies")
            s.win_plies = static_cast<int>(number(a, value(), 1, 1000));
        else if (a == "--draw-margin")
            s.draw_margin = static_cast<int>(number(a, value(), 0, 9000));
        else if (a == "--draw-plies")
            s.draw_plies = static_cast<int>(number(a, value(), 1, 1000));
        else if (a == "--draw-from-ply")
            s.draw_from_ply = static_cast<int>(number(a, value(), 0, 1000));
        else if (a == "--max-plies")
            s.max_plies = static_cast<int>(number(a, value(), 1, MAX_GAME_PLIES));
        else if (a == "--hash")
            s.hash_mb = static_cast<int>(number(a, value(), 1, 1024));
        else if (a == "--network") {
            // Read once, shared by every game's search.
            static Network network;
            const std::string file = value();
            char reason[256];
            // The word "embedded" is taken before any file name, so a file really called that has
            // to be given with a path, such as ./embedded.
            const bool read = file == "embedded" ? network_read_embedded(network, reason, sizeof reason)
                                                 : network_load_file(network, file.c_str(), reason, sizeof reason);
            if (!read)
                usage_error("--network " + file + ": " + reason);
            // The settings keep only a pointer, which is still valid in run_datagen because the
            // network is static and outlives this branch. A second --network reads into the same
            // object, so the last one given counts.
            s.network = &network;
        } else
            usage_error("unknown argument " + a);
    }
    // Tested after the loop, so that --out may stand anywhere among the options.
    if (!run.out)
        usage_error("--out FILE is needed");
    return run_datagen(s, run);
}
