// The fuzzers' hand-made inputs, written through each fuzzer's own input format and read back
// through FuzzedDataProvider. `seeds check FOLDER` compares them with the files under fuzz/
// (the test fuzz.seeds); `seeds write FOLDER` rewrites them after a format change (README.md).

#include "tick_input.hpp"
#include "view_input.hpp"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;
using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;
using fuzz::Event;
using fuzz::Step;

// `input` as its fuzzer reads it.
template <class Input>
Bytes written(Input input)
{
    fuzz::Writer out;
    fuzz::transfer(out, input);
    return out.data();
}

// `data`, once `read` as the fuzzer reads it has given `input` again.
template <class Input, class Read>
Bytes readBack(Bytes data, const Input& input, Read read)
{
    if (!(read(data.data(), data.size()) == input))
        throw std::logic_error("an input does not read back as it was written");
    return data;
}

// Bytes from a generator whose output the C++ standard fixes, the same on every system.
Bytes randomBytes(std::mt19937& random, std::size_t count)
{
    Bytes bytes(count);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random() >> 24);
    return bytes;
}

// A view input, step by step, in the terms of what a user does.
class ViewSeed {
public:
    ViewSeed(int windowWidth, int windowHeight, fuzz::Size boards, bool large = false)
    {
        _input.large = large;
        _input.windowWidth = windowWidth;
        _input.windowHeight = windowHeight;
        _input.boards = boards;
    }

    ViewSeed& frame()
    {
        add(Step::Type::frame);
        return *this;
    }
    ViewSeed& newBoards(fuzz::Size boards)
    {
        add(Step::Type::boards).boards = boards;
        return *this;
    }
    ViewSeed& live(std::int32_t col, std::int32_t row)
    {
        Step& step = add(Step::Type::liveCell);
        step.col = col;
        step.row = row;
        return *this;
    }
    ViewSeed& stroke(std::pair<std::int32_t, std::int32_t> from,
                     std::pair<std::int32_t, std::int32_t> to, int moves)
    {
        Step& step = add(Step::Type::stroke);
        step.fromX = from.first;
        step.fromY = from.second;
        step.toX = to.first;
        step.toY = to.second;
        step.moves = moves;
        return *this;
    }
    ViewSeed& motion(std::int32_t x, std::int32_t y)
    {
        Event& motion = addEvent(Event::Type::motion);
        motion.x = x;
        motion.y = y;
        return *this;
    }
    ViewSeed& press(std::uint8_t button, std::int32_t x = 0, std::int32_t y = 0)
    {
        return this->button(true, button, x, y);
    }
    ViewSeed& release(std::uint8_t button, std::int32_t x = 0, std::int32_t y = 0)
    {
        return this->button(false, button, x, y);
    }
    // A window event, for the fuzzer's window or for the one of id `other`.
    ViewSeed& window(std::uint8_t windowEvent, std::int32_t data1, std::int32_t data2,
                     std::optional<std::uint32_t> other = std::nullopt)
    {
        Event& window = addEvent(Event::Type::window);
        window.ownWindow = !other;
        window.windowId = other.value_or(0);
        window.sizeChanged = windowEvent == SDL_WINDOWEVENT_SIZE_CHANGED;
        window.windowEvent = window.sizeChanged ? 0 : windowEvent;
        window.x = data1;
        window.y = data2;
        return *this;
    }
    ViewSeed& resize(std::int32_t width, std::int32_t height,
                     std::optional<std::uint32_t> other = std::nullopt)
    {
        return window(SDL_WINDOWEVENT_SIZE_CHANGED, width, height, other);
    }
    ViewSeed& key(SDL_Keycode key, bool down = true, std::uint16_t modifiers = 0)
    {
        Event& press = addEvent(Event::Type::key);
        press.down = down;
        press.key = key;
        press.modifiers = modifiers;
        for (std::size_t i = 0; i < fuzz::boundKeys.size(); ++i)
            if (fuzz::boundKeys[i] == key) {
                press.boundKey = true;
                press.keyIndex = i;
                press.key = 0;
            }
        return *this;
    }
    ViewSeed& quit()
    {
        addEvent(Event::Type::quit);
        return *this;
    }
    ViewSeed& raw(const Bytes& bytes)
    {
        addEvent(Event::Type::raw).bytes = bytes;
        return *this;
    }

