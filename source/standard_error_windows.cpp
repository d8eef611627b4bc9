#include "standard_error.hpp"

#include "utf16.hpp"

#include <windows.h>

namespace app {

namespace {

bool writeAll(HANDLE handle, const std::string& bytes)
{
    DWORD written = 0;
    return WriteFile(handle, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

} // namespace

// A Windows process without standard error has no handle for it, or one whose writes fail;
// unlike a closed descriptor, neither can pass to a file the program opens later.
void StandardError::prepare() {}

bool StandardError::writeLineBreak()
{
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && writeAll(handle, "\n");
}

void StandardError::writeDescription(const std::string& description)
{
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode)) {
        writeAll(handle, description);
        return;
    }
    writeAll(handle, utf16::toCodePage(utf16::fromUtf8(description), GetConsoleOutputCP()));
}

void StandardError::showMessageBox(const std::string& caption, const std::string& description)
{
    MessageBoxW(nullptr, utf16::fromUtf8(description).c_str(), utf16::fromUtf8(caption).c_str(),
                MB_OK | MB_ICONERROR);
}

} // namespace app
