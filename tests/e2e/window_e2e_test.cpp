// End to end: the real program in a real X server (Xvfb). It opens its
// centred, black 416 × 416 window titled "Korvalen", also while other clients
// come and go; shows the title, starts stage 0 on Space and the frame rate on
// P; and ends with status 0 when the window is closed. Without its data it
// stops with an error box naming the missing file and status 1, never
// showing its own window; a damaged icon or sound is a line on stderr. The
// installed game, moved elsewhere, starts from any folder and writes nothing there.
#include "support/XServer.h"

#include <X11/Xatom.h>

#include <chrono>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace XServer;

constexpr int ScreenWidth = 1024, ScreenHeight = 768;

// Whether the game's 416 × 416 window is on screen, asked over a connection
// of its own that is closed again.
bool GameWindowShown(const std::string& displayName)
{
    Display* d = XOpenDisplay(displayName.c_str());
    if (!d) return false;
    const Window w = FindWindow(d, DefaultRootWindow(d), "Korvalen");
    XWindowAttributes a{};
    const bool shown = w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width == 416 &&
                       a.height == 416;
    XCloseDisplay(d);
    return shown;
}

// A child process that opens and closes X connections every few milliseconds
// until stopped, for at most the limit.
pid_t StartChurn(const std::string& displayName, std::chrono::seconds limit)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (Display* d = XOpenDisplay(displayName.c_str())) XCloseDisplay(d);
        std::this_thread::sleep_for(3ms);
    }
    _exit(0);
}

class GameWindow : public ::testing::Test {
protected:
    int screenWidth = ScreenWidth, screenHeight = ScreenHeight;
    pid_t xvfb = -1, game = -1;
    std::vector<pid_t> churns;
    Display* display = nullptr;
    std::string displayName;
    fs::path playDir, configDir;

    void SetUp() override
    {
        XSetErrorHandler(IgnoreXError);
        displayName = StartXvfb(xvfb, screenWidth, screenHeight);
        ASSERT_NE(displayName, "") << "Xvfb did not start";
        ASSERT_TRUE(WaitFor(10s, [&] { return (display = XOpenDisplay(displayName.c_str())) != nullptr; }))
            << "Xvfb did not start";
        playDir = fs::temp_directory_path() / ("korvalen-e2e-" + std::to_string(getpid()));
        fs::create_directories(playDir);
        fs::create_symlink(fs::path(KORVALEN_BUILD_DIR) / "dat", playDir / "dat");
        configDir = playDir / "config";  // the player's settings: none yet
    }

    void TearDown() override
    {
        Stop(game);
        for (const pid_t churn : churns) Stop(churn);
        if (display) XCloseDisplay(display);
        Stop(xvfb);
        fs::remove_all(playDir);
    }

    void StartGame(const fs::path& errFile = {})
    {
        // The play folder is the player's folder too: the record and the
        // replays stay inside the test's own folder.
        game = Spawn({KORVALEN_PROGRAM},
                     {"DISPLAY=" + displayName, "SDL_AUDIODRIVER=dummy", "XDG_CONFIG_HOME=" + configDir.string(),
                      "KORVALEN_DATA_DIR", "KORVALEN_HOME=" + playDir.string()},
                     playDir, errFile);
    }

    Window GameWindowWhenShown()
    {
        Window w = 0;
        EXPECT_TRUE(WaitFor(15s, [&] { return (w = FindWindow(display, DefaultRootWindow(display), "Korvalen")) != 0; }))
            << "no window titled Korvalen";
        EXPECT_TRUE(WaitFor(5s, [&] { return Geometry(display, w).viewable; }));
        return w;
    }

    // Holds the key (xdotool's name, "alt+Return" for two) longer than a tick.
    void Key(Window w, const std::string& name)
    {
        const std::string d = "DISPLAY=" + displayName;
        ASSERT_EQ(WaitExit(Spawn({"xdotool", "windowfocus", "--sync", std::to_string(w)}, {d}, {}), 5000ms), 0);
        ASSERT_EQ(WaitExit(Spawn({"xdotool", "keydown", name}, {d}, {}), 5000ms), 0);
        std::this_thread::sleep_for(250ms);
        ASSERT_EQ(WaitExit(Spawn({"xdotool", "keyup", name}, {d}, {}), 5000ms), 0);
    }

