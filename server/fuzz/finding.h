// What the fuzz drivers do when an input breaks a promise of the code under
// test: print it and abort, so libFuzzer keeps the input and a replaying test fails.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace tavudb::fuzz {

inline void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz finding: %s\n", what);
        std::abort();
    }
}

}  // namespace tavudb::fuzz
