// Software bitmaps: raster operations, fills and ellipses.
#include "Bitmap.h"

#include "Fonts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// The rows a blit touches, proven inside both bitmaps by the clipping, so the
// inner loops run on plain pointers.
struct TBlitRows {
    // Address of the block's first byte in the destination; for a downward copy within one bitmap
    // BlitRows points this and from at the last row and negates both strides, so row r is always
    // base + r × stride.
    unsigned char* to;
    const unsigned char* from;
    std::ptrdiff_t toStride, fromStride;
    // Row length in bytes, three per pixel, the same in both bitmaps since the block has one
    // width.
    std::size_t bytes;  // per row
    std::int32_t rows;
};

// Each byte of every channel is combined the same way, so a row runs eight
// bytes at a time (the compiler widens the loop further where it can).
template <typename TOp>
void CombineRows(const TBlitRows& b, TOp op)
{
    // Rows are reached through signed strides, so the same loop serves the reversed order BlitRows
    // chooses for a downward copy within one bitmap.
    for (std::int32_t r = 0; r < b.rows; ++r) {
        unsigned char* d = b.to + r * b.toStride;
        const unsigned char* s = b.from + r * b.fromStride;
        std::size_t i = 0;
        // memcpy into a 64-bit word reads without any alignment demand; the operations are
        // bitwise, so no byte's result depends on its neighbours and eight pixel bytes combine at
        // once.
        for (; i + 8 <= b.bytes; i += 8) {
            std::uint64_t dv, sv;
            std::memcpy(&dv, d + i, 8);
            std::memcpy(&sv, s + i, 8);
            dv = op(dv, sv);
            std::memcpy(d + i, &dv, 8);
        }
        // The leftover bytes go one at a time, e.g. the last 3 of a 9-pixel row of 27 bytes;
        // widening to 64 bits and truncating back gives the same byte the word loop would.
        for (; i < b.bytes; ++i) d[i] = static_cast<unsigned char>(op(std::uint64_t(d[i]), std::uint64_t(s[i])));
    }
}

void CombineRows(const TBlitRows& b, TRop rop)
{
    using W = std::uint64_t;
    switch (rop) {
    case TRop::SrcCopy:
        // A plain copy needs no combining, so each row is one memmove, which stays right when
        // source and destination rows overlap in the same bitmap.
        for (std::int32_t r = 0; r < b.rows; ++r) std::memmove(b.to + r * b.toStride, b.from + r * b.fromStride, b.bytes);
        break;
    case TRop::SrcAnd: CombineRows(b, [](W dst, W src) { return dst & src; }); break;
    case TRop::SrcPaint: CombineRows(b, [](W dst, W src) { return dst | src; }); break;
    case TRop::DstAndNotSrc: CombineRows(b, [](W dst, W src) { return dst & ~src; }); break;
    }
}

// Whether n bytes are the same in both, a word at a time.
bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t n)
{
    // Differences are gathered with OR and tested once at the end, without an early exit; n of
    // zero counts as equal.
    std::uint64_t difference = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t av, bv;
        std::memcpy(&av, a + i, 8);
        std::memcpy(&bv, b + i, 8);
        difference |= av ^ bv;
    }
    for (; i < n; ++i) difference |= std::uint64_t(a[i] ^ b[i]);
    return difference == 0;
}

// A copy onto a shown bitmap, whose block starts at (x, y): piece by piece
// along each row only what differs is written, and its piece marked, so a
// frame drawn again over the last one leaves marked just what moved.
void CopyChangedPieces(const TBlitRows& b, std::int32_t x, std::int32_t y, TChangeMap& changes)
{
    constexpr std::int32_t Piece = TChangeMap::Piece;
    // end is the column just past the block, bytes / 3 pixels from x.
    const std::int32_t end = x + std::int32_t(b.bytes / 3);
    for (std::int32_t r = 0; r < b.rows; ++r) {
        unsigned char* d = b.to + r * b.toStride;
        const unsigned char* s = b.from + r * b.fromStride;
        // Most rows of a repeated frame match entirely, so one memcmp skips the row before any
        // piece is looked at.
        if (std::memcmp(d, s, b.bytes) == 0) continue;
        for (std::int32_t px = x; px < end;) {
            // Pieces sit on the bitmap's own grid of Piece columns, not the block's, so the first
            // and last are cut to the block; with a Piece of 16, x 10 and end 40 the pieces are
            // columns 10–15, 16–31 and 32–39, marked as pieces 0, 1 and 2.
            const std::int32_t next = std::min(end, (px / Piece + 1) * Piece);
            const std::size_t at = std::size_t(px - x) * 3, bytes = std::size_t(next - px) * 3;
            if (!SameBytes(d + at, s + at, bytes)) {
                std::memcpy(d + at, s + at, bytes);
                // y + r is the bitmap row only because rows run forward here; CopyChanged never
                // reaches this with a bitmap copying onto itself, the one case where BlitRows
                // reverses them.
                changes.MarkPiece(px / Piece, y + r);
            }
            px = next;
        }
    }
}

