#pragma once
// The tick fuzzer's input: a board's size, the generations asked for and the board's cells, one
// bit each. Most inputs take boards of at most 72 × 72 cells; one whose first byte (the last of
// its data) is 76 takes boards of up to 200 × 200.

#include "input.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

struct TickInput {
    bool large = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int generations = 1; // asked for, 1 to 32
    std::vector<std::uint8_t> bits; // the cells in scan order, bit 0 first, repeated as needed
    friend bool operator==(const TickInput&, const TickInput&) = default;
};

inline constexpr std::uint8_t tickLargeMark = 76;

template <class Io>
void transfer(Io& io, TickInput& input)
{
    std::uint8_t mark = input.large ? tickLargeMark : 0;
    io.integral(mark);
    input.large = mark == tickLargeMark;
    const std::int32_t side = input.large ? 200 : 72;
    io.integral(input.width, 0, side);
    io.integral(input.height, 0, side);
    io.integral(input.generations, 1, 32);
    io.remainingBytes(input.bits);
}

inline TickInput readTickInput(const std::uint8_t* data, std::size_t size)
{
    TickInput input;
    Reader in(data, size);
    transfer(in, input);
    return input;
}

} // namespace fuzz
