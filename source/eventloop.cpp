#include "eventloop.hpp"

#include <algorithm>
#include <vector>

namespace eventloop {

thread_local std::uint32_t delay = 50;

namespace {

thread_local std::vector<EventHandler> _evHandlers;
thread_local std::vector<RunTask> _tasks;

template <class Entry>
bool registered(const std::vector<Entry>& registry, const Entry& entry)
{
    return std::find(registry.begin(), registry.end(), entry) != registry.end();
}

template <class Entry>
void append(std::vector<Entry>& registry, const Entry& entry)
{
    LIFE_ASSERT(!registered(registry, entry));
    registry.push_back(entry);
    LIFE_ASSERT(registered(registry, entry));
}

} // namespace

void addEventHandler(EventHandler handler)
{
    append(_evHandlers, handler);
}

void addRunTask(RunTask task)
{
    append(_tasks, task);
}

void run(const bool* exit)
{
    const sdl::EntryPoints& sdl = sdl::api();
    SDL_Event event{};
    while (!*exit && !_tasks.empty()) {
        // A walk visits the entries registered when it began; each entry is copied out before
        // its call, since a call may register more and so move the registry's storage.
        while (sdl.SDL_PollEvent(&event) != 0) {
            const std::size_t handlers = _evHandlers.size();
            for (std::size_t i = 0; i < handlers; ++i) {
                const EventHandler entry = _evHandlers[i];
                entry.function(entry.object, event);
            }
        }
        sdl.SDL_Delay(delay);
        const std::size_t tasks = _tasks.size();
        for (std::size_t i = 0; i < tasks; ++i) {
            const RunTask entry = _tasks[i];
            entry.function(entry.object);
        }
    }
}

} // namespace eventloop
