// The window on a real X server (Xvfb), in-process: a chosen scale gives a
// window of square blocks, and the in-window question is answered by keys.
#include "platform/Application.h"
#include "platform/DisplayWait.h"
#include "support/XServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace XServer;

// A client area of distinct colours, one per pixel.
TPixel PatternAt(std::int32_t x, std::int32_t y)
{
    return TPixel{std::uint8_t(x * 3 + y), std::uint8_t(y), std::uint8_t(x)};
}

class TPatternForm final : public TForm {
public:
    std::vector<std::uint8_t> pressed;  // the keys that reached the form
    explicit TPatternForm(const std::string& caption) { SetCaption(caption); }
    void FormKeyDown(std::uint8_t key) override { pressed.push_back(key); }
    void FormCreate() override
    {
        SetClientSize(416, 416);
        for (std::int32_t y = 0; y < 416; ++y)
            for (std::int32_t x = 0; x < 416; ++x) Client().Row(y)[std::size_t(x)] = PatternAt(x, y);
        Client().Touch();
    }
};

// The window's pixels, row by row, as client pixels.
std::vector<TPixel> WindowPixels(Display* display, Window w, std::int32_t side)
{
    std::vector<TPixel> pixels;
    XImage* image = XGetImage(display, w, 0, 0, unsigned(side), unsigned(side), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels.push_back(TPixel{std::uint8_t(p), std::uint8_t(p >> 8), std::uint8_t(p >> 16)});
        }
    XDestroyImage(image);
    return pixels;
}

// The bitmap's pixels, each grown to a scale × scale block, row by row.
std::vector<TPixel> InBlocks(const TBitmap& bitmap, std::int32_t scale)
{
    std::vector<TPixel> pixels;
    for (std::int32_t y = 0; y < bitmap.Height() * scale; ++y)
        for (std::int32_t x = 0; x < bitmap.Width() * scale; ++x)
            pixels.push_back(bitmap.Row(y / scale)[std::size_t(x / scale)]);
    return pixels;
}

class OnXvfb : public ::testing::Test {
protected:
    pid_t xvfb = -1;
    Display* display = nullptr;
    std::string displayName;