    void Close(Window w)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, w, False, NoEventMask, &e);
        XFlush(display);
    }
};

TEST_F(GameWindow, OpensCentredAndBlackAndClosesCleanly)
{
    StartGame();
    Window w = 0;
    ASSERT_TRUE(WaitFor(15s, [&] { return (w = FindWindow(display, DefaultRootWindow(display), "Korvalen")) != 0; }))
        << "no window titled Korvalen";

    XWindowAttributes a{};
    ASSERT_TRUE(WaitFor(5s, [&] { return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable; }));
    EXPECT_EQ(a.width, 416);
    EXPECT_EQ(a.height, 416);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, (ScreenWidth - 416) / 2);
    EXPECT_EQ(y, (ScreenHeight - 416) / 2);

    std::this_thread::sleep_for(300ms);
    XImage* image = XGetImage(display, w, 0, 0, 416, 416, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    long lit = 0;
    for (int py = 0; py < 416; ++py)
        for (int px = 0; px < 416; ++px) lit += XGetPixel(image, px, py) != 0;
    XDestroyImage(image);
    EXPECT_EQ(lit, 0) << "the window is black";

    Close(w);
    EXPECT_EQ(WaitExit(game, 10000ms), 0);
    game = -1;
}

// The title line, the prompt, Space into stage 0 with its playfield and side
// panel, P for the frame rate in the caption, and SIGTERM (the quit request
// that closing the window sends, as no window manager runs here) for a clean
// exit. A tap between two ticks is not seen, and a busy machine may run the
// game late: each key is held until the window shows that the game saw it.
TEST_F(GameWindow, PlaysFromTheTitleIntoStageZero)
{
    StartGame();
    const Window w = GameWindowWhenShown();
    ASSERT_NE(w, 0u);
    const auto xdotool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return WaitExit(Spawn(args, {"DISPLAY=" + displayName}, {}), 5000ms);
    };
    const auto pressUntil = [&](const char* name, const std::function<bool()>& seen) {
        EXPECT_EQ(xdotool({"windowfocus", "--sync", std::to_string(w)}), 0);
        EXPECT_EQ(xdotool({"keydown", name}), 0);
        const bool shown = WaitFor(10s, seen);
        EXPECT_EQ(xdotool({"keyup", name}), 0);
        return shown;
    };

    EXPECT_TRUE(WaitFor(20s, [&] { return LitPixels(display, w, 0, 150, 416, 10) > 50; })) << "the title line";
    EXPECT_TRUE(WaitFor(20s, [&] { return LitPixels(display, w, 0, 400, 416, 16) > 50; })) << "the prompt";
    EXPECT_EQ(LitPixels(display, w, 0, 0, 416, 140), 0) << "nothing else on the title";

    EXPECT_TRUE(pressUntil("space", [&] { return LitPixels(display, w, 256, 0, 160, 416) > 20000; }))
        << "the side panel shows";
    EXPECT_TRUE(WaitFor(10s, [&] { return LitPixels(display, w, 0, 0, 256, 416) > 100; })) << "the playfield's stars";
    EXPECT_GT(LitPixels(display, w, 316, 0, 100, 27), 30) << "the stage name";

    EXPECT_TRUE(pressUntil("p", [&] {
        const std::string caption = WindowName(display, w);
        return caption.size() > 3 && caption.substr(caption.size() - 3) == "fps";
    })) << "the frame rate in the caption: \"" << WindowName(display, w) << "\"";

    kill(game, SIGTERM);
    EXPECT_EQ(WaitExit(game, 10000ms), 0);
    game = -1;
}

