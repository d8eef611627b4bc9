#pragma once
// POSIX's setenv and unsetenv, with which the tests steer SDL through its environment
// variables, for Windows, which lacks them. The Windows test build includes this header in
// every test source (tests/CMakeLists.txt). _putenv_s changes the C runtime's copy of the
// environment and the process's own, so SDL2.dll sees the change whichever one it reads.

#include <cstdlib>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name))
        return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

// An empty value removes the variable.
inline int unsetenv(const char* name)
{
    return _putenv_s(name, "") == 0 ? 0 : -1;
}
