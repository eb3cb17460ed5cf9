// What a shown bitmap records of its changes: the tiles drawing covered, and
// for a plain copy only the tiles whose pixels differ, as few rectangles.
#include "platform/Bitmap.h"
#include "platform/ChangeMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TRect> RectsOf(const TChangeMap& map)
{
    std::vector<TRect> rects;
    map.Rects(rects);
    return rects;
}

TEST(ChangeMap, ChangedTilesBecomeFewRectanglesClippedToTheBitmap)
{
    const struct {
        const char* what;
        std::vector<TRect> marks;
        std::vector<TRect> rects;
    } cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{9, 17, 10, 18}}, {{8, 16, 16, 24}}},
        {"a run along a row", {{0, 0, 20, 3}}, {{0, 0, 24, 8}}},
        {"a column of tiles joined downward", {{8, 0, 9, 30}}, {{8, 0, 16, 30}}},
        {"different runs stay apart", {{0, 0, 1, 1}, {0, 8, 9, 9}}, {{0, 0, 8, 8}, {0, 8, 16, 16}}},
        {"two runs in one row, each joined with its own below",
         {{0, 0, 1, 12}, {24, 0, 25, 12}},
         {{0, 0, 8, 16}, {24, 0, 30, 16}}},
        {"the edge tiles end at the bitmap", {{28, 28, 40, 40}}, {{24, 24, 30, 30}}},
        {"outside marks nothing", {{-20, -20, 0, 0}, {30, 0, 50, 10}}, {}},
    };
    for (const auto& c : cases) {
        TChangeMap map;
        map.Resize(30, 30);
        map.Clear();
        for (const TRect& mark : c.marks) map.Mark(mark);
        EXPECT_EQ(RectsOf(map), c.rects) << c.what;
        EXPECT_EQ(map.Any(), !c.rects.empty()) << c.what;
        EXPECT_LE(c.rects.size(), map.MaxRects()) << c.what;
    }
}

TEST(ChangeMap, TheWorstCheckerboardFitsTheRoomItPromises)
{
    TChangeMap map;
    map.Resize(416, 416);
    map.Clear();
    for (std::int32_t row = 0; row < 52; ++row)
        for (std::int32_t column = row % 2; column < 52; column += 2) map.MarkTile(column, row);
    EXPECT_EQ(RectsOf(map).size(), map.MaxRects());
}

void Paint(TBitmap& bitmap, std::int32_t side, std::uint8_t seed)
{
    bitmap.SetSize(side, side);
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x)
            bitmap.Row(y)[std::size_t(x)] = TPixel{std::uint8_t(x + seed), std::uint8_t(y * 3), std::uint8_t(x ^ y)};
    bitmap.Touch();
}

// A frame copied again over itself leaves marked only the tiles of the
// pixels that differ, and the copy is exact all the same.
TEST(ChangeMap, CopyingChangesMarksOnlyTheTilesThatDiffer)
{
    TBitmap frame, shown, expected;
    Paint(frame, 40, 0);
    shown.TrackChanges();
    shown.SetSize(48, 48);
    shown.Canvas().BitBlt(4, 4, 40, 40, frame, 0, 0, SRCCOPY);
    shown.ClearChanges();

    frame.Row(10)[3] = TPixel{1, 2, 3};     // shown at (7, 14): tile (0, 1)
    frame.Row(39)[39] = TPixel{9, 9, 9};    // shown at (43, 43): tile (5, 5)
    const std::uint32_t generation = shown.Generation();
    shown.Canvas().CopyChanged(4, 4, 40, 40, frame, 0, 0);
    EXPECT_NE(shown.Generation(), generation);
    EXPECT_EQ(RectsOf(shown.Changes()), (std::vector<TRect>{{0, 8, 8, 16}, {40, 40, 48, 48}}));

    expected.SetSize(48, 48);
    expected.Canvas().BitBlt(4, 4, 40, 40, frame, 0, 0, SRCCOPY);
    EXPECT_EQ(shown.Pixels(), expected.Pixels());
}

TEST(ChangeMap, DrawingMarksTheBlockItCovered)
{
    TBitmap sprite;
    Paint(sprite, 4, 7);
    const struct {
        const char* what;
        void (*draw)(TCanvas&, const TBitmap&);
        std::vector<TRect> rects;
    } cases[] = {
        {"fill", [](TCanvas& c, const TBitmap&) { c.FillRect({17, 1, 18, 2}); }, {{16, 0, 24, 8}}},
        {"or-copy", [](TCanvas& c, const TBitmap& s) { c.BitBlt(30, 30, 4, 4, s, 0, 0, SRCPAINT); }, {{24, 24, 32, 32}}},
        {"plain copy", [](TCanvas& c, const TBitmap& s) { c.BitBlt(9, 9, 4, 4, s, 0, 0, SRCCOPY); }, {{8, 8, 16, 16}}},
        {"masked sprite", [](TCanvas& c, const TBitmap& s) { c.MaskBlt(6, 0, 4, 4, s, s); }, {{0, 0, 16, 8}}},
        {"stretch", [](TCanvas& c, const TBitmap& s) { c.StretchCopy({0, 9, 3, 10}, s, {0, 0, 4, 4}); },
         {{0, 8, 8, 16}}},
        {"text off the bitmap", [](TCanvas& c, const TBitmap&) {
             c.SetBrushClear();
             c.SetFontName("IPAPGothic");
             c.TextOut(-100, -100, "Korvalen");
         }, {}},
    };
    for (const auto& c : cases) {
        TBitmap shown;
        shown.TrackChanges();
        shown.SetSize(32, 32);
        shown.ClearChanges();
        c.draw(shown.Canvas(), sprite);
        EXPECT_EQ(RectsOf(shown.Changes()), c.rects) << c.what;
    }
}

// Text marks the tiles of the glyphs it drew, not the whole bitmap.
TEST(ChangeMap, TextMarksTheTilesOfItsGlyphs)
{
    TBitmap shown;
    shown.TrackChanges();
    shown.SetSize(64, 64);
    shown.ClearChanges();
    shown.Canvas().SetBrushClear();
    shown.Canvas().SetFontName("IPAPGothic");
    shown.Canvas().SetFontColor(clWhite);
    shown.Canvas().TextOut(2, 34, "ii");
    const std::vector<TRect> rects = RectsOf(shown.Changes());
    ASSERT_FALSE(rects.empty());
    for (const TRect& r : rects) {
        EXPECT_GE(r.top, 32);
        EXPECT_LE(r.bottom, 56);
        EXPECT_LE(r.right, 24);
    }
}

TEST(ChangeMap, ANewSizeOrATouchWithoutAnAreaMarksEverything)
{
    TBitmap shown;
    shown.TrackChanges();
    shown.SetSize(20, 10);
    EXPECT_EQ(RectsOf(shown.Changes()), (std::vector<TRect>{{0, 0, 20, 10}}));
    shown.ClearChanges();
    shown.Touch();
    EXPECT_EQ(RectsOf(shown.Changes()), (std::vector<TRect>{{0, 0, 20, 10}}));
}

}  // namespace
