// vexa: a small chess engine for the console and XBoard-protocol GUIs.
#include <cstdio>

#include "frontend/console.h"
#include "frontend/input.h"

int main()
{
    // Standard input is read without a buffer, so that nothing typed is
    // held back in the C library when the UCI driver takes over the
    // descriptor to listen for "stop" while it searches.
    setvbuf(stdin, nullptr, _IONBF, 0);
    start_up();
    start_line_editing();
    run_console_loop();
    stop_line_editing();
    fflush(stdout);
    return 0;
}
