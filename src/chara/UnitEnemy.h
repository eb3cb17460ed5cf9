// Enemies: fighters, bosses and meteors. One number, the kind (0 … 29),
// decides the sprite set, hit points, points, starting motion and the rules
// by which the enemy moves, fires and launches other enemies each frame.
#pragma once

#include "UnitTChara.h"

#include <cstdint>

// The kinds by what they are, with their sprite sets.
enum class TEnemyKind : std::uint8_t {
    Fighter,                  // "teki01"
    HomingFighter,            // "teki03": homes in on the player for a while
    Chaser,                   // "teki03r"
    DivingWeaver,             // "teki06"
    Faller,                   // "teki04"
    HomingShotFighter,        // "teki01t"
    HomingShotWeaver,         // "teki06g": a diving weaver with homing shots
    TrackingFaller,           // "teki04r": falls and steers under the player
    Wanderer,                 // "teki02"
    RapidFireWanderer,        // "teki02r": fires every third frame
    Stage0Boss,               // "teki01x3"
    Stage1Boss,               // "teki03x2"
    Stage2Boss,               // "teki06x2"
    Stage3Boss,               // "teki06rx2"
    Stage4Boss,               // "blood"
    Stage5Boss,               // "teki01tx3"
    Stage6Boss,               // "teki04x3"
    Stage7Boss,               // "teki06gx2"
    Stage8Boss,               // "shadow"
    Stage9Boss,               // "teki02"
    Meteor1,                  // "meteo1" … "meteo5": each later one is pulled down harder
    Meteor2,
    Meteor3,
    Meteor4,
    Meteor5,
    AnotherWanderer,          // "e0"
    AnotherSlowShotWanderer,  // "e15": also fires slow aimed shots
    AnotherHomingWanderer,    // "e16": also fires homing shots
    AnotherBoss,              // "e19"
    AnotherChaser,            // "e7", launched by the Another stage's boss
};

constexpr std::uint8_t EnemyKinds = std::uint8_t(TEnemyKind::AnotherChaser) + 1;

class TEnemy final : public TChara {
public:
    TEnemyKind kind = TEnemyKind::Fighter;
    std::int32_t hp = 1;
    std::int32_t dyingFrames = 0;  // what is left of a boss's dying sequence
    bool boss = false;             // not removed at the world's edge; dies slowly and clears the stage
    std::int32_t points = 1;

    TEnemy() { reset(); }

    // Sets the kind first, so that the reset the spawn runs applies the kind's values.
    void spawnKind(TEnemyKind k, std::int32_t px, std::int32_t py);
    void damage(std::int32_t amount);
    void kill();
    // Nothing is scored while the game is over.
    void awardPoints();

    void update() override;
    void reset() override;

private:
    // Each kind's behaviour is written in TEnemy's steps below.
    friend struct TEnemyBehaviour;

    void dyingStep();
    void behave();
    void fireAimed(std::int32_t speed);
    void fireHoming(std::int32_t speed);
    void launchEnemy(TEnemyKind k, std::int32_t speed);
    void chase(std::int32_t limit);
    void wander();
    void weave(std::int32_t limit);
    void diveAndWeave(std::int32_t limit);
    void fallBackToTheTop(std::int32_t newX);
    void fall(std::int32_t meteorPull);
    void wanderForAWhile();
};

// v × (v + 1) div 2, negated for negative v: how far v carries at a braking of 1 per frame.
std::int32_t stopDistance(std::int32_t v);

// Enemies from slots 0 … 126; dropped when none is free.
void spawnEnemy(TEnemyKind kind, std::int32_t px, std::int32_t py);
// The stage boss, in slot 127 only when it is free.
void spawnBoss(TEnemyKind kind, std::int32_t px, std::int32_t py);
// A boss that is worth its points a hundred times over once, in slot 127 only
// when it is free; it does not end the stage.
void spawnBonusBoss(TEnemyKind kind, std::int32_t px, std::int32_t py);
// An enemy worth nothing, sent at the player with the speed; it keeps its
// kind's acceleration and timer, and is removed at once when it is off screen.
void spawnAimedEnemy(TEnemyKind kind, std::int32_t px, std::int32_t py, std::int32_t speed);
