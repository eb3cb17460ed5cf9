// The barrier's hexagon and shimmer, and the playfield's background and
// weapon effects.
#include "graphics/UnitBrrBmp.h"
#include "graphics/UnitScreenBuf.h"
#include "runtime/MyRandom.h"
#include "support/GameRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

TEST(Barrier, TheHexagonHasFlatPointsAndTwoPixelSlopes)
{
    // The barrier is 90 pixels wide and 96 tall. The top row holds x 43 to 46 and the bottom row
    // 95 includes x 45. Rows 21 and 22 and rows 73 and 74 are where the full width begins and
    // ends, and coordinates off the bitmap are outside.
    TBrrBmp barrier;
    struct TCase {
        std::int32_t x, y;
        bool inside;
    };
    const TCase cases[] = {
        {44, 0, true},  {45, 95, true}, {43, 0, true},  {46, 0, true},  {42, 0, false}, {47, 0, false},
        {0, 21, false}, {1, 21, true},  {0, 22, true},  {89, 73, true}, {89, 74, false}, {88, 74, true},
        {-1, 50, false}, {90, 50, false}, {45, 96, false}, {45, -1, false},
    };
    for (const TCase& c : cases) EXPECT_EQ(barrier.IsInside(c.x, c.y), c.inside) << c.x << ", " << c.y;
    std::int32_t white = 0;
    for (std::int32_t y = 0; y < 96; ++y)
        for (std::int32_t x = 0; x < 90; ++x) white += barrier.IsInside(x, y);
    // Rows 22 … 73 are full; each slope row i and its mirror hold 4 + 4i pixels.
    std::int32_t expected = 52 * 90;
    // Slope row i runs from 0 to 21, so row 21 holds 88 pixels, from x 1 to 88. The total is 52 ×
    // 90 + 2 × (88 + 924) = 6704.
    for (std::int32_t i = 0; i < 22; ++i) expected += 2 * (4 + 4 * i);
    EXPECT_EQ(white, expected);
}

TEST(Barrier, EveryPictureIsBlackOutsideTheHexagonAndOnlyBlueAndBlackInside)
{
    // Twenty calls to GetBitmap check twenty successive pictures. ASSERT stops at the first bad
    // pixel instead of reporting thousands.
    TBrrBmp barrier;
    bool someBlue = false;
    for (int frame = 0; frame < 20; ++frame) {
        const TBitmap& picture = barrier.GetBitmap();
        for (std::int32_t y = 0; y < 96; ++y)
            for (std::int32_t x = 0; x < 90; ++x) {
                const TPixel p = picture.Row(y)[x];
                if (!barrier.IsInside(x, y)) {
                    ASSERT_EQ(p, TPixel{}) << x << ", " << y;
                }
                // Only pure blue is allowed inside, so no blending or other colour may appear.
                ASSERT_TRUE(p == TPixel{} || p == MakeTriple(0, 0, 255));
                someBlue = someBlue || p.b == 255;
            }
    }
    // At least one blue pixel in twenty frames shows the shimmer is drawn at all.
    EXPECT_TRUE(someBlue);
}

TEST(Barrier, EachPictureIsAFreshRandomWindowOfTheTexture)
{
    TBrrBmp barrier;
    // With every random draw returning 7, the window is offset 7 both across and down. Picture row
    // 40 therefore matches texture row 47 shifted by 7 columns. Row 40 is a full row, so x 20 to
    // 69 lies inside the hexagon.
    SetRandomSource([](std::int32_t) { return 7; });
    const TBitmap& picture = barrier.GetBitmap();
    for (std::int32_t x = 20; x < 70; ++x) EXPECT_EQ(picture.Row(40)[x], barrier.Texture.Row(47)[x + 7]);
    // The random source is set back to nullptr before the test ends.
    SetRandomSource(nullptr);
}

class Playfield : public ::testing::Test {
protected:
    // runtime is declared before field, so it is constructed first, since members initialise in
    // declaration order. field binds to *ScreenBufMain only after that.
    TGameRuntime runtime;
    TScreenBufMain& field = *ScreenBufMain;
    // At reads the whole work bitmap in absolute coordinates. The playfield window covers x 128 to
    // 383 and y 128 to 543.
    TPixel At(std::int32_t x, std::int32_t y) { return field.Work.Row(y)[x]; }
    // Every test in the fixture ends with the random source set back to nullptr, including tests
    // that fixed it.
    void TearDown() override { SetRandomSource(nullptr); }
};

