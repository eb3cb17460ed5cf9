// The application: an SDL window with its message pump, or the headless
// stand-in that takes its events from a script.
#include "Application.h"

#include "Clock.h"
#include "DisplaySend.h"
#include "DisplayWait.h"
#include "Displays.h"
#include "Folders.h"
#include "Fonts.h"
#include "Keys.h"
#include "PictureScaler.h"
#include "Settings.h"
#include "WindowBox.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

constexpr const char* IconPath = "dat/icon.bmp";
constexpr std::int32_t DefaultClientSide = 416;

enum class THeadlessEventKind { KeyDown, KeyUp, PadButtonDown, PadButtonUp, PadAxis, PadRemoved, Deactivate, Close };
struct THeadlessEvent {
    THeadlessEventKind kind;
    std::uint8_t key = 0;
    std::int32_t pad = 0;
    TPadButton button = TPadButton::A;
    TPadAxis axis = TPadAxis::LeftX;
    std::int32_t value = 0;
};

void DispatchKey(bool down, std::uint8_t vk);

struct TState {
    Application::TBackend backend = Application::TBackend::Headless;
    bool initialized = false;
    TForm* form = nullptr;
    bool terminated = false;
    std::function<void()> onDeactivate;
    std::deque<std::uint32_t> posted;
    std::uint32_t presentedGeneration = 0;
    bool exposed = false;

    // Keys and pads, combined per key before the form sees them.
    TKeySources sources{DispatchKey};
    // The open message box, and its answer once given.
    TWindowBox* box = nullptr;
    std::optional<std::int32_t> boxAnswer;

    SDL_Window* window = nullptr;
    void* displayConnection = nullptr;  // on X11
    TDisplaySend displaySend;  // the changed parts, on X11
    Application::TWindowOptions options;
    Settings::TStored stored;
    std::int32_t scale = 1;
    bool fullscreen = false;
    bool enterSwallowed = false;  // Enter went to Alt+Enter: its repeats and release too
    TPictureScaler scaler;
    TPictureLayout layout;
    std::int32_t surfaceWidth = 0, surfaceHeight = 0;
    SDL_Surface* staging = nullptr;  // for a window whose pixels are not 32-bit RGB
    std::vector<TRect> changedParts;  // of the client picture, and where they lie in the window
    std::vector<SDL_Rect> changedRects;
    std::vector<std::uint32_t> band;  // a band of a changed part, scaled and on its way to the display
    std::array<SDL_GameController*, TKeySources::MaxPads> pads{};

    std::function<void()> eventSource;
    std::deque<THeadlessEvent> events;
    std::deque<std::int32_t> answers;
    std::int32_t yesNoAnswer = Application::IDNO;
    std::string lastBoxText, lastBoxCaption;
    std::uint32_t boxCount = 0;
    std::uint32_t presentCount = 0;
};

TState state;

bool Windowed() { return state.backend == Application::TBackend::Window && state.window; }

std::uint8_t SdlKeyToVk(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z) return std::uint8_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return std::uint8_t('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return std::uint8_t(VK::F1 + (key - SDLK_F1));
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK::Return;
    case SDLK_SPACE: return VK::Space;
    case SDLK_LEFT: return VK::Left;
    case SDLK_UP: return VK::Up;
    case SDLK_RIGHT: return VK::Right;
    case SDLK_DOWN: return VK::Down;
    case SDLK_ESCAPE: return VK::Escape;
    case SDLK_LALT:
    case SDLK_RALT: return VK::Menu;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK::Control;
    case SDLK_TAB: return 9;
    case SDLK_BACKSPACE: return 8;
    default: return 0;
    }
}

void KeyDown(std::uint8_t vk)
{
    if (vk == 0 || !state.form) return;
    if (!state.form->FormShortCut(vk)) state.form->FormKeyDown(vk);
}

void KeyUp(std::uint8_t vk)
{
    if (vk != 0 && state.form) state.form->FormKeyUp(vk);
}

void DispatchKey(bool down, std::uint8_t vk)
{
    if (down) KeyDown(vk);
    else KeyUp(vk);
}

