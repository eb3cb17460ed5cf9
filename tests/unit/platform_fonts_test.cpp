// Text output: where text lands, how it clips, how it blends, and which
// faces and sizes the game's font settings give.
#include "platform/Bitmap.h"
#include "platform/Fonts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using Fonts::TFontSpec;

// Face name used for most cases; later tests expect it, another spelling of it and an empty name
// to give identical Japanese pixels.
constexpr std::string_view Gothic = "ＭＳ Ｐゴシック";
constexpr std::string_view Latin = "Korvalen 1234";
// Multi-byte UTF-8 text, so both the decoder and the Japanese glyphs are exercised.
constexpr std::string_view Japanese = "こんにちは、世界。";

// Resizes first and then paints every pixel, so each test starts from a known colour whatever
// SetSize leaves in the pixels.
void Fill(TBitmap& bitmap, std::int32_t width, std::int32_t height, TPixel pixel)
{
    bitmap.SetSize(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (TPixel& p : bitmap.Row(y)) {
            p = pixel;
        }
    }
}

// Total brightness, a measure of how much ink was laid down.
std::int64_t Ink(const TBitmap& bitmap)
{
    // Sums r + g + b over every pixel in 64 bits; on a black background any drawn glyph raises it,
    // so zero means nothing was drawn.
    std::int64_t sum = 0;
    for (const TPixel& pixel : bitmap.Pixels()) {
        sum += pixel.r + pixel.g + pixel.b;
    }
    return sum;
}

struct TBoxCase {
    std::string_view text;
    std::int32_t points;
    TFontStyle style;
};

// The box is the sum of advances by the line height. A faint anti-aliased
// edge of the last glyph (the arm of a "K") may reach one pixel into where the
// next advance would begin, as overhangs do on Windows too.
TEST(TextOutput, InkStaysInsideTheExtentBoxAtThePlaceGiven)
{
    // Anti-aliasing may reach a pixel past the advance, synthetic bold one more.
    const auto overhangOf = [](TFontStyle style) { return style == TFontStyle::Bold ? 2 : 1; };
    const TBoxCase cases[] = {
        {Latin, 9, TFontStyle::Regular},    {Latin, 10, TFontStyle::Bold},    {Latin, 14, TFontStyle::Regular},
        {Latin, 20, TFontStyle::Bold},      {"K", 20, TFontStyle::Regular},   {Japanese, 9, TFontStyle::Regular},
        {Japanese, 14, TFontStyle::Bold},   {Japanese, 20, TFontStyle::Regular},
    };
    // A nonzero origin makes ink that strays left of x or above y visible.
    constexpr std::int32_t x = 17, y = 11;
    for (const TBoxCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.points) + " pt");
        const TFontSpec font{Gothic, c.points, c.style};
        TBitmap bitmap;
        Fill(bitmap, 400, 60, TPixel{});
        Fonts::DrawText(bitmap, x, y, c.text, font, clWhite);
        const Fonts::TExtent extent = Fonts::TextExtent(c.text, font);
        std::int32_t inked = 0;
        for (std::int32_t py = 0; py < bitmap.Height(); ++py) {
            for (std::int32_t px = 0; px < bitmap.Width(); ++px) {
                // On the black fill any pixel not equal to TPixel{} counts as ink, however faint.
                if (bitmap.Row(py)[px] == TPixel{}) {
                    continue;
                }
                ++inked;
                // Ink must lie in x … x + width + overhang − 1 across and y … y + height − 1 down,
                // using the extent of the same text and font.
                EXPECT_TRUE(px >= x && px < x + extent.width + overhangOf(c.style) && py >= y && py < y + extent.height)
                    << "ink at " << px << ", " << py << " outside " << extent.width << " × " << extent.height;
            }
        }
        // Requiring more than 20 inked pixels keeps the test from passing on text that draws
        // nothing.
        EXPECT_GT(inked, 20);
    }
}

// Expected pixel heights are points × 96 / 72 rounded to nearest: 9 → 12, 10 → 13.3 → 13, 14 →
// 18.7 → 19, 20 → 26.7 → 27. The extent may exceed them by up to two.
TEST(TextOutput, LineHeightFollowsPointsAt96Dpi)
{
    const struct {
        std::int32_t points, pixels;
    } sizes[] = {{9, 12}, {10, 13}, {14, 19}, {20, 27}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.points) + " pt");
        const Fonts::TExtent extent = Fonts::TextExtent("Korvalen", TFontSpec{Gothic, size.points, TFontStyle::Regular});
        EXPECT_GE(extent.height, size.pixels);
        EXPECT_LE(extent.height, size.pixels + 2);
        // A proportional face with narrow Latin: eight letters take roughly three ems.
        EXPECT_GT(extent.width, size.pixels * 5 / 2);
        EXPECT_LT(extent.width, size.pixels * 5);
    }
}

