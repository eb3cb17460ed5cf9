#include "UnitEnemy.h"

#include "UnitMine.h"
#include "UnitPools.h"
#include "UnitTBomb.h"
#include "UnitTShot.h"
#include "graphics/Playfield.h"
#include "graphics/UnitScreenBuf.h"
#include "runtime/MyRandom.h"
#include "runtime/MyWave.h"
#include "runtime/UnitMain.h"

#include <array>
#include <string_view>

namespace {

using enum TEnemyKind;

// What a kind starts with. A swing factor s means a random side: ax := ±1,
// vx := s × −ax. The timer is kept in homingFrames.
struct TKindStart {
    TEnemyKind kind;
    std::string_view sprite;
    std::int32_t hp;
    std::int32_t points;
    std::int32_t vy;
    std::int32_t ay;
    std::int32_t swing;
    std::int32_t timer;
};

constexpr std::array<TKindStart, EnemyKinds> KindStarts = {{
    {Fighter, "teki01", 1, 1, 3, 0, 0, 0},
    {HomingFighter, "teki03", 1, 2, 0, 0, 0, 100},
    {Chaser, "teki03r", 1, 2, 0, 0, 0, 100},
    {DivingWeaver, "teki06", 8, 8, 15, -1, 8, 90},
    {Faller, "teki04", 4, 4, 0, 1, 0, 0},
    {HomingShotFighter, "teki01t", 1, 3, 3, 0, 0, 0},
    {HomingShotWeaver, "teki06g", 15, 15, 15, -1, 8, 90},
    {TrackingFaller, "teki04r", 5, 5, 0, 1, 0, 0},
    {Wanderer, "teki02", 25, 0, 0, 0, 0, 0},
    {RapidFireWanderer, "teki02r", 10, 0, 0, 0, 0, 0},
    {Stage0Boss, "teki01x3", 100, 1, 10, 0, 0, 0},
    {Stage1Boss, "teki03x2", 100, 1, 0, 0, 0, 0},
    {Stage2Boss, "teki06x2", 100, 1, 15, -1, 12, 0},
    {Stage3Boss, "teki06rx2", 100, 2, 15, -1, 16, 0},
    {Stage4Boss, "blood", 100, 2, 20, 0, 0, 0},
    {Stage5Boss, "teki01tx3", 100, 2, 10, 0, 0, 0},
    {Stage6Boss, "teki04x3", 100, 2, 10, 4, 0, 0},
    {Stage7Boss, "teki06gx2", 100, 3, 15, -1, 12, 0},
    {Stage8Boss, "shadow", 100, 3, 0, 0, 0, 0},
    {Stage9Boss, "teki02", 100, 4, 0, 0, 0, 0},
    {Meteor1, "meteo1", 100, 100, 3, 0, 0, 30},
    {Meteor2, "meteo2", 100, 100, 3, 0, 0, 30},
    {Meteor3, "meteo3", 100, 100, 3, 0, 0, 30},
    {Meteor4, "meteo4", 100, 100, 3, 0, 0, 30},
    {Meteor5, "meteo5", 100, 100, 3, 0, 0, 30},
    {AnotherWanderer, "e0", 1, 10, 0, 0, 0, 200},
    {AnotherSlowShotWanderer, "e15", 20, 50, 0, 0, 0, 200},
    {AnotherHomingWanderer, "e16", 5, 50, 0, 0, 0, 200},
    {AnotherBoss, "e19", 10000, 100, 0, 0, 0, 0},
    {AnotherChaser, "e7", 5, 0, 0, 0, 0, 100},
}};

// Whether a per-kind table lists the kinds in order, so that a kind finds its own row.
template <typename TRow>
constexpr bool InKindOrder(const std::array<TRow, EnemyKinds>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::size_t(rows[i].kind) != i) return false;
    return true;
}
static_assert(InKindOrder(KindStarts));

constexpr std::int32_t HomingFighterSpeed = 5;
constexpr std::int32_t DyingFrames = 100;
constexpr std::int32_t BonusBossFactor = 100;
constexpr std::int32_t TopOfTheWorld = 80;  // where enemies come back in, above the window
constexpr std::int32_t MeteorSpeedLimit = 30;
constexpr std::int32_t MeteorSlowedSpeed = 25;
// wander keeps an enemy in the upper middle of the window.
constexpr std::int32_t WanderLow = 192, WanderHigh = 320, WanderSpeedLimit = 10;

// A step taken with chance 1/n: one draw each time it is asked.
bool Chance(std::int32_t n) { return Random(n) == 0; }

std::int32_t Sign(std::int32_t v) { return (v > 0) - (v < 0); }

