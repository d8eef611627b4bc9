#include "sdl_loader.hpp"

#include "scaled_window.hpp"
#include "utf16.hpp"

#include <windows.h>

#include <cwctype>

// Three of the entry points that the loaded SDL2 library gives are the program's own
// (scaled_window.hpp), which size the window in points and draw it in device pixels on a scaled
// screen: SDL_Init, SDL_CreateWindow and SDL_SetWindowMinimumSize. They are handed out for a
// library that has SDL's own, and call those.

namespace sdl {

namespace {

// Whether `message`, as the system gives it with its inserts left in, has inserts and all of
// them are a plain %1: %2 and later, and any insert with a format of its own (%1!d!), stand for
// values the program cannot know.
bool onlyInsertIsTheFirst(const std::wstring& message)
{
    bool any = false;
    for (std::size_t at = message.find(L'%'); at != std::wstring::npos;
         at = message.find(L'%', at + 2)) {
        if (at + 1 >= message.size() || !iswdigit(message[at + 1]))
            continue;
        const bool plainFirst = message[at + 1] == L'1' &&
                                (at + 2 >= message.size() ||
                                 (!iswdigit(message[at + 2]) && message[at + 2] != L'!'));
        if (!plainFirst)
            return false;
        any = true;
    }
    return any;
}

} // namespace

std::string systemMessage(unsigned long code, const std::filesystem::path& file)
{
    const auto format = [code](DWORD flags, const wchar_t* insert) {
        wchar_t* text = nullptr;
        DWORD_PTR inserts[] = {reinterpret_cast<DWORD_PTR>(insert)};
        const DWORD length = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | flags, nullptr, code,
            LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&text), 0,
            reinterpret_cast<va_list*>(inserts));
        const std::wstring wide(text ? text : L"", length);
        LocalFree(text);
        return wide;
    };
    std::wstring message = format(FORMAT_MESSAGE_IGNORE_INSERTS, nullptr);
    if (!file.empty() && onlyInsertIsTheFirst(message))
        message = format(FORMAT_MESSAGE_ARGUMENT_ARRAY, file.c_str());
    const std::string text = trimmed(utf16::toUtf8(message));
    return text.empty() ? "system error " + std::to_string(code) : text;
}

// The wide form of the loader takes any folder the program may have been put in; through
// LoadLibraryA the folder would have to be expressible in the ANSI code page. Windows checks a
// library file itself and refuses a damaged one with its own reason.
void* SystemLoader::open(const std::filesystem::path& path, std::string& reason)
{
    if (HMODULE library = LoadLibraryW(path.c_str()))
        return reinterpret_cast<void*>(library);
    reason = systemMessage(GetLastError(), path);
    return nullptr;
}

void* SystemLoader::symbol(void* library, const char* name)
{
    void* address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
    if (void* standIn = address ? scaledwindow::standInFor(name) : nullptr)
        return standIn;
    return address;
}

std::filesystem::path SystemLoader::programFolder(std::string& reason)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) {
            reason = "the program's own folder cannot be found: " + systemMessage(GetLastError());
            return {};
        }
        // A name that fills the whole buffer may have been cut short.
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

} // namespace sdl
