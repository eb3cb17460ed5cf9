// How the square client picture reaches a window of any size: where it sits,
// and its pixels scaled into the window's 32-bit rows (0x00RRGGBB).
#pragma once

#include "Bitmap.h"

#include <array>
#include <cstdint>
#include <vector>

// Whole multiples only, or sharp bilinear: scaled by nearest neighbour to the
// whole multiple at or above the size, then smoothed down to it, so pixels
// stay square and even at any size and only their edges are blended.
enum class TScaling { Whole, SharpBilinear };

struct TPictureLayout {
    std::int32_t x = 0, y = 0, size = 0;  // the picture's square in the output
    friend bool operator==(const TPictureLayout&, const TPictureLayout&) = default;
};

// The picture's place in an output of width × height, centred: the largest
// whole multiple that fits (Whole), or the output's shorter side
// (SharpBilinear). An output smaller than the picture gets it smoothed down.
TPictureLayout LayoutPicture(std::int32_t picture, std::int32_t width, std::int32_t height, TScaling scaling);

class TPictureScaler {
public:
    // Prepares for a square picture of side `picture` shown at side `size`.
    // Allocates; nothing else does.
    void Prepare(std::int32_t picture, std::int32_t size);
    // Writes the prepared size × size square: `out` is its top-left pixel,
    // `pitch` the bytes from one output row to the next.
    void Scale(const TBitmap& picture, std::uint8_t* out, std::int32_t pitch);
    std::int32_t Size() const { return size_; }

    // At a whole multiple of the picture's size a block of the picture is a
    // block of the output, so a part can be drawn alone.
    bool ScalesInBlocks() const { return size_ > 0 && size_ % picture_ == 0; }
    // The block of the output that shows the picture's rectangle (in blocks only).
    TRect OutputRect(const TRect& part) const;
    // Writes only that block, its top-left output pixel at `out`; `pitch` as for Scale.
    void ScalePart(const TBitmap& picture, const TRect& part, std::uint8_t* out, std::int32_t pitch) const;

    // One output column's or row's source: pixel `index`, blended with the
    // next one by weight / 256.
    struct TTap {
        std::int32_t index;
        std::uint32_t weight;
    };
    const std::vector<TTap>& Taps() const { return taps_; }

private:
    // Upscaling, each picture pixel is a run of plain copies and at most one
    // sample blended with the next pixel, in that order.
    struct TSpan {
        std::uint32_t copies;
        std::uint32_t weight;  // 0: no blended sample
    };

    void MakeSpans();
    void Convert(const TBitmap& picture, std::uint8_t* out, std::int32_t pitch) const;
    void ScaleRowAcross(const std::uint32_t* packed, std::uint32_t* out) const;
    // Picture row y scaled across; the two rows a blend needs are kept.
    const std::uint32_t* RowAcross(const TBitmap& picture, std::int32_t y);

    std::int32_t picture_ = 0, size_ = 0;
    std::vector<TTap> taps_;
    std::vector<TSpan> spans_;            // empty when smoothing down
    std::vector<std::uint32_t> packed_;   // one picture row, as 0x00RRGGBB
    std::vector<std::uint32_t> across_;   // two picture rows scaled across, by the row's parity
    std::array<std::int32_t, 2> acrossRow_{-1, -1};
};
