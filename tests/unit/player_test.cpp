// The player: the glide in from the side panel, inertia, walls and friction,
// what each action costs from the gauge, the bomb's price, the homing
// target's cycle, and ships lost to hits.
#include "chara/UnitEnemy.h"
#include "chara/UnitMine.h"
#include "chara/UnitPools.h"
#include "chara/UnitTBomb.h"
#include "chara/UnitTShot.h"
#include "game/GameScene.h"
#include "game/UnitFrame.h"
#include "graphics/UnitScreenBuf.h"
#include "platform/Audio.h"
#include "platform/Keys.h"
#include "runtime/MyWave.h"
#include "runtime/UnitGetKey.h"
#include "runtime/UnitMain.h"
#include "support/GameRuntime.h"
#include "support/SoundLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each test starts from a prepared stage through TGameRuntime, with the global ship Mine
// referenced as me.
class Player : public ::testing::Test {
protected:
    TGameRuntime runtime;
    TMyChara& me = *Mine;

    void SetUp() override
    {
        runtime.PrepareStage();
        // Past the boss's frame stage 0's timetable sends nothing more.
        StageFrame = QuietFrame;
        ScreenBufMain->InitStars(StageNo);
        // Invulnerability is cleared, so hits, bombs and the dark phase act from the first frame.
        me.invulnFrames = 0;
        // Each drawn game frame appends the ship's laser width, dark flag and hittability.
        // drawnFrames is static and shared, so it is emptied here and the hook is unset in
        // TearDown.
        OnGameFrameDrawn = RecordDrawnFrame;
        drawnFrames.clear();
    }
    void TearDown() override { OnGameFrameDrawn = nullptr; }
    // A frame of play, as the game scene runs it.
    static void Frame() { GameTick(); }

    // The player as each frame was drawn, while its one-frame states held.
    struct TDrawnFrame {
        std::int32_t laserWidth;
        bool dark, hittable;
    };
    static void RecordDrawnFrame() { drawnFrames.push_back({Mine->laserWidth, Mine->dark, Mine->hittable()}); }
    static constexpr std::int32_t QuietFrame = 901;
    // Holds one entry per Frame() call, with frame 1 at index 0.
    static inline std::vector<TDrawnFrame> drawnFrames;
};

TEST_F(Player, AShipGlidesInFromThePanelAndComesToRest)
{
    me.lives = 3;
    ScreenBufSide->LivesAnim.count = 7;
    Audio::StartLog();
    // enter takes a life, plays one sound and places the ship at (400, 512) with 50 invulnerable
    // frames. Sixteen updates later it rests at (264, 457) with 34 left, one spent per update.
    me.enter();
    EXPECT_EQ(PlayedWaves(), std::vector<std::string>{"dat/bullet.wav"});
    EXPECT_EQ(me.lives, 2);
    EXPECT_EQ(me.anim.count, 7) << "the same frame as the icons it leaves";
    EXPECT_EQ(me.x, 400);
    EXPECT_EQ(me.y, 512);
    EXPECT_TRUE(me.entering);
    EXPECT_EQ(me.invulnFrames, 50);
    std::vector<bool> entering;
    for (int i = 0; i < 16; ++i) {
        me.update();
        entering.push_back(me.entering);
    }
    EXPECT_EQ(me.x, 264);
    EXPECT_EQ(me.y, 457);
    EXPECT_EQ(me.vx, 0);
    EXPECT_EQ(me.vy, 0);
    // Entering ends once the ship's right edge is inside the window: it is still entering at x 369
    // after the second update, but not at x 355 after the third.
    EXPECT_TRUE(entering[1]) << "x 369: the right edge is still outside";
    EXPECT_FALSE(entering[2]) << "x 355: the right edge is inside the window";
    EXPECT_EQ(me.invulnFrames, 34);
}

