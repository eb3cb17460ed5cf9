#include "ChangeMap.h"

#include <algorithm>

void TChangeMap::Resize(std::int32_t width, std::int32_t height)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    columns_ = (width_ + Tile - 1) / Tile;
    rows_ = (height_ + Tile - 1) / Tile;
    tiles_.assign(std::size_t(columns_) * std::size_t(rows_), 1);
}

void TChangeMap::Mark(const TRect& rect)
{
    const std::int32_t left = std::max(rect.left, 0), right = std::min(rect.right, width_);
    const std::int32_t top = std::max(rect.top, 0), bottom = std::min(rect.bottom, height_);
    if (left >= right || top >= bottom) return;
    for (std::int32_t row = top / Tile; row <= (bottom - 1) / Tile; ++row)
        std::fill_n(tiles_.begin() + std::ptrdiff_t(Index(left / Tile, row)), (right - 1) / Tile - left / Tile + 1, 1);
}

void TChangeMap::MarkAll() { std::fill(tiles_.begin(), tiles_.end(), 1); }

void TChangeMap::Clear() { std::fill(tiles_.begin(), tiles_.end(), 0); }

bool TChangeMap::Any() const
{
    return std::any_of(tiles_.begin(), tiles_.end(), [](std::uint8_t tile) { return tile != 0; });
}

TRect TChangeMap::TileRun(std::int32_t row, std::int32_t first, std::int32_t end) const
{
    return {first * Tile, row * Tile, std::min(end * Tile, width_), std::min((row + 1) * Tile, height_)};
}

// A run with the same columns as a rectangle that ends just above it
// extends that rectangle downward instead of starting one.
void TChangeMap::Rects(std::vector<TRect>& out) const
{
    const auto start = std::ptrdiff_t(out.size());
    for (std::int32_t row = 0; row < rows_; ++row) {
        for (std::int32_t column = 0; column < columns_;) {
            if (!Changed(column, row)) {
                ++column;
                continue;
            }
            const std::int32_t first = column;
            while (column < columns_ && Changed(column, row)) ++column;
            const TRect run = TileRun(row, first, column);
            const auto above = std::find_if(out.begin() + start, out.end(), [&](const TRect& r) {
                return r.bottom == run.top && r.left == run.left && r.right == run.right;
            });
            if (above != out.end()) above->bottom = run.bottom;
            else out.push_back(run);
        }
    }
}