// The form empties its key table when activation goes; the sources forget
// too, since releases that happen elsewhere never arrive.
void Deactivated()
{
    state.sources.Forget();
    if (state.onDeactivate) state.onDeactivate();
}

void TakeBoxInput(std::optional<TBoxInput> input)
{
    if (!state.box || !input || state.boxAnswer) return;
    state.boxAnswer = state.box->Take(*input);
}

void Keyboard(bool down, std::uint8_t vk, bool repeat)
{
    if (vk == 0) return;
    if (state.box && down && !repeat) TakeBoxInput(BoxInputOfKey(vk));
    state.sources.Keyboard(down, vk);
}

void PadButton(std::int32_t pad, TPadButton button, bool down)
{
    if (state.box && down) TakeBoxInput(BoxInputOfPad(button));
    state.sources.PadButton(pad, button, down);
}

TScaling Scaling()
{
    return state.fullscreen && !state.options.integerScale ? TScaling::SharpBilinear : TScaling::Whole;
}

bool RgbSurface(const SDL_Surface* surface)
{
    const std::uint32_t format = surface->format->format;
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

// The picture scaled into its square of the window's pixels; a window whose
// pixels are not 32-bit RGB gets it through a staging surface.
void DrawScaled(SDL_Surface* surface, const TBitmap& picture, const SDL_Rect& place)
{
    SDL_Surface* target = surface;
    if (!RgbSurface(surface)) {
        if (!state.staging || state.staging->w != place.w) {
            SDL_FreeSurface(state.staging);
            state.staging = SDL_CreateRGBSurfaceWithFormat(0, place.w, place.h, 32, SDL_PIXELFORMAT_RGB888);
            if (!state.staging) throw std::runtime_error(std::string("cannot draw the window: ") + SDL_GetError());
        }
        target = state.staging;
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    const std::int32_t x = target == surface ? place.x : 0, y = target == surface ? place.y : 0;
    auto* pixels = static_cast<std::uint8_t*>(target->pixels);
    state.scaler.Scale(picture, pixels + std::ptrdiff_t(y) * target->pitch + std::ptrdiff_t(x) * 4, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_Rect to = place;
    if (target != surface) SDL_BlitSurface(target, nullptr, surface, &to);
}

// About what a request to the display costs, in pixels drawn and sent.
constexpr std::int32_t RequestPixels = 128;

// The parts of the picture changed since it was last shown, as few rectangles.
void CollectChangedParts(const TBitmap& picture)
{
    const std::size_t most = picture.Changes().MaxRects();
    if (state.changedParts.capacity() < most) state.changedParts.reserve(most);
    state.changedParts.clear();
    picture.Changes().Rects(state.changedParts);
    JoinNearby(state.changedParts, RequestPixels);
}

// Scales the changed parts into the window's pixels and notes where they lie.
void ScaleChangedParts(const TBitmap& picture, const TPictureLayout& layout, SDL_Surface& surface)
{
    if (state.changedRects.capacity() < state.changedParts.capacity())
        state.changedRects.reserve(state.changedParts.capacity());
    state.changedRects.clear();
    auto* square = static_cast<std::uint8_t*>(surface.pixels) + std::ptrdiff_t(layout.y) * surface.pitch +
                   std::ptrdiff_t(layout.x) * 4;
    for (const TRect& part : state.changedParts) {
        const TRect shown = state.scaler.OutputRect(part);
        state.scaler.ScalePart(picture, part, square + std::ptrdiff_t(shown.top) * surface.pitch + shown.left * 4,
                               surface.pitch);
        state.changedRects.push_back(SDL_Rect{layout.x + shown.left, layout.y + shown.top, shown.right - shown.left,
                                              shown.bottom - shown.top});
    }
}

// Sends the changed parts straight to the X display, scaled a band of rows at
// a time into a buffer small enough to stay in the cache. The window's own
// pixels are left as they were: only a whole present, which redraws them all,
// shows them again.
void SendChangedParts(const TBitmap& picture, const TPictureLayout& layout)
{
    const std::int32_t m = layout.size / picture.Width();
    for (const TRect& part : state.changedParts) {
        const std::int32_t width = (part.right - part.left) * m;
        const auto rowsPerBand = std::max<std::int32_t>(1, std::int32_t(state.band.size()) / (width * m));
        for (std::int32_t top = part.top; top < part.bottom; top += rowsPerBand) {
            const TRect band{part.left, top, part.right, std::min(part.bottom, top + rowsPerBand)};
            const TRect shown = state.scaler.OutputRect(band);
            state.scaler.ScalePart(picture, band, reinterpret_cast<std::uint8_t*>(state.band.data()), width * 4);
            state.displaySend.Send(state.band.data(), width * 4,
                                   SDL_Rect{layout.x + shown.left, layout.y + shown.top, width, shown.bottom - shown.top});
        }
    }
    state.displaySend.Flush();
}

// Draws only the blocks of the picture that changed since it was last shown,
// when the picture keeps that record and the scale draws in blocks.
bool PresentChanges(SDL_Surface* surface, const TBitmap& picture, const TPictureLayout& layout)
{
    if (!picture.TracksChanges() || !state.scaler.ScalesInBlocks() || !RgbSurface(surface)) return false;
    CollectChangedParts(picture);
    if (state.changedParts.empty()) return true;
    if (state.displaySend.Ready()) {
        SendChangedParts(picture, layout);
        return true;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return true;
    ScaleChangedParts(picture, layout, *surface);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurfaceRects(state.window, state.changedRects.data(), int(state.changedRects.size()));
    return true;
}

// Room for a band of a changed part on its way to the display, and at least
// one row of the picture scaled across the window.
constexpr std::size_t SendBandPixels = 8192;

void PrepareScaling(std::int32_t picture, std::int32_t size)
{
    state.scaler.Prepare(picture, size);
    const std::size_t m = std::size_t((size + picture - 1) / picture);
    state.band.resize(std::max(SendBandPixels, std::size_t(size) * m));
}

// Draws the picture into the window's own pixels, scaled and centred; the
// black around it only when the window's size or place changed or it was
// uncovered.
void PresentWindow(const TBitmap& picture, bool exposed)
{
    if (picture.Width() == 0 || picture.Width() != picture.Height()) return;
    SDL_Surface* surface = SDL_GetWindowSurface(state.window);
    if (!surface) throw std::runtime_error(std::string("cannot draw the window: ") + SDL_GetError());
    const TPictureLayout layout = LayoutPicture(picture.Width(), surface->w, surface->h, Scaling());
    if (layout.size == 0) return;
    const bool whole = exposed || !(layout == state.layout) || surface->w != state.surfaceWidth ||
                       surface->h != state.surfaceHeight;
    if (whole) {
        SDL_FillRect(surface, nullptr, 0);
        state.layout = layout;
        state.surfaceWidth = surface->w;
        state.surfaceHeight = surface->h;
    }
    if (state.scaler.Size() != layout.size) PrepareScaling(picture.Width(), layout.size);
    if (!whole && PresentChanges(surface, picture, layout)) return;
    const SDL_Rect place{layout.x, layout.y, layout.size, layout.size};
    DrawScaled(surface, picture, place);
    if (whole) SDL_UpdateWindowSurface(state.window);
    else SDL_UpdateWindowSurfaceRects(state.window, &place, 1);
}

// Shows the client area when something was drawn on it since the last time.
void PresentIfDrawn()
{
    if (!state.form) return;
    TBitmap& client = state.form->Client();
    if (client.Generation() == state.presentedGeneration && !state.exposed) return;
    state.presentedGeneration = client.Generation();
    const bool exposed = state.exposed;
    state.exposed = false;
    ++state.presentCount;
    if (Windowed()) PresentWindow(client, exposed);
    client.ClearChanges();
}

bool PadsOpen()
{
    return std::any_of(state.pads.begin(), state.pads.end(), [](const SDL_GameController* pad) { return pad; });
}

// Whether the next ProcessMessages has something to do before any new event.
bool WorkWaiting()
{
    const bool repaint = state.form && (state.exposed || state.form->Client().Generation() != state.presentedGeneration);
    return state.terminated || repaint || !state.posted.empty() || !state.events.empty();
}

void HandleWindowEvent(const SDL_WindowEvent& e)
{
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED: Deactivated(); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: state.exposed = true; break;
    case SDL_WINDOWEVENT_CLOSE: state.terminated = true; break;
    default: break;
    }
}

// An X server without a window manager ignores fullscreen requests: there the
// window itself loses its border and covers its display, and gets both back.
bool NoWindowManager()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string(driver) == "x11" && !EwmhWindowManagerRuns(Platform::Environment("DISPLAY"));
}

void CoverDisplay(bool on)
{
    SDL_Rect bounds{};
    if (on && SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(state.window)), &bounds) != 0) return;
    SDL_SetWindowBordered(state.window, on ? SDL_FALSE : SDL_TRUE);
    if (on) {
        SDL_SetWindowPosition(state.window, bounds.x, bounds.y);
        SDL_SetWindowSize(state.window, bounds.w, bounds.h);
        return;
    }
    const std::int32_t side = state.form ? state.form->Client().Width() : DefaultClientSide;
    SDL_SetWindowSize(state.window, side * state.scale, side * state.scale);
    SDL_SetWindowPosition(state.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// Desktop fullscreen: the window covers the screen without changing its mode.
// The pointer hides there.
bool ApplyFullscreen(bool on)
{
    if (NoWindowManager()) {
        CoverDisplay(on);
    } else if (SDL_SetWindowFullscreen(state.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "korvalen: cannot %s fullscreen (%s)\n", on ? "go" : "leave", SDL_GetError());
        return false;
    }
    state.fullscreen = on;
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    state.exposed = true;
    return true;
}

// The player's choice is kept for the next start.
void ToggleFullscreen()
{
    if (!ApplyFullscreen(!state.fullscreen)) return;
    state.stored.fullscreen = state.fullscreen;
    if (!state.options.settingsFile.empty()) Settings::Write(state.options.settingsFile, state.stored);
}

// F11 and Alt+Enter, the window's own keys: they toggle fullscreen and never
// reach the game. An Enter that came with Alt stays the window's until released.
bool WindowKey(const SDL_KeyboardEvent& k)
{
    const bool down = k.type == SDL_KEYDOWN;
    const bool enter = k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER;
    if (enter && down && !k.repeat && (k.keysym.mod & KMOD_ALT) && !state.enterSwallowed) {
        state.enterSwallowed = true;
        ToggleFullscreen();
        return true;
    }
    if (enter && state.enterSwallowed) {
        if (!down) state.enterSwallowed = false;
        return true;
    }
    if (k.keysym.sym != SDLK_F11) return false;
    if (down && !k.repeat) ToggleFullscreen();
    return true;
}

void HandleKey(const SDL_KeyboardEvent& k)
{
    if (WindowKey(k)) return;
    Keyboard(k.type == SDL_KEYDOWN, SdlKeyToVk(k.keysym.sym), k.repeat != 0);
}

std::optional<TPadButton> PadButtonOf(std::uint8_t button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return TPadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return TPadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return TPadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return TPadButton::Y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return TPadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return TPadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_START: return TPadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK: return TPadButton::Back;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return TPadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return TPadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return TPadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return TPadButton::Right;
    default: return std::nullopt;
    }
}

// A pad plugged in (also one there at start-up) is opened; one unplugged is
// closed, and what it held is released.
void HandlePadDevice(const SDL_ControllerDeviceEvent& e)
{
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        const auto free = std::find(state.pads.begin(), state.pads.end(), nullptr);
        if (free != state.pads.end() && !SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(e.which)))
            *free = SDL_GameControllerOpen(e.which);
        return;
    }
    if (e.type != SDL_CONTROLLERDEVICEREMOVED) return;
    state.sources.PadRemoved(e.which);
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.which);
    const auto held = std::find(state.pads.begin(), state.pads.end(), pad);
    if (!pad || held == state.pads.end()) return;
    SDL_GameControllerClose(pad);
    *held = nullptr;
}

