// The title: the black pause while the call plays, the smeared line closing
// in, the prompt once it is bright, and the confirm key at any moment.
#include "chara/UnitMine.h"
#include "chara/UnitPools.h"
#include "game/GameScene.h"
#include "game/UnitTitle.h"
#include "runtime/MyWave.h"
#include "platform/Keys.h"
#include "runtime/MyTime.h"
#include "runtime/UnitMain.h"
#include "support/GameRuntime.h"
#include "support/SoundLog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Tests of the title screen, driven through a game runtime one tick at a time. Each test checks
// which callback tick slot 1 holds, reads TitleFade or the TitleStrip bitmap, and counts lit
// pixels in fixed boxes of the 416-wide window. Lit, TitleLine and PromptArea do that counting for
// the tests below. Keys are pressed and released between ticks, so a key's effect shows after the
// following Tick.
class Title : public ::testing::Test {
protected:
    TGameRuntime runtime;
    const TBitmap& window() { return runtime.Form().Client(); }
    // How many pixels of the box are not black.
    std::int32_t Lit(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
    {
        // Counts every pixel in the half-open box [left, right) × [top, bottom) that differs from
        // a default TPixel.
        std::int32_t n = 0;
        for (std::int32_t y = top; y < bottom; ++y)
            for (std::int32_t x = left; x < right; ++x) n += !(window().Row(y)[x] == TPixel{});
        return n;
    }
    // Ten rows, 150 to 159, across the full width: the band the title line lands in.
    std::int32_t TitleLine() { return Lit(0, 150, 416, 160); }
    // The bottom sixteen rows, 400 to 415, where the prompt appears.
    std::int32_t PromptArea() { return Lit(0, 400, 416, 416); }
};

TEST_F(Title, SilenceThenFadeInThenThePrompt)
{
    EXPECT_EQ(TickSlots.at(1).Callback, TitleTick) << "start-up ends at the title";
    EXPECT_EQ(TitleFade, -150);
    std::int32_t firstLine = 0, firstPrompt = 0;
    for (std::int32_t tick = 1; tick <= 140; ++tick) {
        runtime.Tick();
        // Both first ticks stay 0 until their box lights, so 0 doubles as "not yet seen".
        if (!firstLine && TitleLine() > 0) firstLine = tick;
        if (!firstPrompt && PromptArea() > 0) firstPrompt = tick;
    }
    EXPECT_EQ(firstLine, 52) << "50 black ticks, then the line starts black (fade 0) and brightens";
    EXPECT_EQ(firstPrompt, 136);
    EXPECT_EQ(TitleFade, 255);
    EXPECT_EQ(Lit(0, 0, 416, 150), 0) << "nothing else is drawn";
}

TEST_F(Title, TheSmearNarrowsAndBrightensIntoOneLine)
{
    // The strip's lit columns at two points of the fade.
    const auto span = [&]() {
        // If nothing is lit, left stays 416 and right stays -1, so span gives -417.
        std::int32_t left = 416, right = -1;
        for (std::int32_t x = 0; x < 416; ++x)
            for (std::int32_t y = 0; y < 10; ++y)
                if (!(TitleStrip->Row(y)[x] == TPixel{})) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left;
    };
    // Sixty ticks, then seventy-five more, makes 135 ticks in all, one before the prompt first
    // shows at tick 136.
    runtime.Tick(60);  // fade 27
    const std::int32_t early = span();
    runtime.Tick(75);  // fade 252
    const std::int32_t late = span();
    EXPECT_GT(early, late + 100) << "the copies close in";
    std::uint8_t brightest = 0;
    for (std::int32_t x = 0; x < 416; ++x)
        for (std::int32_t y = 0; y < 10; ++y) brightest = std::max(brightest, TitleStrip->Row(y)[x].g);
    EXPECT_GE(brightest, 240);
}

TEST_F(Title, ConfirmDuringTheBlackPauseStartsAtOnceWithoutDrawingTheTitle)
{
    // The press lands on tick 6, inside the fifty black ticks.
    runtime.Tick(5);
    runtime.Press(VK::Space);
    runtime.Tick();
    EXPECT_EQ(TickSlots.at(1).Callback, GameTick);
    EXPECT_EQ(StageNo, 0);
    // With the game started at once, the title band must still be black.
    EXPECT_EQ(TitleLine(), 0);
}

TEST_F(Title, EnteringTheTitlePlaysTheCallEvenAfterAHoldOff)
{
    // A hold is forced on another sound's playback before the log starts, so only the waves
    // EnterTitle plays are recorded.
    ForcePlayWaveHold(Sound::Break, 30);
    Audio::StartLog();
    EnterTitle();
    EXPECT_EQ(PlayedWaves(), std::vector<std::string>{"dat/titlecall.wav"});
}

TEST_F(Title, HoldingEnterThroughAGameOverDoesNotStartANewGame)
{
    // Return on the first tick starts a game, and it is released before the game over.
    runtime.Press(VK::Return);
    runtime.Tick();
    ASSERT_EQ(TickSlots.at(1).Callback, GameTick);
    runtime.Release(VK::Return);
    // No lives, no invulnerability and not entering, so this hit ends the game.
    Mine->lives = 0;
    Mine->invulnFrames = 0;
    Mine->entering = false;
    Mine->hit();
    // After three ticks, Return is pressed again while the game-over wait is still running.
    runtime.Tick(3);
    runtime.Press(VK::Return);
    runtime.Tick();
    EXPECT_EQ(TickSlots.at(1).Callback, TitleTick) << "the game-over wait ends early";
    runtime.Tick(10);
    EXPECT_EQ(TickSlots.at(1).Callback, TitleTick) << "the held key was consumed: it starts nothing";
    runtime.Release(VK::Return);
    runtime.Press(VK::Return);
    runtime.Tick();
    EXPECT_EQ(TickSlots.at(1).Callback, GameTick) << "a fresh press does";
}

}  // namespace
