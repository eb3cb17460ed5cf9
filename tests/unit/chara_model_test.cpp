// The character model: integer aiming and its square root by counting,
// pixel collisions, removal at the world's edge, homing, and the friend ship.
#include "chara/UnitEnemy.h"
#include "chara/UnitMine.h"
#include "chara/UnitPools.h"
#include "chara/UnitTShot.h"
#include "runtime/UnitMain.h"
#include "support/GameRuntime.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each pair is an input and the least root whose square is not below it: 10 lies between 9 and 16
// and so gives 4, 722500 is exactly 850 squared, and one more needs 851.
TEST(CeilSqrt, CountsUpToTheLeastSquareNotBelow)
{
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0},       {1, 1},       {2, 2},  {3, 2},  {4, 2},
                                                           {5, 3},       {9, 3},       {10, 4}, {99, 10},
                                                           {722500, 850}, {722501, 851}};
    // Streaming n names the input of any failing case.
    for (const auto& [n, root] : cases) EXPECT_EQ(CeilSqrt(n), root) << n;
}

// Each test gets its own runtime, and SetUp prepares a stage before the body runs, so the pools
// and the player used below are in place.
class Characters : public ::testing::Test {
protected:
    TGameRuntime runtime;
    void SetUp() override { runtime.PrepareStage(); }
    // Every case that uses it relaunches the first pooled enemy shot, so one object serves a whole
    // table.
    TShot& AnEnemyBullet() { return *EShots[0]; }
};

TEST_F(Characters, AimAtPointsAtTheTargetWithoutExceedingTheSpeed)
{
    struct TCase {
        std::int32_t dx, dy, speed, vx, vy;
    };
    // Each expected velocity is speed times the offset divided by CeilSqrt of the squared
    // distance, truncated toward zero: for (-1, 2) at speed 5, the root of 5 counts up to 3,
    // giving -5/3 = -1 and 10/3 = 3.
    const TCase cases[] = {
        {3, 4, 10, 6, 8}, {1, 1, 10, 5, 5}, {-1, 2, 5, -1, 3},  // truncated toward zero
        {0, 0, 10, 0, 0},                                        // on the same spot
        {-300, 0, 7, -7, 0}, {5, -12, 13, 5, -12},
    };
    TShot& shot = AnEnemyBullet();
    for (const TCase& c : cases) {
        // The shot is placed so the player lies (dx, dy) away from it; starting at velocity (99,
        // 99) means the (0, 0) case passes only if aimAt writes zeros rather than keeping the
        // launch velocity.
        shot.launch(Mine->x - c.dx, Mine->y - c.dy, 99, 99, 0, 0, 1);
        shot.aimAt(*Mine, c.speed);
        EXPECT_EQ(shot.vx, c.vx) << c.dx << ", " << c.dy;
        EXPECT_EQ(shot.vy, c.vy) << c.dx << ", " << c.dy;
    }
}

TEST_F(Characters, APointHitsOnlyOpaquePixelsOfTheCurrentFrame)
{
    // The cases below make the sheet's top-left pixel and the one at (5, 5) see-through, with the
    // rest of the first 16 × 16 frame opaque.
    WriteFixtureSheet(runtime.Folder(), {"holed", 16, 16, 2}, {{5, 5}});
    spawnEnemy(TEnemyKind::Fighter, 200, 300);  // a 16 × 16 box from (192, 292)
    TEnemy& enemy = *Enemies[0];
    enemy.setSprite("holed");
    struct TCase {
        std::int32_t px, py;
        bool hit;
    };
    // The box covers x 192 to 207 and y 292 to 307 inclusive, since 192 + 16 − 1 = 207, so each
    // edge is tried from inside and one pixel past it.
    const TCase cases[] = {
        {193, 292, true},   // top row
        {192, 293, true},   // left column
        {192, 292, false},  // the see-through top-left pixel
        {197, 297, false},  // a see-through pixel inside the box
        {207, 307, true},   {208, 300, false},  // one past the right edge
        {200, 308, false},  // one past the bottom
        {191, 300, false},  {200, 291, false},
    };
    for (const TCase& c : cases) EXPECT_EQ(enemy.hitsPoint(c.px, c.py), c.hit) << c.px << ", " << c.py;
    TShot& bullet = AnEnemyBullet();
    bullet.launch(193, 292, 0, 0, 0, 0, 1);
    // The bullet's centre (193, 292) falls on an opaque pixel of the enemy's frame.
    EXPECT_TRUE(enemy.hits(bullet)) << "hits tests the other's centre";
    // Here the enemy's centre is tested against the bullet's own sprite, so swapping the pair can
    // change the answer.
    EXPECT_FALSE(bullet.hits(enemy)) << "and is not symmetric";
}

