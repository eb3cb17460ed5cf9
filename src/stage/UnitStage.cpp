#include "UnitStage.h"

#include "MusicPieces.h"
#include "chara/UnitEnemy.h"
#include "chara/UnitMine.h"
#include "chara/UnitPools.h"
#include "chara/UnitTChara.h"
#include "graphics/Playfield.h"
#include "graphics/UnitScreenBuf.h"
#include "graphics/UnitTCSC.h"
#include "runtime/MyMidi.h"
#include "runtime/MyRandom.h"
#include "runtime/MyTime.h"
#include "runtime/UnitMain.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t BossFrame = 900;
constexpr std::int32_t LastFrame = 29999;
constexpr std::int32_t WrapFrame = 20000;
constexpr std::int32_t AboveTheWindow = 80;
// The Another stage's bonus boss comes, and its second piece of music starts, at this frame.
constexpr std::int32_t AnotherBossFrame = 6000;

// The bonus boss's piece, named when the Another stage starts: starting it in
// play then makes no new text.
std::string anotherBossMusic;

std::string MusicPath(std::string_view piece) { return "dat/" + std::string(piece) + ".mid"; }

// Every sprite set a stage can need: its enemies, those they launch, the
// boss; for the Another stage also the friend.
const std::array<std::vector<std::string_view>, AnotherStage + 1> StageSprites = {{
    {"teki01", "teki03", "teki03r", "teki01x3"},
    {"teki01", "teki03", "teki03r", "teki03x2"},
    {"teki01", "teki03", "teki06", "teki06x2"},
    {"teki01", "teki03", "teki03r", "teki04", "teki06rx2"},
    {"teki01", "teki03", "teki03r", "teki04", "teki06", "blood"},
    {"teki01t", "teki03", "teki03r", "teki01tx3"},
    {"teki04", "teki06", "teki04x3"},
    {"teki06g", "teki06gx2"},
    {"teki01", "teki01t", "shadow"},
    {"teki01t", "teki03", "teki03r", "teki04r", "teki02", "teki02r"},
    {"meteo1", "meteo2", "meteo3", "meteo4", "meteo5", "my2", "e0", "e15", "e16", "e19", "e7"},
}};

std::int32_t Stage() { return StageNo < AnotherStage ? StageNo : AnotherStage; }

bool In(std::int32_t f, std::int32_t first, std::int32_t last) { return f >= first && f <= last; }

bool AtOneOf(std::int32_t f, std::initializer_list<std::int32_t> frames)
{
    for (std::int32_t at : frames)
        if (f == at) return true;
    return false;
}

using enum TEnemyKind;

// The kinds of the early stages, in the order a draw of R(3) picks them.
constexpr std::array<TEnemyKind, 3> SmallFighters = {Fighter, HomingFighter, Chaser};

// The spawning operations the timetables are written in. R(n) draws come in
// the order written.

// One chance in n, anywhere across the window, in the 128 rows above it.
void RandomEnemy(std::int32_t n, TEnemyKind kind)
{
    if (Random(n) != 0) return;
    const std::int32_t y = Random(Playfield::Top);
    const std::int32_t x = Playfield::RandomX();
    spawnEnemy(kind, x, y);
}

void RandomEnemy80(std::int32_t n, TEnemyKind kind)
{
    if (Random(n) != 0) return;
    spawnEnemy(kind, Playfield::RandomX(), AboveTheWindow);
}

// Ten fallers across the window: all of them, or each by an even chance.
void EnemyRow(bool all)
{
    for (std::int32_t i = 0; i < 10; ++i)
        if (all || Random(2) == 0) spawnEnemy(Faller, 135 + 27 * i, AboveTheWindow);
}

void RandomMix(std::int32_t n)
{
    constexpr std::array<TEnemyKind, 3> kinds = {HomingShotFighter, HomingFighter, Chaser};
    RandomEnemy(n, kinds[std::size_t(Random(3))]);
}

void Meteor(TEnemyKind kind) { RandomEnemy80(15, kind); }

void AnotherEnemy()
{
    // One parameter, n = 40, gives both chances: n × 2 div 5 + 1 and n × 4.
    switch (Random(3)) {
    case 0: RandomEnemy(17, AnotherWanderer); break;
    case 1: RandomEnemy(160, AnotherSlowShotWanderer); break;
    default: RandomEnemy(160, AnotherHomingWanderer); break;
    }
}

void SpawnDivingWeaver() { spawnEnemy(DivingWeaver, 192 + Random(128), 100); }

void Stage0(std::int32_t f)
{
    if (In(f, 0, 199)) RandomEnemy(30, Fighter);
    if (In(f, 200, 399)) RandomEnemy(20, Fighter);
    if (In(f, 450, 649)) RandomEnemy(10, HomingFighter);
    if (In(f, 650, 849)) RandomEnemy(10, Chaser);
    if (f == BossFrame) spawnBoss(Stage0Boss, Mine->x, AboveTheWindow);
}

