#pragma once
// The program's only driver: a small cooperative scheduler on the thread that entered the
// program. One turn of `run` drains SDL's event queue to every event handler, sleeps `delay`
// milliseconds, then runs every run task once.
//
// Handlers and tasks are functions bound to an object, identified by the pair (object,
// function): the same function bound to two objects gives two entries, and registering one
// entry twice is a programming error. The registries only grow, keep insertion order, and hold
// the callables, not the objects: an entry is never removed, so whoever registers keeps its
// object alive for as long as a `run` on that thread can call it. The registries and `delay`
// exist once per thread.

#include "sdl.hpp"

#include <cstdint>
#include <functional>

namespace eventloop {

// Milliseconds slept once per turn, between the event drain and the tasks. Starts at 50.
extern thread_local std::uint32_t delay;

// A function taking a read-only SDL_Event, bound to an object.
struct EventHandler {
    void* object = nullptr;
    void (*function)(void* object, const SDL_Event& event) = nullptr;
    friend bool operator==(const EventHandler&, const EventHandler&) = default;
};

// A function taking nothing, bound to an object.
struct RunTask {
    void* object = nullptr;
    void (*function)(void* object) = nullptr;
    friend bool operator==(const RunTask&, const RunTask&) = default;
};

// `Function` bound to `object` as an event handler: a member function of the object,
// handler<&GameView::eventHandler>(view), or a free function that takes the object first,
// handler<&gameEvHdl>(state).
template <auto Function, class T>
EventHandler handler(T& object)
{
    return {&object, [](void* bound, const SDL_Event& event) {
                std::invoke(Function, *static_cast<T*>(bound), event);
            }};
}

// The call operator of `object` (a lambda the caller keeps alive, say) as an event handler.
template <class T>
EventHandler handler(T& object)
{
    return handler<&T::operator()>(object);
}

// `Function` bound to `object` as a run task, in the same two forms.
template <auto Function, class T>
RunTask task(T& object)
{
    return {&object, [](void* bound) { std::invoke(Function, *static_cast<T*>(bound)); }};
}

// The call operator of `object` as a run task.
template <class T>
RunTask task(T& object)
{
    return task<&T::operator()>(object);
}

// Appends an entry; it must not be registered yet.
void addEventHandler(EventHandler handler);
void addRunTask(RunTask task);

// Turns the loop until, at the top of a turn, `*exit` is true or no task is registered. Catches
// nothing: a failure in a handler or task leaves `run` at once. SDL must be initialised.
void run(const bool* exit);

} // namespace eventloop