TEST_F(Player, KeysAreIgnoredWhileEntering)
{
    me.entering = true;
    KeyTableKeyDown(VK::Right);
    KeyTableKeyDown(VK::Z);
    // While entering, held keys must neither set acceleration nor spend any of the full 2000
    // gauge.
    playerControl();
    EXPECT_EQ(me.ax, 0);
    EXPECT_EQ(me.energy, 2000);
}

TEST_F(Player, HoldingOneDirectionSpeedsUpWithoutLimitAndReleaseGlides)
{
    KeyTableKeyDown(VK::Left);
    std::vector<std::int32_t> steps;
    // Each held frame adds one to the speed net: steering gives 2 (as ay −2 shows in the next
    // test) and friction takes one back, so steps run 2, 3, 4, 5, 6 with no cap.
    for (int i = 0; i < 5; ++i) {
        const std::int32_t before = me.x;
        Frame();
        steps.push_back(before - me.x);
    }
    EXPECT_EQ(steps, (std::vector<std::int32_t>{2, 3, 4, 5, 6}));
    KeyTableKeyUp(VK::Left);
    steps.clear();
    // Once released, friction alone takes one per frame: 5, 4, 3, 2, 1, then rest.
    for (int i = 0; i < 7; ++i) {
        const std::int32_t before = me.x;
        Frame();
        steps.push_back(before - me.x);
    }
    EXPECT_EQ(steps, (std::vector<std::int32_t>{5, 4, 3, 2, 1, 0, 0}));
}

TEST_F(Player, OppositeKeysCancelButStillCostEnergy)
{
    KeyTableKeyDown(VK::Left);
    KeyTableKeyDown(VK::Right);
    KeyTableKeyDown(VK::Up);
    me.energy = 500;
    // Three steering keys cost 10 from 500; left and right cancel to ax 0, while up gives ay −2.
    playerControl();
    EXPECT_EQ(me.energy, 490);
    EXPECT_EQ(me.ax, 0);
    EXPECT_EQ(me.ay, -2);
    me.energy = 9;
    me.ay = 0;
    // With 9 in the gauge the same keys are refused entirely: no acceleration and no charge.
    playerControl();
    EXPECT_EQ(me.ay, 0) << "steering that cannot be paid for does nothing";
    EXPECT_EQ(me.energy, 9);
}

TEST_F(Player, TheWallsStopOnlyAShipMovingOutward)
{
    struct TCase {
        std::int32_t x, y, vx, vy;
        std::int32_t wantX, wantY, wantVx, wantVy;
    };
    // Walls at x 128 and 383 and y 128 and 543 clamp the position and zero the velocity only of a
    // ship moving past them outward. A ship outside moving inward moves by its velocity and slows
    // by one like any other.
    const TCase cases[] = {
        {130, 300, -5, 0, 128, 300, 0, 0},  // stopped at the left wall
        {380, 300, 6, 0, 383, 300, 0, 0},   // the right wall is at 383
        {200, 130, 0, -4, 200, 128, 0, 0},
        {200, 540, 0, 9, 200, 543, 0, 0},
        {100, 300, 2, 0, 102, 300, 1, 0},   // outside the window moving inward: not pulled in
        {400, 300, -3, 0, 397, 300, -2, 0},
        {200, 300, 3, -3, 203, 297, 2, -2},  // friction takes one toward rest
    };
    for (const TCase& c : cases) {
        me.x = c.x;
        me.y = c.y;
        me.vx = c.vx;
        me.vy = c.vy;
        me.update();
        EXPECT_EQ(me.x, c.wantX) << "from " << c.x << ", " << c.y;
        EXPECT_EQ(me.y, c.wantY) << "from " << c.x << ", " << c.y;
        EXPECT_EQ(me.vx, c.wantVx) << "from " << c.x << ", " << c.y;
        EXPECT_EQ(me.vy, c.wantVy) << "from " << c.x << ", " << c.y;
    }
}

// The frames (counted from 1) in which the beam was on, and its widths.
struct TLaserLog {
    std::vector<std::int32_t> frames;
    std::vector<std::int32_t> widths;
};