// Pairs of enemies at two gates.
void Gates(TEnemyKind left, std::int32_t leftX, std::int32_t leftY, TEnemyKind right, std::int32_t rightX,
           std::int32_t rightY)
{
    spawnEnemy(left, leftX, leftY);
    spawnEnemy(right, rightX, rightY);
}

void Stage1(std::int32_t f)
{
    if (In(f, 0, 199) && f % 10 == 0) Gates(Fighter, 160, 112, Fighter, 352, 112);
    if (In(f, 200, 399) && f % 10 == 0) Gates(HomingFighter, 160, 112, HomingFighter, 352, 112);
    if (In(f, 450, 649) && f % 20 == 0) Gates(HomingFighter, 160, 112, Fighter, 352, 112);
    if (In(f, 450, 649) && f % 20 == 10) Gates(Fighter, 160, 112, HomingFighter, 352, 112);
    // From beyond both side edges.
    if (In(f, 650, 849) && f % 20 == 0) Gates(HomingFighter, 96, 200, HomingFighter, 416, 200);
    if (In(f, 650, 849) && f % 20 == 10) Gates(Chaser, 160, 112, Chaser, 352, 112);
    if (f == BossFrame) spawnBoss(Stage1Boss, 320, AboveTheWindow);
}

void Stage2(std::int32_t f)
{
    if (AtOneOf(f, {0, 100, 200, 300, 450, 550, 650, 750})) SpawnDivingWeaver();
    if (In(f, 200, 399)) RandomEnemy(30, Fighter);
    if (In(f, 450, 649)) RandomEnemy(20, Fighter);
    if (In(f, 650, 849)) RandomEnemy(20, HomingFighter);
    if (f == BossFrame) spawnBoss(Stage2Boss, 256, AboveTheWindow);
}

void Stage3(std::int32_t f)
{
    if (In(f, 0, 399) || In(f, 450, 849)) RandomEnemy(15, SmallFighters[std::size_t(Random(3))]);
    if (In(f, 0, 199)) RandomEnemy80(20, Faller);
    if (In(f, 200, 399)) RandomEnemy80(15, Faller);
    if (In(f, 450, 649)) RandomEnemy80(10, Faller);
    if (In(f, 650, 869)) RandomEnemy80(7, Faller);
    if (f == BossFrame) spawnBoss(Stage3Boss, 256, AboveTheWindow);
}

void Stage4(std::int32_t f)
{
    if (In(f, 0, 199)) {
        // The third kind, the chaser, does not come yet.
        const TEnemyKind kind = SmallFighters[std::size_t(Random(3))];
        if (kind != Chaser) RandomEnemy(10, kind);
    }
    if (In(f, 200, 399) || In(f, 450, 649)) RandomEnemy(10, SmallFighters[std::size_t(Random(3))]);
    if (AtOneOf(f, {650, 750})) SpawnDivingWeaver();
    if (In(f, 0, 399) && f % 80 == 0) EnemyRow(false);
    if (In(f, 450, 849) && f % 40 == 0) EnemyRow(false);
    if (f == BossFrame) spawnBoss(Stage4Boss, Mine->x, AboveTheWindow);
}

void Stage5(std::int32_t f)
{
    if (In(f, 0, 199)) RandomEnemy(30, HomingShotFighter);
    if (In(f, 200, 399)) RandomEnemy(20, HomingShotFighter);
    if (In(f, 450, 649)) {
        RandomEnemy(30, HomingShotFighter);
        RandomEnemy(10, HomingFighter);
    }
    if (In(f, 650, 849)) {
        RandomEnemy(30, HomingShotFighter);
        RandomEnemy(10, Chaser);
    }
    if (f == BossFrame) spawnBoss(Stage5Boss, Mine->x, AboveTheWindow);
}

void Stage6(std::int32_t f)
{
    if (AtOneOf(f, {0, 100, 200, 300, 450, 550, 650, 750})) SpawnDivingWeaver();
    if (In(f, 0, 399) && f % 80 == 0) EnemyRow(true);
    if (In(f, 450, 849) && f % 40 == 0) EnemyRow(true);
    if (f == BossFrame) spawnBoss(Stage6Boss, Playfield::RandomX(), AboveTheWindow);
}

void Stage7(std::int32_t f)
{
    if (AtOneOf(f, {0, 100, 200, 300, 450, 540, 620, 690, 750, 800})) {
        const std::int32_t y = 100 + Random(40);
        const std::int32_t x = 192 + Random(128);
        spawnEnemy(HomingShotWeaver, x, y);
    }
    if (f == BossFrame) spawnBoss(Stage7Boss, 256, AboveTheWindow);
}