// dst := (dst AND mask) OR image, in one pass over the three.
void MaskRows(const TBlitRows& b, const unsigned char* image)
{
    // The image is as wide as the mask (MaskBlt checks this), so its rows step by the mask's
    // stride from the matching start.
    for (std::int32_t r = 0; r < b.rows; ++r) {
        unsigned char* d = b.to + r * b.toStride;
        const unsigned char* m = b.from + r * b.fromStride;
        const unsigned char* p = image + r * b.fromStride;
        std::size_t i = 0;
        for (; i + 8 <= b.bytes; i += 8) {
            std::uint64_t dv, mv, pv;
            std::memcpy(&dv, d + i, 8);
            std::memcpy(&mv, m + i, 8);
            std::memcpy(&pv, p + i, 8);
            dv = (dv & mv) | pv;
            std::memcpy(d + i, &dv, 8);
        }
        for (; i < b.bytes; ++i) d[i] = static_cast<unsigned char>((d[i] & m[i]) | p[i]);
    }
}

// Clips one axis of a copy: the span [pos, pos + len) of the destination,
// reading from sourcePos, must lie inside both [0, dstSize) and [0, srcSize).
// Shrinks the span as GDI does; returns false when nothing is left.
bool ClipAxis(std::int32_t& pos, std::int32_t& sourcePos, std::int32_t& len,
              std::int32_t dstSize, std::int32_t srcSize)
{
    if (len <= 0) return false;
    // cutFront is how far the span must move right so that neither position is negative; the work
    // is 64-bit so negating or summing extreme 32-bit values cannot overflow. Example: pos −3,
    // sourcePos 2, len 10, dstSize 100, srcSize 8 give cutFront 3, then p 0, s 5 and n 7, which
    // srcSize − s cuts to 3.
    const std::int64_t cutFront = std::max<std::int64_t>({0, -std::int64_t(pos), -std::int64_t(sourcePos)});
    std::int64_t p = std::int64_t(pos) + cutFront;
    std::int64_t s = std::int64_t(sourcePos) + cutFront;
    std::int64_t n = std::int64_t(len) - cutFront;
    // The end is cut by whichever bitmap runs out first; both positions moved together, so source
    // and destination stay aligned.
    n = std::min({n, std::int64_t(dstSize) - p, std::int64_t(srcSize) - s});
    if (n <= 0) return false;
    pos = std::int32_t(p);
    sourcePos = std::int32_t(s);
    len = std::int32_t(n);
    return true;
}

// Whether pixel (px, py) of an ellipse's bounding box [l, r) × [t, b) lies
// inside the ellipse, tested at the pixel's centre.
bool InsideEllipse(const TRect& box, std::int32_t px, std::int32_t py)
{
    // Coordinates are doubled so the pixel centre 2px + 1 and the box centre left + right are
    // whole numbers; the test is (dx/w)² + (dy/h)² ≤ 1 multiplied out by w²h². Example: box 0–4 ×
    // 0–4, pixel (0, 0) gives dx = dy = −3 and 144 + 144 > 256, outside; pixel (1, 0) gives dx −1
    // and 16 + 144 ≤ 256, inside.
    const std::int64_t w = std::int64_t(box.right) - box.left, h = std::int64_t(box.bottom) - box.top;
    const std::int64_t dx = 2 * std::int64_t(px) + 1 - box.left - std::int64_t(box.right);
    const std::int64_t dy = 2 * std::int64_t(py) + 1 - box.top - std::int64_t(box.bottom);
    return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

bool InsideBox(const TRect& box, std::int32_t px, std::int32_t py)
{
    return px >= box.left && px < box.right && py >= box.top && py < box.bottom;
}

// An ellipse pixel is on the outline when one of its four neighbours is outside.
bool OnOutline(const TRect& box, std::int32_t px, std::int32_t py)
{
    // A neighbour past the box counts as outside, so ellipse pixels on the box's edge always
    // belong to the outline.
    const auto outside = [&](std::int32_t x, std::int32_t y) {
        return !InsideBox(box, x, y) || !InsideEllipse(box, x, y);
    };
    return outside(px - 1, py) || outside(px + 1, py) || outside(px, py - 1) || outside(px, py + 1);
}

}  // namespace