TEST_F(Characters, TheHitTestUsesTheFrameTheNextDrawShows)
{
    // Two 4 × 4 frames: frame 0 fully opaque (but its key pixel), frame 1 see-through at (2, 2).
    const TFixturePixel k = FixtureKey, c{1, 2, 3};
    std::vector<TFixturePixel> pixels;
    // The 8 × 4 image holds both 4-wide frames side by side: the key colour goes at columns 0 and
    // 4 of the top row, the corner of each frame, and at (6, 2), which is (2, 2) of frame 1.
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 8; ++x) pixels.push_back((x % 4 == 0 && y == 0) || (x == 6 && y == 2) ? k : c);
    WriteFixtureBitmap(runtime.Folder(), "twoframes", 8, 4, pixels);
    spawnEnemy(TEnemyKind::Faller, 200, 300);
    TEnemy& enemy = *Enemies[0];
    enemy.setSprite("twoframes");
    // The centre (200, 300) of a 4 × 4 frame that starts at (198, 298) maps to pixel (2, 2), which
    // is opaque in frame 0.
    EXPECT_TRUE(enemy.hitsPoint(200, 300));
    enemy.anim.count = 2;  // two ticks per frame: frame 1
    EXPECT_FALSE(enemy.hitsPoint(200, 300));
}

TEST_F(Characters, LeavingTheWorldFreesTheCharacterInThatUpdate)
{
    struct TCase {
        std::int32_t x, y, vx, vy;
        bool stays;
    };
    // After one update, a shot that ends at x 512 or −1, or at y 672 or −1, is gone, while one
    // that ends at 511, 0 or 671 stays.
    const TCase cases[] = {
        {510, 300, 1, 0, true},  {511, 300, 1, 0, false}, {1, 300, -1, 0, true},
        {0, 300, -1, 0, false},  {200, 670, 0, 1, true},  {200, 671, 0, 1, false},
        {200, 0, 0, -1, false},
    };
    TShot& shot = AnEnemyBullet();
    for (const TCase& c : cases) {
        shot.launch(c.x, c.y, c.vx, c.vy, 0, 0, 1);
        shot.update();
        EXPECT_EQ(shot.exists, c.stays) << c.x << ", " << c.y;
        // Both flags are cleared in the same update, not one update apart.
        EXPECT_EQ(shot.alive, c.stays);
    }
}

TEST_F(Characters, HomingOnADeadTargetKeepsTheVelocityOrDropsAtHalfSpeed)
{
    spawnEnemy(TEnemyKind::Fighter, 200, 200);
    TEnemy& target = *Enemies[0];
    TShot& standing = *Shots[0];
    TShot& moving = *Shots[1];
    // Both shots aim at the same target, but standing is not updated until the target is dead.
    standing.launchHoming(200, 400, target, 10, 2);
    moving.launchHoming(200, 400, target, 10, 2);
    // The target is 200 pixels straight above, so aiming at speed 10 gives (0, −10).
    moving.update();
    EXPECT_EQ(moving.vy, -10) << "aimed at the live target";
    target.setPresence(false);
    standing.update();
    moving.update();
    EXPECT_EQ(standing.vx, 0);
    EXPECT_EQ(standing.vy, 5) << "a stalled homing bullet drops at half its speed";
    EXPECT_EQ(moving.vy, -10) << "the last velocity stays";
    // One update took the counter from 50 to 49, even though the target was already dead.
    EXPECT_EQ(standing.homingFrames, 49);
}