void HandlePadButton(const SDL_ControllerButtonEvent& e)
{
    if (const std::optional<TPadButton> button = PadButtonOf(e.button))
        PadButton(e.which, *button, e.type == SDL_CONTROLLERBUTTONDOWN);
}

void HandlePadAxis(const SDL_ControllerAxisEvent& e)
{
    if (e.axis == SDL_CONTROLLER_AXIS_LEFTX) state.sources.PadAxis(e.which, TPadAxis::LeftX, e.value);
    if (e.axis == SDL_CONTROLLER_AXIS_LEFTY) state.sources.PadAxis(e.which, TPadAxis::LeftY, e.value);
}

void HandleSdlEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT: state.terminated = true; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(e.key); break;
    case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: HandlePadDevice(e.cdevice); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: HandlePadButton(e.cbutton); break;
    case SDL_CONTROLLERAXISMOTION: HandlePadAxis(e.caxis); break;
    default: break;
    }
}

void PumpSdlEvents()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleSdlEvent(e);
}

void PumpHeadlessEvents()
{
    if (state.eventSource) state.eventSource();
    while (!state.events.empty()) {
        const THeadlessEvent e = state.events.front();
        state.events.pop_front();
        switch (e.kind) {
        case THeadlessEventKind::KeyDown: Keyboard(true, e.key, false); break;
        case THeadlessEventKind::KeyUp: Keyboard(false, e.key, false); break;
        case THeadlessEventKind::PadButtonDown: PadButton(e.pad, e.button, true); break;
        case THeadlessEventKind::PadButtonUp: PadButton(e.pad, e.button, false); break;
        case THeadlessEventKind::PadAxis: state.sources.PadAxis(e.pad, e.axis, e.value); break;
        case THeadlessEventKind::PadRemoved: state.sources.PadRemoved(e.pad); break;
        case THeadlessEventKind::Deactivate: Deactivated(); break;
        case THeadlessEventKind::Close: state.terminated = true; break;
        }
    }
}

