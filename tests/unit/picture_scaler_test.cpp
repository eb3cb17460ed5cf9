// The picture on screens of any size: centred, whole multiples in a window,
// sharp bilinear in fullscreen (square, even pixels blended only at their
// edges), exact at whole multiples.
#include "platform/PictureScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// The expected layout is left, top and side of the square picture within the output. For 1920 ×
// 1080 at whole multiples, the largest multiple of 416 that fits the height is 832, so the picture
// sits at (1920 − 832) / 2 = 544 and (1080 − 832) / 2 = 124. Sharp bilinear fills the short side
// instead, 1080, at (1920 − 1080) / 2 = 420.
TEST(PictureScaler, ThePictureSitsCentredAtTheScaleItsOutputAllows)
{
    // Each case gives the output size, the scaling mode and the layout expected for a 416-pixel
    // square picture; a zero-sized output must give an all-zero layout.
    const struct {
        std::int32_t width, height;
        TScaling scaling;
        TPictureLayout layout;
    } cases[] = {
        {416, 416, TScaling::Whole, {0, 0, 416}},
        {832, 832, TScaling::Whole, {0, 0, 832}},
        {1920, 1080, TScaling::Whole, {544, 124, 832}},
        {1920, 1080, TScaling::SharpBilinear, {420, 0, 1080}},
        {1280, 800, TScaling::SharpBilinear, {240, 0, 800}},
        {3840, 2160, TScaling::SharpBilinear, {840, 0, 2160}},
        {3840, 2160, TScaling::Whole, {880, 40, 2080}},
        {800, 1280, TScaling::SharpBilinear, {0, 240, 800}},
        {300, 200, TScaling::Whole, {50, 0, 200}},  // smaller than the picture: smoothed down
        {0, 0, TScaling::Whole, {0, 0, 0}},
    };
    // The streamed size names the failing case, since the two layouts alone would not say which
    // output they came from.
    for (const auto& c : cases)
        EXPECT_EQ(LayoutPicture(416, c.width, c.height, c.scaling), c.layout) << c.width << " × " << c.height;
}

// A picture of distinct grey levels, one per row and column.
void Pattern(TBitmap& picture, std::int32_t side)
{
    // Red is x × 7 and green y × 5, which stay below 256 for sides up to 36 and 51, so every
    // column and every row of a side-15 picture has its own level; blue mixes both.
    picture.SetSize(side, side);
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x)
            picture.Row(y)[std::size_t(x)] = TPixel{std::uint8_t(x * 7), std::uint8_t(y * 5), std::uint8_t(x ^ y)};
}

// Scales a square picture to a square output of side size in 32-bit pixels, packed and compared as
// 0x00RRGGBB in the tests below; the pitch passed is size × 4 bytes, one row of the vector.
std::vector<std::uint32_t> Scaled(const TBitmap& picture, std::int32_t size)
{
    TPictureScaler scaler;
    scaler.Prepare(picture.Width(), size);
    std::vector<std::uint32_t> out(std::size_t(size) * std::size_t(size));
    scaler.Scale(picture, reinterpret_cast<std::uint8_t*>(out.data()), size * 4);
    return out;
}

TEST(PictureScaler, WholeMultiplesAreBlocksOfTheSamePixel)
{
    // An odd side, so rows are not whole groups of four pixels.
    constexpr std::int32_t side = 15;
    TBitmap picture;
    Pattern(picture, side);
    for (const std::int32_t k : {1, 2, 3}) {
        const std::vector<std::uint32_t> out = Scaled(picture, side * k);
        for (std::int32_t y = 0; y < side * k; ++y)
            for (std::int32_t x = 0; x < side * k; ++x) {
                // Output pixel (x, y) must equal picture pixel (x / k, y / k); at k = 3, output
                // column 44 comes from column 14, the last one.
                const TPixel p = picture.Row(y / k)[std::size_t(x / k)];
                const std::uint32_t want = std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b;
                ASSERT_EQ(out[std::size_t(y * side * k + x)], want) << k << "× at " << x << "," << y;
            }
    }
}