void Stage8(std::int32_t f)
{
    // The kind of this frame is drawn on every frame, also outside the ranges.
    const TEnemyKind k = Random(5) == 0 ? HomingShotFighter : Fighter;
    if (In(f, 0, 199)) RandomEnemy(20, k);
    if (In(f, 200, 399)) RandomEnemy(15, k);
    if (In(f, 450, 649)) RandomEnemy(10, k);
    if (In(f, 650, 849)) RandomEnemy(5, k);
    if (f == BossFrame) spawnBoss(Stage8Boss, 320, AboveTheWindow);
}

// Tracking fallers grow denser while the mixed kinds thin out.
void Stage9(std::int32_t f)
{
    struct TWave {
        std::int32_t first, last, fallers, mix;
    };
    constexpr TWave waves[] = {{0, 199, 20, 15}, {200, 399, 15, 20}, {450, 649, 10, 25}, {650, 869, 7, 30}};
    for (const TWave& w : waves) {
        if (!In(f, w.first, w.last)) continue;
        RandomEnemy80(w.fallers, TrackingFaller);
        RandomMix(w.mix);
    }
    if (f == BossFrame) spawnBoss(Stage9Boss, 256, AboveTheWindow);
}

// The Another stage's meteors are timed in units t of this many frames.
constexpr std::int32_t MeteorUnitFrames = 20;

// The meteor kinds of each stretch of units t, one Meteor call each.
struct TMeteorStretch {
    std::int32_t lastT;
    std::array<std::optional<TEnemyKind>, 4> kinds;
};
constexpr TMeteorStretch MeteorStretches[] = {
    {19, {Meteor1}},
    {39, {Meteor2}},
    {59, {Meteor3}},
    {79, {Meteor1, Meteor2}},
    {99, {Meteor1, Meteor2, Meteor3}},
    {119, {}},
    {159, {Meteor1, Meteor2, Meteor3}},
    {199, {Meteor1, Meteor2, Meteor3, Meteor4}},
    {249, {Meteor2, Meteor3, Meteor4, Meteor4}},
    {299, {Meteor2, Meteor3, Meteor4, Meteor5}},
};

void Meteors(std::int32_t t)
{
    for (const TMeteorStretch& stretch : MeteorStretches) {
        if (t > stretch.lastT) continue;
        for (std::optional<TEnemyKind> kind : stretch.kinds)
            if (kind) Meteor(*kind);
        return;
    }
}

// Endless: survival points, a friend now and then, wanderers and meteors, and
// from frame 6000 on a bonus boss that returns whenever it is destroyed.
void AnotherStageStep(std::int32_t f)
{
    if (!GameOver && f % 2 == 0) Score += 1;
    if (!Friend->exists && Random(3000) == 0) spawnFriend();
    const std::int32_t t = f / MeteorUnitFrames;
    if (f < AnotherBossFrame) {
        AnotherEnemy();
    } else {
        if (f == AnotherBossFrame) PlayMidi(anotherBossMusic);
        spawnBonusBoss(AnotherBoss, 256, AboveTheWindow);
    }
    Meteors(t);
}

using TTimetable = void (*)(std::int32_t);
constexpr std::array<TTimetable, AnotherStage + 1> Timetables = {
    Stage0, Stage1, Stage2, Stage3, Stage4, Stage5, Stage6, Stage7, Stage8, Stage9, AnotherStageStep,
};

}  // namespace

TTickCallback StageScene = nullptr;

std::string StageMusic(std::int32_t stage) { return MusicPath(MusicPieces[std::size_t(stage < AnotherStage ? stage : AnotherStage)]); }

void StageStep()
{
    Timetables[std::size_t(Stage())](StageFrame);
    StageFrame = StageFrame == LastFrame ? WrapFrame : StageFrame + 1;
}

void LoadStageSprites()
{
    for (std::string_view name : StageSprites[std::size_t(Stage())]) Name2CSC(name);
}

void StartStage(std::int32_t n)
{
    for (TChara* chara : AllCharas) chara->reset();
    GameOver = false;
    GameOverCount = 0;
    StageNo = n;
    StageFrame = 0;
    StageClear = false;
    ClearCount = 0;
    Pause = false;
    // The stage's entry gives back the ship it takes.
    Mine->lives += 1;
    Mine->enter();
    RegisterTick(SceneSlot, SceneInterval, StageScene);
    PlayMidi(StageMusic(StageNo));
    // The bonus boss's piece is loaded now, not in the frame that starts it.
    if (Stage() == AnotherStage) {
        anotherBossMusic = MusicPath(MusicPieces[AnotherBossPiece]);
        PrepareMidi(anotherBossMusic);
    }
    ScreenBufMain->InitStars(StageNo);
    ResetCSC();
    LoadStageSprites();
    Mine->bombEffect = 0;
}
