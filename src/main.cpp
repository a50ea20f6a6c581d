// vexa: a small chess engine for the console and XBoard-protocol GUIs.
#include <cstdio>
#include <cstring>

#include "frontend/annotate.h"
#include "frontend/console.h"

int main(int argc, char **argv)
{
    // The one option: annotate a PGN file and leave.
    if (argc > 1 && !strcmp(argv[1], "--annotate"))
        return annotate_from_command_line(argc - 2, argv + 2);

    // Standard input is read without a buffer, so that nothing typed is
    // held back in the C library when the UCI driver takes over the
    // descriptor to listen for "stop" while it searches.
    setvbuf(stdin, nullptr, _IONBF, 0);
    start_up();
    run_console_loop();
    fflush(stdout);
    return 0;
}
