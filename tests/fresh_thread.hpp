#pragma once
// Module state of the program (the loaded flag, the event loop's registries, its delay) exists
// once per thread: a test that needs it fresh runs on a thread of its own.

#include <exception>
#include <thread>
#include <utility>

// Runs `body` on a new thread and raises here what it raised.
template <class Body>
void onFreshThread(Body&& body)
{
    std::exception_ptr raised;
    std::thread([&] {
        try {
            body();
        } catch (...) {
            raised = std::current_exception();
        }
    }).join();
    if (raised)
        std::rethrow_exception(raised);
}
