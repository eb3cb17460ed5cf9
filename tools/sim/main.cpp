// korvalen-sim: the game's own units run headless, with no display and no
// sound device, reading dat/ and writing the battle record in the current
// folder (it chooses no data or player's folder): from a seed and a key
// script it replays a run exactly and writes the state, a trace of every
// tick, and screenshots.
#include "SimOptions.h"
#include "SimReport.h"
#include "chara/UnitMine.h"
#include "chara/UnitPools.h"
#include "game/GameProgram.h"
#include "game/GameScene.h"
#include "game/Replays.h"
#include "game/UnitFrame.h"
#include "game/UnitTitle.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "runtime/MyRandom.h"
#include "runtime/MyTime.h"
#include "runtime/UnitMain.h"
#include "stage/UnitEdition.h"
#include "stage/UnitReadStory.h"

#include "platform/Keys.h"

#include <array>
#include <cstdio>
#include <optional>
#include <fstream>
#include <iostream>

namespace {

using namespace Sim;

// A tick as the frame loop paces it.
constexpr std::uint32_t TickMs = 51;

TWeaponStates drawnWeapons;
bool frameDrawn = false;

void RecordWeapons()
{
    drawnWeapons = {Mine->laserWidth, Mine->dark, Mine->barrier};
    frameDrawn = true;
}

TWeaponStates WeaponStates()
{
    if (frameDrawn) return drawnWeapons;
    return {Mine->laserWidth, Mine->dark, Mine->barrier};
}

TTickCallback Scene() { return TickSlots.size() > 1 ? TickSlots[1].Callback : nullptr; }

std::string SceneName()
{
    if (Scene() == TitleTick) return "title";
    if (Scene() == GameTick) return "game";
    if (Scene() == StoryTick) return "story";
    return "none";
}

// A file that cannot be played: the driver exits with status 2.
class EUnplayable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The start's ships and points replace a new game's own.
void ApplyNewGameOverrides(const Replays::TStart& start)
{
    if (start.lives) Mine->lives = *start.lives;
    if (start.score) Score = *start.score;
}

// A stage start is a new game there; a story start is one whose stage has
// just been cleared, so its chapter shows.
Replays::TStart StartOf(const TOptions& options)
{
    using TKind = Replays::TStart::TKind;
    if (options.start == TStart::Story && options.startNumber > 9)
        throw EUsage("--start story:N: the chapters are numbered 0 to 9");
    const TKind kind = options.start == TStart::Title ? TKind::Title
                       : options.start == TStart::Stage ? TKind::Stage : TKind::Story;
    return {kind, options.startNumber, options.lives, options.score};
}

// Random presses and releases, from a generator of their own so that they do
// not change the game's draws: a key held is let go with chance 1/6, one up is
// pressed with chance 1/12; P rarely, and the confirm keys rarely in play but
// soon again in a pause, so that pauses stay short.
class TRandomKeys {
public:
    explicit TRandomKeys(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull | 1u) {}

    void Deliver(TKeySources& sources)
    {
        for (const TKeyName& k : KeyNames) {
            bool& down = held_[k.key];
            if (down && Chance(6)) {
                sources.Keyboard(false, k.key);
                down = false;
            } else if (!down && Chance(PressChance(k.key))) {
                sources.Keyboard(true, k.key);
                down = true;
            }
        }
    }

private:
    static std::uint64_t PressChance(std::uint8_t key)
    {
        if (key == VK::Space || key == VK::Return) return Pause ? 10 : 500;
        return key == VK::P ? 300 : 12;
    }

    bool Chance(std::uint64_t n)
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return (state_ * 0x2545F4914F6CDD1Dull) % n == 0;
    }

    std::uint64_t state_;
    std::array<bool, 256> held_{};
};

// The script's one pad.
constexpr std::int32_t ScriptPad = 0;

// Keys and the pad reach the form combined, as in the game.
void DeliverKeys(TKeySources& sources, const TOptions& options, std::int32_t tick)
{
    const auto due = options.keys.find(tick);
    if (due == options.keys.end()) return;
    for (const TKeyEvent& e : due->second) {
        switch (e.kind) {
        case TKeyEvent::TKind::Key: sources.Keyboard(e.down, e.key); break;
        case TKeyEvent::TKind::PadButton: sources.PadButton(ScriptPad, e.button, e.down); break;
        case TKeyEvent::TKind::PadAxis: sources.PadAxis(ScriptPad, e.axis, e.value); break;
        }
    }
}

// What the tick asked of the audio; the log is emptied for the next tick.
TTickSounds TakeSounds()
{
    TTickSounds sounds;
    for (const Audio::TEvent& e : Audio::Log()) {
        if (e.kind == Audio::TEventKind::Wave) sounds.sounds.emplace_back(e.name());
        else if (e.kind == Audio::TEventKind::Music) sounds.music.emplace_back(e.name());
        else if (e.kind == Audio::TEventKind::MusicStop) sounds.musicStopped = true;
    }
    Audio::StartLog();
    return sounds;
}

