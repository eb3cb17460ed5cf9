// What recording a replay adds to a tick, averaged over ticks with key
// changes, checkpoints and block writes; and how fast a recorded stage is
// verified headless. Run from the build folder's dat/ (the generated data).
#include "chara/UnitMine.h"
#include "game/GameProgram.h"
#include "game/GameScene.h"
#include "game/Replays.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Keys.h"
#include "runtime/MyRandom.h"
#include "runtime/MyTime.h"
#include "runtime/UnitGetKey.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

class TReplayBenchGame {
public:
    TReplayBenchGame()
    {
        fs::current_path(KORVALEN_BUILD_DIR);
        Platform::UseClock(&clock);
        program = std::make_unique<TGameProgram>(Application::TBackend::Headless, Audio::TBackend::Silent);
        RandSeed(1);
    }
    ~TReplayBenchGame()
    {
        program.reset();
        Platform::UseClock(nullptr);
    }
    void Tick()
    {
        clock.Advance(51);
        RunSceneTick();
    }

    Platform::TFakeClock clock{100000};
    std::unique_ptr<TGameProgram> program;
};

const fs::path BenchReplay = fs::temp_directory_path() / "korvalen-bench.kvr";

// The recorder's own work around a tick of stage 0: a key pressed or let go
// every few ticks, a checkpoint of every part and a block written every 100th.
void BM_RecordingPerTick(benchmark::State& state)
{
    TReplayBenchGame game;
    Replays::StartRecording(BenchReplay.string(), {Replays::TStart::TKind::Stage, 0, 1000, {}});
    Replays::MakeStart({Replays::TStart::TKind::Stage, 0, 1000, {}});
    for (int i = 0; i < 300; ++i) game.Tick();
    std::int64_t n = 0;
    for (auto _ : state) {
        if (n % 7 == 0) KeyFlags[VK::Z] = !KeyFlags[VK::Z];
        SceneWatch.before();
        SceneWatch.after();
        ++n;
    }
    Replays::FinishRecording();
    fs::remove(BenchReplay);
    ClearKeys();
}
BENCHMARK(BM_RecordingPerTick)->Unit(benchmark::kNanosecond);

// A recorded stage 0, start to boss with the main shot held, played and
// every checkpoint compared.
void BM_VerifyStage(benchmark::State& state)
{
    TReplayBenchGame game;
    const Replays::TStart start{Replays::TStart::TKind::Stage, 0, 1000, {}};
    Replays::StartRecording(BenchReplay.string(), start);
    Replays::MakeStart(start);
    KeyTableKeyDown(VK::Z);
    for (int i = 0; i < 1000; ++i) game.Tick();
    Replays::FinishRecording();
    const TReplay replay = Replays::ReadReplay(BenchReplay.string());
    fs::remove(BenchReplay);
    std::int64_t ticks = 0;
    for (auto _ : state) {
        Replays::StartPlayback(replay);
        while (!Replays::Playback().Done()) game.Tick();
        if (Replays::Playback().Desync()) state.SkipWithError("the replay did not verify");
        Replays::StopPlayback();
        ticks += replay.Ticks();
    }
    state.counters["ticks_per_second"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyStage)->Unit(benchmark::kMillisecond);

}  // namespace