TEST_F(Player, TheLaserFromAFullGaugeLasts24FramesThenFiresInSingleFrames)
{
    KeyTableKeyDown(VK::X);
    for (std::int32_t frame = 1; frame <= 40; ++frame) Frame();
    TLaserLog log;
    for (std::int32_t frame = 1; frame <= 40; ++frame) {
        // Frame n drew entry n − 1, since each Frame draws once.
        const std::int32_t width = drawnFrames.at(std::size_t(frame - 1)).laserWidth;
        if (width == 0) continue;
        log.frames.push_back(frame);
        log.widths.push_back(width);
    }
    std::vector<std::int32_t> frames, widths;
    for (std::int32_t f = 1; f <= 24; ++f) frames.push_back(f);
    for (std::int32_t f : {26, 31, 36}) frames.push_back(f);
    // The beam widens by 2 per frame up to 10 and holds to frame 24; after that the gauge allows
    // only single 2-wide frames, at 26, 31 and 36.
    widths = {2, 4, 6, 8};
    widths.resize(24, 10);
    widths.insert(widths.end(), {2, 2, 2});
    EXPECT_EQ(log.frames, frames);
    EXPECT_EQ(log.widths, widths);
}

TEST_F(Player, TheDarkPhaseFromAFullGaugeLasts49Frames)
{
    KeyTableKeyDown(VK::A);
    Audio::StartLog();
    for (std::int32_t frame = 1; frame <= 55; ++frame) Frame();
    std::vector<std::int32_t> darkFrames;
    for (std::int32_t frame = 1; frame <= 55; ++frame) {
        const TDrawnFrame& drawn = drawnFrames.at(std::size_t(frame - 1));
        if (!drawn.dark) continue;
        darkFrames.push_back(frame);
        // Every dark frame must be drawn as not hittable.
        EXPECT_FALSE(drawn.hittable);
    }
    std::vector<std::int32_t> expected;
    for (std::int32_t f = 1; f <= 49; ++f) expected.push_back(f);
    for (std::int32_t f : {51, 54}) expected.push_back(f);  // then whenever the gauge holds 60 again
    EXPECT_EQ(darkFrames, expected);
    const std::vector<std::string> sounds = PlayedWaves();
    // weakshort plays once per dark frame: 49 + 2 = 51.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "dat/weakshort.wav"), 51);
}

TEST_F(Player, TheDarkPhaseWaitsForTheInvulnerabilityToRunOut)
{
    KeyTableKeyDown(VK::A);
    // At 2 invulnerable frames A is refused; at 1 it starts the dark phase.
    me.invulnFrames = 2;
    playerControl();
    EXPECT_FALSE(me.dark);
    me.invulnFrames = 1;
    playerControl();
    EXPECT_TRUE(me.dark);
}

TEST_F(Player, TheMainShotFiresAPairEveryThirdFrameWithoutDrainingTheGauge)
{
    KeyTableKeyDown(VK::Z);
    me.vx = 3;
    me.vy = -2;
    // Recharge runs before control, as in a frame, so the pair fires on the first call.
    me.recharge();
    playerControl();
    // Shots take the ship's (3, −2) and add their own: ±1 across, giving 4 and 2, and −15 up,
    // giving −17.
    EXPECT_EQ(Shots[0]->vx, 4) << "the ship's velocity plus the pair's own";
    EXPECT_EQ(Shots[0]->vy, -17);
    EXPECT_EQ(Shots[1]->vx, 2);
    EXPECT_EQ(Shots[1]->vy, -17);
    for (int i = 0; i < 10; ++i) Shots[0]->update();
    // Ten updates take vy from −17 to −27, one more upward each update.
    EXPECT_EQ(Shots[0]->vy, -27) << "bullets speed up toward the top";

    std::vector<std::int32_t> firedIn;
    me.vx = me.vy = 0;
    for (const auto& shot : Shots) shot->setPresence(false);
    for (std::int32_t frame = 0; frame < 30; ++frame) {
        // A pair costs 30 and a frame's recharge gives back only 20.
        const std::int32_t before = me.energy;
        Frame();
        // A drop in the gauge marks a firing frame, since each pair costs more than a frame's
        // recharge; firing every third frame never takes it below 2000 − 30 = 1970.
        if (me.energy < before) firedIn.push_back(frame);
        EXPECT_GE(me.energy, 1970);
    }
    EXPECT_EQ(firedIn, (std::vector<std::int32_t>{3, 6, 9, 12, 15, 18, 21, 24, 27}));
}

