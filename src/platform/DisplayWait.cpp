/*
 * Finds the X connection under an SDL window and waits on its socket with poll. Before each sleep
 * it looks at Xlib's queue for anything that is not a key.
 */
#include "DisplayWait.h"

#include "Clock.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <climits>

namespace DisplayWait {

void* Connection(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

namespace {

// Looks through the queue, after reading what has arrived, without taking
// anything out of it.
bool NonKeyEventQueued(Display* display)
{
    bool found = false;
    XEvent event;
    XCheckIfEvent(
        display, &event,
        [](Display*, XEvent* queued, XPointer flag) {
            // Because the predicate always returns False, every event stays queued, and it only
            // records whether a non-key event exists.
            if (queued->type != KeyPress && queued->type != KeyRelease) *reinterpret_cast<bool*>(flag) = true;
            return False;
        },
        reinterpret_cast<XPointer>(&found));
    return found;
}

}  // namespace

bool Wait(void* connection, std::uint32_t timeoutMs)
{
    auto* display = static_cast<Display*>(connection);
    XFlush(display);
    const std::uint32_t start = Platform::ClockMs();
    while (!NonKeyEventQueued(display)) {
        const std::uint32_t waited = Platform::ClockMs() - start;
        // Each pass polls for the time that remains; when time is up or poll times out or fails,
        // as on a signal, the result is whether keys alone are still queued.
        pollfd wanted{ConnectionNumber(display), POLLIN, 0};
        if (waited >= timeoutMs || poll(&wanted, 1, int(std::min<std::uint32_t>(timeoutMs - waited, INT_MAX))) <= 0)
            return XEventsQueued(display, QueuedAlready) > 0;
    }
    return false;
}

}  // namespace DisplayWait
