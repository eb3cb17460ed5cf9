#include "DisplayWait.h"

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

void Wait(void* connection, std::uint32_t timeoutMs)
{
    auto* display = static_cast<Display*>(connection);
    if (XEventsQueued(display, QueuedAfterFlush) > 0) return;
    pollfd wanted{ConnectionNumber(display), POLLIN, 0};
    poll(&wanted, 1, int(std::min<std::uint32_t>(timeoutMs, INT_MAX)));
}

}  // namespace DisplayWait