// Whether the stage clock is a multiple of n.
bool Every(std::int32_t n) { return StageFrame % n == 0; }

bool SlotFree(std::size_t slot) { return !Enemies[slot]->exists; }

// A boss this far down has fallen out of sight and is brought back in.
bool FarBelowTheWindow(const TEnemy& e) { return e.y - e.height() > Playfield::Bottom; }

// A kind and its behaviour in one frame.
struct TKindBehaviour {
    TEnemyKind kind;
    void (*step)(TEnemy&);
};

}  // namespace

std::int32_t stopDistance(std::int32_t v)
{
    const std::int32_t d = v * (v + 1) / 2;
    return v < 0 ? -d : d;
}

void TEnemy::spawnKind(TEnemyKind k, std::int32_t px, std::int32_t py)
{
    kind = k;
    spawn(KindStarts[std::size_t(k)].sprite, px, py);
}

void TEnemy::reset()
{
    TChara::reset();
    boss = false;
    const TKindStart& start = KindStarts[std::size_t(kind)];
    hp = start.hp;
    points = start.points;
    vy = start.vy;
    ay = start.ay;
    if (start.swing != 0) {
        ax = 2 * Random(2) - 1;
        vx = start.swing * -ax;
    }
    homingFrames = start.timer;
    if (kind == HomingFighter) {
        target = Mine.get();
        homingSpeed = HomingFighterSpeed;
    }
}

void TEnemy::damage(std::int32_t amount)
{
    hp -= amount;
    if (hp <= 0) kill();
}

void TEnemy::kill()
{
    alive = false;
    if (boss) {
        // The dying sequence runs in update.
        dyingFrames = DyingFrames;
        BeginStageClear();
        return;
    }
    awardPoints();
    setPresence(false);
    explode("bom01", x, y, vx, vy);
    PlayWave(Sound::Pan);
}

void TEnemy::awardPoints()
{
    if (!GameOver) Score += points;
}

void TEnemy::update()
{
    if (!exists) return;
    if (!alive) {
        dyingStep();
        if (!exists) return;
    }
    // A dying boss still moves by its kind, but cannot fire or launch.
    behave();
    move();
    if (!inWorld() && !boss) setPresence(false);
}

// One frame of a boss's dying sequence: explodes in all 101 updates, scores in
// the first 100, and flashes the playfield white at the end.
void TEnemy::dyingStep()
{
    scatterExplosion("bom02", x, y, 5);
    PlayWaveHold(Sound::Collapse, 2);
    if (dyingFrames == 0) {
        RequestFlash();
        setPresence(false);
        return;
    }
    if (dyingFrames == 1) {
        ForcePlayWaveHold(Sound::Open, 30);
        RequestFlash();
    }
    awardPoints();
    dyingFrames -= 1;
}

// Each kind's behaviour in one frame. Random numbers are drawn in the order the
// steps are written.
struct TEnemyBehaviour {
    static void fighter(TEnemy& e)
    {
        if (Chance(50)) e.fireAimed(10);
    }

    static void homingFighter(TEnemy& e)
    {
        if (e.homingFrames > 0) {
            e.homingStep();
            e.homingFrames -= 1;
        }
        if (Chance(50)) e.fireAimed(10);
    }

    // Once the timer has run out the last acceleration stays, without the limit.
    static void chaser(TEnemy& e)
    {
        if (e.homingFrames <= 0) return;
        e.chase(10);
        if (Chance(50)) e.fireAimed(10);
        e.homingFrames -= 1;
    }

    static void divingWeaver(TEnemy& e)
    {
        if (e.vx % 2 == 0) e.fireAimed(10);
        e.diveAndWeave(8);
    }

    static void faller(TEnemy&) {}

    static void homingShotFighter(TEnemy& e)
    {
        if (Chance(50)) e.fireHoming(10);
    }

    static void homingShotWeaver(TEnemy& e)
    {
        if (Chance(10)) e.fireHoming(10);
        e.diveAndWeave(8);
    }

    // Steers so that, braking from now on, it would come to rest under the player.
    static void trackingFaller(TEnemy& e)
    {
        e.ax = 0;
        if (e.x + stopDistance(e.vx) < Mine->x) e.ax = 1;
        if (e.x + stopDistance(e.vx) > Mine->x) e.ax = -1;
    }

    static void wanderer(TEnemy& e)
    {
        if (Chance(20)) e.fireAimed(20);
        e.wander();
    }

    static void rapidFireWanderer(TEnemy& e)
    {
        if (Every(3)) e.fireAimed(20);
        e.wander();
    }

