#include "ChangeMap.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

void TChangeMap::Resize(std::int32_t width, std::int32_t height)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    columns_ = (width_ + Tile - 1) / Tile;
    rows_ = (height_ + Tile - 1) / Tile;
    tiles_.assign(std::size_t(columns_) * std::size_t(rows_), 1);
    endsAbove_.assign(std::size_t(columns_), -1);
    endsHere_.assign(std::size_t(columns_), -1);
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

void TChangeMap::Add(const TChangeMap& other)
{
    if (other.width_ != width_ || other.height_ != height_)
        throw std::invalid_argument("TChangeMap: adding a map of another size");
    std::transform(tiles_.begin(), tiles_.end(), other.tiles_.begin(), tiles_.begin(), std::bit_or<>());
}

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
// extends that rectangle downward instead of starting one. The rectangles
// that ended on the row above are found by their first column.
void TChangeMap::Rects(std::vector<TRect>& out) const
{
    std::fill(endsAbove_.begin(), endsAbove_.end(), -1);
    for (std::int32_t row = 0; row < rows_; ++row) {
        std::fill(endsHere_.begin(), endsHere_.end(), -1);
        const std::uint8_t* tiles = tiles_.data() + Index(0, row);
        for (std::int32_t column = 0; column < columns_;) {
            const auto* hit = static_cast<const std::uint8_t*>(std::memchr(tiles + column, 1, std::size_t(columns_ - column)));
            if (!hit) break;
            const auto first = std::int32_t(hit - tiles);
            const auto* gap = static_cast<const std::uint8_t*>(std::memchr(hit, 0, std::size_t(columns_ - first)));
            column = gap ? std::int32_t(gap - tiles) : columns_;
            const TRect run = TileRun(row, first, column);
            std::int32_t& here = endsHere_[std::size_t(first)];
            here = endsAbove_[std::size_t(first)];
            if (here >= 0 && out[std::size_t(here)].right == run.right) {
                out[std::size_t(here)].bottom = run.bottom;
                continue;
            }
            here = std::int32_t(out.size());
            out.push_back(run);
        }
        std::swap(endsAbove_, endsHere_);
    }
}