// A game played in the window with xdotool's keys is recorded into replays/,
// named when the window closes; the headless driver verifies it to the last
// tick, and `korvalen --replay` plays it back in the window, captioned as a
// replay, recording nothing, until the title returns.
TEST_F(GameWindow, RecordsAGameThatVerifiesHeadlessAndPlaysItBack)
{
    StartGame();
    const Window w = GameWindowWhenShown();
    ASSERT_NE(w, 0u);
    const auto xdo = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        ASSERT_EQ(WaitExit(Spawn(args, {"DISPLAY=" + displayName}, {}), 5000ms), 0);
    };
    xdo({"windowfocus", "--sync", std::to_string(w)});
    // Held until the game has started: a busy machine may run the title late.
    xdo({"keydown", "space"});
    EXPECT_TRUE(WaitFor(10s, [&] { return LitPixels(display, w, 256, 0, 160, 416) > 20000; })) << "the side panel";
    xdo({"keyup", "space"});
    for (const char* k : {"Left", "z", "Right", "x", "Up"}) {
        xdo({"keydown", k});
        std::this_thread::sleep_for(400ms);
        xdo({"keyup", k});
    }
    kill(game, SIGTERM);
    ASSERT_EQ(WaitExit(game, 10000ms), 0);
    game = -1;
    std::vector<fs::path> replays;
    for (const fs::directory_entry& e : fs::directory_iterator(playDir / "replays")) replays.push_back(e.path());
    ASSERT_EQ(replays.size(), 1u);
    const std::string name = replays[0].filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_Stage0_\d+\.kvr)"))) << name;

    const fs::path errFile = playDir / "verify.txt";
    const pid_t verify = Spawn({KORVALEN_SIM, "--replay", replays[0].string(), "--verify"}, {}, playDir, errFile);
    EXPECT_EQ(WaitExit(verify, 60000ms), 0) << std::ifstream(errFile).rdbuf();

    game = Spawn({KORVALEN_PROGRAM, "--replay", replays[0].string()},
                 {"DISPLAY=" + displayName, "SDL_AUDIODRIVER=dummy", "XDG_CONFIG_HOME=" + configDir.string(),
                  "KORVALEN_DATA_DIR", "KORVALEN_HOME=" + playDir.string()},
                 playDir, {});
    Window watching = 0;
    ASSERT_TRUE(WaitFor(15s, [&] {
        return (watching = FindWindow(display, DefaultRootWindow(display), "Korvalen (replay)")) != 0;
    })) << "the caption says it is a replay";
    EXPECT_TRUE(WaitFor(30s, [&] { return WindowName(display, watching) == "Korvalen"; }))
        << "the title returns at its end";
    kill(game, SIGTERM);
    EXPECT_EQ(WaitExit(game, 10000ms), 0);
    game = -1;
    EXPECT_EQ(std::distance(fs::directory_iterator(playDir / "replays"), fs::directory_iterator()), 1)
        << "watching records nothing";
}

