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

// Returns when the connection has events to read (at once when some were
// read already), a signal arrives, or after timeoutMs. Sends what is
// buffered first, so the server has every request before the game sleeps.
void Wait(void* connection, std::uint32_t timeoutMs);

}  // namespace DisplayWait
