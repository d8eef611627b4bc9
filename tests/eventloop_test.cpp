// Tests of the event loop against the real SDL2 library on its headless dummy video
// driver, with events put in SDL's queue by SDL_PushEvent, which only the tests call.
//
// The registries and `delay` belong to a thread and only grow, so every test runs its loop on a
// new std::thread: it starts with empty registries and `delay` at 50, whatever ran before in
// the same process. SDL is initialised on that thread and shut down before it ends, which also
// empties SDL's event queue for the next test.

#include "eventloop.hpp"

#include "fresh_thread.hpp"
#include "headless_sdl.hpp"
#include "loaded_sdl.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Runs `body` on a new thread with SDL initialised there, and shut down after it.
template <class Body>
void onLoopThread(Body&& body)
{
    onFreshThread([&] {
        const Session session;
        body();
    });
}

// Puts a user event carrying `code` in SDL's queue.
void push(int code)
{
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    event.user.code = code;
    ASSERT_EQ(1, testApi().SDL_PushEvent(&event));
}

// Takes every event from SDL's queue; returns the codes of the user events among them.
std::vector<int> drainQueue()
{
    std::vector<int> codes;
    SDL_Event event{};
    while (sdl::api().SDL_PollEvent(&event) != 0)
        if (event.type == SDL_USEREVENT)
            codes.push_back(event.user.code);
    return codes;
}

// What a handler logs: its name, then the event's code for a user event, else its type. Made by
// appending: for "A" + a string, GCC 12 warns at -O3 of an overlap that cannot happen
// (-Wrestrict).
std::string logEntry(std::string_view handler, const SDL_Event& event)
{
    std::string entry(handler);
    if (event.type != SDL_USEREVENT)
        entry += "type ";
    entry += std::to_string(event.type == SDL_USEREVENT ? std::int64_t(event.user.code)
                                                        : std::int64_t(event.type));
    return entry;
}

template <class Call>
Clock::duration timed(Call&& call)
{
    const auto start = Clock::now();
    call();
    return Clock::now() - start;
}

