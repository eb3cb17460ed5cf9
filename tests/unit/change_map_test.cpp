// What a shown bitmap records of its changes: the 8-pixel pieces of the rows
// drawing covered, and for a plain copy only the pieces whose pixels differ,
// as few rectangles.
#include "platform/Bitmap.h"
#include "platform/ChangeMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TRect> RectsOf(const TChangeMap& map)
{
    // Rects appends into the vector it is given. The map's own state is untouched.
    std::vector<TRect> rects;
    map.Rects(rects);
    return rects;
}

TEST(ChangeMap, ChangedPiecesBecomeFewRectanglesClippedToTheBitmap)
{
    const struct {
        const char* what;
        std::vector<TRect> marks;
        std::vector<TRect> rects;
    } cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{9, 17, 10, 18}}, {{8, 17, 16, 18}}},
        {"a run along rows", {{0, 0, 20, 3}}, {{0, 0, 24, 3}}},
        {"a column of pieces joined downward", {{8, 0, 9, 30}}, {{8, 0, 16, 30}}},
        {"different runs stay apart", {{0, 0, 1, 2}, {0, 2, 9, 3}}, {{0, 0, 8, 2}, {0, 2, 16, 3}}},
        {"a gap of a row starts a new rectangle", {{0, 0, 1, 1}, {0, 2, 1, 3}}, {{0, 0, 8, 1}, {0, 2, 8, 3}}},
        {"a run beside one that ends joins its own",
         {{0, 0, 1, 1}, {16, 0, 17, 2}},
         {{0, 0, 8, 1}, {16, 0, 24, 2}}},
        {"two runs in one row, each joined with its own below",
         {{0, 0, 1, 12}, {24, 0, 25, 12}},
         {{0, 0, 8, 12}, {24, 0, 30, 12}}},
        {"the edge pieces end at the bitmap", {{28, 28, 40, 40}}, {{24, 28, 30, 30}}},
        {"outside marks nothing", {{-20, -20, 0, 0}, {30, 0, 50, 10}}, {}},
    };
    for (const auto& c : cases) {
        TChangeMap map;
        // 30 pixels make pieces 0 to 3, and the last piece is only 6 wide. Every mark rounds left
        // down and right up to a multiple of 8 and is clipped to 30. For example {9, 17, 10, 18}
        // becomes {8, 17, 16, 18}, and {28, 28, 40, 40} becomes {24, 28, 30, 30}.
        map.Resize(30, 30);
        map.Clear();
        for (const TRect& mark : c.marks) map.Mark(mark);
        EXPECT_EQ(RectsOf(map), c.rects) << c.what;
        // MaxRects is the room Rects may need at this size. No result may exceed it.
        EXPECT_LE(c.rects.size(), map.MaxRects()) << c.what;
    }
}

// Whether a rectangle meets a marked piece, and the box around them all, on a
// map two words wide.
TEST(ChangeMap, TouchesAndBoundsSeeWholePiecesAcrossWords)
{
    const struct {
        const char* what;
        std::vector<TRect> marks;
        TRect bounds;
        std::vector<std::pair<TRect, bool>> touches;
    } cases[] = {
        {"nothing", {}, {}, {{{0, 0, 700, 20}, false}}},
        {"one piece",
         {{9, 5, 10, 6}},
         {8, 5, 16, 6},
         {{{15, 5, 40, 6}, true}, {{16, 5, 40, 6}, false}, {{0, 6, 700, 20}, false}, {{9, 0, 10, 5}, false}}},
        {"either side of a word's edge",
         {{500, 3, 505, 4}, {520, 10, 521, 12}},
         {496, 3, 528, 12},
         {{{512, 0, 520, 20}, false}, {{519, 11, 700, 12}, true}, {{0, 3, 497, 4}, true}}},
        {"the last piece ends at the bitmap", {{695, 19, 800, 30}}, {688, 19, 700, 20}, {{{699, 19, 900, 40}, true}}},
        {"outside the bitmap", {}, {}, {{{-10, -10, 0, 0}, false}, {{700, 0, 800, 20}, false}}},
    };
    for (const auto& c : cases) {
        TChangeMap map;
        // 700 pixels make 88 pieces. Piece 64 starts at x 512, the edge between the two words.
        map.Resize(700, 20);
        map.Clear();
        for (const TRect& mark : c.marks) map.Mark(mark);
        // Bounds of an empty map is an empty TRect. Marks at x 500 to 505 cover pieces 62 and 63
        // (496 to 512), and x 520 covers piece 65 (520 to 528).
        EXPECT_EQ(map.Bounds(), c.bounds) << c.what;
        for (const auto& [rect, touches] : c.touches)
            EXPECT_EQ(map.Touches(rect), touches) << c.what << ": " << rect.left << "," << rect.top;
    }
}

TEST(ChangeMap, TheWorstCheckerboardFitsTheRoomItPromises)
{
    TChangeMap map;
    map.Resize(416, 416);
    map.Clear();
    for (std::int32_t row = 0; row < 416; ++row)
        for (std::int32_t piece = row % 2; piece < 52; piece += 2) map.MarkPiece(piece, row);
    EXPECT_EQ(RectsOf(map).size(), map.MaxRects());
}