    void SetUp() override
    {
        XSetErrorHandler(IgnoreXError);
        displayName = StartXvfb(xvfb, 1920, 1080);
        ASSERT_NE(displayName, "") << "Xvfb did not start";
        ASSERT_TRUE(WaitFor(10s, [&] { return (display = XOpenDisplay(displayName.c_str())) != nullptr; }));
        setenv("DISPLAY", displayName.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override
    {
        Application::DestroyForm();
        Application::Finalize();
        if (display) XCloseDisplay(display);
        Stop(xvfb);
    }

    // Pumps the window's messages until it shows, as the frame loop would.
    Window Shown(const std::string& caption)
    {
        Window w = 0;
        WaitFor(10s, [&] {
            Application::ProcessMessages();
            w = FindWindow(display, DefaultRootWindow(display), caption);
            return w && Geometry(display, w).viewable;
        });
        for (int i = 0; i < 20; ++i) {
            Application::ProcessMessages();
            std::this_thread::sleep_for(10ms);
        }
        return w;
    }
};

// Another client sends the events, so that they arrive on the connection
// while it waits. Keys matter only to the next tick: the wait sleeps through
// them and leaves them queued; anything else ends it.
TEST_F(OnXvfb, TheWaitSleepsThroughKeysButNotThroughOtherEvents)
{
    const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(display, w, KeyPressMask | KeyReleaseMask);
    XSync(display, False);
    Display* sender = XOpenDisplay(displayName.c_str());
    ASSERT_NE(sender, nullptr);
    const auto send = [&](int type) {
        XEvent event{};
        event.type = type;
        event.xany.window = w;
        if (type == ClientMessage) event.xclient.format = 32;
        const long mask = type == KeyPress ? KeyPressMask : type == KeyRelease ? KeyReleaseMask : NoEventMask;
        XSendEvent(sender, w, False, mask, &event);
        XFlush(sender);
    };
    const struct {
        const char* what;
        std::vector<int> events;
        bool wakes;
    } cases[] = {
        {"a key pressed and released", {KeyPress, KeyRelease}, false},
        {"a window message", {ClientMessage}, true},
        {"a key, then a window message", {KeyPress, ClientMessage}, true},
    };
    constexpr std::uint32_t SleepThroughMs = 300, WakeWithinMs = 4000;
    for (const auto& c : cases) {
        for (const int type : c.events) send(type);
        XSync(sender, False);
        const auto start = std::chrono::steady_clock::now();
        const bool keysLeft = DisplayWait::Wait(display, c.wakes ? 2 * WakeWithinMs : SleepThroughMs);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(keysLeft, !c.wakes) << c.what;
        if (c.wakes) EXPECT_LT(waited, std::chrono::milliseconds(WakeWithinMs)) << c.what;
        else EXPECT_GE(waited, std::chrono::milliseconds(SleepThroughMs - 10)) << c.what;
        EXPECT_EQ(XEventsQueued(display, QueuedAlready), int(c.events.size())) << c.what << ": left queued";
        while (XPending(display) > 0) {
            XEvent taken;
            XNextEvent(display, &taken);
        }
    }
    XCloseDisplay(sender);
    XDestroyWindow(display, w);
}

// A key that came while the frame loop waited reaches the form as the wait
// ends, before the ticks then due run, without another pass.
TEST_F(OnXvfb, KeysThatCameDuringTheWaitReachTheFormAsItEnds)
{
    Application::Initialize(Application::TBackend::Window);
    TPatternForm form("Wait test");
    Application::CreateForm(form);
    const Window w = Shown("Wait test");
    ASSERT_NE(w, 0u);
    for (int i = 0; i < 5; ++i) Application::ProcessMessages();
    form.pressed.clear();
    XEvent key{};
    key.xkey.type = KeyPress;
    key.xkey.window = w;
    key.xkey.root = DefaultRootWindow(display);
    key.xkey.keycode = XKeysymToKeycode(display, XK_z);
    key.xkey.same_screen = True;
    XSendEvent(display, w, True, KeyPressMask, &key);
    XSync(display, False);
    Application::WaitMessage(300);
    EXPECT_EQ(form.pressed, std::vector<std::uint8_t>{std::uint8_t('Z')});
}

TEST_F(OnXvfb, ScaleTwoGivesAWindowOfTwoByTwoBlocks)
{
    Application::TWindowOptions options;
    options.scale = 2;
    Application::Initialize(Application::TBackend::Window, options);
    TPatternForm form("Scale test");
    Application::CreateForm(form);
    const Window w = Shown("Scale test");
    ASSERT_NE(w, 0u);
    EXPECT_EQ(Geometry(display, w), (TGeometry{(1920 - 832) / 2, (1080 - 832) / 2, 832, 832, true}));
    XImage* image = XGetImage(display, w, 0, 0, 832, 832, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    long wrong = 0;
    for (int y = 0; y < 832; ++y)
        for (int x = 0; x < 832; ++x) {
            const TPixel p = PatternAt(x / 2, y / 2);
            wrong += XGetPixel(image, x, y) != (unsigned long)(p.r << 16 | p.g << 8 | p.b);
        }
    XDestroyImage(image);
    EXPECT_EQ(wrong, 0) << "pixels not in their 2 × 2 block's colour";
}

// After the first frame only what changed is sent to the window; at each
// scale the window still shows exactly the client area.
TEST_F(OnXvfb, AfterSmallChangesTheWindowStillShowsTheWholeClientArea)
{
    for (const std::int32_t scale : {1, 2}) {
        Application::TWindowOptions options;
        options.scale = scale;
        Application::Initialize(Application::TBackend::Window, options);
        TPatternForm form("Change test");
        Application::CreateForm(form);
        ASSERT_NE(Shown("Change test"), 0u);
        TBitmap sprite;
        sprite.SetSize(20, 20);
        sprite.Canvas().SetBrushColor(RGB(200, 10, 90));
        sprite.Canvas().FillRect({0, 0, 20, 20});
        form.Canvas().BitBlt(405, 3, 20, 20, sprite, 0, 0, SRCCOPY);  // cut by the right edge
        form.Canvas().SetBrushColor(RGB(1, 250, 3));
        form.Canvas().FillRect({100, 200, 103, 260});  // tall: several bands at scale 2
        form.Canvas().SetBrushColor(RGB(90, 4, 160));
        form.Canvas().FillRect({0, 50, 416, 90});  // wide: several bands at scale 1
        form.Client().Row(415)[0] = TPixel{7, 7, 7};
        form.Client().Touch(TRect{0, 415, 1, 416});
        for (int i = 0; i < 20; ++i) {
            Application::ProcessMessages();
            std::this_thread::sleep_for(10ms);
        }
        const Window w = FindWindow(display, DefaultRootWindow(display), "Change test");
        EXPECT_TRUE(WindowPixels(display, w, 416 * scale) == InBlocks(form.Client(), scale)) << "at scale " << scale;
        Application::DestroyForm();
        Application::Finalize();
    }
}

// F11 and Alt+Enter toggle fullscreen, which the settings keep, and never
// reach the form: Enter with Alt is not the confirm key (Alt itself passes,
// as before, to the form's short-cut handling).
TEST_F(OnXvfb, TheWindowsOwnKeysToggleFullscreenAndNeverReachTheGame)
{
    char folder[] = "/tmp/korvalen-display-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    Application::TWindowOptions options;
    options.settingsFile = std::string(folder) + "/korvalen/settings.ini";
    Application::Initialize(Application::TBackend::Window, options);
    TPatternForm form("Keys test");
    Application::CreateForm(form);
    const Window w = Shown("Keys test");
    ASSERT_NE(w, 0u);
    const auto press = [&](const std::string& keys, bool fullscreen) {
        const pid_t child = Spawn({"xdotool", "windowfocus", "--sync", std::to_string(w), "key", keys},
                                  {"DISPLAY=" + displayName}, {});
        EXPECT_TRUE(WaitFor(5s, [&] {
            Application::ProcessMessages();
            return Application::Fullscreen() == fullscreen && Geometry(display, w).width == (fullscreen ? 1920 : 416);
        })) << keys;
        EXPECT_EQ(WaitExit(child, 5000ms), 0);
    };
    press("F11", true);
    std::ifstream saved(options.settingsFile);
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(saved), {}).find("fullscreen = true"), std::string::npos);
    press("alt+Return", false);
    press("alt+KP_Enter", true);
    press("F11", false);
    EXPECT_EQ(std::count(form.pressed.begin(), form.pressed.end(), 13), 0) << "Enter reached the game";
    EXPECT_EQ(std::count(form.pressed.begin(), form.pressed.end(), 122), 0) << "F11 reached the game";
    std::filesystem::remove_all(folder);
}

// A child that looks at the window while the box is open (its middle drawn
// over), then presses the keys; exits 0 when the box was seen.
pid_t AnswerLater(const std::string& displayName, Window w, const std::string& keys)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    Display* d = XOpenDisplay(displayName.c_str());
    if (!d) _exit(3);
    const bool drawn = WaitFor(5s, [&] {
        XImage* image = XGetImage(d, w, 208, 208, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        const TPixel p = PatternAt(208, 208);
        const bool over = XGetPixel(image, 0, 0) != (unsigned long)(p.r << 16 | p.g << 8 | p.b);
        XDestroyImage(image);
        return over;
    });
    XCloseDisplay(d);
    const std::string command = "DISPLAY=" + displayName + " xdotool windowfocus --sync " + std::to_string(w) +
                                " key --delay 120 " + keys;
    const int pressed = std::system(command.c_str());
    _exit(!drawn ? 1 : pressed != 0 ? 2 : 0);
}

TEST_F(OnXvfb, TheQuestionInTheWindowIsAnsweredByKeys)
{
    Application::Initialize(Application::TBackend::Window);
    TPatternForm form("Question test");
    Application::CreateForm(form);
    const Window w = Shown("Question test");
    ASSERT_NE(w, 0u);
    const struct {
        const char* keys;
        std::int32_t answer;
    } cases[] = {
        {"Return", Application::IDYES},
        {"Right Return", Application::IDNO},
        {"Right Left space", Application::IDYES},
        {"n space", Application::IDNO},
        {"n y Return", Application::IDYES},
        {"Escape", Application::IDNO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const pid_t child = AnswerLater(displayName, w, c.keys);
        EXPECT_EQ(Application::MessageBox("アナザーに行きます。よろしいですか？", "Korvalen", Application::MB_YESNO),
                  c.answer);
        EXPECT_EQ(WaitExit(child, 10000ms), 0) << "1: the box was not seen; 2: xdotool failed";
        for (int i = 0; i < 5; ++i) Application::ProcessMessages();
    }
    const pid_t child = AnswerLater(displayName, w, "space");
    EXPECT_EQ(Application::MessageBox("error in Name2CSC", "UnitTCSC", Application::MB_OK), Application::IDOK);
    EXPECT_EQ(WaitExit(child, 10000ms), 0);
}

}  // namespace