long long ms(Clock::duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

// A failure of the test's own, passed through `run` untouched.
struct TaskFailure {
    int id;
};

// Two handlers, A and B, and a task that ends the run, registered in that order; each logs
// what it is called with. A raises after logging while `fail` is set.
struct LoggedCallables {
    bool exit = false;
    bool fail = false;
    std::vector<std::string> log;

    void a(const SDL_Event& event)
    {
        log.push_back(logEntry("A", event));
        LIFE_ASSERT(!fail);
    }
    void b(const SDL_Event& event) { log.push_back(logEntry("B", event)); }
    void task()
    {
        log.push_back("task");
        exit = true;
    }

    void registerAll()
    {
        eventloop::addEventHandler(eventloop::handler<&LoggedCallables::a>(*this));
        eventloop::addEventHandler(eventloop::handler<&LoggedCallables::b>(*this));
        eventloop::addRunTask(eventloop::task<&LoggedCallables::task>(*this));
    }
};

// ---------------------------------------------------------------------------------------------

TEST(eventloop, newThreadStartsWithDelay50)
{
    onFreshThread([] { EXPECT_EQ(50u, eventloop::delay); });
}

TEST(eventloop, emptyTaskRegistryReturnsAtOnceWithoutPollingOrSleeping)
{
    onLoopThread([] {
        bool exit = false;
        int calls = 0;
        // Should run poll wrongly, the handler ends it after one turn instead of never.
        auto handler = [&](const SDL_Event&) {
            ++calls;
            exit = true;
        };
        eventloop::addEventHandler(eventloop::handler(handler));
        eventloop::delay = 3000;
        push(7);
        const auto took = timed([&] { eventloop::run(&exit); });
        EXPECT_LT(ms(took), 1000) << "run slept";
        EXPECT_EQ(0, calls);
        EXPECT_EQ(std::vector<int>{7}, drainQueue()) << "run polled the queue";
        EXPECT_EQ(3000u, eventloop::delay);
    });
}

TEST(eventloop, flagAlreadySetReturnsAtOnce)
{
    onLoopThread([] {
        int handled = 0;
        int ran = 0;
        auto handler = [&](const SDL_Event&) { ++handled; };
        auto task = [&] { ++ran; };
        eventloop::addEventHandler(eventloop::handler(handler));
        eventloop::addRunTask(eventloop::task(task));
        eventloop::delay = 3000;
        push(7);
        const bool exit = true;
        const auto took = timed([&] { eventloop::run(&exit); });
        EXPECT_LT(ms(took), 1000) << "run slept";
        EXPECT_EQ(0, handled);
        EXPECT_EQ(0, ran);
        EXPECT_EQ(std::vector<int>{7}, drainQueue()) << "run polled the queue";
    });
}

TEST(eventloop, registrationsAndDelayBelongToTheirThread)
{
    onLoopThread([] {
        bool exit = false;
        bool ran = false;
        auto task = [&] {
            ran = true;
            exit = true;
        };
        eventloop::addRunTask(eventloop::task(task));
        eventloop::delay = 7;
        // Another thread sees no task, so its run returns at once, and its own delay. (Should
        // it see the task, the task ends its run; should it poll, its own handler does.)
        onFreshThread([&] {
            EXPECT_EQ(50u, eventloop::delay);
            int handled = 0;
            auto handler = [&](const SDL_Event&) {
                ++handled;
                exit = true;
            };
            eventloop::addEventHandler(eventloop::handler(handler));
            push(1);
            eventloop::run(&exit);
            EXPECT_EQ(0, handled);
            EXPECT_EQ(std::vector<int>{1}, drainQueue());
        });
        EXPECT_FALSE(ran);
        EXPECT_EQ(7u, eventloop::delay);
    });
}

TEST(eventloop, withoutHandlersEventsAreDroppedAndTasksRunEachTurn)
{
    onLoopThread([] {
        bool exit = false;
        int turns = 0;
        std::vector<int> left;
        auto task = [&] {
            ++turns;
            if (turns == 1) {
                // The first drain took the three events; one more arrives for the next turn.
                left = drainQueue();
                push(4);
            }
            if (turns == 3)
                exit = true;
        };
        eventloop::addRunTask(eventloop::task(task));
        eventloop::delay = 1;
        push(1);
        push(2);
        push(3);
        eventloop::run(&exit);
        EXPECT_EQ(3, turns);
        EXPECT_TRUE(left.empty()) << "the first drain left events in the queue";
        EXPECT_TRUE(drainQueue().empty()) << "a later drain left events in the queue";
    });
}

TEST(eventloop, handlersSeeEachEventInRegistrationOrderBeforeTheNextEvent)
{
    onLoopThread([] {
        LoggedCallables callables;
        callables.registerAll();
        eventloop::delay = 1;
        push(1);
        push(2);
        push(3);
        eventloop::run(&callables.exit);
        EXPECT_EQ((std::vector<std::string>{"A1", "B1", "A2", "B2", "A3", "B3", "task"}),
                  callables.log);
    });
}

TEST(eventloop, flagSetDuringDrainStillDeliversTheRestSleepsOnceAndRunsTasksOnce)
{
    onLoopThread([] {
        bool exit = false;
        std::vector<std::string> log;
        Clock::time_point lastHandler{};
        Clock::time_point firstTask{};
        auto a = [&](const SDL_Event& event) {
            log.push_back(logEntry("A", event));
            if (event.type == SDL_USEREVENT && event.user.code == 1)
                exit = true;
            lastHandler = Clock::now();
        };
        auto b = [&](const SDL_Event& event) {
            log.push_back(logEntry("B", event));
            lastHandler = Clock::now();
        };
        auto t1 = [&] {
            firstTask = Clock::now();
            log.push_back("T1");
        };
        auto t2 = [&] { log.push_back("T2"); };
        eventloop::addEventHandler(eventloop::handler(a));
        eventloop::addEventHandler(eventloop::handler(b));
        eventloop::addRunTask(eventloop::task(t1));
        eventloop::addRunTask(eventloop::task(t2));
        eventloop::delay = 250;
        for (int code = 1; code <= 4; ++code)
            push(code);
        const auto took = timed([&] { eventloop::run(&exit); });
        EXPECT_EQ((std::vector<std::string>{"A1", "B1", "A2", "B2", "A3", "B3", "A4", "B4", "T1",
                                            "T2"}),
                  log);
        EXPECT_GE(ms(firstTask - lastHandler), 245) << "no sleep between drain and tasks";
        EXPECT_LT(ms(took), 480) << "more than one sleep";
        EXPECT_TRUE(exit); // run only reads the flag
        EXPECT_EQ(250u, eventloop::delay);
    });
}

TEST(eventloop, handlerChangingDelayChangesTheSleepOfTheSameTurn)
{
    onLoopThread([] {
        bool exit = false;
        int turns = 0;
        auto handler = [&](const SDL_Event&) { eventloop::delay = 1; };
        auto task = [&] {
            ++turns;
            exit = true;
        };
        eventloop::addEventHandler(eventloop::handler(handler));
        eventloop::addRunTask(eventloop::task(task));
        eventloop::delay = 1000;
        push(1);
        const auto took = timed([&] { eventloop::run(&exit); });
        EXPECT_EQ(1, turns);
        EXPECT_LT(ms(took), 500) << "the turn slept the old delay";
        EXPECT_EQ(1u, eventloop::delay); // run leaves delay as the handler set it
    });
}

TEST(eventloop, everyTurnSleepsEvenWithoutEvents)
{
    onLoopThread([] {
        bool exit = false;
        int turns = 0;
        auto task = [&] { exit = ++turns == 3; };
        eventloop::addRunTask(eventloop::task(task));
        eventloop::delay = 100;
        const auto took = timed([&] { eventloop::run(&exit); });
        EXPECT_EQ(3, turns);
        EXPECT_GE(ms(took), 295);
    });
}

TEST(eventloop, failingTaskEndsRunUnchangedAndTheRegistriesStay)
{
    onLoopThread([] {
        bool exit = false;
        bool fail = true;
        std::vector<std::string> log;
        const std::exception_ptr prepared = std::make_exception_ptr(TaskFailure{42});
        const TaskFailure* original = nullptr;
        try {
            std::rethrow_exception(prepared);
        } catch (const TaskFailure& failed) {
            original = &failed;
        }
        auto t1 = [&] { log.push_back("T1"); };
        auto t2 = [&] {
            log.push_back("T2");
            if (fail)
                std::rethrow_exception(prepared);
        };
        auto t3 = [&] {
            log.push_back("T3");
            exit = true;
        };
        eventloop::addRunTask(eventloop::task(t1));
        eventloop::addRunTask(eventloop::task(t2));
        eventloop::addRunTask(eventloop::task(t3));
        eventloop::delay = 1;
        try {
            eventloop::run(&exit);
            ADD_FAILURE() << "run returned";
        } catch (const TaskFailure& failed) {
            EXPECT_EQ(42, failed.id);
            EXPECT_EQ(original, &failed) << "run raised another object";
        }
        EXPECT_EQ((std::vector<std::string>{"T1", "T2"}), log) << "T3 ran after the failure";

        // Same registrations, run again: every task runs, in order.
        fail = false;
        log.clear();
        eventloop::run(&exit);
        EXPECT_EQ((std::vector<std::string>{"T1", "T2", "T3"}), log);
    });
}

TEST(eventloop, failingHandlerEndsRunAndLeavesTheRestQueued)
{
    onLoopThread([] {
        LoggedCallables callables;
        callables.fail = true;
        callables.registerAll();
        eventloop::delay = 1;
        push(1);
        push(2);
        try {
            eventloop::run(&callables.exit);
            ADD_FAILURE() << "run returned";
        } catch (const failure::AssertionFailure& failed) {
            EXPECT_STREQ("assertion failed: !fail", failed.what());
        }
        EXPECT_EQ((std::vector<std::string>{"A1"}), callables.log);

        // The second event is still queued, and the same registrations take it next time.
        callables.fail = false;
        callables.log.clear();
        eventloop::run(&callables.exit);
        EXPECT_EQ((std::vector<std::string>{"A2", "B2", "task"}), callables.log);
    });
}

struct Counter {
    int ticks = 0;
    int tocks = 0;
    int events = 0;
    void tick() { ++ticks; }
    void tock() { ++tocks; }
    int otherEvents = 0;
    void onEvent(const SDL_Event&) { ++events; }
    void onOtherEvent(const SDL_Event&) { ++otherEvents; }
    int freeTicks = 0;
    int freeEvents = 0;
};

// Free functions that take the object they are bound to first.
void tickFreely(Counter& counter)
{
    ++counter.freeTicks;
}

void onEventFreely(Counter& counter, const SDL_Event&)
{
    ++counter.freeEvents;
}

TEST(eventloop, sameObjectAndFunctionRegisterOnce)
{
    onLoopThread([] {
        Counter first;
        Counter second;
        // `registerAgain` must fail the registries' assertion.
        const auto expectRefused = [](auto registerAgain, const char* what) {
            try {
                registerAgain();
                ADD_FAILURE() << what << " registered twice";
            } catch (const failure::AssertionFailure& failed) {
                EXPECT_STREQ("assertion failed: !registered(registry, entry)", failed.what());
            }
        };

        eventloop::addRunTask(eventloop::task<&Counter::tick>(first));
        expectRefused([&] { eventloop::addRunTask(eventloop::task<&Counter::tick>(first)); },
                      "a task");
        // The same function on another object, and another function on the same object.
        EXPECT_NO_THROW(eventloop::addRunTask(eventloop::task<&Counter::tick>(second)));
        EXPECT_NO_THROW(eventloop::addRunTask(eventloop::task<&Counter::tock>(first)));

        eventloop::addEventHandler(eventloop::handler<&Counter::onEvent>(first));
        expectRefused(
            [&] { eventloop::addEventHandler(eventloop::handler<&Counter::onEvent>(first)); },
            "a handler");
        EXPECT_NO_THROW(eventloop::addEventHandler(eventloop::handler<&Counter::onEvent>(second)));
        EXPECT_NO_THROW(
            eventloop::addEventHandler(eventloop::handler<&Counter::onOtherEvent>(first)));

        // Free functions bound to an object are entries by the same rule.
        eventloop::addRunTask(eventloop::task<&tickFreely>(first));
        expectRefused([&] { eventloop::addRunTask(eventloop::task<&tickFreely>(first)); },
                      "a free function's task");
        EXPECT_NO_THROW(eventloop::addRunTask(eventloop::task<&tickFreely>(second)));
        eventloop::addEventHandler(eventloop::handler<&onEventFreely>(first));
        expectRefused(
            [&] { eventloop::addEventHandler(eventloop::handler<&onEventFreely>(first)); },
            "a free function's handler");

        bool exit = false;
        auto stop = [&] { exit = true; };
        eventloop::addRunTask(eventloop::task(stop));
        eventloop::delay = 1;
        push(1);
        eventloop::run(&exit);
        // One turn: each entry was called once, the refused duplicates never.
        EXPECT_EQ(1, first.ticks);
        EXPECT_EQ(1, first.tocks);
        EXPECT_EQ(1, first.events);
        EXPECT_EQ(1, second.ticks);
        EXPECT_EQ(0, second.tocks);
        EXPECT_EQ(1, second.events);
        EXPECT_EQ(1, first.otherEvents);
        EXPECT_EQ(0, second.otherEvents);
        EXPECT_EQ(1, first.freeTicks);
        EXPECT_EQ(1, second.freeTicks);
        EXPECT_EQ(1, first.freeEvents);
        EXPECT_EQ(0, second.freeEvents);
    });
}

TEST(eventloop, taskRegisteredDuringAWalkIsFirstVisitedByTheNextWalk)
{
    onLoopThread([] {
        bool exit = false;
        int turn = 0;
        std::vector<std::string> log;
        // Enough late tasks that the registry must grow, and move, while it is being walked.
        std::vector<int> lateCalls(64, 0);
        std::vector<std::function<void()>> late;
        late.reserve(lateCalls.size());
        for (std::size_t i = 0; i < lateCalls.size(); ++i)
            late.emplace_back([&lateCalls, i] { ++lateCalls[i]; });
        auto first = [&] {
            ++turn;
            log.push_back("first" + std::to_string(turn));
            if (turn == 1)
                for (auto& task : late)
                    eventloop::addRunTask(eventloop::task(task));
            if (turn == 2)
                exit = true;
        };
        auto last = [&] { log.push_back("last" + std::to_string(turn)); };
        eventloop::addRunTask(eventloop::task(first));
        eventloop::addRunTask(eventloop::task(last));
        eventloop::delay = 1;
        eventloop::run(&exit);
        EXPECT_EQ((std::vector<std::string>{"first1", "last1", "first2", "last2"}), log);
        for (std::size_t i = 0; i < lateCalls.size(); ++i)
            EXPECT_EQ(1, lateCalls[i]) << "late task " << i;
    });
}

TEST(eventloop, handlerRegisteredDuringAWalkIsFirstVisitedByTheNextWalk)
{
    onLoopThread([] {
        bool exit = false;
        std::vector<std::string> log;
        auto late = [&](const SDL_Event& event) { log.push_back(logEntry("late", event)); };
        auto first = [&](const SDL_Event& event) {
            log.push_back(logEntry("first", event));
            if (event.type == SDL_USEREVENT && event.user.code == 1)
                eventloop::addEventHandler(eventloop::handler(late));
        };
        auto task = [&] { exit = true; };
        eventloop::addEventHandler(eventloop::handler(first));
        eventloop::addRunTask(eventloop::task(task));
        eventloop::delay = 1;
        push(1);
        push(2);
        eventloop::run(&exit);
        // The walk for event 1 began before `late` was registered; the walk for event 2 after.
        EXPECT_EQ((std::vector<std::string>{"first1", "first2", "late2"}), log);
    });
}

} // namespace
