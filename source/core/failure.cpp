#include "failure.hpp"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif
#if defined(__GLIBC__)
#include <execinfo.h>
#endif

namespace failure {

Origin::Origin(SourceLocation where) : _where(where), _trace(captureTrace()) {}

Fatal::Fatal(std::string message, SourceLocation where)
    : Origin(where), _message(std::move(message))
{
}

AssertionFailure::AssertionFailure(std::string_view condition, SourceLocation where)
    : Fatal("assertion failed: " + std::string(condition), where)
{
}

Recoverable::Recoverable(const std::string& message, SourceLocation where)
    : std::runtime_error(message), Origin(where)
{
}

std::string typeName(const char* mangled)
{
#if defined(__GNUG__)
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
#else
    return mangled;
#endif
}

#if defined(__GLIBC__)
namespace {

// Turns "binary(mangled+0x1f) [0x…]" into "binary(readable+0x1f) [0x…]" where it can.
std::string readableFrame(const std::string& frame)
{
    const auto open = frame.find('(');
    const auto plus = frame.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
        return frame;
    const std::string symbol = frame.substr(open + 1, plus - open - 1);
    return frame.substr(0, open + 1) + typeName(symbol.c_str()) + frame.substr(plus);
}

} // namespace
#endif

std::string captureTrace()
{
#if defined(__GLIBC__)
    void* frames[64];
    const int count = backtrace(frames, 64);
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count),
                                                         &std::free);
    if (!symbols)
        return {};
    std::string trace;
    // Frame 0 is this function and frame 1 the failure's constructor: neither says anything.
    for (int i = 2; i < count; ++i)
        trace += "    " + readableFrame(symbols.get()[i]) + '\n';
    return trace;
#else
    return {};
#endif
}

namespace {

void describeOne(std::string& out, const std::string& type, const Origin* origin,
                 const char* message, const std::nested_exception* nested);

void describeInto(std::string& out, const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Fatal& fatal) {
        describeOne(out, typeName(typeid(fatal).name()), &fatal, fatal.what(),
                    dynamic_cast<const std::nested_exception*>(&fatal));
    } catch (const std::exception& exception) {
        describeOne(out, typeName(typeid(exception).name()),
                    dynamic_cast<const Origin*>(&exception), exception.what(),
                    dynamic_cast<const std::nested_exception*>(&exception));
    } catch (...) {
        out += "unknown failure (a thrown value of a type the program does not know)\n";
    }
}

void describeOne(std::string& out, const std::string& type, const Origin* origin,
                 const char* message, const std::nested_exception* nested)
{
    out += type + '\n';
    if (origin) {
        out += "  at ";
        out += origin->where().file_name();
        out += ':' + std::to_string(origin->where().line()) + '\n';
    }
    if (message && *message) {
        out += "  ";
        out += message;
        out += '\n';
    }
    if (origin && !origin->trace().empty())
        out += "  call trace:\n" + origin->trace();
    if (nested && nested->nested_ptr()) {
        out += "caused by ";
        describeInto(out, nested->nested_ptr());
    }
}

} // namespace

std::string describe(std::exception_ptr failure) noexcept
{
    try {
        std::string out;
        describeInto(out, failure);
        return out;
    } catch (...) {
        return "failure (no description could be made)\n";
    }
}

std::string typeNameOf(std::exception_ptr failure) noexcept
{
    try {
        try {
            std::rethrow_exception(failure);
        } catch (const Fatal& fatal) {
            return typeName(typeid(fatal).name());
        } catch (const std::exception& exception) {
            return typeName(typeid(exception).name());
        } catch (...) {
            return "unknown failure";
        }
    } catch (...) {
        return "failure";
    }
}

} // namespace failure
