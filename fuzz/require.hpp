#pragma once
// The fuzzers' check: a condition that does not hold prints what was expected against what was
// found and stops the process at once, and libFuzzer keeps the input that led there. The
// description is made only then, so a check that holds costs no more than its condition.

#include <cstdio>
#include <string>

template <class Describe>
void require(bool holds, Describe describe)
{
    if (holds)
        return;
    const std::string description = describe();
    std::fprintf(stderr, "\nfailed check: %s\n", description.c_str());
    __builtin_trap();
}