void DispatchPosted()
{
    while (!state.posted.empty() && state.form) {
        const std::uint32_t message = state.posted.front();
        state.posted.pop_front();
        state.form->WndProc(message);
    }
}

// The window icon: dat/icon.bmp, its top-left pixel's colour transparent.
void SetWindowIcon()
{
    TBitmap icon;
    try {
        icon.LoadFromFile(IconPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvalen: no window icon (%s)\n", e.what());
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, icon.Width(), icon.Height(), 24, SDL_PIXELFORMAT_BGR24);
    if (!surface) return;
    for (std::int32_t y = 0; y < icon.Height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + std::size_t(y) * std::size_t(surface->pitch);
        const auto pixels = icon.Row(y);
        SDL_memcpy(row, pixels.data(), pixels.size_bytes());
    }
    const TPixel key = icon.Row(0)[0];
    SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGB(surface->format, key.r, key.g, key.b));
    SDL_SetWindowIcon(state.window, surface);
    SDL_FreeSurface(surface);
}

// The largest scale whose window fits in three quarters of the screen's
// usable height: 1 on 1080 lines, 2 on 1440, 3 on 2160.
std::int32_t ScaleForScreen(std::int32_t side)
{
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return Settings::MinScale;
    return std::clamp(usable.h * 3 / 4 / side, Settings::MinScale, Settings::MaxScale);
}

