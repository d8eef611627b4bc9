#pragma once
// Standard error as the program's failure report sees it: the one part of the report that
// differs between systems, with one implementation per system (standard_error_posix.cpp,
// standard_error_windows.cpp).

#include <string>

namespace app {

struct StandardError {
    // Called once at process entry, before anything can open a file or a connection. Raises a
    // failure when a closed standard descriptor cannot be kept from passing to a file that the
    // program opens later.
    static void prepare();
    // Writes a line break; false when standard error cannot be written.
    static bool writeLineBreak();
    // Writes the description: in the console's code page on a console, else as UTF-8.
    static void writeDescription(const std::string& description);
    // Shows the report in a modal message box, when that is possible at all.
    static void showMessageBox(const std::string& caption, const std::string& description);
};

} // namespace app
