// vexa: a small chess engine for the console and XBoard-protocol GUIs.
#include <cstdio>

#include "frontend/console.h"
#include "frontend/input.h"
#include "frontend/options.h"

int main(int argc, char **argv)
{
    // Standard input is read without a buffer, so that nothing typed is
    // held back in the C library when the UCI driver takes over the
    // descriptor to listen for "stop" while it searches.
    setvbuf(stdin, nullptr, _IONBF, 0);
    const int status = apply_options(parse_options(argc, argv));
    if (status >= 0)
        return status;
    start_up();
    start_line_editing();
    run_console_loop();
    stop_line_editing();
    fflush(stdout);
    return 0;
}