std::int32_t ChosenScale(std::int32_t side)
{
    if (state.options.scale) return std::clamp(*state.options.scale, Settings::MinScale, Settings::MaxScale);
    if (state.stored.scale != 0) return state.stored.scale;
    return ScaleForScreen(side);
}

void CreateWindow(TForm& form)
{
    const std::int32_t w = form.Client().Width() > 0 ? form.Client().Width() : DefaultClientSide;
    const std::int32_t h = form.Client().Height() > 0 ? form.Client().Height() : DefaultClientSide;
    state.scale = ChosenScale(std::max(w, h));
    // A picture a frame needs no GPU: it is scaled into the window's own
    // framebuffer (not one emulated through GL), so no GL driver is loaded
    // at all, which halves the memory the game takes. The window asks for
    // device pixels, so that a scaled desktop does not blur it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    state.window = SDL_CreateWindow(form.Caption().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    w * state.scale, h * state.scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!state.window) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    if (!SDL_GetWindowSurface(state.window))
        throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    state.displayConnection = DisplayWait::Connection(state.window);
    state.displaySend.Attach(state.window);
    SetWindowIcon();
}

// SDL's game controllers: the mappings of SDL_GAMECONTROLLERCONFIG (SDL reads
// it itself) and of a gamecontrollerdb.txt beside the settings. No pads is
// one line on stderr; the keyboard still plays.
void OpenPads()
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "korvalen: no game pads (%s)\n", SDL_GetError());
        return;
    }
    if (state.options.settingsFile.empty()) return;
    const std::filesystem::path mappings =
        std::filesystem::path(state.options.settingsFile).parent_path() / "gamecontrollerdb.txt";
    std::error_code error;
    if (std::filesystem::exists(mappings, error) &&
        SDL_GameControllerAddMappingsFromFile(mappings.c_str()) < 0)
        std::fprintf(stderr, "korvalen: cannot read the pad mappings \"%s\" (%s)\n", mappings.c_str(),
                     SDL_GetError());
}