    static void stage0Boss(TEnemy& e)
    {
        e.fallBackToTheTop(Mine->x);
        if (Chance(15)) e.launchEnemy(Fighter, 5);
    }

    static void stage1Boss(TEnemy& e)
    {
        e.chase(10);
        if (Chance(30)) e.launchEnemy(HomingFighter, 5);
    }

    static void stage2Boss(TEnemy& e)
    {
        if (Every(2)) e.fireAimed(10);
        e.weave(10);
        if (Chance(200) && SlotFree(0)) e.launchEnemy(DivingWeaver, 0);
    }

    static void stage3Boss(TEnemy& e)
    {
        if (Every(6)) e.launchEnemy(Faller, 0);
        if (StageFrame % 6 == 3) e.fireAimed(10);
        e.weave(15);
    }

    static void stage4Boss(TEnemy& e)
    {
        e.vx = Mine->vx;
        e.fallBackToTheTop(Mine->x);
        if (Chance(5)) e.fireAimed(10);
    }

    static void stage5Boss(TEnemy& e)
    {
        e.fallBackToTheTop(Mine->x);
        if (Chance(15)) e.launchEnemy(HomingShotFighter, 5);
    }

    // Comes back in anywhere across the window; the draw is made only then.
    static void stage6Boss(TEnemy& e)
    {
        if (!FarBelowTheWindow(e)) return;
        e.x = Playfield::RandomX();
        e.y = TopOfTheWorld;
        e.vy = 10;
    }

    static void stage7Boss(TEnemy& e)
    {
        if (Every(30)) e.fireHoming(10);
        else if (Every(2)) e.fireAimed(10);
        e.weave(10);
    }

    static void stage8Boss(TEnemy& e)
    {
        if (Every(2)) e.fireAimed(10);
        e.chase(10);
    }

    static void stage9Boss(TEnemy& e)
    {
        if (Chance(20)) e.fireAimed(20);
        e.wander();
        if (Chance(50)) launchWanderer(e);
    }

    // Only when a random one of the first four slots is free; the rapid-fire
    // kind only while slot 0 is free too.
    static void launchWanderer(TEnemy& e)
    {
        if (!SlotFree(std::size_t(Random(4)))) return;
        if (Chance(5) && SlotFree(0)) e.launchEnemy(RapidFireWanderer, 10);
        else e.launchEnemy(Wanderer, 10);
    }

    static void meteor1(TEnemy& e) { e.fall(Every(3) ? 1 : 0); }
    static void meteor2(TEnemy& e) { e.fall(Every(2) ? 1 : 0); }
    static void meteor3(TEnemy& e) { e.fall(1); }
    static void meteor4(TEnemy& e) { e.fall(2); }
    static void meteor5(TEnemy& e) { e.fall(3); }

    static void anotherWanderer(TEnemy& e)
    {
        if (Chance(10)) e.fireAimed(10);
        e.wanderForAWhile();
    }

    static void anotherSlowShotWanderer(TEnemy& e)
    {
        if (Chance(10)) e.fireAimed(5);
        anotherWanderer(e);
    }

    static void anotherHomingWanderer(TEnemy& e)
    {
        if (Chance(100)) e.fireHoming(10);
        anotherWanderer(e);
    }

    static void anotherBoss(TEnemy& e)
    {
        if (Chance(10)) e.launchEnemy(AnotherChaser, 15);
        if (Chance(10)) e.fireHoming(15);
        e.wander();
    }

    // Like the chaser, it keeps its last acceleration once the timer has run out.
    static void anotherChaser(TEnemy& e)
    {
        if (e.homingFrames <= 0) return;
        e.chase(15);
        e.homingFrames -= 1;
    }

    // The kinds in order, so that a kind finds its own row.
    static constexpr std::array<TKindBehaviour, EnemyKinds> Steps = {{
        {Fighter, fighter},
        {HomingFighter, homingFighter},
        {Chaser, chaser},
        {DivingWeaver, divingWeaver},
        {Faller, faller},
        {HomingShotFighter, homingShotFighter},
        {HomingShotWeaver, homingShotWeaver},
        {TrackingFaller, trackingFaller},
        {Wanderer, wanderer},
        {RapidFireWanderer, rapidFireWanderer},
        {Stage0Boss, stage0Boss},
        {Stage1Boss, stage1Boss},
        {Stage2Boss, stage2Boss},
        {Stage3Boss, stage3Boss},
        {Stage4Boss, stage4Boss},
        {Stage5Boss, stage5Boss},
        {Stage6Boss, stage6Boss},
        {Stage7Boss, stage7Boss},
        {Stage8Boss, stage8Boss},
        {Stage9Boss, stage9Boss},
        {Meteor1, meteor1},
        {Meteor2, meteor2},
        {Meteor3, meteor3},
        {Meteor4, meteor4},
        {Meteor5, meteor5},
        {AnotherWanderer, anotherWanderer},
        {AnotherSlowShotWanderer, anotherSlowShotWanderer},
        {AnotherHomingWanderer, anotherHomingWanderer},
        {AnotherBoss, anotherBoss},
        {AnotherChaser, anotherChaser},
    }};
};
static_assert(InKindOrder(TEnemyBehaviour::Steps));