// A block drawn alone is the same block of the whole picture drawn at once,
// and nothing around it is written.
TEST(PictureScaler, APartDrawnAloneIsTheSameBlockOfTheWhole)
{
    constexpr std::int32_t side = 15;
    // Untouched has a nonzero top byte, which no packed picture pixel has, so any write outside
    // the block shows as a mismatch.
    constexpr std::uint32_t Untouched = 0xAB000000u;
    TBitmap picture;
    Pattern(picture, side);
    // Parts are left, top, right, bottom with right and bottom exclusive, as the inside test below
    // reads them: the whole picture, an interior block, the single last pixel and a strip on the
    // left edge.
    const TRect parts[] = {{0, 0, 15, 15}, {3, 2, 11, 7}, {14, 14, 15, 15}, {0, 8, 5, 15}};
    for (const std::int32_t k : {1, 2, 3})
        for (const TRect& part : parts) {
            const std::vector<std::uint32_t> whole = Scaled(picture, side * k);
            TPictureScaler scaler;
            scaler.Prepare(side, side * k);
            ASSERT_TRUE(scaler.ScalesInBlocks());
            std::vector<std::uint32_t> out(whole.size(), Untouched);
            const TRect block = scaler.OutputRect(part);
            // ScalePart is given a pointer to the block's top-left output pixel, not the buffer's
            // start; for k = 2 and part {3, 2, 11, 7} the block is {6, 4, 22, 14} and the corner
            // is 4 × 30 + 6 = 126.
            const std::size_t corner = std::size_t(block.top * side * k + block.left);
            scaler.ScalePart(picture, part, reinterpret_cast<std::uint8_t*>(out.data() + corner), side * k * 4);
            EXPECT_EQ(block, (TRect{part.left * k, part.top * k, part.right * k, part.bottom * k}));
            for (std::int32_t y = 0; y < side * k; ++y)
                for (std::int32_t x = 0; x < side * k; ++x) {
                    const bool inside = x >= block.left && x < block.right && y >= block.top && y < block.bottom;
                    const std::size_t at = std::size_t(y * side * k + x);
                    ASSERT_EQ(out[at], inside ? whole[at] : Untouched) << k << "× at " << x << "," << y;
                }
        }
    TPictureScaler smoothing;
    // 31 is not a whole multiple of 15, so the scaler blends and cannot draw parts; ScalePart must
    // then throw std::invalid_argument.
    smoothing.Prepare(side, side * 2 + 1);
    EXPECT_FALSE(smoothing.ScalesInBlocks());
    std::vector<std::uint32_t> out(std::size_t(31 * 31));
    EXPECT_THROW(smoothing.ScalePart(picture, {0, 0, 1, 1}, reinterpret_cast<std::uint8_t*>(out.data()), 31 * 4),
                 std::invalid_argument);
}

// Each picture row's share of the output (its weight summed over the output
// rows): plain nearest neighbour gives some rows a whole output row more
// than others; here every share is within a fifth of a row of the even one.
TEST(PictureScaler, SharpBilinearGivesEveryPixelAnEvenShareWithNoDoubledRows)
{
    for (const std::int32_t size : {800, 1000, 1080, 1440, 2160}) {
        SCOPED_TRACE(size);
        TPictureScaler scaler;
        scaler.Prepare(416, size);
        std::vector<double> share(416, 0.0);
        std::int32_t previous = 0;
        // Each tap gives, for one output row, the picture row it starts from and a weight out of
        // 256 toward the next row; weight 0 means the row is copied unblended.
        for (const TPictureScaler::TTap& tap : scaler.Taps()) {
            ASSERT_GE(tap.index, previous) << "rows in order";
            ASSERT_LE(tap.index, previous + 1) << "no row skipped";
            previous = tap.index;
            // Row index gets 1 − w / 256 of the output row and index + 1 the rest; a zero weight
            // never touches index + 1, so the last picture row does not index past share.
            share[std::size_t(tap.index)] += 1.0 - tap.weight / 256.0;
            if (tap.weight > 0) share[std::size_t(tap.index) + 1] += tap.weight / 256.0;
        }
        // The even share is the scale factor, 1080 / 416 ≈ 2.6 output rows per picture row at size
        // 1080.
        const double even = double(size) / 416;
        for (std::size_t row = 0; row < share.size(); ++row)
            EXPECT_NEAR(share[row], even, 0.2) << "row " << row;
        // At least size − 416 taps must be unblended, leaving at most 416 blended ones, about one
        // per picture-row boundary; at 1080 that is 664 or more pure taps.
        const auto pure = std::count_if(scaler.Taps().begin(), scaler.Taps().end(),
                                        [](const auto& t) { return t.weight == 0; });
        EXPECT_GE(pure, size - 416) << "only the samples across a pixel edge are blended";
    }
}