TEST(ChangeMap, NearbyRectanglesJoinWhenTheBoxAroundThemAddsLittle)
{
    const struct {
        const char* what;
        std::vector<TRect> rects;
        std::vector<TRect> joined;
    } cases[] = {
        {"none", {}, {}},
        {"side by side", {{0, 0, 8, 4}, {8, 0, 16, 4}}, {{0, 0, 16, 4}}},
        {"a row apart, the gap within the slack", {{0, 0, 8, 4}, {0, 5, 8, 9}}, {{0, 0, 8, 9}}},
        {"far apart", {{0, 0, 8, 4}, {100, 100, 108, 104}}, {{0, 0, 8, 4}, {100, 100, 108, 104}}},
        {"overlapping along a row", {{0, 0, 16, 8}, {8, 0, 24, 8}}, {{0, 0, 24, 8}}},
        {"corners overlapping, the box's other corners too big", {{0, 0, 16, 16}, {8, 8, 24, 24}},
         {{0, 0, 16, 16}, {8, 8, 24, 24}}},
        {"a chain joins into one", {{0, 0, 8, 1}, {0, 1, 16, 2}, {0, 2, 24, 3}}, {{0, 0, 24, 3}}},
    };
    for (const auto& c : cases) {
        std::vector<TRect> rects = c.rects;
        // JoinNearby rewrites rects in place with a slack of 16. As the chain case shows, a joined
        // rectangle can join again with the next one.
        JoinNearby(rects, 16);
        EXPECT_EQ(rects, c.joined) << c.what;
    }
}

void Paint(TBitmap& bitmap, std::int32_t side, std::uint8_t seed)
{
    bitmap.SetSize(side, side);
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x)
            bitmap.Row(y)[std::size_t(x)] = TPixel{std::uint8_t(x + seed), std::uint8_t(y * 3), std::uint8_t(x ^ y)};
    // Row writes bypass the canvas, so Touch is what records that the pixels changed.
    bitmap.Touch();
}

// A frame copied again over itself leaves marked only the pieces of the
// pixels that differ, and the copy is exact all the same.
TEST(ChangeMap, CopyingChangesMarksOnlyThePiecesThatDiffer)
{
    TBitmap frame, shown, expected;
    Paint(frame, 40, 0);
    shown.TrackChanges();
    shown.SetSize(48, 48);
    shown.Canvas().BitBlt(4, 4, 40, 40, frame, 0, 0, SRCCOPY);
    // Changes are cleared after the first full copy, so only what the second copy finds is
    // counted.
    shown.ClearChanges();

    frame.Row(10)[3] = TPixel{1, 2, 3};   // shown at (7, 14): piece 0 of row 14
    frame.Row(39)[39] = TPixel{9, 9, 9};  // shown at (43, 43): piece 5 of row 43
    const std::uint32_t generation = shown.Generation();
    // CopyChanged compares before it writes. Each of the two changed pixels marks the one piece
    // holding it, and the generation still moves.
    shown.Canvas().CopyChanged(4, 4, 40, 40, frame, 0, 0);
    EXPECT_NE(shown.Generation(), generation);
    EXPECT_EQ(RectsOf(shown.Changes()), (std::vector<TRect>{{0, 14, 8, 15}, {40, 43, 48, 44}}));

    expected.SetSize(48, 48);
    expected.Canvas().BitBlt(4, 4, 40, 40, frame, 0, 0, SRCCOPY);
    // Marking less does not copy less: the result equals a plain SRCCOPY.
    EXPECT_EQ(shown.Pixels(), expected.Pixels());
}

TEST(ChangeMap, DrawingMarksTheRowsItCovered)
{
    TBitmap sprite;
    Paint(sprite, 4, 7);
    const struct {
        const char* what;
        void (*draw)(TCanvas&, const TBitmap&);
        std::vector<TRect> rects;
    } cases[] = {
        {"fill", [](TCanvas& c, const TBitmap&) { c.FillRect({17, 1, 18, 2}); }, {{16, 1, 24, 2}}},
        {"or-copy", [](TCanvas& c, const TBitmap& s) { c.BitBlt(30, 30, 4, 4, s, 0, 0, SRCPAINT); }, {{24, 30, 32, 32}}},
        {"plain copy", [](TCanvas& c, const TBitmap& s) { c.BitBlt(9, 9, 4, 4, s, 0, 0, SRCCOPY); }, {{8, 9, 16, 13}}},
        {"masked sprite", [](TCanvas& c, const TBitmap& s) { c.MaskBlt(6, 0, 4, 4, s, s); }, {{0, 0, 16, 4}}},
        {"stretch", [](TCanvas& c, const TBitmap& s) { c.StretchCopy({0, 9, 3, 10}, s, {0, 0, 4, 4}); },
         {{0, 9, 8, 10}}},
        {"text off the bitmap", [](TCanvas& c, const TBitmap&) {
             c.SetBrushClear();
             c.SetFontName("IPAPGothic");
             c.TextOut(-100, -100, "Korvalen");
         }, {}},
    };
    for (const auto& c : cases) {
        TBitmap shown;
        shown.TrackChanges();
        // SetSize marks the whole bitmap, as the last test shows, so ClearChanges follows it
        // before drawing.
        shown.SetSize(32, 32);
        shown.ClearChanges();
        // Each drawing marks only the pieces of its rows. The or-copy at 30 is clipped to 32,
        // giving piece 3, and the masked sprite at x 6 to 10 spans pieces 0 and 1.
        c.draw(shown.Canvas(), sprite);
        EXPECT_EQ(RectsOf(shown.Changes()), c.rects) << c.what;
    }
}

// Text marks the rows of the glyphs it drew, not the whole bitmap.
TEST(ChangeMap, TextMarksTheRowsOfItsGlyphs)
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
        // The glyphs of "ii" drawn at (2, 34) stay within rows 34 to 56 and end by x 24. The text
        // marks these rows, not the whole bitmap.
        EXPECT_GE(r.top, 34);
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
    // A Touch given no area marks the whole bitmap again, just as the new size did.
    shown.Touch();
    EXPECT_EQ(RectsOf(shown.Changes()), (std::vector<TRect>{{0, 0, 20, 10}}));
}

}  // namespace
