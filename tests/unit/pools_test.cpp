// The pools and spawners: which slots are searched, what a full pool drops,
// the order of all 450 characters, bullet set-up and explosion lifetimes.
#include "chara/UnitEnemy.h"
#include "chara/UnitMine.h"
#include "chara/UnitPools.h"
#include "chara/UnitTBomb.h"
#include "chara/UnitTShot.h"
#include "platform/Keys.h"
#include "runtime/MyRandom.h"
#include "runtime/UnitGetKey.h"
#include "support/GameRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Each test gets a fresh runtime whose stage is prepared in SetUp, so pools start from the same
// state every time; TearDown clears any scripted random source, whose lambda captures the test's
// locals by reference and must not outlive them.
class Pools : public ::testing::Test {
protected:
    TGameRuntime runtime;
    void SetUp() override { runtime.PrepareStage(); }
    void TearDown() override { SetRandomSource(nullptr); }
};

TEST_F(Pools, AllCharactersAreListedInMovingAndDrawingOrder)
{
    // The order is enemies 0–127, explosions 128–255, player shots 256–319, the friend at 320, the
    // player at 321, and enemy bullets 322–449: 128 + 128 + 64 + 1 + 1 + 128 = 450.
    ASSERT_EQ(AllCharas.size(), 450u);
    for (std::size_t i = 0; i < 128; ++i) EXPECT_EQ(AllCharas[i], Enemies[i].get());
    for (std::size_t i = 0; i < 128; ++i) EXPECT_EQ(AllCharas[128 + i], Bombs[i].get());
    for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(AllCharas[256 + i], Shots[i].get());
    EXPECT_EQ(AllCharas[320], Friend.get());
    EXPECT_EQ(AllCharas[321], Mine.get());
    for (std::size_t i = 0; i < 128; ++i) EXPECT_EQ(AllCharas[322 + i], EShots[i].get());
    EXPECT_EQ(Mine->sprite->name, "mine");
    EXPECT_EQ(Shots[63]->sprite->name, "shot");
    EXPECT_EQ(EShots[127]->sprite->name, "eshot");
}

TEST_F(Pools, SlotOneHundredTwentySevenIsOnlyForTheBossSpawners)
{
    // Filling slots 0–126 leaves only the last enemy slot free.
    for (int i = 0; i < 127; ++i) spawnEnemy(TEnemyKind::Fighter, 200, 200);
    EXPECT_EQ(LiveCount(Enemies), 127);
    EXPECT_FALSE(Enemies[127]->exists);
    // With only slot 127 free, both the plain and the aimed spawn must find no slot and leave it
    // empty.
    spawnEnemy(TEnemyKind::Fighter, 200, 200);
    spawnAimedEnemy(TEnemyKind::Fighter, 200, 200, 5);
    EXPECT_FALSE(Enemies[127]->exists) << "ordinary spawns are dropped";

    spawnBoss(TEnemyKind::Stage0Boss, 256, 80);
    EXPECT_TRUE(Enemies[127]->boss);
    EXPECT_EQ(Enemies[127]->kind, TEnemyKind::Stage0Boss);
    // A marker value shows whether a later boss spawn overwrites the occupant.
    Enemies[127]->x = 111;
    spawnBoss(TEnemyKind::Stage2Boss, 256, 80);
    spawnBonusBoss(TEnemyKind::AnotherBoss, 256, 80);
    EXPECT_EQ(Enemies[127]->kind, TEnemyKind::Stage0Boss) << "nothing happens while the slot is taken";
    EXPECT_EQ(Enemies[127]->x, 111);

    // Freeing the slot is what lets the bonus boss in; it is flagged as no boss and is worth 10000
    // points.
    Enemies[127]->setPresence(false);
    spawnBonusBoss(TEnemyKind::AnotherBoss, 256, 80);
    EXPECT_FALSE(Enemies[127]->boss) << "a bonus boss does not end the stage";
    EXPECT_EQ(Enemies[127]->points, 10000);
}

TEST_F(Pools, AFullShotPoolSpendsTheEnergyButFiresNothingAndOneFreeSlotFiresTheFirstOfThePair)
{
    // All 64 shots are parked at x = 300, so any shot the player fires would show up as a changed
    // position.
    for (const auto& shot : Shots) shot->launch(300, 300, 0, 0, 0, 0, 1);
    KeyTableKeyDown(VK::Z);
    Mine->invulnFrames = 0;
    playerControl();
    // The energy is still spent, yet every shot stays at 300: a full pool drops the pair without
    // touching any slot.
    EXPECT_EQ(Mine->energy, 1970);
    for (const auto& shot : Shots) EXPECT_EQ(shot->x, 300);

    // Clearing the cooldown lets the next call fire again, now with exactly one free slot, slot
    // 40.
    Mine->shotCooldown = 0;
    Shots[40]->setPresence(false);
    playerControl();
    EXPECT_EQ(LiveCount(Shots), 64);
    EXPECT_EQ(Shots[40]->vx, Mine->vx + 1) << "the first of the pair";
}

