// vexa: a small chess engine for the console and XBoard-protocol GUIs.
#include <cstdio>

#include "frontend/console.h"

int main()
{
    start_up();
    run_console_loop();
    fflush(stdout);
    return 0;
}
