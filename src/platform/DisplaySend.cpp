/*
 * Checks once, when attached, that an X window's pixels are laid out like SDL's 32-bit XRGB
 * surface, then sends surface rows into the window as ZPixmap images built around the caller's
 * memory. Attach keeps the display, the window and a graphics context. Send and Flush use them
 * without checking, so they assume Ready is true. Detach frees the context and is run again by a
 * move and by the destructor.
 */
#include "DisplaySend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>

namespace {

constexpr int PixelDepth = 24;
constexpr int PixelBits = 32;
constexpr unsigned long RedMask = 0xFF0000, GreenMask = 0x00FF00, BlueMask = 0x0000FF;

// True or direct colour (SDL takes the latter where there is one, for its
// gamma ramps): either way a pixel holds the channels at these bits.
bool XrgbVisual(const Visual* visual)
{
    return visual && (visual->c_class == TrueColor || visual->c_class == DirectColor) && visual->red_mask == RedMask &&
           visual->green_mask == GreenMask && visual->blue_mask == BlueMask;
}

// Whether the server keeps 24-bit pixels in 32 bits, as the surface does.
bool ThirtyTwoBitPixels(Display* display)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool found = false;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == PixelDepth) found = formats[i].bits_per_pixel == PixelBits;
    if (formats) XFree(formats);
    return found;
}

}  // namespace

TDisplaySend& TDisplaySend::operator=(TDisplaySend&& other) noexcept
{
    if (this == &other) return *this;
    // This object's own context is freed before it takes the other's, and the other is left
    // detached.
    Detach();
    display_ = std::exchange(other.display_, nullptr);
    window_ = std::exchange(other.window_, 0);
    gc_ = std::exchange(other.gc_, nullptr);
    return *this;
}

void TDisplaySend::Attach(SDL_Window* window)
{
    // Detaching first means any check that fails below leaves the object not ready.
    Detach();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) || attributes.depth != PixelDepth ||
        !XrgbVisual(attributes.visual) || !ThirtyTwoBitPixels(display))
        return;
    display_ = display;
    window_ = info.info.x11.window;
    gc_ = XCreateGC(display, window_, 0, nullptr);
}

void TDisplaySend::Detach()
{
    if (gc_) XFreeGC(static_cast<Display*>(display_), static_cast<GC>(gc_));
    display_ = nullptr;
    window_ = 0;
    gc_ = nullptr;
}

void TDisplaySend::Send(const std::uint32_t* pixels, std::int32_t pitch, const SDL_Rect& place) const
{
    static_assert(std::endian::native == std::endian::little);
    // The image only points at the caller's pixels; XPutImage copies them into its request, so the
    // caller may change them as soon as the call returns.
    XImage image{};
    image.width = place.w;
    image.height = place.h;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels));
    image.byte_order = LSBFirst;
    image.bitmap_unit = PixelBits;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = PixelBits;
    image.depth = PixelDepth;
    image.bytes_per_line = pitch;
    image.bits_per_pixel = PixelBits;
    image.red_mask = RedMask;
    image.green_mask = GreenMask;
    image.blue_mask = BlueMask;
    // XInitImage fills in the image's function pointers, which XPutImage calls.
    XInitImage(&image);
    XPutImage(static_cast<Display*>(display_), window_, static_cast<GC>(gc_), &image, 0, 0, place.x, place.y,
              unsigned(place.w), unsigned(place.h));
}

void TDisplaySend::Flush() const { XFlush(static_cast<Display*>(display_)); }