// The box's own loop: the frame loop stands still while it is open; the
// window stays alive and its keys (F11, Alt+Enter) still work.
std::int32_t ShowWindowBox(const std::string& text, const std::string& caption, std::int32_t flags)
{
    TWindowBox box(text, caption, flags == Application::MB_YESNO);
    TBitmap shown;
    state.box = &box;
    state.boxAnswer.reset();
    state.sources.SetMuted(true);
    bool exposed = true;
    while (!state.boxAnswer && !state.terminated) {
        box.Draw(state.form->Client(), shown);
        PresentWindow(shown, exposed);
        exposed = false;
        if (SDL_WaitEventTimeout(nullptr, 100)) PumpSdlEvents();
        exposed = std::exchange(state.exposed, false);
    }
    state.box = nullptr;
    state.sources.SetMuted(false);
    state.exposed = true;
    return state.boxAnswer.value_or(box.Refusal());
}

constexpr std::uint32_t DisplayRetryMs = 2000;
constexpr std::uint32_t DisplayRetryPauseMs = 20;
constexpr const char* DefaultWaylandDisplay = "wayland-0";

std::string Lowercase(std::string text)
{
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::runtime_error DisplayError(const std::string& display, const std::string& answer)
{
    return std::runtime_error("cannot open the display \"" + display + "\": " + answer);
}

// Holding a connection of our own keeps a busy X server from resetting while
// SDL connects. A server that cuts connections short is tried again for a
// moment (on the platform clock, which tests can drive); one that is not there
// fails at once.
void InitX11Video(const std::string& display)
{
    if (display.empty()) throw std::runtime_error("cannot open a window: no display is set (DISPLAY is empty)");
    const std::uint32_t start = Platform::ClockMs();
    for (;;) {
        const TX11Connection held(display);
        if (held.Connected()) {
            if (SDL_Init(SDL_INIT_VIDEO) == 0) return;
            throw DisplayError(display, SDL_GetError());
        }
        if (!held.CutShort() || Platform::ClockMs() - start >= DisplayRetryMs)
            throw DisplayError(display, held.Failure());
        Platform::SleepMs(DisplayRetryPauseMs);
    }
}

// A Wayland compositor does not drop new clients the way a resetting X
// server does: one try.
void InitWaylandVideo(const std::string& display)
{
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return;
    const std::string failure = WaylandFailure(display);
    throw DisplayError(display, failure.empty() ? SDL_GetError() : failure);
}

void InitRequestedVideo(const std::string& driver)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error("cannot open a window with the \"" + driver + "\" video driver: " + SDL_GetError());
}

