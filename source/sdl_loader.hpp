#pragma once
// The operating system's library loader, as the SDL facade uses it: the one part of loading
// that differs between systems, with one implementation per system (sdl_loader_posix.cpp,
// sdl_loader_windows.cpp, sdl_loader_web.cpp).

#include <filesystem>
#include <string>
#include <string_view>

namespace sdl {

struct SystemLoader {
    // Opens the library at `path`. On failure returns null and sets `reason` to why, as a user
    // can read it: the system's own text, or what a check made before loading found wrong with
    // the file.
    static void* open(const std::filesystem::path& path, std::string& reason);
    // The address of `name` in `library`, or null.
    static void* symbol(void* library, const char* name);
    // The folder that holds the running program; empty, with `reason` set, where the system
    // cannot tell.
    static std::filesystem::path programFolder(std::string& reason);
};

#if defined(_WIN32)
// The system's message for the error `code` in the user's default language, without the white
// space around it. With `file`, a message whose only inserts are %1 has the file's path in
// their place, as a loader's reason names the library; any other keeps its inserts as written,
// since what would fill them is not known.
std::string systemMessage(unsigned long code, const std::filesystem::path& file = {});
#endif

// `text` without the white space around it; the loaders' texts often end in a line break.
inline std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace sdl
