#include "failure.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

// Functions that raise failures, outside any unnamed namespace and never inlined, so that a
// call trace can name them.
namespace traced {

// A failure type of another module: its constructor, too, only makes the failure.
class Derived : public failure::Recoverable {
public:
    explicit Derived(failure::SourceLocation where = failure::SourceLocation::current())
        : failure::Recoverable("derived", where)
    {
    }
    explicit Derived(const std::string& message,
                     failure::SourceLocation where = failure::SourceLocation::current())
        : failure::Recoverable(message, where)
    {
    }
};

[[gnu::noinline]] void raiseRecoverable()
{
    throw failure::Recoverable("recoverable", failure::SourceLocation::current());
}

[[gnu::noinline]] void raiseAssertion()
{
    LIFE_ASSERT(1 + 1 == 3);
}

[[gnu::noinline]] void raiseDerived()
{
    throw Derived();
}

// Constructors that raise: the first frame is the constructor itself, whatever the compiler
// calls it where it raises and whatever the demangler calls it in the trace.
struct Raiser {
    [[gnu::noinline]] Raiser() { throw Derived(); }
    [[gnu::noinline]] explicit Raiser(const std::string& text) { throw Derived(text); }
};

template <class T>
struct TemplateRaiser {
    [[gnu::noinline]] TemplateRaiser() { throw Derived(); }
};

// A function named as its namespace reads like a constructor in a trace, like the frames that
// make a failure; only its name as the compiler gives it where it raises, with a result type,
// tells that it raised.
namespace raise {
[[gnu::noinline]] int raise()
{
    throw Derived();
}
} // namespace raise

} // namespace traced

namespace {

TEST(failure, kindsStayApart)
{
    static_assert(!std::is_base_of_v<std::exception, failure::Fatal>);
    static_assert(std::is_base_of_v<failure::Fatal, failure::AssertionFailure>);
    static_assert(std::is_base_of_v<std::exception, failure::Recoverable>);
    // A handler for recoverable failures must not take an assertion failure.
    bool takenAsRecoverable = false;
    try {
        try {
            LIFE_ASSERT(1 + 1 == 3);
        } catch (const std::exception&) {
            takenAsRecoverable = true;
        }
    } catch (const failure::AssertionFailure&) {
    }
    EXPECT_FALSE(takenAsRecoverable);
}

TEST(failure, assertionCarriesConditionFileAndLine)
{
    const auto expectedLine = __LINE__ + 2;
    try {
        LIFE_ASSERT(2 < 1);
        FAIL() << "expected an assertion failure";
    } catch (const failure::AssertionFailure& failed) {
        EXPECT_STREQ("assertion failed: 2 < 1", failed.what());
        EXPECT_EQ(expectedLine, failed.where().line());
        // Relative to the source folder: no report holds the folder the program was built in.
        EXPECT_STREQ("tests/failure_test.cpp", failed.where().file_name());
    }
}

TEST(failure, assertionThatHoldsRaisesNothing)
{
    EXPECT_NO_THROW(LIFE_ASSERT(1 < 2));
}

TEST(failure, describeNamesTypeLocationAndMessage)
{
    const auto where = failure::SourceLocation::current();
    const auto report =
        failure::describe(std::make_exception_ptr(failure::Recoverable("the message", where)));
    EXPECT_EQ(0u, report.find("failure::Recoverable\n")) << report;
    EXPECT_NE(report.find("\n  at tests/failure_test.cpp:" + std::to_string(where.line()) + '\n'),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("the message"), std::string::npos) << report;
}

TEST(failure, describeFollowsNestedFailures)
{
    std::exception_ptr caught;
    try {
        try {
            throw std::out_of_range("inner index");
        } catch (...) {
            std::throw_with_nested(
                failure::Recoverable("outer", failure::SourceLocation::current()));
        }
    } catch (...) {
        caught = std::current_exception();
    }
    const auto report = failure::describe(caught);
    const auto outer = report.find("outer");
    const auto inner = report.find("caused by std::out_of_range\n  inner index");
    ASSERT_NE(outer, std::string::npos) << report;
    ASSERT_NE(inner, std::string::npos) << report;
    EXPECT_LT(outer, inner) << report;
}

TEST(failure, describeAndTypeNameOfEveryKind)
{
    struct Case {
        std::exception_ptr failure;
        std::string typeName;
    };
    const Case cases[] = {
        {std::make_exception_ptr(
             failure::AssertionFailure("x", failure::SourceLocation::current())),
         "failure::AssertionFailure"},
        {std::make_exception_ptr(std::out_of_range("vector index")), "std::out_of_range"},
        {std::make_exception_ptr(42), "unknown failure"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.typeName, failure::typeNameOf(c.failure));
        EXPECT_EQ(0u, failure::describe(c.failure).find(c.typeName))
            << failure::describe(c.failure);
    }
}

TEST(failure, emptyMessageGivesNoBlankLine)
{
    const auto report = failure::describe(
        std::make_exception_ptr(failure::Recoverable("", failure::SourceLocation::current())));
    EXPECT_EQ(std::string::npos, report.find("\n\n")) << report;
    EXPECT_EQ(std::string::npos, report.find("\n  \n")) << report;
}

#if defined(__GLIBC__)
TEST(failure, callTraceIsTakenWhereThePlatformHasOne)
{
    const failure::Recoverable raised("x", failure::SourceLocation::current());
    EXPECT_FALSE(raised.trace().empty());
}

// The trace of what `raise` raised, one frame a line.
template <class Failure, class Raise>
std::vector<std::string> traceOf(Raise raise)
{
    std::vector<std::string> frames;
    try {
        raise();
    } catch (const Failure& failed) {
        const std::string& trace = failed.trace();
        for (std::size_t start = 0, end; start < trace.size(); start = end + 1) {
            end = trace.find('\n', start);
            frames.push_back(trace.substr(start, end - start));
        }
    }
    return frames;
}

TEST(failure, callTraceStartsWhereTheFailureWasRaisedWithReadableNames)
{
    struct Case {
        std::string function; // as the first frame names it
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {"traced::raiseRecoverable()", traceOf<failure::Recoverable>(traced::raiseRecoverable)},
        {"traced::raiseAssertion()", traceOf<failure::AssertionFailure>(traced::raiseAssertion)},
        {"traced::raiseDerived()", traceOf<traced::Derived>(traced::raiseDerived)},
        {"traced::Raiser::Raiser()", traceOf<traced::Derived>([] { traced::Raiser(); })},
        {"traced::Raiser::Raiser(" + failure::typeName(typeid(std::string).name()) + " const&)",
         traceOf<traced::Derived>([] { traced::Raiser(std::string("text")); })},
        {"traced::TemplateRaiser<int>::TemplateRaiser()",
         traceOf<traced::Derived>([] { traced::TemplateRaiser<int>(); })},
        {"traced::raise::raise()", traceOf<traced::Derived>(traced::raise::raise)},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.frames.empty()) << c.function;
        std::string all;
        for (const std::string& frame : c.frames)
            all += frame + '\n';
        EXPECT_NE(std::string::npos, c.frames[0].find("(" + c.function + "+0x"))
            << "expected the first frame in " << c.function << ", the trace:\n" << all;
        // Mangled names start with _Z; the failure module's own frames are left out.
        EXPECT_EQ(std::string::npos, all.find("(_Z")) << all;
        EXPECT_EQ(std::string::npos, all.find("(failure::")) << all;
    }
}
#endif

} // namespace
