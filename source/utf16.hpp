#pragma once
// Conversions between the program's UTF-8 text and the UTF-16 text of Windows' wide API. The
// program keeps all its text in UTF-8; these are the only places it changes form.

#if defined(_WIN32)
#include <string>

namespace utf16 {

// The UTF-16 form of UTF-8 text.
std::wstring fromUtf8(const std::string& text);

// The UTF-8 form of UTF-16 text.
std::string toUtf8(const std::wstring& text);

// The form of UTF-16 text in a Windows code page, such as a console's output code page.
std::string toCodePage(const std::wstring& text, unsigned codePage);

} // namespace utf16
#endif
