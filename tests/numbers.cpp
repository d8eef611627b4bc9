// Prints the program's own numbers as JSON on standard output, for the end-to-end tests to read
// (tests/e2e/picture.py, `Numbers`): the board's size, the picture's colours, the smallest pitch,
// the window's first title, size, position and flags, and the first delay between loop turns.
// Built from the program's headers and library, it is run once by the build, on the build's own
// platform (through its emulator where the build is a cross build), so that every check follows
// a change made in the program.

#include "app.hpp"
#include "eventloop.hpp"
#include "game.hpp"
#include "sdlui.hpp"

#include <cstdio>
#include <string>

namespace {

// `text` as a JSON string. Strings are built by appending: GCC 12 warns falsely of
// overlapping copies (-Wrestrict) in an optimised build of string concatenations.
std::string quoted(const char* text)
{
    std::string json = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '"' || *c == '\\')
            json += '\\';
        json += *c;
    }
    json += '"';
    return json;
}

// An opaque colour as [red, green, blue]: the renderer draws without blending.
std::string rgb(SDL_Color colour)
{
    std::string json = "[";
    json += std::to_string(colour.r);
    json += ", ";
    json += std::to_string(colour.g);
    json += ", ";
    json += std::to_string(colour.b);
    json += "]";
    return json;
}

} // namespace

int main()
{
    std::printf("{\n"
                "  \"board\": {\"width\": %d, \"height\": %d},\n"
                "  \"colours\": {\"background\": %s, \"live\": %s, \"grid\": %s},\n"
                "  \"minimumPitch\": %u,\n"
                "  \"window\": {\"title\": %s, \"width\": %d, \"height\": %d, \"x\": %d, "
                "\"y\": %d, \"flags\": %u},\n"
                "  \"firstDelay\": %u\n"
                "}\n",
                static_cast<int>(game::boardWidth), static_cast<int>(game::boardHeight),
                rgb(sdlui::backgroundColour).c_str(), rgb(sdlui::liveCellColour).c_str(),
                rgb(sdlui::gridLineColour).c_str(), static_cast<unsigned>(sdlui::minimumPitch),
                quoted(app::windowTitle).c_str(), app::windowWidth, app::windowHeight,
                app::windowPosition, app::windowPosition, static_cast<unsigned>(app::windowFlags),
                static_cast<unsigned>(eventloop::delay));
    return std::fflush(stdout) == 0 ? 0 : 1;
}