// The stand-in for the Windows gothic draws Latin at about the Windows face's
// widths, a 20-point digit 13 pixels or a little less, and Japanese at its own.
TEST(TextOutput, TheStandInsLatinTakesTheWindowsFacesRoom)
{
    for (const TFontStyle style : {TFontStyle::Regular, TFontStyle::Bold}) {
        // The same style at 20 pt under Gothic and under a separately named face, so Latin and
        // Japanese widths can be compared between the two.
        const TFontSpec standIn{Gothic, 20, style}, itself{"IPAPGothic", 20, style};
        const std::int32_t digits = Fonts::TextExtent("0123456789", standIn).width;
        // Ten digits in 120 to 130 pixels means 12 to 13 per digit on average.
        EXPECT_GE(digits, 12 * 10);
        EXPECT_LE(digits, 13 * 10);
        // Gothic's Latin must be more than 15 percent narrower: its width × 100 below the other
        // face's × 85, kept in integers.
        EXPECT_LT(Fonts::TextExtent(Latin, standIn).width * 100, Fonts::TextExtent(Latin, itself).width * 85);
        // Japanese must come out at identical widths under both names.
        EXPECT_EQ(Fonts::TextExtent(Japanese, standIn).width, Fonts::TextExtent(Japanese, itself).width);
    }
}

TEST(TextOutput, TextOfOneSizeSitsOnTheSameBaseline)
{
    const TFontSpec font{Gothic, 14, TFontStyle::Regular};
    TBitmap low, flat;
    Fill(low, 60, 40, TPixel{});
    Fill(flat, 60, 40, TPixel{});
    // "g" reaches below the baseline, "x" does not; both stand on it.
    Fonts::DrawText(low, 5, 5, "g", font, clWhite);
    Fonts::DrawText(flat, 5, 5, "x", font, clWhite);
    // Returns the last row holding a pixel with green above 128, ignoring faint edges, or −1 when
    // nothing is that bright.
    const auto lowestInk = [](const TBitmap& bitmap) {
        std::int32_t lowest = -1;
        for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
            for (const TPixel& pixel : bitmap.Row(y)) {
                if (pixel.g > 128) {
                    lowest = y;
                }
            }
        }
        return lowest;
    };
    EXPECT_GT(lowestInk(low), lowestInk(flat));
    // Equal extents for "g" and "x" show the line height does not depend on descenders.
    EXPECT_EQ(Fonts::TextExtent("g", font).height, Fonts::TextExtent("x", font).height);
}

TEST(TextOutput, ClippedTextIsTheMatchingPartOfUnclippedText)
{
    // A margin of 120 on each side leaves room for every place below, the farthest being −60
    // across, so the large bitmap holds the text unclipped.
    constexpr std::int32_t width = 40, height = 10, margin = 120;
    const struct {
        std::int32_t x, y;
    } places[] = {{0, 0}, {-7, -5}, {-60, 2}, {30, 4}, {35, -8}, {2, 9}, {-3, -14}, {39, 9}};
    for (const TFontSpec font : {TFontSpec{Gothic, 9, TFontStyle::Regular}, TFontSpec{Gothic, 20, TFontStyle::Bold}}) {
        for (const auto& place : places) {
            SCOPED_TRACE("at " + std::to_string(place.x) + ", " + std::to_string(place.y) + ", " +
                         std::to_string(font.points) + " pt");
            TBitmap whole, clipped;
            Fill(whole, width + 2 * margin, height + 2 * margin, TPixel{});
            Fill(clipped, width, height, TPixel{});
            // The same text drawn offset by the margin; pixel (x, y) of the clipped bitmap is
            // compared with (x + margin, y + margin) of this one.
            Fonts::DrawText(whole, place.x + margin, place.y + margin, "Wj漢字g", font, clWhite);
            Fonts::DrawText(clipped, place.x, place.y, "Wj漢字g", font, clWhite);
            for (std::int32_t y = 0; y < height; ++y) {
                for (std::int32_t x = 0; x < width; ++x) {
                    ASSERT_EQ(clipped.Row(y)[x], whole.Row(y + margin)[x + margin]) << x << ", " << y;
                }
            }
        }
    }
}