TEST_F(Playfield, StarsFallAndComeBackAboveTheWindow)
{
    field.InitStars(0);
    TStar& star = field.Stars[0];
    // 539 + 6 = 545 falls below the window's last row, 543. The star is recycled to y 127 within
    // the same MoveStars call.
    star.y = 539;
    star.speed = 6;
    field.MoveStars(0);
    EXPECT_EQ(star.y, 127) << "recycled to just above the window in the same frame";
    for (const TStar& s : field.Stars) {
        EXPECT_GE(s.x, 128);
        EXPECT_LT(s.x, 384);
        EXPECT_GE(s.speed, 1);
        EXPECT_LE(s.speed, 6);
        // The dim colour is each channel of the star's colour halved with integer division.
        EXPECT_EQ(s.dim, TPixel({std::uint8_t(s.color.b / 2), std::uint8_t(s.color.g / 2), std::uint8_t(s.color.r / 2)}));
    }
    TStar& other = field.Stars[1];
    other.y = 300;
    other.speed = 3;
    other.x = 200;
    other.color = MakeTriple(200, 100, 50);
    other.dim = MakeTriple(100, 50, 25);
    // y 300 + speed 3 puts the head at 303. The full colour runs over the rows 303 to 306, and the
    // dim colour sits beside row 304 and just above and below the streak.
    field.MoveStars(0);
    EXPECT_EQ(At(200, 303), other.color);
    EXPECT_EQ(At(200, 306), other.color) << "a streak speed + 1 long";
    EXPECT_EQ(At(199, 304), other.dim);
    EXPECT_EQ(At(201, 304), other.dim);
    EXPECT_EQ(At(200, 302), other.dim);
    EXPECT_EQ(At(200, 307), other.dim);
}

// Whatever a frame drew, in the window or across its edges, clearing leaves
// the whole window exactly the background, frame after frame; a background
// loaded anew is restored whole.
TEST_F(Playfield, ClearingRestoresTheWholeWindowWhateverTheFramesDrew)
{
    // Compares every pixel of the window, placed at OriginX, OriginY in the work bitmap, with the
    // same pixel of Back.
    const auto windowIsBack = [&] {
        for (std::int32_t y = 0; y < field.Height; ++y)
            for (std::int32_t x = 0; x < field.Width; ++x)
                if (!(At(field.OriginX + x, field.OriginY + y) == field.Back.Row(y)[x])) return false;
        return true;
    };
    field.InitStars(3);
    for (std::int32_t frame = 0; frame < 40; ++frame) {
        field.ClearBuf();
        ASSERT_TRUE(windowIsBack()) << "frame " << frame;
        // From frame 30 the Another stage is drawn. Both kinds of background must be cleared away.
        field.UpdateBackground(frame < 30 ? 3 : 10);
        if (frame % 7 == 0) RequestFlash();
        if (frame % 5 == 0) field.DrawLaser(200 + frame, 300, 8);
        if (frame % 9 == 0) field.DrawBlast(130, 140, 40 + frame);
        if (frame % 4 == 0) field.DrawCenterText("Game Over");
        // The OR-copy and the tall fill move each frame, so over the 40 frames they cross the
        // window's edges. The fill spans rows 120 to 545, past the top and the bottom.
        field.Work.Canvas().BitBlt(100 + frame * 7, 110 + frame * 11, 40, 40, field.Back, 0, 0, SRCPAINT);
        field.Work.Canvas().FillRect({120 + frame, 120, 124 + frame, 545});
    }
    // Back is refilled as a new background. A laser is then drawn and cleared, to show that what
    // clearing restores comes from the current Back.
    FillBitmap(field.Back, field.BackRows, field.Width, field.Height, MakeTriple(9, 8, 7));
    field.ClearBuf();
    EXPECT_TRUE(windowIsBack());
    field.DrawLaser(200, 300, 8);
    field.ClearBuf();
    EXPECT_TRUE(windowIsBack()) << "parts restored from the new background, not the first fill";
}