    // The input, ended where needed by an event of no known type (0) whose other bytes make
    // the input's hash pick the scale it was made for.
    Bytes data() const
    {
        ViewSeed ended = *this;
        Bytes data = written(ended._input);
        for (std::uint64_t nonce = 0; fuzz::isLarge(data.data(), data.size()) != _input.large;
             ++nonce) {
            Bytes ending(sizeof(SDL_Event));
            for (std::size_t i = 0; i < 8; ++i)
                ending[4 + i] = static_cast<std::uint8_t>(nonce >> (8 * i));
            ended = *this;
            ended.raw(ending);
            data = written(ended._input);
        }
        return readBack(data, ended._input, fuzz::readViewInput);
    }

private:
    Step& add(Step::Type type)
    {
        _input.steps.emplace_back().type = type;
        return _input.steps.back();
    }
    Event& addEvent(Event::Type type)
    {
        Event& event = add(Step::Type::event).event;
        event.type = type;
        return event;
    }
    ViewSeed& button(bool down, std::uint8_t button, std::int32_t x, std::int32_t y)
    {
        Event& event = addEvent(Event::Type::button);
        event.down = down;
        event.button = button;
        event.x = x;
        event.y = y;
        return *this;
    }

    fuzz::ViewInput _input;
};

using Seeds = std::map<std::string, Bytes>;

// Adds the input that `write` writes as `name`, which a failure to write it names.
template <class Write>
void add(Seeds& seeds, const std::string& name, Write write)
{
    try {
        seeds[name] = write();
    } catch (const std::exception& failure) {
        throw std::runtime_error(name + ": " + failure.what());
    }
}

Seeds viewSeeds()
{
    Seeds seeds;

    // The program's own window and board, with a glider drawn by a left drag at the pitch of 6
    // and the grid shown during the drag: the two frames a large input gets at this size.
    ViewSeed s(1280, 720, {192, 108}, true);
    s.frame().press(1, 61, 31);
    for (const auto& [x, y] : Points{{65, 35}, {66, 36}, {72, 37}, {78, 37}, {78, 31}, {78, 25},
                                     {72, 25}})
        s.motion(x, y);
    s.motion(1200, 700).motion(-1, 10);
    s.frame().release(1).key(SDLK_SPACE);
    add(seeds, "program-window-drag", [&] { return s.data(); });

    // A blinker through window sizes: smaller than a pixel per cell, zero, negative, another
    // window's, beyond 2^24, and back.
    s = ViewSeed(50, 40, {7, 5});
    for (const std::int32_t col : {2, 3, 4})
        s.live(col, 2);
    s.frame().key(SDLK_SPACE).frame().frame();
    for (const auto& [w, h] :
         Points{{30, 20}, {6, 4}, {0, 0}, {-5, 7}, {64, 64}, {(1 << 24) + 1, 40}, {50, 40}})
        s.resize(w, h).frame();
    s.resize(90, 90, 12345).window(SDL_WINDOWEVENT_RESIZED, 120, 120);
    s.press(3).frame().release(3).frame();
    add(seeds, "blinker-resizes", [&] { return s.data(); });

    // Boards without cells, of one cell and of the largest small size, in a one-pixel window.
    s = ViewSeed(1, 1, {0, 5});
    s.frame().press(1).motion(0, 0).frame().release(1);
    for (const auto& [width, height] : Points{{5, 0}, {1, 1}, {24, 24}, {0, 0}, {24, 1}}) {
        s.newBoards({width, height}).frame().press(1).motion(0, 0).motion(40, 40).frame();
        s.release(1);
    }
    add(seeds, "degenerate-boards", [&] { return s.data(); });

    // Drags of both buttons over the board, the strips and off the window; a middle button, a
    // second button during a drag; the keys, bound and not.
    s = ViewSeed(64, 48, {9, 7});
    s.frame().press(1);
    for (const auto& [x, y] :
         Points{{0, 0}, {7, 6}, {63, 47}, {64, 10}, {-3, 5}, {2147483647, 3}, {20, 2147483647}})
        s.motion(x, y);
    s.press(3).motion(30, 30).frame().release(3).motion(35, 35).frame();
    s.press(2).motion(10, 10).release(2).press(3);
    for (std::int32_t x = 0; x < 64; x += 7)
        s.motion(x, x / 2);
    s.frame().release(1);
    for (const SDL_Keycode key :
         {SDLK_PLUS, SDLK_MINUS, SDLK_r, SDLK_c, SDLK_KP_PLUS, SDLK_EQUALS, SDLK_KP_MINUS, SDLK_x})
        s.key(key).key(key, false);
    s.key(SDLK_r, true, KMOD_LSHIFT).frame().key(SDLK_SPACE).frame().frame();
    s.key(SDLK_q).quit();
    add(seeds, "drags-and-keys", [&] { return s.data(); });

    // Strokes of both buttons: slow ones that leave no gaps, fast ones that do, strokes along
    // the grid's lines, into the strips and in from off the window.
    s = ViewSeed(64, 64, {12, 10});
    s.frame().press(1);
    s.stroke({0, 0}, {63, 63}, 32).stroke({0, 5}, {63, 5}, 6).stroke({-4, 30}, {40, 30}, 32);
    s.frame().release(1).press(3);
    s.stroke({60, 0}, {0, 60}, 32).stroke({5, 0}, {5, 63}, 32).stroke({128, 128}, {10, 10}, 3);
    s.frame().release(3).frame();
    add(seeds, "strokes", [&] { return s.data(); });

    // Events of any type with every other byte drawn at random: a motion, a button press and a
    // window event with their fields scrambled, and some of no known type.
    std::mt19937 random(1280720);
    s = ViewSeed(40, 40, {5, 5});
    s.frame();
    const std::optional<std::uint32_t> types[] = {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN,
                                                  SDL_WINDOWEVENT, {}, {}, {}};
    for (const std::optional<std::uint32_t>& type : types) {
        Bytes bytes = randomBytes(random, sizeof(SDL_Event));
        for (std::size_t i = 0; type && i < 4; ++i)
            bytes[i] = static_cast<std::uint8_t>(*type >> (8 * i));
        s.raw(bytes).frame();
    }
    add(seeds, "raw-events", [&] { return s.data(); });
    return seeds;
}

