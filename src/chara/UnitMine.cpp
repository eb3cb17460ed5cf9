/*
 * The player's ship. Each frame, playerControl turns held keys into actions paid from an energy
 * pool that recharge refills, and update then counts down the timers, moves the ship, stops it at
 * the playfield's walls and brakes it. The dark, barrier, laser and bomb-radius values set during
 * control last only until endFrame clears them, so an effect continues only while its key stays
 * held; the laser grows from the width kept in laserWidthPrev. After a hit the ship explodes for a
 * while, then enters again from the lower right while reserve ships remain, or leaves play.
 */
#include "UnitMine.h"

#include "UnitEnemy.h"
#include "UnitPools.h"
#include "UnitTBomb.h"
#include "UnitTShot.h"
#include "graphics/Playfield.h"
#include "graphics/PlayerLimits.h"
#include "platform/Keys.h"
#include "runtime/MyWave.h"
#include "runtime/UnitGetKey.h"
#include "runtime/UnitMain.h"
#include "runtime/UnitReport.h"

#include <algorithm>

namespace {

// Recharge is weighed against the costs: holding X costs 100 a frame against 20 recharged, so the
// laser drains 80 a frame, while steering alone (10) never empties the pool.
constexpr std::int32_t RechargePerFrame = 20;
constexpr std::int32_t SteeringCost = 10;
constexpr std::int32_t MainShotCost = 30;
constexpr std::int32_t LaserCost = 100;
constexpr std::int32_t HomingCost = 120;
constexpr std::int32_t DarkCost = 60;
constexpr std::int32_t BarrierCost = 60;
constexpr std::int32_t BombPrice = 1000;
constexpr std::int32_t BombRadius = 250;
constexpr std::int32_t ShotCooldown = 3;
constexpr std::int32_t HomingCooldown = 3;
constexpr std::int32_t LaserGrowth = 2;
constexpr std::int32_t InvulnerableFrames = 50;
constexpr std::int32_t DeathFrames = 15;
constexpr std::int32_t ExplodingDeathFrames = 10;
constexpr std::int32_t EntryX = 400, EntryY = 512;
constexpr std::int32_t EntryVx = -16, EntryVy = -10;

bool Held(std::uint8_t key) { return GetKeyFlag(key); }

void TryBomb(TMyChara& me)
{
    // A second bomb is refused while the first one's effect lasts, and a bomb is refused below
    // 1000 points; the price comes out of the score.
    if (!me.alive || StageClear || me.bombEffect > 0 || Score < BombPrice) return;
    Score -= BombPrice;
    me.bombX = me.x;
    me.bombY = me.y;
    me.bombEffect = BombRadius;
    // The radius lasts one frame, since endFrame zeroes it, so HitWeapons applies the blast once;
    // bombEffect is not cleared there.
    me.bombRadius = BombRadius;
    ForcePlayWaveHold(Sound::Bomb, 48);
    me.invulnFrames = InvulnerableFrames;
}

void Steer(TMyChara& me)
{
    const bool left = Held(VK::Left), right = Held(VK::Right), up = Held(VK::Up), down = Held(VK::Down);
    // Nothing is spent with no direction held; without the energy the ship only drifts, since
    // update zeroes ax and ay every frame.
    if (!(left || right || up || down) || !me.spendEnergy(SteeringCost)) return;
    // Opposite keys held together cancel on their axis; the energy is spent all the same.
    if (left != right) me.ax = right ? me.moveAccel : -me.moveAccel;
    if (up != down) me.ay = down ? me.moveAccel : -me.moveAccel;
}

void FireMainShot(TMyChara& me)
{
    // The cooldown of 3 counts down in update, so holding Z fires on frames n, n+3, n+6, costing
    // 10 energy a frame on average.
    if (!Held(VK::Z) || !me.alive || me.shotCooldown != 0 || !me.spendEnergy(MainShotCost)) return;
    me.shotCooldown = ShotCooldown;
    firePlayerShot(+1, -15);
    firePlayerShot(-1, -15);
}

void FireLaser(TMyChara& me)
{
    if (!Held(VK::X) || !me.alive || !me.spendEnergy(LaserCost)) return;
    // endFrame saved last frame's width and zeroed it, so holding X grows the beam by 2 a frame;
    // one frame without key or energy restarts it from 0.
    me.laserWidth = me.laserWidthPrev;
    if (me.laserWidth < MaxLaserWidth) me.laserWidth += LaserGrowth;
}

// The target moves on in every frame the key is held, before the cooldown is looked at.
void FireHoming(TMyChara& me)
{
    if (!Held(VK::C) || !me.alive || !me.findTarget() || me.homingCooldown != 0 || !me.spendEnergy(HomingCost))
        return;
    me.homingCooldown = HomingCooldown;
    // The shot goes at the slot that findTarget has just chosen.
    firePlayerHoming(*Enemies[std::size_t(me.targetIndex)]);
}

void GoDark(TMyChara& me)
{
    // Going dark is refused while more than one invulnerable frame is left, as after an entry or a
    // bomb; a dark ship is not hittable, for one frame.
    if (!Held(VK::A) || !me.alive || me.invulnFrames > 1 || !me.spendEnergy(DarkCost)) return;
    me.dark = true;
    PlayWave(Sound::WeakShort);
}

void RaiseBarrier(TMyChara& me)
{
    // The barrier lasts this frame only; HitWeapons wipes the enemy bullets inside it.
    if (Held(VK::S) && me.alive && me.spendEnergy(BarrierCost)) me.barrier = true;
}

void CountDown(std::int32_t& frames)
{
    if (frames > 0) --frames;
}

// The walls of the visible window stop only a ship moving outward, so a ship
// outside it moving inward is not pulled in.
void StopAtWalls(std::int32_t& position, std::int32_t& velocity, std::int32_t low, std::int32_t high)
{
    if (position < low && velocity < 0) {
        position = low;
        velocity = 0;
    } else if (position >= high && velocity > 0) {
        // high is exclusive: a ship moving right past it is put at high - 1.
        position = high - 1;
        velocity = 0;
    }
}

// Friction takes 1 per frame toward rest.
void Brake(std::int32_t& v)
{
    if (v > 0) --v;
    else if (v < 0) ++v;
}

}  // namespace

