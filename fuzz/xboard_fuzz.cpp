// The bytes as the input of XBoard mode.  XBoard has no command that
// chooses the search, so the first byte does, as "--search" would on the
// command line: odd for the modern search, even for the classic one (the
// seeds begin with '1' or '0').  The rest is the session.
#include "session_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    set_up_session_fuzzing("xboard");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    reset_fuzzed_modern_search(true, (data[0] & 1) ? SEARCH_MODERN : SEARCH_CLASSIC);
    run_session("xboard\n", data + 1, size - 1);
    return 0;
}