void WriteFile(const std::string& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write \"" + file + "\"");
}

void RunTicks(TFormMain& form, Platform::TFakeClock& clock, const TOptions& options, std::int32_t ticks,
              const Replays::TStart& start)
{
    std::ofstream trace;
    if (!options.traceFile.empty()) {
        trace.open(options.traceFile, std::ios::binary | std::ios::trunc);
        if (!trace) throw std::runtime_error("cannot write \"" + options.traceFile + "\"");
    }
    TakeSounds();
    TKeySources sources([&form](bool down, std::uint8_t key) {
        if (down) form.FormKeyDown(key);
        else form.FormKeyUp(key);
    });
    std::optional<TRandomKeys> randomKeys;
    if (options.randomKeys) randomKeys.emplace(*options.randomKeys);
    for (std::int32_t tick = 1; tick <= ticks; ++tick) {
        DeliverKeys(sources, options, tick);
        if (randomKeys) randomKeys->Deliver(sources);
        clock.Advance(TickMs);
        frameDrawn = false;
        const bool atTitle = Scene() == TitleTick;
        RunSceneTick();
        if (atTitle && Scene() == GameTick) ApplyNewGameOverrides(start);
        const TTickSounds sounds = TakeSounds();
        if (trace) trace << TraceLine(tick, SceneName(), WeaponStates(), sounds);
        const auto shots = options.shots.find(tick);
        if (shots != options.shots.end())
            for (const std::string& file : shots->second) WriteShot(form.Client(), file);
    }
    if (trace && !trace.flush()) throw std::runtime_error("cannot write \"" + options.traceFile + "\"");
}

TReplay ReadPlayable(const std::string& file)
{
    try {
        TReplay replay = Replays::ReadReplay(file);
        for (const std::string& warning : Replays::Warnings(replay.header))
            std::cerr << "korvalen-sim: warning: \"" << file << "\": " << warning << "\n";
        return replay;
    } catch (const ELoadError& e) {
        throw EUnplayable("cannot play \"" + file + "\": " + e.Why());
    } catch (const EReplayFile& e) {
        throw EUnplayable("cannot play \"" + file + "\": " + e.what());
    }
}

// The verdict on a replay run: 0 every checkpoint agreed, 1 a desync, 2 cut short.
int Verdict(const TOptions& options, const TReplay& replay)
{
    const TReplayPlayer& player = Replays::Playback();
    const std::string file = "\"" + options.replayFile + "\"";
    if (player.Desync()) {
        std::cerr << "korvalen-sim: " << file << ": desync at tick " << player.Desync()->tick << ": "
                  << StatePartName(player.Desync()->part) << " differs\n";
        return options.verify ? 1 : 0;
    }
    if (!replay.ended) {
        std::cerr << "korvalen-sim: " << file << ": cut short (no end mark): verified up to tick "
                  << player.Verified() << "\n";
        return options.verify ? 2 : 0;
    }
    return 0;
}

int RunReplay(TGameProgram& program, Platform::TFakeClock& clock, const TOptions& options)
{
    const TReplay replay = ReadPlayable(options.replayFile);
    Replays::TStart start;
    try {
        start = Replays::StartPlayback(replay);
    } catch (const EReplayFile& e) {
        throw EUnplayable("cannot play \"" + options.replayFile + "\": " + e.what());
    }
    RunTicks(program.Form(), clock, options, replay.Ticks(), start);
    const int verdict = Verdict(options, replay);
    Replays::StopPlayback();
    return verdict;
}

int RunScript(TGameProgram& program, Platform::TFakeClock& clock, const TOptions& options)
{
    RandSeed(options.seed);
    const Replays::TStart start = StartOf(options);
    if (!options.recordFile.empty()) Replays::StartRecording(options.recordFile, start);
    Replays::MakeStart(start);
    RunTicks(program.Form(), clock, options, options.ticks, start);
    if (!options.recordFile.empty()) Replays::FinishRecording();
    return 0;
}

int Run(const TOptions& options)
{
    Platform::TFakeClock clock(100000);
    Platform::UseClock(&clock);
    StoryEdition = ChooseEdition(options.lang);
    int status = 0;
    {
        TGameProgram program(Application::TBackend::Headless, Audio::TBackend::Silent);
        Headless::AnswerYesNo(options.answerYes ? Application::IDYES : Application::IDNO);
        OnGameFrameDrawn = RecordWeapons;
        status = options.replayFile.empty() ? RunScript(program, clock, options) : RunReplay(program, clock, options);
        if (!options.stateFile.empty()) WriteFile(options.stateFile, StateJson(SceneName(), WeaponStates()));
    }
    Platform::UseClock(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << Usage;
        return 0;
    }
    try {
        return Run(ParseOptions(args));
    } catch (const EUsage& e) {
        std::cerr << "korvalen-sim: " << e.what() << "\n" << Usage;
        return 2;
    } catch (const EUnplayable& e) {
        std::cerr << "korvalen-sim: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "korvalen-sim: " << e.what() << "\n";
        return 1;
    }
}