// SDL's driver for the display the environment names, asked for by name. Left
// to itself SDL tries its drivers in turn (printing the complaints of those it
// does not use) and, when the display does not answer, ends on one that draws
// nowhere: a game running unseen would look like a hang. Only an explicit
// SDL_VIDEODRIVER gets such a driver.
void InitVideo()
{
    const std::string requested = Lowercase(Platform::Environment("SDL_VIDEODRIVER"));
    const std::string x11 = Platform::Environment("DISPLAY"), wayland = Platform::Environment("WAYLAND_DISPLAY");
    const std::string driver = !requested.empty() ? requested : !x11.empty() ? "x11" : !wayland.empty() ? "wayland" : "";
    if (driver.empty())
        throw std::runtime_error("cannot open a window: no display is set (neither DISPLAY nor WAYLAND_DISPLAY)");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    if (driver == "x11") InitX11Video(x11);
    else if (driver == "wayland") InitWaylandVideo(wayland.empty() ? DefaultWaylandDisplay : wayland);
    else InitRequestedVideo(driver);
}

}  // namespace

TForm::TForm() { client_.TrackChanges(); }
TForm::~TForm() = default;

void TForm::SetCaption(const std::string& utf8Caption)
{
    caption_ = utf8Caption;
    if (this == state.form && Windowed()) SDL_SetWindowTitle(state.window, caption_.c_str());
}

void TForm::SetClientSize(std::int32_t width, std::int32_t height)
{
    client_.SetSize(width, height);
    if (this == state.form && Windowed()) SDL_SetWindowSize(state.window, width * state.scale, height * state.scale);
}