// Every output pixel is its taps' blend, however the rows were computed.
TEST(PictureScaler, EachPixelIsTheBlendItsTapsSay)
{
    TBitmap picture;
    Pattern(picture, 64);
    // Blends one 8-bit channel as (a × (256 − w) + b × w) >> 8, truncating; a = 0, b = 200, w =
    // 128 gives 100.
    const auto channel = [](std::uint32_t a, std::uint32_t b, std::uint32_t w, int shift) {
        return (((a >> shift) & 0xFF) * (256 - w) + ((b >> shift) & 0xFF) * w) >> 8;
    };
    const auto blend = [&](std::uint32_t a, std::uint32_t b, std::uint32_t w) {
        return channel(a, b, w, 16) << 16 | channel(a, b, w, 8) << 8 | channel(a, b, w, 0);
    };
    const auto packed = [&](std::int32_t x, std::int32_t y) {
        const TPixel p = picture.Row(y)[std::size_t(x)];
        return std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b;
    };
    for (const std::int32_t size : {40, 65, 100, 123, 200, 333}) {
        TPictureScaler scaler;
        scaler.Prepare(64, size);
        const std::vector<std::uint32_t> out = Scaled(picture, size);
        const auto& taps = scaler.Taps();
        long wrong = 0;
        for (std::int32_t y = 0; y < size; ++y) {
            // The picture and output are both square, so the same taps serve rows and columns.
            const auto ty = taps[std::size_t(y)];
            for (std::int32_t x = 0; x < size; ++x) {
                const auto tx = taps[std::size_t(x)];
                // Columns are blended first within each of the two picture rows, then those
                // results are blended vertically; with truncation at each step this order fixes
                // the exact value expected.
                const auto at = [&](std::int32_t row) {
                    const std::uint32_t left = packed(tx.index, row);
                    return tx.weight == 0 ? left : blend(left, packed(tx.index + 1, row), tx.weight);
                };
                const std::uint32_t want = ty.weight == 0 ? at(ty.index) : blend(at(ty.index), at(ty.index + 1), ty.weight);
                // Mismatches are counted rather than asserted, so each size reports once.
                wrong += out[std::size_t(y * size + x)] != want;
            }
        }
        EXPECT_EQ(wrong, 0) << "at " << size;
    }
}

TEST(PictureScaler, ABlendedRowLiesBetweenTheRowsItJoins)
{
    TBitmap picture;
    // Top row black, bottom row TPixel{200, 100, 250}; the initializer order is b, g, r, so packed
    // it reads 0xFA64C8, as checked on out[8].
    picture.SetSize(2, 2);
    picture.Row(0)[0] = picture.Row(0)[1] = TPixel{0, 0, 0};
    picture.Row(1)[0] = picture.Row(1)[1] = TPixel{200, 100, 250};
    const std::vector<std::uint32_t> out = Scaled(picture, 3);  // 2 × 2 upscaled, then to 3
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[8], 0xFA64C8u);
    // out[4] is the centre of the 3 × 3 output, drawn between the two rows; its red must lie
    // strictly between the top row's 0 and the bottom row's 0xFA.
    const std::uint32_t middle = out[4];
    EXPECT_GT(middle >> 16 & 0xFF, 0u);
    EXPECT_LT(middle >> 16 & 0xFF, 0xFAu);
    EXPECT_EQ(out[3], out[5]) << "a uniform row stays uniform";
}

}  // namespace
