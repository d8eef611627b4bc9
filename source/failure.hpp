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

#include <exception>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace failure {

// Where a failure was raised and the call trace at that point (empty when unavailable).
class Origin {
public:
    explicit Origin(std::source_location where);
    const std::source_location& where() const noexcept { return _where; }
    const std::string& trace() const noexcept { return _trace; }

private:
    std::source_location _where;
    std::string _trace;
};

// The fatal kind. Its message is returned by what(), as for std::exception.
class Fatal : public Origin {
public:
    Fatal(std::string message, std::source_location where);
    virtual ~Fatal() = default;
    virtual const char* what() const noexcept { return _message.c_str(); }

private:
    std::string _message;
};

// A precondition, postcondition or invariant that does not hold.
class AssertionFailure : public Fatal {
public:
    AssertionFailure(std::string_view condition, std::source_location where);
};

// The recoverable kind.
class Recoverable : public std::runtime_error, public Origin {
public:
    Recoverable(const std::string& message, std::source_location where);
};

// Raises AssertionFailure naming `condition` unless `holds`. The default argument makes the
// location the caller's line.
inline void check(bool holds, const char* condition,
                  std::source_location where = std::source_location::current())
{
    if (!holds) [[unlikely]]
        throw AssertionFailure(condition, where);
}

// The call trace of the calling thread, one frame a line; empty where none can be taken.
std::string captureTrace();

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