namespace {

// The clipped block's rows in both bitmaps. Within one bitmap a copy downward
// runs bottom rows first, as GDI does, so it reads every row before writing it.
TBlitRows BlitRows(TBitmap& to, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const TBitmap& from,
                   std::int32_t sx, std::int32_t sy)
{
    // Strides in bytes, three per pixel.
    const std::ptrdiff_t toStride = std::ptrdiff_t(to.Width()) * 3, fromStride = std::ptrdiff_t(from.Width()) * 3;
    // Row throws out_of_range for a row outside the bitmap, so fetching the first rows here and
    // the last rows below puts both ends of the block through that check before any byte is
    // written.
    auto* toFirst = reinterpret_cast<unsigned char*>(to.Row(y).subspan(std::size_t(x), std::size_t(w)).data());
    const auto* fromFirst =
        reinterpret_cast<const unsigned char*>(from.Row(sy).subspan(std::size_t(sx), std::size_t(w)).data());
    // The last rows too, so that the whole block is checked once.
    (void)to.Row(y + h - 1).subspan(std::size_t(x), std::size_t(w));
    (void)from.Row(sy + h - 1).subspan(std::size_t(sx), std::size_t(w));
    TBlitRows rows{toFirst, fromFirst, toStride, fromStride, std::size_t(w) * 3, h};
    // A copy down within one bitmap starts at its last row: going top first, copying rows 0–9 to
    // 1–10 would overwrite row 1 before reading it. Copies up or sideways keep the forward order.
    if (&to == &from && y > sy) {
        rows.to += (h - 1) * toStride;
        rows.from += (h - 1) * fromStride;
        rows.toStride = -toStride;
        rows.fromStride = -fromStride;
    }
    return rows;
}

}  // namespace

void TCanvas::BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     const TBitmap& src, std::int32_t sx, std::int32_t sy, TRop rop)
{
    // Both axes are clipped before any pixel is touched; either one empty leaves the bitmap and
    // its generation unchanged.
    if (!ClipAxis(x, sx, w, owner_.Width(), src.Width())) return;
    if (!ClipAxis(y, sy, h, owner_.Height(), src.Height())) return;
    CombineRows(BlitRows(owner_, x, y, w, h, src, sx, sy), rop);
    // Marks the clipped block, which is the area actually written.
    owner_.Touch(TRect{x, y, x + w, y + h});
}

void TCanvas::CopyChanged(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const TBitmap& src,
                          std::int32_t sx, std::int32_t sy)
{
    // Piece comparison pays only when a map is kept; a copy within one bitmap goes through BitBlt,
    // whose row order may be reversed and which marks the whole block.
    if (!owner_.TracksChanges() || &owner_ == &src) return BitBlt(x, y, w, h, src, sx, sy, SRCCOPY);
    if (!ClipAxis(x, sx, w, owner_.Width(), src.Width())) return;
    if (!ClipAxis(y, sy, h, owner_.Height(), src.Height())) return;
    CopyChangedPieces(BlitRows(owner_, x, y, w, h, src, sx, sy), x, y, owner_.changes_);
    // The pieces are marked already; an empty rectangle marks nothing in the map, since PiecesOf
    // rejects it, but still advances Generation, even when no byte differed.
    owner_.Touch(TRect{});
}

void TCanvas::MaskBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const TBitmap& mask,
                      const TBitmap& image)
{
    // Checked before any drawing, so a mismatched pair leaves the bitmap untouched.
    if (mask.Width() != image.Width() || mask.Height() != image.Height())
        throw std::invalid_argument("a mask and its picture differ in size");
    // The sprite is always read from the mask's origin; clipping at the left or top edge moves sx
    // and sy into it.
    std::int32_t sx = 0, sy = 0;
    if (!ClipAxis(x, sx, w, owner_.Width(), mask.Width())) return;
    if (!ClipAxis(y, sy, h, owner_.Height(), mask.Height())) return;
    const TBlitRows rows = BlitRows(owner_, x, y, w, h, mask, sx, sy);
    // The image's first byte lies at the same offset in its pixels as rows.from has in the mask's,
    // which holds because both have the same size.
    MaskRows(rows, rows.from - reinterpret_cast<const unsigned char*>(mask.Pixels().data()) +
                       reinterpret_cast<const unsigned char*>(image.Pixels().data()));
    owner_.Touch(TRect{x, y, x + w, y + h});
}