TEST_F(Player, ABombCostsAThousandPointsAndIsRefusedWithoutThem)
{
    KeyTableKeyDown(VK::D);
    Score = 999;
    // With 999 points D does nothing: no blast and no charge.
    playerControl();
    EXPECT_EQ(me.bombRadius, 0);
    EXPECT_EQ(Score, 999);

    Score = 1000;
    Audio::StartLog();
    // At exactly 1000 the bomb takes the whole thousand and sets a 250 blast at the ship with 50
    // invulnerable frames; it also plays its sound and sets WaveHold to 48.
    playerControl();
    EXPECT_EQ(Score, 0);
    EXPECT_EQ(me.bombRadius, 250);
    EXPECT_EQ(me.bombEffect, 250);
    EXPECT_EQ(me.bombX, me.x);
    EXPECT_EQ(me.invulnFrames, 50);
    EXPECT_EQ(PlayedWaves().front(), "dat/bomb.wav");
    EXPECT_EQ(WaveHold, 48);
    me.endFrame();
    EXPECT_EQ(me.bombRadius, 0) << "the blast acts in one frame";

    struct TRefusal {
        const char* why;
        bool stageClear, alive;
        std::int32_t effect;
    };
    // Each refusal alone must keep the 5000 points: a blast still shrinking (effect 1), a cleared
    // stage, or a dying ship.
    const TRefusal refusals[] = {
        {"the last blast is still shrinking", false, true, 1},
        {"the stage is cleared", true, true, 0},
        {"the ship is dying", false, false, 0},
    };
    for (const TRefusal& r : refusals) {
        Score = 5000;
        StageClear = r.stageClear;
        me.alive = r.alive;
        me.bombEffect = r.effect;
        playerControl();
        EXPECT_EQ(Score, 5000) << r.why;
    }
    // Once all three conditions are cleared, the still-held D bombs once more: 5000 − 1000 = 4000.
    StageClear = false;
    me.alive = true;
    me.bombEffect = 0;
    playerControl();
    EXPECT_EQ(Score, 4000) << "held, D bombs again once the blast has shrunk away";
}

TEST_F(Player, TheHomingTargetCyclesThroughLiveEnemiesTheBossSlotIncluded)
{
    // Two ordinary enemies and the boss, which takes slot 127.
    for (std::size_t slot : {3u, 10u}) Enemies[slot]->spawnKind(TEnemyKind::Faller, 200, 200);
    spawnBoss(TEnemyKind::Stage9Boss, 300, 200);
    std::vector<std::int32_t> targets;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(me.findTarget());
        targets.push_back(me.targetIndex);
    }
    // Each search moves to the next live slot after the current target and wraps: 3, 10, 127, then
    // 3 again.
    EXPECT_EQ(targets, (std::vector<std::int32_t>{3, 10, 127, 3, 10}));

    me.energy = 119;
    // Below 120 in the gauge the search fails and the target stays at 10.
    EXPECT_FALSE(me.findTarget()) << "looking needs 120 in the gauge";
    EXPECT_EQ(me.targetIndex, 10);

    me.energy = 2000;
    Enemies[3]->setPresence(false);
    Enemies[127]->setPresence(false);
    EXPECT_TRUE(me.findTarget());
    // With only slot 10 live the search wraps round to it, the old target's own slot coming last.
    EXPECT_EQ(me.targetIndex, 10) << "the old target's slot is looked at last";
    Enemies[10]->setPresence(false);
    // With no live enemy the search fails and keeps 10.
    EXPECT_FALSE(me.findTarget());
    EXPECT_EQ(me.targetIndex, 10);
}

