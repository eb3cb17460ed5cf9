// A rectangle of pixels, as the drawing calls take it.
#pragma once

#include <cstdint>

struct TRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    friend bool operator==(const TRect&, const TRect&) = default;
};
