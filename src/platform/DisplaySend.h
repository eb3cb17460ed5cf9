// Sending the changed parts of the window's pixels to its X display
// ourselves. SDL's update shares its pixels with the server, so after every
// frame it waits for the server's answer before the pixels may change again:
// a round trip and a wake-up 20 times a second for a few kilobytes. Here the
// pixels travel inside the requests, so they are free again as soon as the
// call returns and nothing waits.
#pragma once

#include <cstdint>
#include <utility>

struct SDL_Window;
struct SDL_Rect;

class TDisplaySend {
public:
    TDisplaySend() = default;
    TDisplaySend(TDisplaySend&& other) noexcept { *this = std::move(other); }
    TDisplaySend& operator=(TDisplaySend&& other) noexcept;
    ~TDisplaySend() { Detach(); }

    // Ready for the window when it is on X11 with 24-bit true colour kept in
    // 32-bit pixels, the format of SDL's window surface there; otherwise not
    // ready, and SDL's own update shows the pixels.
    void Attach(SDL_Window* window);
    // Before the window is destroyed.
    void Detach();
    bool Ready() const { return gc_ != nullptr; }
    // Queues pixels (32-bit XRGB rows, `pitch` bytes apart) for that place
    // in the window; they may change again as soon as this returns.
    void Send(const std::uint32_t* pixels, std::int32_t pitch, const SDL_Rect& place) const;
    // Hands what is queued to the server, without waiting for it.
    void Flush() const;

private:
    void* display_ = nullptr;   // Display*
    unsigned long window_ = 0;  // Window
    void* gc_ = nullptr;        // GC
};
