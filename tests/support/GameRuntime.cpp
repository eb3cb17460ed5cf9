/*
 * Starts the game program headless in a temporary folder filled with generated assets and drives
 * it on a fake clock. Order matters in the constructor: assets are written before inFolder_ is
 * made for the folder, module globals a previous test may have changed are reset, and the fake
 * clock is installed before the program is built and seeded. The destructor undoes these steps in
 * reverse.
 */
#include "GameRuntime.h"

#include "chara/UnitMine.h"
#include "chara/UnitPools.h"
#include "graphics/UnitTCSC.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "runtime/MyRandom.h"
#include "runtime/MyTime.h"
#include "runtime/MyWave.h"
#include "runtime/UnitGetKey.h"
#include "runtime/UnitMain.h"

namespace {

// Module state a test may have changed, back to what a fresh program holds.
void ResetProgramState()
{
    Pause = false;
    StageNo = 0;
    StageFrame = 0;
    StageClear = false;
    ClearCount = 0;
    GameOver = false;
    GameOverCount = 0;
    Score = 0;
    WaveHold = 0;
    CSCCount = CSCTableSize;
    FixedCSCCount = 0;
    ClearKeys();
}

}  // namespace

TGameRuntime::TGameRuntime(std::uint64_t seed)
{
    WriteGameFixtureSheets(folder_);
    inFolder_ = std::make_unique<TInFolder>(folder_.Path());
    ResetProgramState();
    Platform::UseClock(&clock);
    program_ = std::make_unique<TGameProgram>(Application::TBackend::Headless, Audio::TBackend::Silent);
    RandSeed(seed);
    Audio::StartLog();
}

TGameRuntime::~TGameRuntime()
{
    // The program goes first, while the fake clock is still installed and the folder still
    // current; only then are the clock removed and inFolder_ dropped.
    program_.reset();
    Platform::UseClock(nullptr);
    inFolder_.reset();
}

void TGameRuntime::PrepareStage()
{
    for (TChara* chara : AllCharas) chara->reset();
    StageFrame = 0;
    ResetCSC();
    Mine->lives += 1;
    Mine->enter();
    for (int i = 0; i < 16; ++i) Mine->update();
}

void TGameRuntime::Tick(std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i) {
        clock.Advance(51);
        RunSceneTick();
    }
}

void TGameRuntime::Press(std::uint8_t key) { Form().FormKeyDown(key); }
void TGameRuntime::Release(std::uint8_t key) { Form().FormKeyUp(key); }
