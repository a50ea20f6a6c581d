// The bytes as the console's standard input.
#include "session_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    set_up_session_fuzzing("console");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    run_session("", data, size);
    return 0;
}