// An X server whose last client leaves resets itself and drops connections
// that arrive meanwhile; with short-lived clients coming and going it does so
// all the time. The game still opens its window every time.
TEST_F(GameWindow, OpensWhileOtherClientsComeAndGo)
{
    constexpr int Starts = 6, Churns = 2;
    XCloseDisplay(display);  // held open, it would keep the server from resetting
    display = nullptr;
    for (int i = 0; i < Churns; ++i) churns.push_back(StartChurn(displayName, 20s));
    for (int start = 1; start <= Starts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        StartGame();
        int status = 0;
        bool ended = false;
        const bool shown = WaitFor(10s, [&] {
            ended = waitpid(game, &status, WNOHANG) == game;
            return ended || GameWindowShown(displayName);
        });
        if (ended) game = -1;
        ASSERT_FALSE(ended) << "the game ended with status "
                            << (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        ASSERT_TRUE(shown) << "no window within the time";
        Stop(game);
        game = -1;
    }
}

// The window's WM_NAME in whichever encoding it was set (SDL's boxes use
// UTF-8, which XFetchName does not return).
std::string Title(Display* d, Window w)
{
    XTextProperty name{};
    if (!XGetWMName(d, w, &name) || !name.value) return "";
    const std::string title(reinterpret_cast<const char*>(name.value), name.nitems);
    XFree(name.value);
    return title;
}

// The top-level windows made and shown while the game ran, as the X server
// reports them: no window manager runs here, so the game's are the root's children.
struct TWindowsSeen {
    struct TSeen {
        int width = 0, height = 0;
        bool mapped = false;
    };
    std::map<Window, TSeen> windows;
    Window box = 0;  // the error box: shown, titled "Korvalen", not the game's size

    void Take(Display* d, const XEvent& e)
    {
        if (e.type == CreateNotify) windows[e.xcreatewindow.window] = {e.xcreatewindow.width, e.xcreatewindow.height};
        if (e.type != MapNotify) return;
        TSeen& w = windows[e.xmap.window];
        w.mapped = true;
        if (!box && !(w.width == 416 && w.height == 416) && Title(d, e.xmap.window) == "Korvalen") box = e.xmap.window;
    }
    bool GameWindowShown() const
    {
        return std::any_of(windows.begin(), windows.end(),
                           [](const auto& w) { return w.second.mapped && w.second.width == 416 && w.second.height == 416; });
    }
};

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Without dat/ (nor data anywhere else) the game names the places it looked
// in; with dat/ but no player sheet the window has been made (hidden) when
// the error comes. Either way an error box shows without the game's window,
// which is never mapped; closing the box ends the game with status 1, stderr
// naming what is missing.
TEST_F(GameWindow, WithoutItsDataItStopsNamingTheFileAndNeverShowsItsWindow)
{
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XFlush(display);
    fs::remove(playDir / "dat");
    const std::function<void()> prepare[] = {
        [] {},
        [&] {
            fs::copy(fs::path(KORVALEN_BUILD_DIR) / "dat", playDir / "dat", fs::copy_options::recursive);
            fs::remove(playDir / "dat/mine.bmp");
        },
    };
    for (const auto& setUp : prepare) {
        setUp();
        const bool withData = fs::exists(playDir / "dat");
        SCOPED_TRACE(withData ? "dat/ without dat/mine.bmp" : "no dat/");
        const fs::path errFile = playDir / "stderr.txt";
        TWindowsSeen seen;
        StartGame(errFile);
        const auto takeEvents = [&] {
            while (XPending(display)) {
                XEvent e;
                XNextEvent(display, &e);
                seen.Take(display, e);
            }
        };
        ASSERT_TRUE(WaitFor(20s, [&] {
            takeEvents();
            return seen.box != 0;
        })) << "no error box; stderr: " << Read(errFile);
        EXPECT_FALSE(seen.GameWindowShown()) << "the game's window is shown behind the box";
        Close(seen.box);
        EXPECT_EQ(WaitExit(game, 10000ms), 1);
        game = -1;
        takeEvents();
        EXPECT_FALSE(seen.GameWindowShown()) << "the game's window was shown";
        const std::string err = Read(errFile);
        if (!withData) {
            EXPECT_NE(err.find("korvalen: cannot find the game's data: no folder at \"dat\""), std::string::npos)
                << err;
            continue;
        }
        EXPECT_NE(err.find("korvalen: Cannot load \"dat/mine.bmp\": there is no such file"), std::string::npos)
            << err;
        const std::smatch named = [&] {
            std::smatch m;
            std::regex_search(err, m, std::regex("Cannot load \"([^\"]+)\": there is no such file"));
            return m;
        }();
        ASSERT_EQ(named.size(), 2u) << err;
        EXPECT_FALSE(fs::exists(playDir / named[1].str())) << "the file named is the one missing";
    }
}

// A damaged icon and a damaged sound are one line each on stderr, naming the
// file; the game opens its window, plays on and ends cleanly.
TEST_F(GameWindow, ADamagedIconOrSoundIsOneLineEachAndTheGamePlaysOn)
{
    fs::remove(playDir / "dat");
    fs::copy(fs::path(KORVALEN_BUILD_DIR) / "dat", playDir / "dat", fs::copy_options::recursive);
    for (const char* file : {"dat/icon.bmp", "dat/titlecall.wav"}) fs::resize_file(playDir / file, 100);
    const fs::path errFile = playDir / "stderr.txt";
    StartGame(errFile);
    ASSERT_TRUE(WaitFor(15s, [&] { return GameWindowShown(displayName); })) << Read(errFile);
    kill(game, SIGTERM);
    EXPECT_EQ(WaitExit(game, 10000ms), 0);
    game = -1;
    const std::string err = Read(errFile);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("korvalen: no window icon (Cannot load \"dat/icon.bmp\": the pixel data is cut short"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("korvalen: cannot load the sound \"dat/titlecall.wav\" (the file is cut short"),
              std::string::npos)
        << err;
}

// The installed tree, moved away from where it was installed (as a tree
// installed with --prefix ~/.local is found only beside the program), started
// from an empty folder with a home of its own: the title shows, and the
// folder it was started from stays empty.
TEST_F(GameWindow, TheInstalledGameStartsFromAnyFolderAndWritesNothingThere)
{
    const fs::path installed = playDir / "installed", moved = playDir / "moved", started = playDir / "started",
                   home = playDir / "home";
    const std::string install = std::string("timeout 60 '") + KORVALEN_CMAKE + "' --install '" KORVALEN_BUILD_DIR +
                                "' --prefix '" + installed.string() + "' >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    fs::rename(installed, moved);
    fs::create_directories(started);
    fs::create_directories(home);
    game = Spawn({(moved / KORVALEN_INSTALL_BINDIR / "korvalen").string()},
                 {"DISPLAY=" + displayName, "SDL_AUDIODRIVER=dummy", "HOME=" + home.string(), "KORVALEN_DATA_DIR",
                  "KORVALEN_HOME", "XDG_DATA_HOME"},
                 started, playDir / "stderr.txt");
    Window w = 0;
    ASSERT_TRUE(WaitFor(15s, [&] { return (w = FindWindow(display, DefaultRootWindow(display), "Korvalen")) != 0; }))
        << Read(playDir / "stderr.txt");
    EXPECT_TRUE(WaitFor(20s, [&] { return LitPixels(display, w, 0, 150, 416, 10) > 50; })) << "the title line";
    kill(game, SIGTERM);
    EXPECT_EQ(WaitExit(game, 10000ms), 0);
    game = -1;
    EXPECT_TRUE(fs::is_empty(started)) << "the game wrote into the folder it was started from";
}

// The pixels of a rectangle, to tell whether the picture moves.
std::vector<unsigned long> Pixels(Display* d, Window w, int left, int top, int width, int height)
{
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(d, w, left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

class OnA1440LineScreen : public GameWindow {
public:
    OnA1440LineScreen()
    {
        screenWidth = 2560;
        screenHeight = 1440;
    }
};

// With no settings, the largest scale whose window fits in three quarters
// of the screen's height: 2 on 1440 lines, each pixel a 2 × 2 block.
TEST_F(OnA1440LineScreen, TheWindowIsTwiceTheSizeByDefaultInSquareBlocks)
{
    StartGame();
    const Window w = GameWindowWhenShown();
    EXPECT_EQ(Geometry(display, w), (TGeometry{(2560 - 832) / 2, (1440 - 832) / 2, 832, 832, true}));
    ASSERT_TRUE(WaitFor(20s, [&] { return LitPixels(display, w, 0, 300, 832, 20) > 200; })) << "the title line";
    const std::vector<unsigned long> pixels = Pixels(display, w, 0, 0, 832, 832);
    ASSERT_EQ(pixels.size(), 832u * 832u);
    long odd = 0;
    for (std::size_t y = 0; y < 832; y += 2)
        for (std::size_t x = 0; x < 832; x += 2) {
            const unsigned long p = pixels[y * 832 + x];
            odd += pixels[y * 832 + x + 1] != p || pixels[(y + 1) * 832 + x] != p || pixels[(y + 1) * 832 + x + 1] != p;
        }
    EXPECT_EQ(odd, 0) << "2 × 2 blocks not of one colour";
    Stop(game);
    game = -1;
}

class OnA1080LineScreen : public GameWindow {
public:
    OnA1080LineScreen()
    {
        screenWidth = 1920;
        screenHeight = 1080;
    }

protected:
    static constexpr TGeometry Full{0, 0, 1920, 1080, true};
    static constexpr TGeometry Windowed{(1920 - 416) / 2, (1080 - 416) / 2, 416, 416, true};

    // Fullscreen: the picture 1080 high and centred (x 420 to 1499), black
    // beside it, its side panel reaching from the top to the bottom.
    void ExpectFilledScreen(Window w)
    {
        EXPECT_EQ(LitPixels(display, w, 0, 0, 420, 1080), 0) << "black on the left";
        EXPECT_EQ(LitPixels(display, w, 1500, 0, 420, 1080), 0) << "black on the right";
        EXPECT_GT(LitPixels(display, w, 1100, 0, 390, 3), 300) << "the side panel's top row";
        EXPECT_GT(LitPixels(display, w, 1100, 1077, 390, 3), 300) << "the side panel's bottom row";
    }
    // Play goes on: the playfield's stars move (the playfield is the
    // picture's left 256 of 416 columns).
    void ExpectPlayGoingOn(Window w, bool full)
    {
        const int left = full ? 420 : 0, width = full ? 664 : 256, height = full ? 1080 : 416;
        const std::vector<unsigned long> before = Pixels(display, w, left, 0, width, height);
        ASSERT_FALSE(before.empty());
        EXPECT_TRUE(WaitFor(3s, [&] { return Pixels(display, w, left, 0, width, height) != before; }))
            << "the playfield stands still";
    }
    std::string Settings() const
    {
        std::ifstream in(configDir / "korvalen/settings.ini");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// F11 and Alt+Enter each fill the screen and come back, with play going on
// (Enter with Alt is not the confirm key, which would pause); the choice is
// kept in the settings and is back at the next start.
TEST_F(OnA1080LineScreen, F11AndAltEnterFillTheScreenWhilePlayGoesOnAndTheChoiceIsKept)
{
    StartGame();
    const Window w = GameWindowWhenShown();
    EXPECT_EQ(Geometry(display, w), Windowed);
    ASSERT_TRUE(WaitFor(20s, [&] { return LitPixels(display, w, 0, 400, 416, 16) > 50; })) << "the title's prompt";
    Key(w, "space");
    ASSERT_TRUE(WaitFor(10s, [&] { return LitPixels(display, w, 256, 0, 160, 416) > 20000; })) << "stage 0";

    for (const char* key : {"F11", "alt+Return"}) {
        SCOPED_TRACE(key);
        Key(w, key);
        ASSERT_TRUE(WaitFor(5s, [&] { return Geometry(display, w) == Full; })) << Geometry(display, w);
        ASSERT_TRUE(WaitFor(5s, [&] { return LitPixels(display, w, 1100, 1077, 390, 3) > 300; }));
        ExpectFilledScreen(w);
        ExpectPlayGoingOn(w, true);
        EXPECT_NE(Settings().find("fullscreen = true"), std::string::npos) << Settings();
        Key(w, key);
        ASSERT_TRUE(WaitFor(5s, [&] { return Geometry(display, w) == Windowed; })) << Geometry(display, w);
        ExpectPlayGoingOn(w, false);
        EXPECT_NE(Settings().find("fullscreen = false"), std::string::npos) << Settings();
    }

    Key(w, "F11");
    ASSERT_TRUE(WaitFor(5s, [&] { return Geometry(display, w) == Full; }));
    Stop(game);
    StartGame();
    const Window again = GameWindowWhenShown();
    ASSERT_TRUE(WaitFor(5s, [&] { return Geometry(display, again) == Full; })) << Geometry(display, again);
    ASSERT_TRUE(WaitFor(20s, [&] { return LitPixels(display, again, 420, 380, 1080, 30) > 500; })) << "the title";
    EXPECT_EQ(LitPixels(display, again, 0, 0, 420, 1080), 0);
    Stop(game);
    game = -1;
}

}  // namespace
