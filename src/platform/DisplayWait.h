// Sleeping until the X display has something for the game, on its
// connection itself: SDL's own wait answers every event that arrives during
// it with a wake-up message to itself, so each key repeat would wake the game
// twice.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace DisplayWait {

// The window's display connection when it is on X11; nullptr elsewhere.
void* Connection(SDL_Window* window);

// Returns when the connection has events other than keys to read (at once
// when some were read already), a signal arrives, or after timeoutMs; true
// when it slept through keys that are still queued. Keys matter only to the
// next tick, so they can wait until it is due, as long as they are read
// before it runs: a held key's repeats, 25 a second, then cost a short look
// each instead of a pass of the event loop. Sends what is buffered first, so
// the server has every request before the game sleeps.
bool Wait(void* connection, std::uint32_t timeoutMs);

}  // namespace DisplayWait
