// The side panel: the energy gauge and its blinking "MAX", the ships in
// reserve with the entering ship, the stage name and the zero-padded score.
#include "chara/UnitMine.h"
#include "chara/UnitPools.h"
#include "graphics/UnitScreenBuf.h"
#include "support/GameRuntime.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

class SidePanel : public ::testing::Test {
protected:
    TGameRuntime runtime;
    TScreenBufSide& panel = *ScreenBufSide;

    void Draw() { panel.DrawFrame(0, 0); }
    TPixel At(std::int32_t x, std::int32_t y) { return panel.Work.Row(y)[x]; }
    // How many pixels of the box have exactly this colour.
    std::int32_t Count(TColor color, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
    {
        std::int32_t n = 0;
        for (std::int32_t y = top; y < bottom; ++y)
            for (std::int32_t x = left; x < right; ++x) n += ColorOf(At(x, y)) == color;
        return n;
    }
    bool ShipAt(std::int32_t cx, std::int32_t cy)
    {
        const TPixel p = At(cx, cy);
        return p.g == 20 && p.b == 30;  // the fixture ship's colour
    }
};

TEST(PanelTexts, StageNamesAndZeroPaddedScores)
{
    EXPECT_EQ(StageName(0).View(), "Stage0");
    EXPECT_EQ(StageName(9).View(), "Stage9");
    EXPECT_EQ(StageName(10).View(), "Another");
    EXPECT_EQ(StageName(11).View(), "Another");
    const std::pair<std::int32_t, const char*> scores[] = {
        {0, "00000"}, {42, "00042"}, {99999, "99999"}, {123456, "123456"}, {2147483647, "2147483647"}};
    for (const auto& [score, text] : scores) EXPECT_EQ(ZeroPad5(score).View(), text);
}

TEST_F(SidePanel, TheGaugeShowsEnergyInHundredthsOfItsWidth)
{
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0}, {19, 0}, {20, 1}, {1000, 50}, {1999, 99}, {2000, 100}};
    for (const auto& [energy, columns] : cases) {
        Mine->energy = energy;
        Draw();
        for (std::int32_t c = 0; c < 100; ++c) {
            const TPixel p = At(144 + c, 448 + 10);
            const auto blue = std::uint8_t(c * 255 / 99);
            const TPixel lit = MakeTriple(std::uint8_t(255 - blue), 128, blue);
            ASSERT_EQ(p, c < columns ? lit : TPixel{}) << "energy " << energy << ", column " << c;
        }
    }
}

TEST_F(SidePanel, MaxBlinksRedBlueYellowAtFullEnergyOnly)
{
    const TColor red = RGB(255, 64, 64), blue = RGB(64, 64, 255), yellow = RGB(255, 255, 64);
    const TColor sequence[] = {red, red, blue, blue, blue, yellow, yellow, yellow, red, red, red, blue};
    Mine->energy = 2000;
    for (std::size_t frame = 0; frame < std::size(sequence); ++frame) {
        Draw();
        for (TColor c : {red, blue, yellow}) {
            const std::int32_t n = Count(c, 244, 450, 320, 480);
            if (c == sequence[frame]) EXPECT_GT(n, 0) << "frame " << frame;
            else EXPECT_EQ(n, 0) << "frame " << frame;
        }
    }
    const std::int32_t phase = panel.MaxBlink;
    Mine->energy = 1999;
    Draw();
    EXPECT_EQ(panel.MaxBlink, phase) << "the phase waits below full energy";
    for (TColor c : {red, blue, yellow}) EXPECT_EQ(Count(c, 244, 450, 320, 480), 0);
}