void TForm::CenterOnScreen()
{
    if (this == state.form && Windowed())
        SDL_SetWindowPosition(state.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void TForm::SetColor(TColor color)
{
    const TPixel p = PixelOf(color);
    for (std::int32_t y = 0; y < client_.Height(); ++y)
        for (TPixel& px : client_.Row(y)) px = p;
    client_.Touch();
}

namespace Application {

void Initialize(TBackend backend, const TWindowOptions& window)
{
    state = TState{};
    state.backend = backend;
    if (backend == TBackend::Window) {
        state.options = window;
        state.stored = Settings::Read(window.settingsFile);
        InitVideo();
        SDL_StopTextInput();
        OpenPads();
    }
    state.initialized = true;
}

void SetTitle(const std::string& utf8Title)
{
    // Desktops show the application's name in task lists and sound mixers.
    SDL_SetHint(SDL_HINT_APP_NAME, utf8Title.c_str());
}

void CreateForm(TForm& form)
{
    state.form = &form;
    if (state.backend == TBackend::Window) CreateWindow(form);
    form.FormCreate();
    if (Windowed()) {
        SDL_SetWindowTitle(state.window, form.Caption().c_str());
        SDL_ShowWindow(state.window);
        SDL_RaiseWindow(state.window);
        if (state.options.fullscreen.value_or(state.stored.fullscreen)) ApplyFullscreen(true);
    }
}

TForm* MainForm() { return state.form; }

void Run()
{
    while (!state.terminated) {
        ProcessMessages();
        if (state.terminated) break;
        if (Windowed()) SDL_WaitEventTimeout(nullptr, 10);
        else if (state.posted.empty() && state.events.empty()) break;
    }
    DestroyForm();
}

void DestroyForm()
{
    if (!state.form) return;
    TForm* form = state.form;
    state.form = nullptr;
    form->FormDestroy();
}

void ProcessMessages()
{
    PresentIfDrawn();
    if (state.backend == TBackend::Window) PumpSdlEvents();
    else PumpHeadlessEvents();
    DispatchPosted();
}

// The process sleeps instead of waking every millisecond to find nothing. SDL
// reads pads only by looking, so while one is open its own wait looks every
// millisecond; without one, the display connection is all there is to wait on.
void WaitMessage(std::uint32_t timeoutMs)
{
    if (timeoutMs == 0 || WorkWaiting()) return;
    if (!Windowed()) Platform::SleepMs(timeoutMs);
    else if (!state.displayConnection || PadsOpen())
        SDL_WaitEventTimeout(nullptr, int(std::min<std::uint32_t>(timeoutMs, INT32_MAX)));
    // Keys the display's wait slept through are read before the ticks now due.
    else if (DisplayWait::Wait(state.displayConnection, timeoutMs)) PumpSdlEvents();
}

void PostMessage(std::uint32_t message) { state.posted.push_back(message); }
bool Terminated() { return state.terminated; }
void SetOnDeactivate(std::function<void()> handler) { state.onDeactivate = std::move(handler); }
bool Fullscreen() { return state.fullscreen; }
std::int32_t WindowScale() { return state.scale; }

void Finalize()
{
    Fonts::Shutdown();
    for (SDL_GameController* pad : state.pads)
        if (pad) SDL_GameControllerClose(pad);
    if (state.staging) SDL_FreeSurface(state.staging);
    state.displaySend.Detach();
    if (state.window) SDL_DestroyWindow(state.window);
    if (state.backend == TBackend::Window && state.initialized) SDL_Quit();
    state = TState{};
}

std::int32_t MessageBox(const std::string& utf8Text, const std::string& utf8Caption, std::int32_t flags)
{
    state.lastBoxText = utf8Text;
    state.lastBoxCaption = utf8Caption;
    ++state.boxCount;
    if (Windowed() && state.form) return ShowWindowBox(utf8Text, utf8Caption, flags);
    if (!state.answers.empty()) {
        const std::int32_t answer = state.answers.front();
        state.answers.pop_front();
        return answer;
    }
    return flags == MB_YESNO ? state.yesNoAnswer : IDOK;
}

void ShowFatalError(const std::string& utf8Text)
{
    std::fprintf(stderr, "korvalen: %s\n", utf8Text.c_str());
    state.lastBoxText = utf8Text;
    state.lastBoxCaption = "Korvalen";
    if (state.backend == TBackend::Window)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Korvalen", utf8Text.c_str(), state.window);
}

int RunGuarded(const std::function<int()>& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        ShowFatalError(e.what());
    } catch (...) {
        ShowFatalError("unexpected error");
    }
    return 1;
}

}  // namespace Application

namespace Headless {

void SetEventSource(std::function<void()> source) { state.eventSource = std::move(source); }
void KeyDown(std::uint8_t key) { state.events.push_back({THeadlessEventKind::KeyDown, key}); }
void KeyUp(std::uint8_t key) { state.events.push_back({THeadlessEventKind::KeyUp, key}); }
void PadButton(std::int32_t pad, TPadButton button, bool down)
{
    const auto kind = down ? THeadlessEventKind::PadButtonDown : THeadlessEventKind::PadButtonUp;
    state.events.push_back({.kind = kind, .pad = pad, .button = button});
}
void PadAxis(std::int32_t pad, TPadAxis axis, std::int32_t value)
{
    state.events.push_back({.kind = THeadlessEventKind::PadAxis, .pad = pad, .axis = axis, .value = value});
}
void PadRemoved(std::int32_t pad) { state.events.push_back({.kind = THeadlessEventKind::PadRemoved, .pad = pad}); }
void Deactivate() { state.events.push_back({THeadlessEventKind::Deactivate, 0}); }
void Close() { state.events.push_back({THeadlessEventKind::Close, 0}); }
void AnswerMessageBox(std::int32_t answer) { state.answers.push_back(answer); }
void AnswerYesNo(std::int32_t answer) { state.yesNoAnswer = answer; }
std::uint32_t MessageBoxCount() { return state.boxCount; }
const std::string& LastMessageBoxText() { return state.lastBoxText; }
const std::string& LastMessageBoxCaption() { return state.lastBoxCaption; }
std::uint32_t PresentCount() { return state.presentCount; }
std::size_t PendingMessages(std::uint32_t message)
{
    return std::size_t(std::count(state.posted.begin(), state.posted.end(), message));
}

}  // namespace Headless
