/*
 * Reads settings.ini's text through inih with its own line reader and callback, which share one
 * TParse holding the settings found and the first fault with its line. Parse turns inih's result
 * and that fault into one message. Read adds file access and falls back to the defaults. Write
 * renders the settings with Text and replaces the file through a fresh file, fsync and rename.
 */
#include "Settings.h"

#include <ini.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace Settings {

namespace {

namespace fs = std::filesystem;

constexpr const char* Section = "display";

struct TParse {
    explicit TParse(const std::string& whole) : text(whole) {}
    // The text is held by reference, so a TParse must not outlive the string it was built from;
    // Parse keeps both alive for the whole parse.
    const std::string& text;
    std::size_t next = 0;   // where the next line starts
    std::int32_t line = 0;  // the line last read
    TStored settings;
    std::string fault;          // the first wrong setting
    std::int32_t faultLine = 0;  // and its line
};

// inih's line reader, over the text: like fgets, and counting the lines so
// that a fault names the line it was found on.
char* NextLine(char* buffer, int size, void* stream)
{
    auto& parse = *static_cast<TParse*>(stream);
    // Returning null ends inih's reading. A size below 2 leaves no room for one character and the
    // terminator.
    if (parse.next >= parse.text.size() || size < 2) return nullptr;
    const std::size_t end = parse.text.find('\n', parse.next);
    const std::size_t lineEnd = end == std::string::npos ? parse.text.size() : end + 1;
    // A line longer than the buffer comes in pieces, and line counts it once, when the piece
    // reaching lineEnd is handed out. For example, with size 8 and "scale = 2\n", the first call
    // copies 7 bytes and leaves line alone; the second copies " 2\n" and counts it.
    const std::size_t length = std::min(lineEnd - parse.next, std::size_t(size - 1));
    std::memcpy(buffer, parse.text.data() + parse.next, length);
    buffer[length] = '\0';
    if (parse.next + length == lineEnd) ++parse.line;
    parse.next += length;
    return buffer;
}

bool ParseScale(const std::string& value, std::int32_t& scale)
{
    if (value == "auto") {
        scale = 0;
        return true;
    }
    // Only one digit from MinScale to MaxScale is accepted: "3" gives 3, while "03" and "9" fail.
    if (value.size() != 1 || value[0] < '0' + MinScale || value[0] > '0' + MaxScale) return false;
    scale = value[0] - '0';
    return true;
}

bool ParseSwitch(const std::string& value, bool& on)
{
    // Only the exact lowercase words are accepted; "True" or "1" fail.
    if (value != "true" && value != "false") return false;
    on = value == "true";
    return true;
}

// inih's callback for each name = value line: false stops at the first fault.
int TakeLine(void* user, const char* section, const char* name, const char* value)
{
    auto& parse = *static_cast<TParse*>(user);
    // After a fault every further line is refused at once, so the first fault and its line are the
    // ones kept.
    if (!parse.fault.empty()) return 0;
    const std::string key(name), text(value);
    // Any section other than display, or any other name, is a fault rather than being skipped.
    const bool known = std::strcmp(section, Section) == 0 && (key == "scale" || key == "fullscreen");
    if (!known) parse.fault = "unknown setting [" + std::string(section) + "] " + key;
    else if (key == "scale" && !ParseScale(text, parse.settings.scale))
        parse.fault = "scale is auto or 1 to 8, not \"" + text + "\"";
    else if (key == "fullscreen" && !ParseSwitch(text, parse.settings.fullscreen))
        parse.fault = "fullscreen is true or false, not \"" + text + "\"";
    if (parse.fault.empty()) return 1;
    // line is NextLine's counter, so this is the line the value was read from.
    parse.faultLine = parse.line;
    return 0;
}

std::string Text(const TStored& settings)
{
    std::ostringstream text;
    // The text uses only the section and names TakeLine accepts, with a scale of 0 written as
    // auto.
    text << "# Korvalen's settings, written by the game when they change.\n"
         << "[" << Section << "]\n"
         << "# auto (the largest that fits three quarters of the screen's height) or 1 to 8\n"
         << "scale = " << (settings.scale == 0 ? std::string("auto") : std::to_string(settings.scale)) << "\n"
         << "fullscreen = " << (settings.fullscreen ? "true" : "false") << "\n";
    return text.str();
}

void Complain(const std::string& path, const std::string& what)
{
    std::fprintf(stderr, "korvalen: the settings file \"%s\" %s\n", path.c_str(), what.c_str());
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write cut short by a signal is retried. Zero bytes written counts as a failure, so the
        // loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    // The contents reach storage before Write's rename makes this file the settings.
    return ::fsync(fd) == 0;
}

}  // namespace

std::optional<std::string> Parse(const std::string& text, TStored& settings)
{
    // inih reads C strings, so a NUL would cut a line short; such text is refused outright.
    if (text.find('\0') != std::string::npos) return "holds a NUL byte";
    TParse parse(text);
    const int line = ini_parse_stream(NextLine, &parse, TakeLine, &parse);
    // inih names the first faulty line, which may come before a wrong setting.
    if (line != 0 && (parse.fault.empty() || line < parse.faultLine))
        return "line " + std::to_string(line) + " is not a [section] or a name = value";
    // Here the wrong setting came first, so its own line and message are given.
    if (line != 0) return "line " + std::to_string(parse.faultLine) + ": " + parse.fault;
    // The caller's settings are replaced only when the whole text reads well, so a failed parse
    // leaves them untouched.
    settings = parse.settings;
    return std::nullopt;
}

TStored Read(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Errors of status are kept in error. Only a missing file or an empty path gives the defaults
    // silently.
    if (path.empty() || status.type() == fs::file_type::not_found) return {};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (fs::is_regular_file(status) && in.is_open()) text << in.rdbuf();
    // A directory, a file that will not open, or a failed read all end here.
    if (!fs::is_regular_file(status) || !in.is_open() || in.bad()) {
        Complain(path, "cannot be read; using the defaults");
        return {};
    }
    TStored settings;
    if (const auto fault = Parse(text.str(), settings)) {
        Complain(path, "is damaged (" + *fault + "); using the defaults");
        return {};
    }
    return settings;
}

bool Write(const std::string& path, const TStored& settings)
{
    const fs::path file(path), fresh(path + ".new");
    std::error_code error;
    // Errors making the folder are ignored here; they show up as the open's failure below, with
    // its errno.
    fs::create_directories(file.parent_path(), error);
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = fd >= 0 && WriteAll(fd, Text(settings));
    // errno is read at once, before close can change it, so the cause of the first failure is
    // kept.
    std::string cause = written ? "" : std::strerror(errno);
    if (fd >= 0 && ::close(fd) != 0 && written) {
        written = false;
        cause = std::strerror(errno);
    }
    // rename replaces the old file in one step, so the path holds either the old text or the new,
    // never a mixture.
    if (written && ::rename(fresh.c_str(), file.c_str()) == 0) return true;
    if (written) cause = std::strerror(errno);
    Complain(path, "cannot be written (" + cause + ")");
    // The fresh file is removed, and errors from that are ignored.
    fs::remove(fresh, error);
    return false;
}

}  // namespace Settings