TEST(TextOutput, TextWhollyOutsideDrawsNothingAndLeavesTheBitmapUntouched)
{
    // Origins at the ends of std::int32_t, where adding any positive width or offset passes the
    // type's range; each place must still give no ink.
    constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t small = std::numeric_limits<std::int32_t>::min();
    const struct {
        std::int32_t x, y;
    } places[] = {{-500, 0}, {0, -40}, {50, 0}, {0, 20}, {big, big}, {small, small}, {big - 3, 0}, {small, 0}};
    const TFontSpec font{Gothic, 20, TFontStyle::Bold};
    for (const auto& place : places) {
        SCOPED_TRACE("at " + std::to_string(place.x) + ", " + std::to_string(place.y));
        TBitmap bitmap;
        Fill(bitmap, 50, 20, TPixel{});
        // Generation is read before and after, to show that a draw laying down nothing leaves the
        // bitmap's change counter alone.
        const std::uint32_t generation = bitmap.Generation();
        Fonts::DrawText(bitmap, place.x, place.y, "Korvalen", font, clWhite);
        EXPECT_EQ(Ink(bitmap), 0);
        EXPECT_EQ(bitmap.Generation(), generation);
    }
}

TEST(TextOutput, DrawingMarksTheBitmapChangedOnce)
{
    TBitmap bitmap;
    Fill(bitmap, 100, 20, TPixel{});
    const std::uint32_t generation = bitmap.Generation();
    Fonts::DrawText(bitmap, 0, 0, "Korvalen", TFontSpec{Gothic, 9, TFontStyle::Regular}, clWhite);
    // One draw of a whole word must raise the generation by exactly one, not once per glyph.
    EXPECT_EQ(bitmap.Generation(), generation + 1);
}

// Whether some coverage c in 0 … 255 gives the pixel by
// dst + (color − dst) × c / 255 in every channel, truncated.
bool IsBlendOf(const TPixel& pixel, const TPixel& background, const TPixel& color)
{
    // Integer division truncates toward zero: with dst 90, src 0 and c 128 the mix is 90 + (−11520
    // / 255) = 90 − 45 = 45.
    const auto mix = [](int dst, int src, int c) { return dst + (src - dst) * c / 255; };
    // Every coverage is tried because the one used is not known; pixels the text missed match at c
    // = 0.
    for (int c = 0; c <= 255; ++c) {
        if (pixel.r == mix(background.r, color.r, c) && pixel.g == mix(background.g, color.g, c) &&
            pixel.b == mix(background.b, color.b, c)) {
            return true;
        }
    }
    return false;
}

TEST(TextOutput, CoverageBlendsTheColourOntoWhatIsThere)
{
    // Fields are b, g, r, so color below is red 250, green 160, blue 0, the same as RGB(250, 160,
    // 0) in the draw.
    const TPixel background{90, 30, 10};  // b, g, r
    const TPixel color{0, 160, 250};
    TBitmap bitmap;
    Fill(bitmap, 120, 30, background);
    Fonts::DrawText(bitmap, 2, 2, "Korvalen漢字", TFontSpec{Gothic, 14, TFontStyle::Regular}, RGB(250, 160, 0));
    std::int32_t full = 0;
    for (const TPixel& pixel : bitmap.Pixels()) {
        ASSERT_TRUE(IsBlendOf(pixel, background, color))
            << int(pixel.r) << " " << int(pixel.g) << " " << int(pixel.b);
        // A pixel equal to color had full coverage, 255; at least one must exist, so glyph cores
        // are drawn opaque.
        full += pixel == color ? 1 : 0;
    }
    EXPECT_GT(full, 0);
}

std::vector<TPixel> Render(std::string_view text, const TFontSpec& font)
{
    TBitmap bitmap;
    Fill(bitmap, 300, 40, TPixel{});
    // Draws in white at (3, 4) on a 300 × 40 black bitmap and returns a copy of its pixels for
    // whole-image comparison.
    Fonts::DrawText(bitmap, 3, 4, text, font, clWhite);
    return bitmap.Pixels();
}

TEST(TextOutput, SameTextGivesTheSamePixelsEveryTime)
{
    const TFontSpec font{Gothic, 10, TFontStyle::Bold};
    const std::vector<TPixel> first = Render(Japanese, font);
    EXPECT_EQ(Render(Japanese, font), first);
    // A Prepare and Shutdown between renders must not change the pixels the same text and font
    // give afterwards.
    Fonts::Prepare("Korvalen", TFontSpec{"", 9, TFontStyle::Regular});
    Fonts::Shutdown();
    EXPECT_EQ(Render(Japanese, font), first);
}