TEST_F(Pools, EnemyBulletsAreAimedAtThePlayerButNeverFiredFromItsCentre)
{
    // Fired from the player's own centre there is no direction to aim along, so neither call takes
    // a slot.
    fireEnemyAimed(Mine->x, Mine->y, 5);
    fireEnemyHoming(Mine->x, Mine->y, 5);
    EXPECT_EQ(LiveCount(EShots), 0);
    // The offset (-3, -4) is 5 away, and at speed 5 the aimed velocity comes out as exactly (3,
    // 4), a 3-4-5 triangle with no rounding.
    fireEnemyAimed(Mine->x - 3, Mine->y - 4, 5);
    EXPECT_EQ(EShots[0]->vx, 3);
    EXPECT_EQ(EShots[0]->vy, 4);
    EXPECT_EQ(EShots[0]->ax, 0) << "enemy bullets fly straight";
    fireEnemyHoming(200, 200, 7);
    EXPECT_EQ(EShots[1]->target, Mine.get());
    EXPECT_EQ(EShots[1]->homingFrames, 50);
    EXPECT_EQ(EShots[1]->vx, 0) << "starts at rest; the first update aims it";
    EXPECT_EQ(EShots[1]->homingSpeed, 7);
}

TEST_F(Pools, AnExplosionMovesNineteenTimesAndIsGoneInItsTwentiethUpdate)
{
    // The explosion starts at (200, 200) with velocity (1, -1) and a life of 19.
    explode("bom01", 200, 200, 1, -1);
    TBomb& bomb = *Bombs[0];
    EXPECT_EQ(bomb.sprite->name, "bom01");
    EXPECT_EQ(bomb.life, 19);
    for (int i = 0; i < 19; ++i) {
        bomb.update();
        ASSERT_TRUE(bomb.exists) << "update " << i + 1;
    }
    // Nineteen moves of (1, -1) take it from (200, 200) to (219, 181).
    EXPECT_EQ(bomb.x, 219);
    EXPECT_EQ(bomb.y, 181);
    bomb.update();
    EXPECT_FALSE(bomb.exists);
    EXPECT_EQ(bomb.x, 219) << "no move in the last update";
}

TEST_F(Pools, ScatteredExplosionsDrawYThenVelocityThenX)
{
    std::vector<std::int32_t> asked;
    // The draws with their ranges: y from 5 gives 4, so 300 + 4 - 2 = 302; vx from 11 gives 0, so
    // 0 - 5 = -5; vy from 11 gives 10, so 10 - 5 = 5; x from 5 gives 1, so 200 + 1 - 2 = 199.
    const std::vector<std::int32_t> answers = {4, 0, 10, 1};
    SetRandomSource([&](std::int32_t n) {
        asked.push_back(n);
        return answers.at(asked.size() - 1);
    });
    scatterExplosion("bom02", 200, 300, 5);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{5, 11, 11, 5}));
    const TBomb& bomb = *Bombs[0];
    EXPECT_EQ(bomb.y, 302);
    EXPECT_EQ(bomb.vx, -5);
    EXPECT_EQ(bomb.vy, 5);
    EXPECT_EQ(bomb.x, 199);
    EXPECT_EQ(bomb.sprite->name, "bom02");
}

TEST_F(Pools, ScatteredExplosionsStayWithinTheirSpread)
{
    // Slot 0 is freed after each draw, so all 500 scatters reuse it and each result can be checked
    // on its own.
    for (int i = 0; i < 500; ++i) {
        scatterExplosion("bom01", 250, 350, 2);
        const TBomb& bomb = *Bombs[0];
        EXPECT_LE(std::abs(bomb.x - 250), 2);
        EXPECT_LE(std::abs(bomb.y - 350), 2);
        EXPECT_LE(std::abs(bomb.vx), 2);
        EXPECT_LE(std::abs(bomb.vy), 2);
        Bombs[0]->setPresence(false);
    }
}

TEST_F(Pools, AFullExplosionPoolDropsTheRequestWithoutDrawing)
{
    // All 128 explosion slots are taken at x = 200.
    for (int i = 0; i < 128; ++i) explode("bom01", 200, 200, 0, 0);
    std::int32_t draws = 0;
    // The counting source returns 0 each time, and any draw at all would leave draws above zero.
    SetRandomSource([&](std::int32_t) { return ++draws, 0; });
    scatterExplosion("bom01", 300, 300, 2);
    explode("bom02", 300, 300, 0, 0);
    // A scatter on a full pool consumes no random numbers, so the random sequence seen by later
    // code is unchanged.
    EXPECT_EQ(draws, 0);
    for (const auto& bomb : Bombs) EXPECT_EQ(bomb->x, 200);
}

}  // namespace
