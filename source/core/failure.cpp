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

Origin::Origin(SourceLocation where) : _where(where), _trace(captureTrace(where)) {}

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

// One line of a call trace, "binary(function+0x1f) [0x…]", with the function's name made
// readable where the binary gives one; `function` is that name, or empty.
struct Frame {
    std::string text;
    std::string function;
};

Frame frameOf(const std::string& line)
{
    const auto open = line.find('(');
    const auto plus = line.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
        return {line, {}};
    std::string function = typeName(line.substr(open + 1, plus - open - 1).c_str());
    return {line.substr(0, open + 1) + function + line.substr(plus), function};
}

// The function's own name, without its scope and parameters: "b" for "a::b(int)".
std::string_view ownName(std::string_view function)
{
    const std::string_view name = function.substr(0, function.find('('));
    const auto scope = name.rfind("::");
    return scope == std::string_view::npos ? name : name.substr(scope + 2);
}

// Whether `function` is a constructor: "a::Type::Type(…)" or "a::Type<…>::Type(…)".
bool isConstructor(std::string_view function)
{
    const std::string_view name = function.substr(0, function.find('('));
    const auto scope = name.rfind("::");
    if (scope == std::string_view::npos)
        return false;
    const std::string_view own = name.substr(scope + 2);
    std::string_view type = name.substr(0, scope);
    const auto outer = type.rfind("::");
    if (outer != std::string_view::npos)
        type.remove_prefix(outer + 2);
    type = type.substr(0, type.find('<'));
    return !own.empty() && own == type;
}

// The qualified name of `function` alone, without template arguments, parameters or result
// type. A constructor of a class template with a `const std::string&` parameter is
// "a::B<int>::B(std::__cxx11::basic_string<…> const&)" to the demangler and
// "a::B<T>::B(const std::string&) [with T = int; …]" to the compiler where it raises; both give
// "a::B::B".
std::string qualifiedName(std::string_view function)
{
    std::string name;
    int depth = 0;
    for (const char c : function) {
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (depth == 0 && c == '(')
            break;
        else if (depth == 0)
            name += c;
    }
    const auto space = name.rfind(' ');
    return space == std::string::npos ? name : name.substr(space + 1);
}

// Whether `function` is the one that raised at `raisedAt`. The compiler names it there in its
// own way, with the parameters as written and perhaps a result type, or, without
// std::source_location, by its own name alone.
bool raisedIn(std::string_view function, const SourceLocation& raisedAt)
{
    const std::string raising = qualifiedName(raisedAt.function_name());
    return raising == qualifiedName(function) || raising == ownName(function);
}

} // namespace
#endif

std::string captureTrace([[maybe_unused]] const SourceLocation& raisedAt)
{
#if defined(__GLIBC__)
    void* frames[64];
    const int count = backtrace(frames, 64);
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count),
                                                         &std::free);
    if (!symbols)
        return {};
    // Frame 0 is this function. The frames after it that make the failure (the failure
    // module's own functions and the constructors of the failure and its bases) say nothing
    // about it: the trace starts at the function that raised it.
    int first = 1;
    for (; first < count; ++first) {
        const Frame frame = frameOf(symbols.get()[first]);
        const bool makesTheFailure =
            frame.function.starts_with("failure::") || isConstructor(frame.function);
        if (frame.function.empty() || !makesTheFailure || raisedIn(frame.function, raisedAt))
            break;
    }
    std::string trace;
    for (int i = first; i < count; ++i)
        trace += "    " + frameOf(symbols.get()[i]).text + '\n';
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
