#include "standard_error.hpp"

#include "failure.hpp"
#include "sdl.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace app {

namespace {

// Whether standard error was open when the process started.
bool standardErrorOpen = true;

bool isClosed(int fd)
{
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// Opens /dev/null on `fd`, which is closed. The standard descriptors below it are open by now,
// and `open` takes the lowest number that is free: `fd` itself.
void park(int fd, const char* name)
{
    const int parked = open("/dev/null", O_RDWR);
    if (parked == -1)
        throw failure::Recoverable(std::string(name) +
                                       " is closed, and /dev/null cannot be opened in its place: " +
                                       std::strerror(errno),
                                   failure::SourceLocation::current());
    LIFE_ASSERT(parked == fd);
}

} // namespace

void StandardError::prepare()
{
    // A closed standard descriptor would let the next file or connection the program opens
    // take its number: the report, or a library's diagnostics, would then be written into
    // that, such as the connection to the display. Each closed one is parked on /dev/null, and
    // the report remembers that it has no standard error to go to.
    const std::pair<int, const char*> descriptors[] = {{STDIN_FILENO, "standard input"},
                                                       {STDOUT_FILENO, "standard output"},
                                                       {STDERR_FILENO, "standard error"}};
    for (const auto& [fd, name] : descriptors) {
        if (!isClosed(fd))
            continue;
        if (fd == STDERR_FILENO)
            standardErrorOpen = false;
        park(fd, name);
    }
    // A report written into a pipe that nobody reads must fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
}

bool StandardError::writeLineBreak()
{
    return standardErrorOpen && std::fputs("\n", stderr) >= 0 && std::fflush(stderr) == 0;
}

void StandardError::writeDescription(const std::string& description)
{
    std::fputs(description.c_str(), stderr);
    std::fflush(stderr);
}

void StandardError::showMessageBox(const std::string& caption, const std::string& description)
{
    if (sdl::_isLoaded())
        sdl::api().SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(),
                                            description.c_str(), nullptr);
}

} // namespace app
