// An X server of the test's own (Xvfb) and the few things the window tests
// do with it: start programs beside it, wait with a limit, find windows.
#pragma once

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, Status) would clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace XServer {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls until the condition holds or the time is up.
inline bool WaitFor(std::chrono::milliseconds limit, const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// Starts a program in dir (unless empty), its stderr going to errFile (unless empty).
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& dir,
                   const fs::path& errFile = {})
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    if (!errFile.empty()) {
        const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(126);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// The exit status, or -1 if the process is still running after the limit.
inline int WaitExit(pid_t pid, std::chrono::milliseconds limit)
{
    int status = -1, result = -1;
    WaitFor(limit, [&] {
        if (waitpid(pid, &status, WNOHANG) != pid) return false;
        result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    });
    return result;
}

inline void Stop(pid_t pid)
{
    if (pid <= 0 || waitpid(pid, nullptr, WNOHANG) == pid) return;
    kill(pid, SIGTERM);
    if (WaitExit(pid, 3000ms) < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// Starts Xvfb with one screen of the size on a display number it picks
// itself, so that servers started at the same time (tests run side by side)
// never ask for the same one. Gives the display's name, or "" when Xvfb told
// none within the time.
inline std::string StartXvfb(pid_t& pid, int width, int height)
{
    int numberPipe[2];
    if (pipe2(numberPipe, O_CLOEXEC) != 0) return "";
    fcntl(numberPipe[1], F_SETFD, 0);
    pid = Spawn({"Xvfb", "-displayfd", std::to_string(numberPipe[1]), "-screen", "0",
                 std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
                {}, {});
    close(numberPipe[1]);
    std::string number;
    pollfd told{numberPipe[0], POLLIN, 0};
    char c = 0;
    while (number.size() < 8 && poll(&told, 1, 10000) == 1 && read(numberPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(numberPipe[0]);
    return number.empty() ? "" : ":" + number;
}

// A window can go between listing it and asking about it (the game makes and
// drops windows while SDL sets up drawing): the call then fails and its result
// says so, instead of Xlib's default handler ending the test.
inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

inline std::string WindowName(Display* d, Window w)
{
    char* name = nullptr;
    std::string out;
    if (XFetchName(d, w, &name) && name) out = name;
    if (name) XFree(name);
    return out;
}

inline Window FindWindow(Display* d, Window parent, const std::string& name)
{
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = WindowName(d, children[i]) == name ? children[i] : FindWindow(d, children[i], name);
    if (children) XFree(children);
    return found;
}

// How many pixels of the window's rectangle are not black; -1 when it cannot be read.
inline long LitPixels(Display* d, Window w, int left, int top, int width, int height)
{
    XImage* image = XGetImage(d, w, left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return -1;
    long lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) lit += XGetPixel(image, x, y) != 0;
    XDestroyImage(image);
    return lit;
}

// The window's place on the screen and its size.
struct TGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
    friend bool operator==(const TGeometry&, const TGeometry&) = default;
};

inline TGeometry Geometry(Display* d, Window w)
{
    XWindowAttributes a{};
    if (!w || !XGetWindowAttributes(d, w, &a)) return {};
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height, a.map_state == IsViewable};
}

inline std::ostream& operator<<(std::ostream& out, const TGeometry& g)
{
    return out << g.width << " × " << g.height << " at " << g.x << "," << g.y << (g.viewable ? "" : " (not shown)");
}

}  // namespace XServer
