#pragma once
// Failure support shared by every module.
//
// Failures are raised, never returned as codes, so that the clean-ups of everything on the
// stack run while a failure unwinds, and the outermost level of the process reports it once.
// Two kinds exist and stay apart:
//  - Fatal: programming errors, above all failed assertions. Deliberately not a
//    std::exception, so that code written for recoverable failures never takes one by accident.
//  - Recoverable: rooted in std::exception (through std::runtime_error).
// Every failure remembers the source file and line it was raised at and, where the platform
// offers one, the call trace at that moment.

#include <cstdint>
#include <exception>
#if __has_include(<source_location>)
#include <source_location>
#endif
#include <stdexcept>
#include <string>
#include <string_view>

namespace failure {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// libstdc++ builds std::source_location on a compiler builtin that clang has only from release
// 15 on, and leaves it out otherwise; the C++ library of emscripten 3.1.6 has no
// <source_location> at all. For them this stand-in has the same members, made of the builtins
// that clang 14 does have; like the real one, `current()` as a default argument gives the
// caller's location.
struct SourceLocation {
    static constexpr SourceLocation
    current(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
            std::uint_least32_t line = __builtin_LINE(),
            std::uint_least32_t column = __builtin_COLUMN()) noexcept
    {
        SourceLocation where;
        where._file = file;
        where._function = function;
        where._line = line;
        where._column = column;
        return where;
    }
    constexpr const char* file_name() const noexcept { return _file; }
    constexpr const char* function_name() const noexcept { return _function; }
    constexpr std::uint_least32_t line() const noexcept { return _line; }
    constexpr std::uint_least32_t column() const noexcept { return _column; }

private:
    const char* _file = "";
    const char* _function = "";
    std::uint_least32_t _line = 0;
    std::uint_least32_t _column = 0;
};
#endif

// Where a failure was raised and the call trace at that point (empty when unavailable).
class Origin {
public:
    explicit Origin(SourceLocation where);
    const SourceLocation& where() const noexcept { return _where; }
    const std::string& trace() const noexcept { return _trace; }

private:
    SourceLocation _where;
    std::string _trace;
};

// The fatal kind. Its message is returned by what(), as for std::exception.
class Fatal : public Origin {
public:
    Fatal(std::string message, SourceLocation where);
    virtual ~Fatal() = default;
    virtual const char* what() const noexcept { return _message.c_str(); }

private:
    std::string _message;
};

// A precondition, postcondition or invariant that does not hold.
class AssertionFailure : public Fatal {
public:
    AssertionFailure(std::string_view condition, SourceLocation where);
};

// The recoverable kind.
class Recoverable : public std::runtime_error, public Origin {
public:
    Recoverable(const std::string& message, SourceLocation where);
};

// Raises AssertionFailure naming `condition` unless `holds`. The default argument makes the
// location the caller's line.
inline void check(bool holds, const char* condition,
                  SourceLocation where = SourceLocation::current())
{
    if (!holds) [[unlikely]]
        throw AssertionFailure(condition, where);
}

// The call trace of the calling thread for a failure being made, one frame a line, starting
// at the function that raised it at `raisedAt`: the frames that make the failure are left out.
// Function names are readable where the binary exports them; empty where no trace can be taken.
std::string captureTrace(const SourceLocation& raisedAt);

// The readable name of a type as the compiler mangled it in `mangled`.
std::string typeName(const char* mangled);

// The full description of a failure: type name, source file and line, message, call trace,
// and any failure nested inside it in the same form. Never throws.
std::string describe(std::exception_ptr failure) noexcept;

// The type name of a failure, as used for a report's caption. Never throws.
std::string typeNameOf(std::exception_ptr failure) noexcept;

} // namespace failure

// Assertions stay active in every build: a broken contract is raised like any other failure.
#define LIFE_ASSERT(condition) ::failure::check(static_cast<bool>(condition), #condition)