void TEnemy::behave() { TEnemyBehaviour::Steps[std::size_t(kind)].step(*this); }

void TEnemy::fireAimed(std::int32_t speed)
{
    if (alive && onScreen()) fireEnemyAimed(x, y, speed);
}

void TEnemy::fireHoming(std::int32_t speed)
{
    if (alive && onScreen()) fireEnemyHoming(x, y, speed);
}

void TEnemy::launchEnemy(TEnemyKind k, std::int32_t speed)
{
    if (alive && onScreen()) spawnAimedEnemy(k, x, y, speed);
}

// Accelerates toward the player by 1 per frame on each axis, never speeding up
// past the limit in that direction.
void TEnemy::chase(std::int32_t limit)
{
    ax = Sign(Mine->x - (x + vx));
    ay = Sign(Mine->y - (y + vy));
    if (vx * ax >= limit) ax = 0;
    if (vy * ay >= limit) ay = 0;
}

void TEnemy::wander()
{
    ax = Random(3) - 1;
    ay = Random(3) - 1;
    if (x < WanderLow) ax = 1;
    if (x > WanderHigh) ax = -1;
    if (y < WanderLow) ay = 1;
    if (y > WanderHigh) ay = -1;
    if (vx * ax >= WanderSpeedLimit) ax = 0;
    if (vy * ay >= WanderSpeedLimit) ay = 0;
}

// Swings from side to side with vx between −(limit + 1) and limit + 1; the
// starting dive, braked by ay −1, ends at rest.
void TEnemy::weave(std::int32_t limit)
{
    if (vy <= 0) ay = 0;
    if (vx > limit) ax = -1;
    if (vx < -limit) ax = 1;
}

// Weaves while the timer runs, then drops away.
void TEnemy::diveAndWeave(std::int32_t limit)
{
    weave(limit);
    if (homingFrames > 0) homingFrames -= 1;
    else ay = 1;
}

// A boss that has fallen far below the window comes back in from the top.
void TEnemy::fallBackToTheTop(std::int32_t newX)
{
    if (!FarBelowTheWindow(*this)) return;
    x = newX;
    y = TopOfTheWorld;
}

// Meteors drift slowly until their timer runs out, then fall with their pull,
// slowed when they get too fast.
void TEnemy::fall(std::int32_t meteorPull)
{
    if (homingFrames > 0) homingFrames -= 1;
    else ay = meteorPull;
    if (vy > MeteorSpeedLimit) vy = MeteorSlowedSpeed;
}

void TEnemy::wanderForAWhile()
{
    if (homingFrames > 0) {
        wander();
        homingFrames -= 1;
    } else {
        ay = 1;
    }
}

void spawnEnemy(TEnemyKind kind, std::int32_t px, std::int32_t py)
{
    if (TEnemy* enemy = FirstFree(Enemies, BossSlot)) enemy->spawnKind(kind, px, py);
}

void spawnBoss(TEnemyKind kind, std::int32_t px, std::int32_t py)
{
    TEnemy& slot = *Enemies[BossSlot];
    if (slot.exists) return;
    slot.spawnKind(kind, px, py);
    slot.boss = true;
}

void spawnBonusBoss(TEnemyKind kind, std::int32_t px, std::int32_t py)
{
    TEnemy& slot = *Enemies[BossSlot];
    if (slot.exists) return;
    slot.spawnKind(kind, px, py);
    slot.points *= BonusBossFactor;
}

void spawnAimedEnemy(TEnemyKind kind, std::int32_t px, std::int32_t py, std::int32_t speed)
{
    TEnemy* enemy = FirstFree(Enemies, BossSlot);
    if (!enemy || (px == Mine->x && py == Mine->y)) return;
    enemy->spawnKind(kind, px, py);
    enemy->vx = 0;
    enemy->vy = 0;
    enemy->points = 0;
    enemy->aimAt(*Mine, speed);
    if (!enemy->onScreen()) enemy->setPresence(false);
}