TEST_F(Characters, HomingReAimsForFiftyFramesThenFliesStraight)
{
    TShot& shot = *Shots[0];
    spawnEnemy(TEnemyKind::Fighter, 300, 200);
    TEnemy& target = *Enemies[0];
    shot.launchHoming(300, 620, target, 10, 2);
    // The target is kept 100 pixels straight above the shot in each of the 50 updates, so every
    // re-aim gives (0, −10) and only the counter changes.
    for (int i = 0; i < 50; ++i) {
        target.x = 300;
        target.y = shot.y - 100;
        shot.update();
    }
    EXPECT_EQ(shot.homingFrames, 0);
    // Moving the target to the side would change the aim if re-aiming still happened.
    target.x = shot.x + 100;
    shot.update();
    EXPECT_EQ(shot.vx, 0) << "no more aiming after 50 frames";
    EXPECT_EQ(shot.vy, -10);
}

TEST_F(Characters, PlaceRunsTheClassesOwnReset)
{
    TEnemy& enemy = *Enemies[5];
    // The kind is set before place, so place takes its starting motion and hit points from this
    // kind.
    enemy.kind = TEnemyKind::DivingWeaver;
    enemy.vx = 77;
    enemy.place(250, 100);
    EXPECT_EQ(enemy.vy, 15) << "the kind's starting motion";
    EXPECT_EQ(enemy.ay, -1);
    EXPECT_EQ(enemy.hp, 8);
    EXPECT_TRUE(enemy.exists && enemy.alive);
    EXPECT_EQ(enemy.x, 250);
}

TEST_F(Characters, TheFriendComesOnceWeavesAndLeavesByTheLeftEdge)
{
    spawnFriend();
    ASSERT_TRUE(Friend->exists);
    EXPECT_EQ(Friend->x, 400);
    EXPECT_EQ(Friend->y, 460);
    // Moving the friend makes a second spawn visible: a spawn would put it back at x 400.
    Friend->x = 300;
    spawnFriend();
    EXPECT_EQ(Friend->x, 300) << "not spawned again while it exists";
    // The weave below is checked from the spawn position.
    Friend->x = 400;

    std::vector<std::int32_t> vxs;
    std::int32_t lowest = Friend->y, highest = Friend->y, updates = 0;
    StageFrame = 1;  // never a multiple of 3 below: no shots
    // The cap of 1000 updates makes a friend that never leaves fail the checks rather than hang
    // the loop.
    while (Friend->exists && updates < 1000) {
        Friend->update();
        ++updates;
        if (vxs.size() < 29) vxs.push_back(Friend->vx);
        lowest = std::min(lowest, Friend->y);
        highest = std::max(highest, Friend->y);
        // The clock alternates between 1 and 2, so it is never a multiple of 3.
        StageFrame = StageFrame % 3 == 1 ? 2 : 1;
    }
    // The speed steps by one each update, from −1 to −8, back up to 6 and down again, so its swing
    // to the left is wider than its swing to the right.
    const std::vector<std::int32_t> firstPeriod = {-1, -2, -3, -4, -5, -6, -7, -8, -7, -6, -5, -4, -3, -2, -1,
                                                   0,  1,  2,  3,  4,  5,  6,  5,  4,  3,  2,  1,  0,  -1};
    EXPECT_EQ(vxs, firstPeriod);
    EXPECT_EQ(lowest, 460);
    EXPECT_EQ(highest, 524);
    // The friend leaves after 373 updates, while lying between y 460 and 524 the whole time.
    EXPECT_EQ(updates, 373);
    for (const auto& shot : Shots) EXPECT_FALSE(shot->exists) << "no shot off the stage clock's beat";
}

TEST_F(Characters, TheFriendFiresUpwardOnEveryThirdStageFrame)
{
    spawnFriend();
    std::vector<std::int32_t> firedAt;
    for (StageFrame = 1; StageFrame <= 9; ++StageFrame) {
        // Shots are counted before and after each update, so a rise means this update fired one.
        const auto before = std::count_if(Shots.begin(), Shots.end(), [](const auto& s) { return s->exists; });
        Friend->update();
        const auto after = std::count_if(Shots.begin(), Shots.end(), [](const auto& s) { return s->exists; });
        if (after > before) firedAt.push_back(StageFrame);
    }
    EXPECT_EQ(firedAt, (std::vector<std::int32_t>{3, 6, 9}));
    // The upward pull shows as ay −1 on the first pooled player shot.
    EXPECT_EQ(Shots[0]->power, 100);
    EXPECT_EQ(Shots[0]->ay, -1);
}

}  // namespace
