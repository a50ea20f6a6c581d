// The bytes as the console's standard input.
#include "session_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    set_up_session_fuzzing("console");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The console starts with the classic search; "search modern" switches.
    reset_fuzzed_modern_search(false);
    run_session("", data, size);
    return 0;
}