void TCanvas::StretchCopy(const TRect& dstRect, const TBitmap& src, const TRect& srcRect)
{
    const std::int64_t dw = std::int64_t(dstRect.right) - dstRect.left, dh = std::int64_t(dstRect.bottom) - dstRect.top;
    const std::int64_t sw = std::int64_t(srcRect.right) - srcRect.left, sh = std::int64_t(srcRect.bottom) - srcRect.top;
    // An empty destination or source rectangle draws nothing and does not touch the bitmap.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const std::int32_t y0 = std::max(dstRect.top, 0), y1 = std::min(dstRect.bottom, owner_.Height());
    const std::int32_t x0 = std::max(dstRect.left, 0), x1 = std::min(dstRect.right, owner_.Width());
    for (std::int32_t y = y0; y < y1; ++y) {
        // Source row by integer scaling; with dh 4 and sh 2, destination rows 0–3 read source rows
        // 0, 0, 1, 1 past srcRect.top. Rows mapping outside src are skipped, leaving the
        // destination as it was.
        const std::int64_t syy = srcRect.top + (y - dstRect.top) * sh / dh;
        if (syy < 0 || syy >= src.Height()) continue;
        const auto from = src.Row(std::int32_t(syy));
        const auto to = owner_.Row(y);
        for (std::int32_t x = x0; x < x1; ++x) {
            // The same for columns; the source rectangle is never clipped itself, only each
            // looked-up pixel checked.
            const std::int64_t sxx = srcRect.left + (x - dstRect.left) * sw / dw;
            if (sxx >= 0 && sxx < src.Width()) to[x] = from[std::size_t(sxx)];
        }
    }
    // The destination after clipping; when it is empty the map marks nothing.
    owner_.Touch(TRect{x0, y0, x1, y1});
}

void TCanvas::SetBrushColor(TColor color)
{
    brushColor_ = color;
    brushClear_ = false;
}

void TCanvas::SetBrushClear() { brushClear_ = true; }

void TCanvas::FillRect(const TRect& rect)
{
    // A clear brush draws nothing, and the bitmap is not touched.
    if (brushClear_) return;
    const std::int32_t x0 = std::max(rect.left, 0), x1 = std::min(rect.right, owner_.Width());
    const std::int32_t y0 = std::max(rect.top, 0), y1 = std::min(rect.bottom, owner_.Height());
    // A rectangle entirely off the bitmap returns before Touch, so Generation does not change.
    if (x0 >= x1 || y0 >= y1) return;
    const TPixel p = PixelOf(brushColor_);
    for (std::int32_t y = y0; y < y1; ++y) {
        const auto row = owner_.Row(y).subspan(x0, x1 - x0);
        std::fill(row.begin(), row.end(), p);
    }
    owner_.Touch(TRect{x0, y0, x1, y1});
}

void TCanvas::Ellipse(const TRect& box)
{
    const std::int32_t x0 = std::max(box.left, 0), x1 = std::min(box.right, owner_.Width());
    const std::int32_t y0 = std::max(box.top, 0), y1 = std::min(box.bottom, owner_.Height());
    const TPixel fill = PixelOf(brushColor_);
    // The outline is always one black pixel wide, whatever the brush; a clear brush only leaves
    // the interior as it was.
    const TPixel pen = PixelOf(clBlack);
    for (std::int32_t y = y0; y < y1; ++y) {
        const auto row = owner_.Row(y);
        for (std::int32_t x = x0; x < x1; ++x) {
            if (!InsideEllipse(box, x, y)) continue;
            if (OnOutline(box, x, y)) row[x] = pen;
            else if (!brushClear_) row[x] = fill;
        }
    }
    // Touched even when the clipped box is empty; the map then marks nothing.
    owner_.Touch(TRect{x0, y0, x1, y1});
}

