#include "PictureScaler.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::uint32_t WeightOne = 256;

std::uint32_t Packed(const TPixel& p) { return std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b; }

// a × (1 − w) + b × w per channel, two channels at a time.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    const std::uint32_t v = WeightOne - w;
    const std::uint32_t redBlue = ((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8 & 0xFF00FFu;
    const std::uint32_t green = ((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8 & 0x00FF00u;
    return redBlue | green;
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
    across_.resize(std::size_t(picture) * std::size_t(size));
}

void TPictureScaler::ScaleRowsAcross(const TBitmap& picture)
{
    for (std::int32_t y = 0; y < picture_; ++y) {
        const auto row = picture.Row(y);
        std::uint32_t* out = &across_[std::size_t(y) * std::size_t(size_)];
        for (std::int32_t o = 0; o < size_; ++o) {
            const TTap& tap = taps_[std::size_t(o)];
            const std::uint32_t here = Packed(row[std::size_t(tap.index)]);
            out[o] = tap.weight == 0 ? here : Blend(here, Packed(row[std::size_t(tap.index) + 1]), tap.weight);
        }
    }
}

void TPictureScaler::Scale(const TBitmap& picture, std::uint8_t* out, std::int32_t pitch)
{
    if (picture.Width() != picture_ || picture.Height() != picture_)
        throw std::invalid_argument("TPictureScaler: the picture is not the size prepared for");
    ScaleRowsAcross(picture);
    const std::size_t rowBytes = std::size_t(size_) * sizeof(std::uint32_t);
    for (std::int32_t y = 0; y < size_; ++y) {
        const TTap& tap = taps_[std::size_t(y)];
        auto* dst = reinterpret_cast<std::uint32_t*>(out + std::ptrdiff_t(y) * pitch);
        const std::uint32_t* upper = &across_[std::size_t(tap.index) * std::size_t(size_)];
        if (tap.weight == 0) {
            std::memcpy(dst, upper, rowBytes);
            continue;
        }
        const std::uint32_t* lower = upper + size_;
        for (std::int32_t x = 0; x < size_; ++x) dst[x] = Blend(upper[x], lower[x], tap.weight);
    }
}
