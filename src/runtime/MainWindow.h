// The main window's fixed facts: the names it shows (its caption, and the
// application's title that desktops show in task lists) and the size of its
// client area, which every scene draws in full.
#pragma once

#include <cstdint>

constexpr const char* WindowTitle = "Korvalen";
constexpr const char* ApplicationTitle = "コルヴァレン";
constexpr std::int32_t ClientSize = 416;