void TCanvas::SetFontName(std::string_view utf8Name)
{
    // Scenes set the face every frame: reuse the stored text's room.
    if (fontName_ != utf8Name) fontName_.assign(utf8Name);
}
void TCanvas::SetFontSize(std::int32_t points) { fontPoints_ = points; }
void TCanvas::SetFontStyle(TFontStyle style) { fontStyle_ = style; }
void TCanvas::SetFontColor(TColor color) { fontColor_ = color; }

void TCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view utf8Text)
{
    const Fonts::TFontSpec font{fontName_, fontPoints_, fontStyle_};
    // With a solid brush the box behind the text is filled first so the glyphs land on top; its
    // size is what Fonts::TextExtent reports for the same font.
    if (!brushClear_) {
        const Fonts::TExtent extent = Fonts::TextExtent(utf8Text, font);
        FillRect({x, y, x + extent.width, y + extent.height});
    }
    Fonts::DrawText(owner_, x, y, utf8Text, font, fontColor_);
}

void TCanvas::PrepareText(std::string_view utf8Text)
{
    Fonts::Prepare(utf8Text, Fonts::TFontSpec{fontName_, fontPoints_, fontStyle_});
}

TColor TCanvas::Pixel(std::int32_t x, std::int32_t y) const
{
    // Reading off the bitmap is allowed and gives black instead of throwing.
    if (x < 0 || y < 0 || x >= owner_.Width() || y >= owner_.Height()) return clBlack;
    // owner_ is a reference, so it stays non-const in this const method; as_const picks the const
    // Row overload.
    return ColorOf(std::as_const(owner_).Row(y)[x]);
}

void TBitmap::SetSize(std::int32_t width, std::int32_t height)
{
    // Checked before anything changes, so an out-of-range size throws and leaves the bitmap as it
    // was.
    if (width < 0 || height < 0 || width > MaxBitmapSide || height > MaxBitmapSide)
        throw std::invalid_argument("bitmap size out of range");
    width_ = width;
    height_ = height;
    // Every pixel becomes black, TPixel{} being all zero.
    pixels_.assign(std::size_t(width) * std::size_t(height), TPixel{});
    // A zero-sized bitmap gives its memory back; otherwise the capacity is kept for the next
    // SetSize.
    if (width == 0 || height == 0) pixels_.shrink_to_fit();
    // Resize marks the whole map, which covers the new size.
    if (tracking_) changes_.Resize(width_, height_);
    Touch();
}

void TBitmap::Touch()
{
    ++generation_;
    if (tracking_) changes_.MarkAll();
}

void TBitmap::Touch(const TRect& area)
{
    ++generation_;
    if (tracking_) changes_.Mark(area);
}

void TBitmap::SwapChanges(TChangeMap& other)
{
    // Swapping needs a kept map of identical size, so that the traded map still fits the pixels.
    if (!tracking_ || other.Width() != changes_.Width() || other.Height() != changes_.Height())
        throw std::invalid_argument("TBitmap: swapping in a change map of another size");
    std::swap(changes_, other);
}

void TBitmap::TrackChanges()
{
    // Resize sizes the map to the bitmap and marks everything, so the first frame after tracking
    // starts is shown whole.
    tracking_ = true;
    changes_.Resize(width_, height_);
}

std::span<TPixel> TBitmap::Row(std::int32_t y)
{
    // A width of 0 gives an empty span for each valid row.
    if (y < 0 || y >= height_) throw std::out_of_range("bitmap row out of range");
    return std::span<TPixel>(pixels_).subspan(std::size_t(y) * std::size_t(width_), std::size_t(width_));
}

std::span<const TPixel> TBitmap::Row(std::int32_t y) const
{
    if (y < 0 || y >= height_) throw std::out_of_range("bitmap row out of range");
    return std::span<const TPixel>(pixels_).subspan(std::size_t(y) * std::size_t(width_), std::size_t(width_));
}

void TBitmap::Assign(const TBitmap& other)
{
    // Assigning a bitmap to itself changes nothing, not even Generation.
    if (&other == this) return;
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = other.pixels_;
    // A tracked bitmap keeps tracking, its map resized to the new size and fully marked.
    if (tracking_) changes_.Resize(width_, height_);
    Touch();
}

void TBitmap::Mask(TPixel transparent)
{
    const TPixel white{255, 255, 255};
    // White where the colour matches and black elsewhere is the form MaskBlt takes: ANDing it
    // keeps the background where the sprite is transparent and clears it where the picture will be
    // ORed in.
    for (TPixel& p : pixels_) p = (p == transparent) ? white : TPixel{};
    Touch();
}
