// Which parts of a bitmap changed since they were last shown, in tiles of
// 8 × 8 pixels: a frame of play moves a few thousand of its 173,056 pixels,
// and only those need to reach the display.
#pragma once

#include "Rect.h"

#include <cstdint>
#include <vector>

class TChangeMap {
public:
    static constexpr std::int32_t Tile = 8;

    // Covers a bitmap of this size, all of it changed. Allocates; nothing else does.
    void Resize(std::int32_t width, std::int32_t height);
    // Marks the tiles the rectangle touches; the part outside the bitmap is ignored.
    void Mark(const TRect& rect);
    void MarkTile(std::int32_t column, std::int32_t row) { tiles_[Index(column, row)] = 1; }
    void MarkAll();
    // Marks every tile the other map (of a bitmap of the same size) marks.
    void Add(const TChangeMap& other);
    void Clear();
    bool Any() const;

    // The changed area as few rectangles: runs of changed tiles along a tile
    // row, joined with the same run of the rows below; clipped to the bitmap.
    // Appends to `out`, whose room the caller reserved (at most MaxRects()).
    void Rects(std::vector<TRect>& out) const;
    std::size_t MaxRects() const { return std::size_t((columns_ + 1) / 2) * std::size_t(rows_); }

private:
    std::size_t Index(std::int32_t column, std::int32_t row) const
    {
        return std::size_t(row) * std::size_t(columns_) + std::size_t(column);
    }
    TRect TileRun(std::int32_t row, std::int32_t first, std::int32_t end) const;

    std::int32_t width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
    std::vector<std::uint8_t> tiles_;  // 1: changed
    // Room for Rects: by first column, the rectangle that ends on the row
    // above and the one that ends on this row (an index into its output).
    mutable std::vector<std::int32_t> endsAbove_, endsHere_;
};
