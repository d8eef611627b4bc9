#pragma once
// The fuzzers' inputs, both ways. A fuzzer reads its input through libFuzzer's
// FuzzedDataProvider; the seed writer (seeds.cpp) writes inputs for it. Each fuzzer's input
// format is one function template, `transfer(io, input)` (tick_input.hpp, view_input.hpp), that
// walks the input's fields in the order the fuzzer reads them, in the ranges it reads them in:
// given a Reader it fills them from the data, given a Writer it appends them to the data. One
// walk serves both ways, so a seed is written as the fuzzer reads it, and the seed writer reads
// each seed back through a Reader to check that FuzzedDataProvider gives what was written.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace fuzz {

// Fills an input's fields from its data.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : _in(data, size) {}

    template <class T>
    void integral(T& value, std::type_identity_t<T> min, std::type_identity_t<T> max)
    {
        value = _in.ConsumeIntegralInRange<T>(min, max);
    }
    template <class T>
    void integral(T& value)
    {
        value = _in.ConsumeIntegral<T>();
    }
    void flag(bool& value) { value = _in.ConsumeBool(); }
    // Up to `count` bytes: fewer when the data ends sooner.
    void bytes(std::vector<std::uint8_t>& value, std::size_t count)
    {
        value = _in.ConsumeBytes<std::uint8_t>(count);
    }
    void remainingBytes(std::vector<std::uint8_t>& value)
    {
        value = _in.ConsumeRemainingBytes<std::uint8_t>();
    }
    // Whether element `index` of a sequence follows, which it does while data remain; it is
    // made for the walk to fill.
    template <class T>
    bool another(std::vector<T>& items, std::size_t index)
    {
        if (_in.remaining_bytes() == 0)
            return false;
        items.resize(index + 1);
        return true;
    }

private:
    FuzzedDataProvider _in;
};

// Appends an input's fields to its data as FuzzedDataProvider reads them: numbers from the end
// of the data backwards, each in as few bytes as its range needs, most significant byte first;
// byte strings from the front.
class Writer {
public:
    template <class T>
    void integral(const T& value, std::type_identity_t<T> min, std::type_identity_t<T> max)
    {
        if (value < min || value > max)
            throw std::out_of_range(std::to_string(value) + " lies outside " +
                                    std::to_string(min) + " to " + std::to_string(max));
        const std::uint64_t range =
            static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min);
        const std::uint64_t offset =
            static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(min);
        std::size_t count = 0;
        while (count < sizeof(T) && (range >> (8 * count)) > 0)
            ++count;
        while (count-- > 0)
            _back.push_back(static_cast<std::uint8_t>(offset >> (8 * count)));
    }
    template <class T>
    void integral(const T& value)
    {
        integral(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    }
    void flag(const bool& value) { integral(static_cast<std::uint8_t>(value ? 1 : 0)); }
    void bytes(const std::vector<std::uint8_t>& value, std::size_t count)
    {
        if (value.size() > count)
            throw std::length_error(std::to_string(value.size()) + " bytes where " +
                                    std::to_string(count) + " are read");
        _front.insert(_front.end(), value.begin(), value.end());
    }
    void remainingBytes(const std::vector<std::uint8_t>& value)
    {
        _front.insert(_front.end(), value.begin(), value.end());
    }
    template <class T>
    bool another(const std::vector<T>& items, std::size_t index) const
    {
        return index < items.size();
    }

    // The input written so far.
    std::vector<std::uint8_t> data() const
    {
        std::vector<std::uint8_t> all = _front;
        all.insert(all.end(), _back.rbegin(), _back.rend());
        return all;
    }

private:
    std::vector<std::uint8_t> _front;
    std::vector<std::uint8_t> _back; // in the order they are read
};

} // namespace fuzz