Seeds viewRegressions()
{
    Seeds seeds;
    // A size-changed event of 2^31 − 1 pixels each way, then a frame: cells at pitches of
    // millions of pixels crashed SDL's software renderer, which takes coordinates as float.
    ViewSeed s(50, 40, {19, 7});
    s.live(3, 2).live(18, 6).frame();
    s.resize(2147483647, 2147483647).frame();
    add(seeds, "drawing-area-near-2-pow-31", [&] { return s.data(); });

    // An event of any type as the last step, with no byte left for its contents.
    s = ViewSeed(10, 10, {3, 3});
    s.frame().raw({});
    add(seeds, "raw-event-without-bytes", [&] { return s.data(); });
    return seeds;
}

// The tick fuzzer's input for a board whose live cells are `cells`, or whose cells are `bits`.
Bytes tickSeed(std::int32_t width, std::int32_t height, int generations, const Points& cells,
               Bytes bits = {}, bool large = false)
{
    if (!cells.empty()) {
        bits.assign((static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 7) / 8,
                    0);
        for (const auto& [col, row] : cells) {
            const auto i = static_cast<std::size_t>(row * width + col);
            bits[i / 8] = static_cast<std::uint8_t>(bits[i / 8] | 1u << (i % 8));
        }
    }
    fuzz::TickInput input;
    input.large = large;
    input.width = width;
    input.height = height;
    input.generations = generations;
    input.bits = bits;
    return readBack(written(input), input, fuzz::readTickInput);
}

Seeds tickSeeds()
{
    std::mt19937 random(192108);
    const Points glider = {{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    Seeds seeds;
    add(seeds, "blinker-5x5", [&] { return tickSeed(5, 5, 4, {{1, 2}, {2, 2}, {3, 2}}); });
    add(seeds, "glider-wrapping-8x8", [&] { return tickSeed(8, 8, 32, glider); });
    add(seeds, "narrow-boards-1x7",
        [&] { return tickSeed(1, 7, 8, {{0, 1}, {0, 2}, {0, 3}, {0, 5}}); });
    add(seeds, "two-wide-2x9",
        [&] { return tickSeed(2, 9, 8, {{0, 0}, {1, 0}, {0, 4}, {1, 5}, {0, 8}}); });
    add(seeds, "empty-0x9", [&] { return tickSeed(0, 9, 3, {}); });
    add(seeds, "soup-40x37", [&] { return tickSeed(40, 37, 32, {}, randomBytes(random, 185)); });
    add(seeds, "soup-65x3", [&] { return tickSeed(65, 3, 16, {}, randomBytes(random, 25), true); });
    add(seeds, "soup-192x108",
        [&] { return tickSeed(192, 108, 8, {}, randomBytes(random, 2592), true); });
    return seeds;
}

Bytes contentsOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view mode = argc == 3 ? argv[1] : "";
    if (mode != "check" && mode != "write") {
        std::fprintf(stderr, "usage: seeds check|write FOLDER (the source tree's fuzz/)\n");
        return 2;
    }
    const fs::path folder = argv[2];
    try {
        const std::pair<fs::path, Seeds> all[] = {
            {"corpus/view", viewSeeds()},
            {"regressions/view", viewRegressions()},
            {"corpus/tick", tickSeeds()},
        };
        int differing = 0;
        for (const auto& [where, seeds] : all) {
            for (const auto& [name, data] : seeds) {
                const fs::path file = folder / where / name;
                if (mode == "write") {
                    fs::create_directories(file.parent_path());
                    std::ofstream(file, std::ios::binary)
                        .write(reinterpret_cast<const char*>(data.data()),
                               static_cast<std::streamsize>(data.size()));
                } else if (contentsOf(file) != data) {
                    std::printf("%s: not the seed as written now\n", file.c_str());
                    ++differing;
                }
            }
        }
        if (differing > 0) {
            std::printf("%d seeds differ: `seeds write %s` writes them anew\n", differing,
                        folder.c_str());
            return 1;
        }
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "seeds: %s\n", failure.what());
        return 1;
    }
}
