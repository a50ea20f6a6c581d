// The bytes as the input of XBoard mode.
#include "session_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    set_up_session_fuzzing("xboard");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    run_session("xboard\n", data, size);
    return 0;
}
