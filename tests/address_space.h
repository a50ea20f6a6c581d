// What the tests that hold the process's address space need: whether a
// sanitizer runs (it reserves address space of its own and stops at a
// failed allocation, so those tests are left to the plain build) and how
// much address space the process holds now.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool running_under_a_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool running_under_a_sanitizer = true;
#else
constexpr bool running_under_a_sanitizer = false;
#endif
#else
constexpr bool running_under_a_sanitizer = false;
#endif

// The bytes of address space the process holds now.
inline rlim_t address_space_in_use()
{
    unsigned long long pages = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    if (f) {
        if (fscanf(f, "%llu", &pages) != 1)
            pages = 0;
        fclose(f);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}
