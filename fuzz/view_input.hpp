#pragma once
// The view fuzzer's input: a window's size, boards' size, then up to 1000 steps (events,
// strokes, frames, new boards, live cells). One input in 256, picked by the top byte of its
// FNV-1a hash so that its mutations are mostly small, has a large window, boards and positions.

#include "input.hpp"

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

// The sizes an input works at: the largest window and board side, and how far from the
// window's corner positions and sizes mostly lie.
struct Scale {
    int windowWidth;
    int windowHeight;
    std::int32_t boardSide;
    std::int32_t reach;
};

inline constexpr Scale smallScale{64, 64, 24, 128};
inline constexpr Scale largeScale{1600, 1000, 300, 2048};

// Whether an input is large: the top byte of its FNV-1a hash is 0.
inline bool isLarge(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash >> 24 == 0;
}

// The keys the keyboard handler acts on, which a key event names by their index.
inline constexpr std::array<SDL_Keycode, 9> boundKeys = {
    SDLK_SPACE, SDLK_PLUS, SDLK_MINUS, SDLK_c, SDLK_r, SDLK_q, SDLK_KP_PLUS, SDLK_EQUALS,
    SDLK_KP_MINUS};

struct Event {
    enum class Type { motion, button, window, key, quit, raw };
    Type type = Type::motion;
    bool down = false;       // a button or key pressed, not released
    bool ownWindow = true;   // for the fuzzer's own window, not `windowId`
    std::uint32_t windowId = 0;
    std::uint8_t button = 0;
    bool sizeChanged = false; // a window event of a new size, not `windowEvent`
    std::uint8_t windowEvent = 0;
    std::int32_t x = 0;       // the pointer's position, or a window event's two numbers
    std::int32_t y = 0;
    bool boundKey = false;    // the key `boundKeys[keyIndex]`, not `key`
    std::size_t keyIndex = 0;
    SDL_Keycode key = 0;
    std::uint16_t modifiers = 0;
    std::vector<std::uint8_t> bytes; // of an event of any type, at most an SDL_Event's
    friend bool operator==(const Event&, const Event&) = default;
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Step {
    enum class Type { event, stroke, frame, boards, liveCell };
    Type type = Type::event;
    Event event;
    std::int32_t fromX = 0; // a stroke from (fromX, fromY) to (toX, toY) in `moves` motions
    std::int32_t fromY = 0;
    std::int32_t toX = 0;
    std::int32_t toY = 0;
    int moves = 1;
    Size boards;            // the new boards' size
    std::int32_t col = 0;   // the live cell, on boards of at least one cell
    std::int32_t row = 0;
    friend bool operator==(const Step&, const Step&) = default;
};

struct ViewInput {
    bool large = false; // told by the hash of all the input's bytes, not read as a field
    int windowWidth = 1;
    int windowHeight = 1;
    Size boards;
    std::vector<Step> steps;
    friend bool operator==(const ViewInput&, const ViewInput&) = default;

    const Scale& scale() const { return large ? largeScale : smallScale; }
};

inline constexpr std::size_t maximumSteps = 1000;

template <class Io>
void transferPosition(Io& io, std::int32_t& value, const Scale& scale)
{
    const std::int32_t nearest = -scale.reach / 32;
    bool anywhere = value < nearest || value > scale.reach;
    io.flag(anywhere);
    if (anywhere)
        io.integral(value);
    else
        io.integral(value, nearest, scale.reach);
}

template <class Io>
void transferWindow(Io& io, Event& event)
{
    io.flag(event.ownWindow);
    if (!event.ownWindow)
        io.integral(event.windowId);
}

// An event's type is read as a number from 0 to 6, motion from two of them.
template <class Io>
void transfer(Io& io, Event& event, const Scale& scale)
{
    using Type = Event::Type;
    int kind = event.type == Type::motion ? 0 : static_cast<int>(event.type) + 1;
    io.integral(kind, 0, 6);
    event.type = kind <= 1 ? Type::motion : static_cast<Type>(kind - 1);
    switch (event.type) {
    case Type::motion:
        transferWindow(io, event);
        transferPosition(io, event.x, scale);
        transferPosition(io, event.y, scale);
        break;
    case Type::button:
        io.flag(event.down);
        transferWindow(io, event);
        io.integral(event.button);
        transferPosition(io, event.x, scale);
        transferPosition(io, event.y, scale);
        break;
    case Type::window:
        transferWindow(io, event);
        io.flag(event.sizeChanged);
        if (!event.sizeChanged)
            io.integral(event.windowEvent);
        transferPosition(io, event.x, scale);
        transferPosition(io, event.y, scale);
        break;
    case Type::key:
        io.flag(event.down);
        transferWindow(io, event);
        io.flag(event.boundKey);
        if (event.boundKey)
            io.integral(event.keyIndex, 0, boundKeys.size() - 1);
        else
            io.integral(event.key);
        io.integral(event.modifiers);
        break;
    case Type::quit:
        break;
    case Type::raw:
        io.bytes(event.bytes, sizeof(SDL_Event));
        break;
    }
}

// A step's type is read as a number from 0 to 31: an event from 26 of them, a stroke and a
// frame from two each.
template <class Io>
void transfer(Io& io, Step& step, const Scale& scale, const Size& boards)
{
    using Type = Step::Type;
    constexpr int kinds[] = {0, 26, 28, 30, 31}; // the first number of each type
    int kind = kinds[static_cast<int>(step.type)];
    io.integral(kind, 0, 31);
    step.type = kind == 31 ? Type::liveCell
                : kind == 30 ? Type::boards
                : kind >= 28 ? Type::frame
                : kind >= 26 ? Type::stroke
                             : Type::event;
    switch (step.type) {
    case Type::event:
        transfer(io, step.event, scale);
        break;
    case Type::stroke:
        transferPosition(io, step.fromX, scale);
        transferPosition(io, step.fromY, scale);
        transferPosition(io, step.toX, scale);
        transferPosition(io, step.toY, scale);
        io.integral(step.moves, 1, 32);
        break;
    case Type::frame:
        break;
    case Type::boards:
        io.integral(step.boards.width, 0, scale.boardSide);
        io.integral(step.boards.height, 0, scale.boardSide);
        break;
    case Type::liveCell:
        if (boards.width > 0 && boards.height > 0) {
            io.integral(step.col, 0, boards.width - 1);
            io.integral(step.row, 0, boards.height - 1);
        }
        break;
    }
}

// The input's scale is set beforehand: it is no field of the input.
template <class Io>
void transfer(Io& io, ViewInput& input)
{
    const Scale& scale = input.scale();
    io.integral(input.windowWidth, 1, scale.windowWidth);
    io.integral(input.windowHeight, 1, scale.windowHeight);
    io.integral(input.boards.width, 0, scale.boardSide);
    io.integral(input.boards.height, 0, scale.boardSide);
    Size boards = input.boards;
    for (std::size_t i = 0; i < maximumSteps && io.another(input.steps, i); ++i) {
        Step& step = input.steps[i];
        transfer(io, step, scale, boards);
        if (step.type == Step::Type::boards)
            boards = step.boards;
    }
}

inline ViewInput readViewInput(const std::uint8_t* data, std::size_t size)
{
    ViewInput input;
    input.large = isLarge(data, size);
    Reader in(data, size);
    transfer(in, input);
    return input;
}

} // namespace fuzz