TEST_F(Player, HomingShotsMoveTheTargetOnEveryFrameAndFireEveryThird)
{
    for (std::size_t slot : {1u, 2u}) Enemies[slot]->spawnKind(TEnemyKind::Faller, 200, 200);
    KeyTableKeyDown(VK::C);
    std::vector<std::int32_t> targets;
    for (int frame = 0; frame < 4; ++frame) {
        // Each loop runs one frame by hand in the game's order: recharge, control, update,
        // endFrame.
        me.recharge();
        playerControl();
        targets.push_back(me.targetIndex);
        me.update();
        me.endFrame();
    }
    // The target moves every frame, alternating 1 and 2, though shots go out only on frames 0 and
    // 3.
    EXPECT_EQ(targets, (std::vector<std::int32_t>{1, 2, 1, 2}));
    EXPECT_EQ(LiveCount(Shots), 2) << "frames 0 and 3";
    // Each shot keeps the enemy targeted on the frame it fired: 1 on frame 0, 2 on frame 3.
    EXPECT_EQ(Shots[0]->target, Enemies[1].get());
    EXPECT_EQ(Shots[1]->target, Enemies[2].get());
    EXPECT_EQ(Shots[0]->power, 2);
}

TEST_F(Player, TheShipHasItsCurrentShipAndItsLivesThenTheGameEnds)
{
    // Two lives in reserve plus the current ship make three hits to game over.
    me.lives = 2;
    Audio::StartLog();
    std::vector<std::int32_t> livesAfterEntry;
    for (int hit = 0; hit < 3; ++hit) {
        me.invulnFrames = 0;
        ASSERT_TRUE(me.hittable());
        // A hit kills the ship but leaves it present for 15 dying frames.
        me.hit();
        EXPECT_FALSE(me.alive);
        EXPECT_TRUE(me.exists);
        EXPECT_EQ(me.deathFrames, 15);
        const std::int32_t explosionsBefore = LiveCount(Bombs);
        for (int i = 0; i < 15; ++i) me.update();
        // Explosions come from the Bombs pool; ten are added over the 15 dying updates.
        EXPECT_EQ(LiveCount(Bombs) - explosionsBefore, 10) << "an explosion in each of the first 10 dying updates";
        // The sixteenth update brings the next ship in and takes a life: 1 after the first loss, 0
        // after the second. After the third, with none left, the game ends.
        me.update();
        if (hit < 2) livesAfterEntry.push_back(me.lives);
        for (const auto& bomb : Bombs) bomb->setPresence(false);
    }
    EXPECT_EQ(livesAfterEntry, (std::vector<std::int32_t>{1, 0}));
    EXPECT_TRUE(GameOver);
    // Game over sets a count of 200 and writes the report file to the runtime folder.
    EXPECT_EQ(GameOverCount, 200);
    EXPECT_TRUE(std::filesystem::exists(runtime.Folder() / "レポート.txt")) << "the lost game is recorded";
    EXPECT_FALSE(me.exists) << "no reserve: the ship is gone";
    const std::vector<std::string> sounds = PlayedWaves();
    // fire.wav plays twice and break.wav once over the three losses.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "dat/fire.wav"), 2);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "dat/break.wav"), 1);
}

TEST_F(Player, AnInvulnerableShipSparklesAndTheDarkShipHasItsOwnSet)
{
    me.invulnFrames = 5;
    me.draw();
    // Each draw of an invulnerable ship adds one sparkle, taken from the Bombs pool.
    EXPECT_EQ(LiveCount(Bombs), 1);
    EXPECT_EQ(me.sprite->name, "mine");
    me.dark = true;
    me.draw();
    // The dark ship swaps to the minedark sprite.
    EXPECT_EQ(me.sprite->name, "minedark");
    me.alive = false;
    me.draw();
    // The dying draw adds nothing, so the two sparkles from the first two draws remain.
    EXPECT_EQ(LiveCount(Bombs), 2) << "a dying ship is not drawn and does not sparkle";
}

}  // namespace