TEST(TextOutput, BoldIsHeavierThanRegularInTheSameRoom)
{
    for (const std::string_view text : {Latin, Japanese}) {
        SCOPED_TRACE(text);
        const TFontSpec regular{Gothic, 14, TFontStyle::Regular};
        const TFontSpec bold{Gothic, 14, TFontStyle::Bold};
        // Bold must keep regular's advance widths and line height, so swapping style never moves
        // the layout.
        EXPECT_EQ(Fonts::TextExtent(text, bold).width, Fonts::TextExtent(text, regular).width);
        EXPECT_EQ(Fonts::TextExtent(text, bold).height, Fonts::TextExtent(text, regular).height);
        TBitmap thin, heavy;
        Fill(thin, 300, 30, TPixel{});
        Fill(heavy, 300, 30, TPixel{});
        Fonts::DrawText(thin, 0, 0, text, regular, clWhite);
        Fonts::DrawText(heavy, 0, 0, text, bold, clWhite);
        // Bold must lay down more than 5 / 4 of regular's total ink.
        EXPECT_GT(Ink(heavy), Ink(thin) * 5 / 4);
    }
}

TEST(TextOutput, TheWindowsGothicNamesAndTheDefaultAreOneJapaneseFace)
{
    const std::vector<TPixel> gothic = Render(Japanese, TFontSpec{Gothic, 14, TFontStyle::Regular});
    // The Latin-spelled name and the empty default name must render the same pixels as Gothic.
    EXPECT_EQ(Render(Japanese, TFontSpec{"MS PGothic", 14, TFontStyle::Regular}), gothic);
    EXPECT_EQ(Render(Japanese, TFontSpec{"", 14, TFontStyle::Regular}), gothic);
    // A proportional face: a narrow letter takes less room than a wide one.
    const TFontSpec font{Gothic, 14, TFontStyle::Regular};
    // A narrower "i" than "W" shows per-glyph advances rather than a fixed cell.
    EXPECT_LT(Fonts::TextExtent("i", font).width, Fonts::TextExtent("W", font).width);
    for (const std::string_view kana : {"あ", "漢", "。"}) {
        EXPECT_GT(Fonts::TextExtent(kana, font).width, 0) << kana;
    }
}

TEST(TextOutput, AnUnknownFaceStillDrawsJapanese)
{
    const TFontSpec font{"Korvalen No Such Face", 14, TFontStyle::Regular};
    // An unrecognised face name must still give Japanese glyphs with width and ink.
    EXPECT_GT(Fonts::TextExtent("漢字", font).width, 0);
    TBitmap bitmap;
    Fill(bitmap, 100, 30, TPixel{});
    Fonts::DrawText(bitmap, 0, 0, "漢字", font, clWhite);
    EXPECT_GT(Ink(bitmap), 0);
}

TEST(TextOutput, MalformedUtf8TakesOneReplacementPerBadByte)
{
    // Each case pairs malformed input with the text it must measure and draw like. Every byte that
    // cannot start or continue a valid sequence becomes one U+FFFD, overlong forms, surrogates and
    // values above U+10FFFF included.
    const struct {
        std::string_view bad, replaced;
    } cases[] = {
        {"a\xff" "b", "a\uFFFD" "b"},
        {"\x80\x80", "\uFFFD\uFFFD"},
        {"ab\xc3", "ab\uFFFD"},                      // cut short at the end
        {"\xe3\x81" "a", "\uFFFD\uFFFD" "a"},        // cut short before a letter
        {"\xc0\xaf", "\uFFFD\uFFFD"},                // overlong slash
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},      // surrogate
        {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
    };
    const TFontSpec font{Gothic, 14, TFontStyle::Regular};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replaced);
        // Width and full rendered pixels are both compared, so the replacement count shows in
        // layout as well as in ink.
        EXPECT_EQ(Fonts::TextExtent(c.bad, font).width, Fonts::TextExtent(c.replaced, font).width);
        EXPECT_EQ(Render(c.bad, font), Render(c.replaced, font));
    }
}

TEST(TextOutput, EmptyTextHasALineHeightButNoWidth)
{
    const TFontSpec font{Gothic, 9, TFontStyle::Regular};
    // Empty text must have width 0 but the same height as a non-empty line at that size.
    const Fonts::TExtent extent = Fonts::TextExtent("", font);
    EXPECT_EQ(extent.width, 0);
    EXPECT_EQ(extent.height, Fonts::TextExtent("Korvalen", font).height);
}

}  // namespace
