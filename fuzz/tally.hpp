#pragma once
// What a fuzzer got done, beside libFuzzer's own statistics, which count inputs only: each
// fuzzer counts the units of work its inputs stand for (events handed to the view, generations
// stepped) in a static Tally, which prints every count and its rate per second when the process
// ends. libFuzzer ends a timed run and a replay with exit(), which destroys static objects, so
// the figures follow libFuzzer's "stat::" lines in the same form; a crash prints none.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

template <std::size_t N>
struct Tally {
    std::array<const char*, N> names;
    std::array<std::uint64_t, N> counts{};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    explicit Tally(std::array<const char*, N> countNames) : names(countNames) {}
    Tally(const Tally&) = delete;
    Tally& operator=(const Tally&) = delete;

    ~Tally()
    {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (std::size_t i = 0; i < N; ++i) {
            const double rate = seconds > 0 ? static_cast<double>(counts[i]) / seconds : 0.0;
            std::string label = std::string(names[i]) + ":";
            std::fprintf(stderr, "stat::%-26s%llu\n", label.c_str(),
                         static_cast<unsigned long long>(counts[i]));
            label = std::string(names[i]) + "_per_sec:";
            std::fprintf(stderr, "stat::%-26s%.0f\n", label.c_str(), rate);
        }
    }
};
