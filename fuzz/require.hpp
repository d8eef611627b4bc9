#pragma once
// The fuzzers' check: a condition that does not hold stops the process at once, and libFuzzer
// keeps the input that led there.

inline void require(bool holds)
{
    if (!holds)
        __builtin_trap();
}