TEST_F(SidePanel, ReserveShipsAreIconsUpToFiveThenOneIconAndACount)
{
    const TColor grey = RGB(192, 192, 192);
    for (std::int32_t lives : {0, 1, 5, 6, 12}) {
        Mine->lives = lives;
        Mine->entering = false;
        Draw();
        const std::int32_t icons = lives > 5 ? 1 : lives;
        for (std::int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(ShipAt(144 + 32 * i, 512), i < icons) << lives << " lives, icon " << i;
        const std::int32_t text = Count(grey, 160, 500, 240, 535);
        if (lives > 5) EXPECT_GT(text, 0) << "\"x" << lives << "\"";
        else EXPECT_EQ(text, 0) << lives << " lives";
    }
}

TEST_F(SidePanel, TheEnteringShipLeavesFromTheFirstIconAndTheRestFollow)
{
    Mine->lives = 2;
    Mine->entering = true;
    Mine->x = 400;  // beyond the playfield's right edge: the panel's x 144
    Mine->y = 512;
    Draw();
    EXPECT_TRUE(ShipAt(144, 512)) << "the entering ship";
    EXPECT_TRUE(ShipAt(176, 512));
    EXPECT_TRUE(ShipAt(208, 512));
    EXPECT_FALSE(ShipAt(240, 512));
    Mine->x = 390;
    Mine->y = 480;
    Draw();
    EXPECT_TRUE(ShipAt(390 - 256, 480)) << "drawn where it flies, in panel coordinates";
    EXPECT_TRUE(ShipAt(390 - 256 + 32, 512)) << "the icons follow 32 pixels behind";
    EXPECT_FALSE(ShipAt(144, 512));
}

// The first and last window columns in which drawing changed a pixel of the
// panel rows top ... bottom - 1, the work bitmap's margin included: text cut
// off at the window's edge still shows there.
struct TLitColumns {
    std::int32_t first = -1, last = -1;
};

TLitColumns LitColumns(const TScreenBufSide& panel, const TBitmap& before, std::int32_t top, std::int32_t bottom)
{
    TLitColumns lit;
    for (std::int32_t x = 0; x < panel.Work.Width(); ++x)
        for (std::int32_t y = panel.OriginY + top; y < panel.OriginY + bottom; ++y) {
            if (panel.Work.Row(y)[x] == before.Row(y)[x]) continue;
            const std::int32_t column = x - panel.OriginX + panel.ScreenX;
            if (lit.first < 0) lit.first = column;
            lit.last = column;
            break;
        }
    return lit;
}

TEST_F(SidePanel, StageNamesAndScoresEndTwoPixelsInsideTheWindow)
{
    // Panel rows of the stage name and of the score's figure (its label lies further left).
    constexpr std::int32_t NameTop = 0, NameBottom = 34, ScoreTop = 155, ScoreBottom = 190;
    constexpr std::int32_t LastColumn = 416 - 1 - 2;
    // Each frame on a black work bitmap, so that only its own drawing shows.
    const auto drawn = [this](std::int32_t stage, std::int32_t score, std::int32_t top, std::int32_t bottom) {
        panel.Work.Canvas().SetBrushColor(clBlack);
        panel.Work.Canvas().FillRect({0, 0, panel.Work.Width(), panel.Work.Height()});
        panel.Back.Touch();  // restored whole at the clear
        TBitmap before;
        before.SetSize(panel.Work.Width(), panel.Work.Height());
        before.Canvas().BitBlt(panel.OriginX, panel.OriginY, panel.Width, panel.Height, panel.Back, 0, 0, SRCCOPY);
        panel.DrawFrame(stage, score);
        return LitColumns(panel, before, top, bottom);
    };
    for (std::int32_t stage : {0, 9, 10}) {
        const TLitColumns lit = drawn(stage, 0, NameTop, NameBottom);
        EXPECT_GE(lit.first, 256 + 60) << StageName(stage).View();
        EXPECT_LE(lit.last, LastColumn) << StageName(stage).View();
    }
    for (std::int32_t score : {88888, 123456, 999999}) {
        const TLitColumns lit = drawn(0, score, ScoreTop, ScoreBottom);
        EXPECT_GE(lit.first, 256 + 75) << score;
        EXPECT_LE(lit.last, LastColumn) << score;
    }
    // All six digits are drawn: the sixth reaches about a digit further than the fifth.
    const TLitColumns five = drawn(0, 12345, ScoreTop, ScoreBottom);
    const TLitColumns six = drawn(0, 123456, ScoreTop, ScoreBottom);
    EXPECT_GE(six.last - five.last, 8);
}

TEST_F(SidePanel, NameAndScoreAreWhiteTextAndTheWindowIsShownAtTheRight)
{
    panel.DrawFrame(3, 42);
    EXPECT_GT(Count(clWhite, 188, 128, 300, 160), 0) << "the stage name";
    EXPECT_GT(Count(clWhite, 215, 268, 290, 290), 0) << "\"score\"";
    EXPECT_GT(Count(clWhite, 203, 283, 300, 312), 0) << "the score";
    panel.Present();
    const TBitmap& client = runtime.Form().Client();
    EXPECT_EQ(client.Row(140)[256 + 70], panel.Work.Row(128 + 140)[128 + 70]);
    EXPECT_EQ(client.Row(0)[255], TPixel{}) << "the playfield's side is untouched";
}

// The window's pixels of a panel frame after frame, as the script sets the
// player: energy charging, full (with "MAX" blinking) and spent; the score,
// stage and reserve changing; a ship entering across the gauge. With `whole`,
// each frame is drawn from a background restored whole, every part anew.
std::vector<std::vector<TPixel>> PanelFrames(bool whole)
{
    TGameRuntime runtime;
    TScreenBufSide& panel = *ScreenBufSide;
    std::vector<std::vector<TPixel>> frames;
    for (std::int32_t f = 0; f < 80; ++f) {
        Mine->energy = f < 20 ? f * 100 : f < 50 ? 2000 : 1500;
        Mine->lives = f < 30 ? 3 : 7;
        Mine->entering = f >= 52 && f < 59;
        Mine->x = 400 + 4 * (f - 52);  // from the first icon, across the gauge
        Mine->y = 512 - 20 * (f - 52);
        if (whole) panel.Back.Touch();
        panel.DrawFrame(f < 40 ? 3 : 10, f == 60 ? 123456 : f / 4 * 10);
        std::vector<TPixel>& window = frames.emplace_back();
        for (std::int32_t y = panel.OriginY; y < panel.OriginY + panel.Height; ++y) {
            const std::span<const TPixel> row = std::as_const(panel.Work).Row(y).subspan(std::size_t(panel.OriginX));
            window.insert(window.end(), row.begin(), row.begin() + panel.Width);
        }
    }
    return frames;
}

TEST(SidePanelFrames, PartsLeftStandingShowWhatDrawingEverythingWouldShow)
{
    const std::vector<std::vector<TPixel>> kept = PanelFrames(false), whole = PanelFrames(true);
    ASSERT_EQ(kept.size(), whole.size());
    for (std::size_t f = 0; f < kept.size(); ++f) EXPECT_TRUE(kept[f] == whole[f]) << "frame " << f;
}

}  // namespace
