// Which parts of a bitmap changed since they were last shown, row by row in
// pieces of 8 pixels: a frame of play moves a few thousand of its 173,056
// pixels, and only those need to be restored, compared and sent to the
// display. Whole rows, not square tiles, because a falling star or a sprite
// covers a few rows: rounding them up to tiles would multiply the memory a
// frame reads, and that memory is cold after the sleep between frames.
#pragma once

#include "Rect.h"

#include <cstdint>
#include <optional>
#include <vector>

class TChangeMap {
public:
    static constexpr std::int32_t Piece = 8;  // pixels along a row

    // Covers a bitmap of this size, all of it changed. Allocates; nothing else does.
    void Resize(std::int32_t width, std::int32_t height);
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // Marks the pieces the rectangle touches; the part outside the bitmap is ignored.
    void Mark(const TRect& rect);
    void MarkPiece(std::int32_t piece, std::int32_t row);
    void MarkAll();
    // Marks every piece the other map (of a bitmap of the same size) marks.
    void Add(const TChangeMap& other);
    void Clear();
    // Whether any piece the rectangle touches is marked.
    bool Touches(const TRect& rect) const;
    // The smallest rectangle around every marked piece, clipped to the
    // bitmap; empty (left == right) when nothing is marked.
    TRect Bounds() const;

    // The changed area as few rectangles: runs of changed pieces along a row,
    // joined with the same run of the rows below; clipped to the bitmap.
    // Appends to `out`, whose room the caller reserved (at most MaxRects()).
    void Rects(std::vector<TRect>& out) const;
    std::size_t MaxRects() const { return std::size_t((pieces_ + 1) / 2) * std::size_t(height_); }

private:
    using TWord = std::uint64_t;
    static constexpr std::int32_t WordBits = 64;

    // A run of changed pieces and the rectangle it belongs to in Rects' output.
    struct TRun {
        std::int32_t first = 0;
        std::size_t rect = 0;
    };

    TWord* RowBits(std::int32_t row) { return bits_.data() + std::size_t(row) * std::size_t(words_); }
    const TWord* RowBits(std::int32_t row) const { return bits_.data() + std::size_t(row) * std::size_t(words_); }
    // The bits of pieces first … last that lie in this word of a row.
    static TWord RunBits(std::int32_t word, std::int32_t first, std::int32_t last);
    // Pieces first … last of rows top … bottom - 1.
    struct TPieces {
        std::int32_t top, bottom, first, last;
    };
    // The pieces a rectangle touches inside the bitmap; none when it lies outside.
    std::optional<TPieces> PiecesOf(const TRect& rect) const;
    void MarkRuns(const TPieces& pieces);
    // The first piece at or after `from` that is changed (or unchanged), else the row's end.
    std::int32_t Find(const TWord* row, std::int32_t from, bool changed) const;

    std::int32_t width_ = 0, height_ = 0, pieces_ = 0, words_ = 0;
    std::vector<TWord> bits_;  // words_ a row; a set bit is a changed piece
    // Room for Rects: the runs of the row above and of this row, in order.
    mutable std::vector<TRun> runsAbove_, runsHere_;
};

// Joins rectangles into fewer, larger ones where the box around two covers at
// most `slack` pixels more than the two do: a display takes each rectangle as
// a request, which costs about as much as a few hundred pixels. Each is tried
// against the last few kept, which lie near it in the order Rects gives.
void JoinNearby(std::vector<TRect>& rects, std::int32_t slack);
