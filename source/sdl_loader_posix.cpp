#include "sdl_loader.hpp"

#include "scaled_window.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

namespace sdl {

namespace {

// An open file descriptor, closed at the end of the scope.
class OpenFile {
public:
    explicit OpenFile(const char* path) : _fd(::open(path, O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile()
    {
        if (_fd != -1)
            ::close(_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return _fd; }

    // Reads `size` bytes at `offset` into `into`; false when the file holds fewer.
    bool readAt(void* into, std::size_t size, std::uint64_t offset) const
    {
        auto* bytes = static_cast<char*>(into);
        while (size > 0) {
            const ssize_t got = ::pread(_fd, bytes, size, off_t(offset));
            if (got <= 0)
                return false;
            bytes += got;
            size -= std::size_t(got);
            offset += std::uint64_t(got);
        }
        return true;
    }

private:
    int _fd;
};

// Why a file of `size` bytes cannot hold the `length` bytes at `offset` that its headers
// promise, or empty when it holds them. An end beyond the largest 64-bit number, where the sum
// wraps around, is reported as lying past that number, not at the small one the sum wraps to.
std::string cutShort(std::uint64_t size, std::uint64_t offset, std::uint64_t length)
{
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    const bool wraps = length > largest - offset;
    if (!wraps && offset + length <= size)
        return {};
    return "the file is truncated: it holds " + std::to_string(size) +
           " bytes, but its contents reach " +
           (wraps ? "past byte " + std::to_string(largest)
                  : "to byte " + std::to_string(offset + length));
}

// What is wrong with the library file at `path` that would make the system's loader fail
// unsafely, or empty when nothing is. The loader maps each loadable segment of the file into
// memory; a segment that lies past the end of a truncated file is mapped all the same, and the
// process dies of a bus error as soon as the loader reads it, and one whose end lies past 2^64
// crashes the loader. Everything else is left to the loader, which refuses it safely with its
// own reason: files it cannot open, files that are not ELF files of this program's own class
// and byte order, and headers without program headers or with entries of another size.
std::string problemWithElfFile(const std::filesystem::path& path)
{
    const OpenFile file(path.c_str());
    struct stat status {};
    if (file.fd() == -1 || ::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    const auto size = std::uint64_t(status.st_size);

    unsigned char ident[EI_NIDENT];
    if (!file.readAt(ident, sizeof ident, 0) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return {};
    const unsigned char ownClass = sizeof(ElfW(Addr)) == 8 ? ELFCLASS64 : ELFCLASS32;
    const unsigned char ownData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB
                                                                             : ELFDATA2MSB;
    if (ident[EI_CLASS] != ownClass || ident[EI_DATA] != ownData)
        return {};

    ElfW(Ehdr) header;
    if (const std::string reason = cutShort(size, 0, sizeof header); !reason.empty())
        return reason;
    if (!file.readAt(&header, sizeof header, 0) || header.e_phnum == 0 ||
        header.e_phentsize != sizeof(ElfW(Phdr)))
        return {};
    const std::uint64_t headersSize = std::uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
    if (const std::string reason = cutShort(size, header.e_phoff, headersSize); !reason.empty())
        return reason;

    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!file.readAt(segments.data(), headersSize, header.e_phoff))
        return {};
    for (const ElfW(Phdr)& segment : segments) {
        if (segment.p_type != PT_LOAD)
            continue;
        if (const std::string reason = cutShort(size, segment.p_offset, segment.p_filesz);
            !reason.empty())
            return reason;
    }
    return {};
}

} // namespace

void* SystemLoader::open(const std::filesystem::path& path, std::string& reason)
{
    // A name without a folder is looked for by the loader's own search, which the program
    // cannot follow; a file named by its path is checked first.
    if (path.has_parent_path()) {
        reason = problemWithElfFile(path);
        if (!reason.empty())
            return nullptr;
    }
    if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
        return library;
    const char* text = dlerror();
    reason = text ? text : "unknown reason";
    return nullptr;
}

// Three of the library's entry points are the program's own (scaled_window.hpp), which size the
// window in points and draw it in device pixels on a scaled Wayland desktop, and call SDL's.
void* SystemLoader::symbol(void* library, const char* name)
{
    void* address = dlsym(library, name);
    if (void* standIn = address ? scaledwindow::standInFor(name) : nullptr)
        return standIn;
    return address;
}

std::filesystem::path SystemLoader::programFolder(std::string& reason)
{
    // Linux names the running program's file only through /proc, which may not be mounted.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        reason = "the program's own folder cannot be found (/proc/self/exe: " + error.message() +
                 ")";
        return {};
    }
    return program.parent_path();
}

} // namespace sdl
