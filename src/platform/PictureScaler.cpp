#include "PictureScaler.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t WeightOne = 256;
// A run of copies is written this many at a time (two vector stores), past
// its end when shorter: each row scaled across has this much room after it.
constexpr std::size_t RunStep = 8;

std::uint32_t Packed(const TPixel& p) { return std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b; }

// a × (1 − w) + b × w per channel, two channels at a time.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    const std::uint32_t v = WeightOne - w;
    const std::uint32_t redBlue = ((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8 & 0xFF00FFu;
    const std::uint32_t green = ((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8 & 0x00FF00u;
    return redBlue | green;
}

// A row copied straight to memory, past the caches: the output is far larger
// than they are and is read next by the display, not by us.
void CopyRow(std::uint32_t* out, const std::uint32_t* in, std::size_t count)
{
#if defined(__SSE2__)
    std::size_t i = 0;
    for (; i < count && reinterpret_cast<std::uintptr_t>(out + i) % 16 != 0; ++i) out[i] = in[i];
    for (; i + 4 <= count; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    for (; i < count; ++i) out[i] = in[i];
#else
    std::memcpy(out, in, count * sizeof(std::uint32_t));
#endif
}

void FinishCopies()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// Two rows blended byte by byte: with the weights summing to 256 every sum
// fits 16 bits, so the loop runs on 16-bit lanes of vector registers.
void BlendRows(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* out, std::size_t bytes,
               std::uint32_t weight)
{
    const auto w = std::uint16_t(weight), v = std::uint16_t(WeightOne - weight);
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = std::uint8_t(std::uint16_t(upper[i] * v + lower[i] * w) >> 8);
}

// Output coordinate o of `size` samples an upscaled line of picture × m
// pixels at its centre; neighbours inside one block are equal, so only a
// sample that straddles two blocks blends.
TPictureScaler::TTap TapAt(std::int32_t o, std::int32_t picture, std::int32_t size, std::int32_t m)
{
    const std::int64_t upscaled = std::int64_t(picture) * m;
    const std::int64_t at = std::max<std::int64_t>(0, (2 * std::int64_t(o) + 1) * upscaled * 128 / size - 128);
    const std::int64_t pixel = at >> 8;
    const auto index = std::int32_t(pixel / m);
    const bool straddles = (pixel + 1) % m == 0 && index + 1 < picture;
    return {index, straddles ? std::uint32_t(at & 0xFF) : 0u};
}

// Blue, green, red bytes read as a little-endian word are 0x00RRGGBB plus the
// next pixel's blue: four pixels are three words, taken apart with shifts.
void PackRow(const TPixel* row, std::uint32_t* out, std::size_t count)
{
    static_assert(std::endian::native == std::endian::little);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(row);
    for (; count >= 4; count -= 4, bytes += 12, out += 4) {
        std::uint32_t w[3];
        std::memcpy(w, bytes, sizeof w);
        out[0] = w[0] & 0xFFFFFFu;
        out[1] = (w[0] >> 24 | w[1] << 8) & 0xFFFFFFu;
        out[2] = (w[1] >> 16 | w[2] << 16) & 0xFFFFFFu;
        out[3] = w[2] >> 8;
    }
    for (; count > 0; --count, bytes += 3) *out++ = std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[1]) << 8 | bytes[0];
}

}  // namespace

TPictureLayout LayoutPicture(std::int32_t picture, std::int32_t width, std::int32_t height, TScaling scaling)
{
    const std::int32_t side = std::min(width, height);
    if (picture <= 0 || side <= 0) return {};
    const std::int32_t size = scaling == TScaling::Whole && side >= picture ? side / picture * picture : side;
    return {(width - size) / 2, (height - size) / 2, size};
}

void TPictureScaler::Prepare(std::int32_t picture, std::int32_t size)
{
    if (picture <= 0 || size <= 0) throw std::invalid_argument("TPictureScaler: empty picture or output");
    picture_ = picture;
    size_ = size;
    const std::int32_t m = (size + picture - 1) / picture;
    taps_.resize(std::size_t(size));
    for (std::int32_t o = 0; o < size; ++o)
        taps_[std::size_t(o)] = size % picture == 0 ? TTap{o / m, 0} : TapAt(o, picture, size, m);
    MakeSpans();
    packed_.resize(std::size_t(picture));
    across_.resize(2 * (std::size_t(size) + RunStep));
    acrossRow_ = {-1, -1};
}

void TPictureScaler::MakeSpans()
{
    spans_.clear();
    if (size_ < picture_) return;
    spans_.resize(std::size_t(picture_), TSpan{0, 0});
    for (const TTap& tap : taps_) {
        TSpan& span = spans_[std::size_t(tap.index)];
        if (tap.weight == 0) ++span.copies;
        else span.weight = tap.weight;
    }
}

// The loops below run on raw pointers: they are a frame's hottest, and the
// sizes were checked once in Prepare and Scale.
void TPictureScaler::ScaleRowAcross(const std::uint32_t* packed, std::uint32_t* out) const
{
    if (spans_.empty()) {
        const TTap* taps = taps_.data();
        for (std::size_t o = 0; o < std::size_t(size_); ++o) {
            const std::uint32_t here = packed[taps[o].index];
            out[o] = taps[o].weight == 0 ? here : Blend(here, packed[taps[o].index + 1], taps[o].weight);
        }
        return;
    }
    const TSpan* spans = spans_.data();
    for (std::size_t x = 0; x < std::size_t(picture_); ++x) {
        const std::uint32_t here = packed[x];
        const std::size_t copies = spans[x].copies;
        std::fill_n(out, RunStep, here);
        if (copies > RunStep) std::fill_n(out + RunStep, copies - RunStep, here);
        out += copies;
        if (spans[x].weight != 0) *out++ = Blend(here, packed[x + 1], spans[x].weight);
    }
}

const std::uint32_t* TPictureScaler::RowAcross(const TBitmap& picture, std::int32_t y)
{
    const std::size_t slot = std::size_t(y % 2);
    std::uint32_t* out = across_.data() + slot * (std::size_t(size_) + RunStep);
    if (acrossRow_[slot] == y) return out;
    const TPixel* row = picture.Row(y).data();
    std::uint32_t* packed = packed_.data();
    for (std::size_t x = 0; x < std::size_t(picture_); ++x) packed[x] = Packed(row[x]);
    ScaleRowAcross(packed, out);
    acrossRow_[slot] = y;
    return out;
}

// At the picture's own size each row is only repacked, straight into the
// output: the window at scale 1 costs no more than a copy.
void TPictureScaler::Convert(const TBitmap& picture, std::uint8_t* out, std::int32_t pitch) const
{
    for (std::int32_t y = 0; y < size_; ++y)
        PackRow(picture.Row(y).data(), reinterpret_cast<std::uint32_t*>(out + std::ptrdiff_t(y) * pitch),
                std::size_t(size_));
}

TRect TPictureScaler::OutputRect(const TRect& part) const
{
    const std::int32_t m = size_ / picture_;
    return {part.left * m, part.top * m, part.right * m, part.bottom * m};
}

void TPictureScaler::ScalePart(const TBitmap& picture, const TRect& part, std::uint8_t* out, std::int32_t pitch) const
{
    if (!ScalesInBlocks() || picture.Width() != picture_ || picture.Height() != picture_ || part.left < 0 ||
        part.top < 0 || part.right > picture_ || part.bottom > picture_ || part.left >= part.right)
        throw std::invalid_argument("TPictureScaler: the part is not a block of the prepared picture");
    const std::int32_t m = size_ / picture_;
    const auto width = std::size_t(part.right - part.left);
    for (std::int32_t y = part.top; y < part.bottom; ++y) {
        const TPixel* row = picture.Row(y).subspan(std::size_t(part.left), width).data();
        auto* first = reinterpret_cast<std::uint32_t*>(out + std::ptrdiff_t(y - part.top) * m * pitch);
        if (m == 1) {
            PackRow(row, first, width);
            continue;
        }
        for (std::size_t x = 0; x < width; ++x) std::fill_n(first + x * std::size_t(m), m, Packed(row[x]));
        for (std::int32_t copy = 1; copy < m; ++copy)
            std::memcpy(reinterpret_cast<std::uint8_t*>(first) + std::ptrdiff_t(copy) * pitch, first,
                        width * std::size_t(m) * sizeof(std::uint32_t));
    }
}

// Output rows in order: the picture rows they need are scaled across just
// before, into two rows that stay in the nearest cache.
void TPictureScaler::Scale(const TBitmap& picture, std::uint8_t* out, std::int32_t pitch)
{
    if (picture.Width() != picture_ || picture.Height() != picture_)
        throw std::invalid_argument("TPictureScaler: the picture is not the size prepared for");
    acrossRow_ = {-1, -1};
    const std::size_t side = std::size_t(size_);
    if (size_ == picture_) return Convert(picture, out, pitch);
    for (std::size_t y = 0; y < side; ++y) {
        const TTap tap = taps_[y];
        auto* dst = reinterpret_cast<std::uint32_t*>(out + std::ptrdiff_t(y) * pitch);
        const std::uint32_t* upper = RowAcross(picture, tap.index);
        if (tap.weight == 0) {
            CopyRow(dst, upper, side);
            continue;
        }
        const std::uint32_t* lower = RowAcross(picture, tap.index + 1);
        BlendRows(reinterpret_cast<const std::uint8_t*>(upper), reinterpret_cast<const std::uint8_t*>(lower),
                  reinterpret_cast<std::uint8_t*>(dst), side * sizeof(std::uint32_t), tap.weight);
    }
    FinishCopies();
}
