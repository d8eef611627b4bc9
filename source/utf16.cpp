/*
 * Each conversion calls Windows twice, first to measure the result, then to fill a string of that
 * size.
 */
#include "utf16.hpp"

#include <windows.h>

namespace utf16 {

std::wstring fromUtf8(const std::string& text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    // Windows reports length 0 for empty text as for a failure, and both give an empty string.
    std::wstring wide(std::size_t(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string toCodePage(const std::wstring& text, unsigned codePage)
{
    // The last two nulls are required for CP_UTF8, which toUtf8 passes; characters another code
    // page lacks become its default character.
    const int length = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr,
                                           0, nullptr, nullptr);
    std::string encoded(std::size_t(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), encoded.data(), length,
                        nullptr, nullptr);
    return encoded;
}

std::string toUtf8(const std::wstring& text)
{
    return toCodePage(text, CP_UTF8);
}

} // namespace utf16