void TMyChara::recharge()
{
    // Energy is capped at FullEnergy, and a dead ship does not recharge.
    if (alive) energy = std::min(energy + RechargePerFrame, FullEnergy);
}

bool TMyChara::hittable() const { return alive && invulnFrames <= 0 && !dark; }

void TMyChara::hit()
{
    // lives counts the ships in reserve, and hit does not reduce it; enter does, so with none left
    // this hit ends the game.
    alive = false;
    if (lives > 0) ForcePlayWaveHold(Sound::Fire, 16);
    else ForcePlayWaveHold(Sound::Break, 30);
    deathFrames = DeathFrames;
    if (lives > 0) return;
    WriteReport(false);
    BeginGameOver();
}

void TMyChara::endFrame()
{
    dark = false;
    barrier = false;
    laserWidthPrev = laserWidth;
    laserWidth = 0;
    bombRadius = 0;
}

void TMyChara::enter()
{
    ForcePlayWave(Sound::Bullet);
    place(EntryX, EntryY);
    // From NewGame's 2, entries take lives to 1 and then 0, and a hit at 0 calls BeginGameOver:
    // three ships in all.
    lives -= 1;
    entering = true;
    invulnFrames = InvulnerableFrames;
    SyncPlayerAnim();
    // Keys are ignored while entering; this velocity carries the ship inward until update clears
    // entering.
    vx = EntryVx;
    vy = EntryVy;
}

bool TMyChara::spendEnergy(std::int32_t cost)
{
    if (energy < cost) return false;
    energy -= cost;
    return true;
}

bool TMyChara::findTarget()
{
    // The energy is checked before scanning, so the target does not move on when a homing shot
    // could not be paid.
    if (energy < HomingCost) return false;
    // Every slot, the boss slot included; the old target's slot is looked at last.
    std::int32_t i = targetIndex;
    do {
        // The scan starts after the old target and wraps: with targetIndex 127, slot 0 is looked
        // at first. When none is alive, targetIndex stays as it was.
        i = (i + 1) % std::int32_t(MaxEnemies);
        if (Enemies[std::size_t(i)]->alive) {
            targetIndex = i;
            return true;
        }
    } while (i != targetIndex);
    return false;
}

// The panel holds pointers into this ship, so it reads live values and must not outlive it.
TPanelPlayer TMyChara::panelView() const { return TPanelPlayer{&x, &y, &energy, &lives, &entering}; }

void TMyChara::update()
{
    if (!exists) return;
    if (!alive) {
        if (deathFrames <= 0) {
            if (lives > 0) enter();
            else setPresence(false);
            return;
        }
        // deathFrames runs down from 15; 15 - deathFrames stays below 10 for deathFrames 15 to 6,
        // so the explosions fill the first ten frames and the last five are quiet.
        if (DeathFrames - deathFrames < ExplodingDeathFrames) {
            if (lives > 0) scatterExplosion("bom01b", x, y, 2);
            else scatterExplosion("bom02b", x, y, 5);
        }
        deathFrames -= 1;
    }
    // A dead ship still moves, stops at the walls and brakes while it explodes.
    CountDown(invulnFrames);
    CountDown(shotCooldown);
    CountDown(homingCooldown);
    move();
    if (x + width() / 2 < Playfield::Right) entering = false;
    StopAtWalls(x, vx, Playfield::Left, Playfield::Right);
    StopAtWalls(y, vy, Playfield::Top, Playfield::Bottom);
    Brake(vx);
    Brake(vy);
    ax = 0;
    ay = 0;
}

void TMyChara::reset()
{
    TChara::reset();
    anim.Init(1);
    moveAccel = 2;
    energy = FullEnergy;
    entering = false;
    shotCooldown = 0;
    // The first search after a reset starts at slot 1.
    targetIndex = 0;
    homingCooldown = 0;
}

void TMyChara::draw()
{
    if (!alive) return;
    // An invulnerable ship sparkles.
    if (invulnFrames > 0) scatterExplosion("bom01b", x, y, 2);
    setSprite(dark ? "minedark" : "mine");
    TChara::draw();
}

void playerControl()
{
    TMyChara& me = *Mine;
    if (me.entering) return;
    // The actions are paid in this order, so when energy runs short, the earlier actions get it
    // and the later ones are refused.
    if (Held(VK::D)) TryBomb(me);
    Steer(me);
    FireMainShot(me);
    FireLaser(me);
    FireHoming(me);
    GoDark(me);
    RaiseBarrier(me);
}

// The ship's animation count is copied from the panel's lives icon, so the two stay in step.
void SyncPlayerAnim() { Mine->anim.count = ScreenBufSide->LivesAnim.count; }