// Whether the client area shows the buffer's window, pixel for pixel.
bool ShowsWindow(const TBitmap& client, const TScreenBuf& buf)
{
    // Client columns are offset by ScreenX, but client rows are compared from row 0. Work is read
    // at the buffer's origin.
    for (std::int32_t y = 0; y < buf.Height; ++y)
        for (std::int32_t x = 0; x < buf.Width; ++x)
            if (!(client.Row(y)[std::size_t(buf.ScreenX + x)] == buf.Work.Row(buf.OriginY + y)[std::size_t(buf.OriginX + x)]))
                return false;
    return true;
}

// A present sends only what changed, yet the client area shows both windows
// exactly after every frame: also after something else drew over it, or a
// frame was cleared and drawn without being presented.
TEST_F(Playfield, EveryPresentLeavesTheClientAreaShowingTheWindow)
{
    TBitmap& client = runtime.Form().Client();
    TScreenBufSide& side = *ScreenBufSide;
    field.InitStars(2);
    for (std::int32_t frame = 0; frame < 30; ++frame) {
        field.ClearBuf();
        field.UpdateBackground(2);
        if (frame % 6 == 0) field.DrawBlast(150, 200, 30 + frame);
        field.Work.Canvas().FillRect({140 + frame * 5, 300, 150 + frame * 5, 310});
        // The side buffer draws a different frame each time, so its present has changes to send
        // too.
        side.DrawFrame(frame % 3, frame / 2 * 1111);
        // Frames 7, 17 and 27 are cleared and drawn but not presented. The next present must still
        // bring the client up to date.
        if (frame % 10 == 7) continue;  // drawn, never shown
        field.Present();
        side.Present();
        ASSERT_TRUE(ShowsWindow(client, field)) << "frame " << frame;
        ASSERT_TRUE(ShowsWindow(client, side)) << "frame " << frame;
        // After frames 4, 14 and 24 the client is painted over with a colour that differs each
        // time. The next present must repair it even though only changes are sent.
        if (frame % 10 == 4) {
            client.Canvas().SetBrushColor(RGB(10, 200, std::uint8_t(frame)));
            client.Canvas().FillRect({0, 0, 416, 416});
        }
    }
}

TEST_F(Playfield, StarColoursFollowTheStage)
{
    field.InitStars(10);
    for (const TStar& s : field.Stars) EXPECT_EQ(s.color, TPixel{}) << "the Another stage's stars are black";
    field.InitStars(14);
    for (const TStar& s : field.Stars) EXPECT_EQ(s.color, TPixel{}) << "every later stage number is the Another stage";
    field.InitStars(1);
    for (const TStar& s : field.Stars) {
        EXPECT_EQ(s.color.r, 0);
        // Stage 1's colour (0, 112, 224) scaled by a brightness rounds, so blue may miss twice
        // green by 1.
        EXPECT_LE(std::abs(s.color.b - 2 * s.color.g), 1) << "stage 1's (0, 112, 224), scaled by one brightness";
    }
    // Every draw returns its largest value, n − 1. At stage 7 each channel comes out as 223.
    SetRandomSource([](std::int32_t n) { return n - 1; });
    field.InitStars(7);
    EXPECT_EQ(field.Stars[0].color, MakeTriple(223, 223, 223)) << "stage 7: each channel drawn below 224";
}

TEST_F(Playfield, TheFlashFillsTheWholeWorkBitmapOnce)
{
    RequestFlash();
    // The pending flash is consumed by this UpdateBackground.
    field.UpdateBackground(0);
    EXPECT_FALSE(field.FlashPending);
    // The corners and middle of the 512 × 672 work bitmap are checked, so the flash covers more
    // than the window.
    for (std::int32_t y : {0, 300, 671})
        for (std::int32_t x : {0, 255, 511}) EXPECT_EQ(At(x, y), MakeTriple(255, 255, 255));
}

TEST_F(Playfield, TheAnotherStageShowsDarkGreenRectanglesInsteadOfStars)
{
    field.ClearBuf();
    field.UpdateBackground(10);
    bool green = false;
    // Only the window, x 128 to 383 and y 128 to 543, is scanned.
    for (std::int32_t y = 128; y < 544; ++y)
        for (std::int32_t x = 128; x < 384; ++x) {
            const TPixel p = At(x, y);
            ASSERT_EQ(p.r, 0);
            ASSERT_EQ(p.b, 0);
            ASSERT_LT(p.g, 32);
            green = green || p.g > 0;
        }
    EXPECT_TRUE(green);
}

