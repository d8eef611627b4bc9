#include "sdl_loader.hpp"

#include "utf16.hpp"

#include <windows.h>

namespace sdl {

namespace {

// The system's message for `code` in the user's default language, without surrounding white
// space (it ends in a line break).
std::string systemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const std::wstring wide(text ? text : L"", length);
    LocalFree(text);
    const std::string message = trimmed(utf16::toUtf8(wide));
    return message.empty() ? "system error " + std::to_string(code) : message;
}

} // namespace

// The wide form of the loader takes any folder the program may have been put in; through
// LoadLibraryA the folder would have to be expressible in the ANSI code page. Windows checks a
// library file itself and refuses a damaged one with its own reason.
void* SystemLoader::open(const std::filesystem::path& path, std::string& reason)
{
    if (HMODULE library = LoadLibraryW(path.c_str()))
        return reinterpret_cast<void*>(library);
    reason = systemMessage(GetLastError());
    return nullptr;
}

void* SystemLoader::symbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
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
