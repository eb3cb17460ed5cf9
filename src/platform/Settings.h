// The player's settings file, settings.ini: how the window shows the
// picture. Read once at start-up; written anew and renamed into place when
// the player changes a setting, so it is never left half-written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Settings {

// The scales a window may have: each picture pixel a scale × scale square.
constexpr std::int32_t MinScale = 1;
constexpr std::int32_t MaxScale = 8;

struct TStored {
    std::int32_t scale = 0;  // MinScale … MaxScale, or 0: chosen from the screen
    bool fullscreen = false;
    friend bool operator==(const TStored&, const TStored&) = default;
};

// The settings in the file. No file gives the defaults; a damaged or
// unreadable one gives them too, after one line on stderr naming the file
// and what is wrong; the file itself is left as it is.
TStored Read(const std::string& path);
// What is wrong with the file's text, or nothing when it reads well.
std::optional<std::string> Parse(const std::string& text, TStored& settings);
// Writes a new file beside the old and renames it into place, making the
// folder when it is missing. A failure is one line on stderr; false.
bool Write(const std::string& path, const TStored& settings);

}  // namespace Settings