TEST_F(Playfield, TheLaserRunsFromTheTopOfTheWindowToThePoint)
{
    field.ClearBuf();
    // Width 0 draws nothing. So does a point at y 120, above the window's top row of 128.
    field.DrawLaser(200, 300, 0);
    field.DrawLaser(200, 120, 4);
    for (std::int32_t y = 128; y < 544; y += 16) EXPECT_EQ(At(200, y), TPixel{}) << "nothing for width 0 or a point above";
    field.DrawLaser(200, 300, 4);
    // Width 4 spans x 196 to 203, that is 2 × w from x − w, and runs from row 128 down to 299.
    EXPECT_EQ(At(196, 128).b, 255);
    EXPECT_EQ(At(203, 299).b, 255);
    EXPECT_EQ(At(204, 200), TPixel{}) << "2 × w wide";
    EXPECT_EQ(At(200, 300), TPixel{}) << "down to the point, not past it";
    // The centre's red is at least 4 × 128 / 10 = 51 in integer arithmetic.
    EXPECT_GE(At(200, 200).r, 4 * 128 / 10);
}

TEST_F(Playfield, TheBlastDarkensAsItShrinks)
{
    field.ClearBuf();
    // A radius of 250 covers the whole window, yet x 127 stays black because drawing is clipped to
    // the window.
    field.DrawBlast(250, 400, 250);
    for (std::int32_t y : {128, 400, 543})
        for (std::int32_t x : {128, 300, 383}) EXPECT_EQ(At(x, y), MakeTriple(255, 255, 255));
    EXPECT_EQ(At(127, 400), TPixel{}) << "only the window";
    field.ClearBuf();
    field.DrawBlast(250, 400, 50);
    // At radius 50 the fill is (51, 51, 153), darker than the white of radius 250. Row 350, the
    // circle's top, is the black outline, and row 349 is outside it.
    EXPECT_EQ(At(250, 400), MakeTriple(51, 51, 153));
    EXPECT_EQ(At(250, 350), TPixel{}) << "the outline is the black pen";
    EXPECT_EQ(At(250, 349), TPixel{});
    field.ClearBuf();
    field.DrawBlast(250, 400, 1);
    // At radius 1 only the 2 × 2 pixels x 249 and 250, y 399 and 400 may change. The 6 × 6 box
    // around them is checked.
    for (std::int32_t y = 397; y < 403; ++y)
        for (std::int32_t x = 247; x < 253; ++x)
            if (x < 249 || x > 250 || y < 399 || y > 400) {
                EXPECT_EQ(At(x, y), TPixel{}) << "inside its 2 × 2 box only";
            }
}

TEST_F(Playfield, CentredTextIsBlackOnAWhiteCopyJitteringBehindIt)
{
    // The white copy's offset is drawn per frame (x first); the black text stands still.
    const auto draw = [&](std::int32_t offset) {
        // Every random draw returns offset. An offset of 1 leaves the white copy unshifted, while
        // 0 and 2 shift it up-left and down-right.
        SetRandomSource([offset](std::int32_t) { return offset; });
        field.ClearBuf();
        field.DrawCenterText("Game Over");
        std::vector<TPixel> box;
        for (std::int32_t y = 300; y < 340; ++y)
            for (std::int32_t x = 200; x < 320; ++x) box.push_back(At(x, y));
        return box;
    };
    const std::vector<TPixel> upLeft = draw(0), centre = draw(1), downRight = draw(2);
    const auto count = [](const std::vector<TPixel>& box, TPixel p) { return std::count(box.begin(), box.end(), p); };
    // Whitish: the fringe's anti-aliased edge pixels count too.
    const auto whitish = [](const std::vector<TPixel>& box) {
        return std::count_if(box.begin(), box.end(), [](TPixel p) { return std::min({p.r, p.g, p.b}) >= 192; });
    };
    EXPECT_EQ(whitish(centre), 0) << "unshifted, the white copy lies hidden under the text";
    EXPECT_GT(whitish(upLeft), 10) << "shifted, it shows as a white fringe";
    EXPECT_GT(whitish(downRight), 10);
    EXPECT_NE(upLeft, downRight);
    EXPECT_GT(count(centre, TPixel{}), 20) << "the black text";
}

}  // namespace
