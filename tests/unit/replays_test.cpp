// The window game's replays, driven headless: a game begun at the title is
// recorded from the confirm key with the focus-loss pause, named when it ends,
// and watched back to the same state without the keyboard steering; the
// folder keeps what it should; the format reads back what it wrote.
#include "game/GameScene.h"
#include "game/Replays.h"
#include "game/StateDigest.h"
#include "game/UnitTitle.h"
#include "platform/Keys.h"
#include "runtime/MyMidi.h"
#include "runtime/MyTime.h"
#include "runtime/UnitGetKey.h"
#include "runtime/UnitMain.h"
#include "support/GameRuntime.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Lists the files in the replays folder, or none when it does not exist, sorted by path so that
// indexes are stable between calls.
std::vector<fs::path> ReplayFiles()
{
    std::vector<fs::path> files;
    if (fs::is_directory("replays"))
        for (const fs::directory_entry& e : fs::directory_iterator("replays")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Reads the whole file and parses its bytes as a replay.
TReplay Read(const fs::path& file)
{
    const std::string text = ReadWholeFile(file);
    return ParseReplay(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The title is showing when the scene slot's callback is TitleTick.
bool AtTitle() { return TickSlots.at(SceneSlot).Callback == TitleTick; }

// A game begun at the title: steering and shooting, the focus lost once, and
// the window closed mid-game. Returns the state when it closed.
TCheckpoint PlayARecordedGame(TGameRuntime& runtime)
{
    // Three ticks on the title first: no recording may start before a game does.
    runtime.Tick(3);
    EXPECT_TRUE(ReplayFiles().empty()) << "nothing is recorded on the title";
    // Space held for one tick confirms at the title, and the replay file must exist right away,
    // before the game has ended.
    runtime.Press(VK::Space);
    runtime.Tick();
    runtime.Release(VK::Space);
    EXPECT_EQ(ReplayFiles().size(), 1u) << "the confirm key starts the recording";
    // Over 230 ticks, Right is pressed at t = 0, 34, 68… and Left at t = 17, 51…, each released 9
    // ticks later; Z is pressed every 5 ticks and released 3 ticks later; the focus is lost at t =
    // 120 and Return is pressed at 125 and released at 126.
    for (std::int32_t t = 0; t < 230; ++t) {
        if (t % 17 == 0) runtime.Press(t % 34 ? VK::Left : VK::Right);
        if (t % 17 == 9) runtime.Release(t % 34 ? VK::Left : VK::Right);
        if (t % 5 == 0) runtime.Press(VK::Z);
        if (t % 5 == 3) runtime.Release(VK::Z);
        if (t == 120) runtime.Form().AppDeactivate();
        if (t == 125) runtime.Press(VK::Return);
        if (t == 126) runtime.Release(VK::Return);
        runtime.Tick();
    }
    // The checkpoint is taken before Close, so it holds the state at the moment the window closed.
    const TCheckpoint closing = StateCheckpoint();
    Replays::Close();
    return closing;
}

TEST(Replays, AGameIsRecordedFromTheConfirmKeyWithItsPauseAndNamedWhenItEnds)
{
    TGameRuntime runtime;
    Replays::RecordGamesInto("replays");
    PlayARecordedGame(runtime);
    const std::vector<fs::path> files = ReplayFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // The finished name carries the stage label and the final score, which is read from Score
    // after the game.
    EXPECT_TRUE(name.ends_with("_Stage0_" + std::to_string(Score) + ".kvr")) << name;
    const TReplay replay = Read(files[0]);
    EXPECT_TRUE(replay.ended);
    // The Space tick plus the 230 loop ticks make 231 recorded ticks; the three title ticks before
    // it are not part of the replay.
    EXPECT_EQ(replay.Ticks(), 231);
    // At 100 ticks per block, 231 ticks fill blocks of 100, 100 and 31.
    EXPECT_EQ(replay.blocks.size(), 3u);
    const std::vector<TReplayEvent>& first = replay.blocks[0].events;
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].tick, 0);
    EXPECT_EQ(first[0].kind, TReplayEventKind::KeyDown);
    EXPECT_EQ(first[0].value, VK::Space);
    bool paused = false;
    // The focus loss at loop tick 120 falls on recorded tick 121, because the Space tick is tick
    // 0; within the second block, which starts at tick 100, that is tick 21.
    for (const TReplayEvent& e : replay.blocks[1].events)
        paused = paused || (e.kind == TReplayEventKind::Pause && e.value == 1 && e.tick == 121 - 100);
    EXPECT_TRUE(paused) << "the focus lost before tick 122 pauses it";
}

TEST(Replays, AGameThatReturnsToTheTitleEndsItsReplayAndTheNextGameHasItsOwn)
{
    TGameRuntime runtime;
    Replays::RecordGamesInto("replays");
    runtime.Press(VK::Space);
    runtime.Tick();
    runtime.Release(VK::Space);
    runtime.Tick(10);
    // Setting these two values stands in for losing the last ship; five ticks later the game must
    // be back at the title.
    GameOver = true;  // as if the last ship were lost
    GameOverCount = 3;
    runtime.Tick(5);
    ASSERT_TRUE(AtTitle());
    ASSERT_EQ(ReplayFiles().size(), 1u);
    EXPECT_TRUE(ReplayFiles()[0].filename().string().find("_Stage0_") != std::string::npos);
    EXPECT_TRUE(Read(ReplayFiles()[0]).ended);
    // Return starts the next game from the title, and that game gets a second file of its own.
    runtime.Press(VK::Return);
    runtime.Tick();
    EXPECT_EQ(ReplayFiles().size(), 2u);
}

TEST(Replays, AWatchedReplayPlaysTheSameGameWithoutTheKeyboardAndTheTitleReturns)
{
    TGameRuntime runtime;
    Replays::RecordGamesInto("replays");
    const TCheckpoint recorded = PlayARecordedGame(runtime);
    // Stopping the music and returning to the title puts the program where a player would choose a
    // replay to watch.
    StopMidi();
    EnterTitle();
    // Standard error is captured so that any desync message printed during playback can be checked
    // afterwards.
    testing::internal::CaptureStderr();
    Replays::Watch(ReplayFiles().at(0).string());
    EXPECT_TRUE(Replays::Watching());
    EXPECT_EQ(runtime.Form().Caption(), "Korvalen (replay)");
    std::int32_t ticks = 0;
    // The 1000-tick cap stops a replay that never ends from hanging the test, and ticks counts how
    // long Watching stayed true.
    for (; Replays::Watching() && ticks < 1000; ++ticks) {
        if (ticks == 50) runtime.Press(VK::Up);  // does not steer
        if (ticks == 60) runtime.Form().AppDeactivate();  // does not pause
        runtime.Tick();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // Playback lasts exactly as many ticks as were recorded, even with the focus loss at tick 60,
    // so that focus loss paused nothing.
    EXPECT_EQ(ticks, 231);
    EXPECT_FALSE(err.find("desync") != std::string::npos) << err;
    // The Up key pressed at tick 50 must not reach the game's key flags.
    EXPECT_FALSE(KeyFlags[VK::Up]);
    EXPECT_TRUE(AtTitle()) << "the title returns at the end";
    EXPECT_EQ(runtime.Form().Caption(), "Korvalen");
    EXPECT_EQ(ReplayFiles().size(), 1u) << "watching records nothing";
    // Only the scene differs: the title came back over the game as it stood.
    TCheckpoint watched = StateCheckpoint();
    // The game-state part is copied over because the returned title changed only the scene; every
    // other part must match the recording.
    watched[std::size_t(TStatePart::GameState)] = recorded[std::size_t(TStatePart::GameState)];
    EXPECT_EQ(watched, recorded);
}

TEST(Replays, TheFolderKeepsTheNewestAndEveryReplayWithARecordEntryWithinItsSize)
{
    using Replays::TReplayFile;
    std::vector<TReplayFile> files;
    // The names' minutes and seconds rise with i, so files[0] is the oldest; i = 3, 13, …, 103
    // carry a record entry, 11 files in all.
    for (int i = 0; i < 110; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "2026-01-01_00-%02d-%02d_Stage1_10%s.kvr", i / 60, i % 60, i % 10 == 3 ? "_record" : "");
        files.push_back({name, 1000});
    }
    std::vector<std::string> deleted = Replays::ReplaysToDelete(files);
    // The 99 newest stay beside the game about to be recorded; of the 11
    // oldest, the one with a record entry stays too.
    EXPECT_EQ(deleted.size(), 10u);
    for (const std::string& name : deleted) EXPECT_EQ(name.find("_record"), std::string::npos) << name;
    // The oldest file, index 0, has no record entry and lies outside the 99 newest, so it must be
    // among those deleted.
    EXPECT_TRUE(std::find(deleted.begin(), deleted.end(), files[0].name) != deleted.end());

    // Over 50 MB the oldest go, those without a record entry first.
    std::vector<TReplayFile> big = {{"a_Stage1_1_record.kvr", 20u << 20}, {"b_Stage1_1.kvr", 20u << 20},
                                    {"c_Stage1_1.kvr", 20u << 20}, {"d_Stage1_1_record.kvr", 20u << 20}};
    // Four 20 MiB files make 80 MiB; deleting b and c, the two without a record entry, brings it
    // to 40 MiB, under the limit.
    EXPECT_EQ(Replays::ReplaysToDelete(big), (std::vector<std::string>{"b_Stage1_1.kvr", "c_Stage1_1.kvr"}));
    big.push_back({"e_Stage1_1_record.kvr", 20u << 20});
    // Five files make 100 MiB; without b and c it is still 60 MiB, so the oldest record, a, goes
    // too, which leaves 40 MiB.
    EXPECT_EQ(Replays::ReplaysToDelete(big), (std::vector<std::string>{"b_Stage1_1.kvr", "c_Stage1_1.kvr", "a_Stage1_1_record.kvr"}));
}

TEST(ReplayFormat, WhatIsWrittenReadsBackAndAFinishedNameTellsTheGame)
{
    // The header holds the format version, the game version, a 64-bit data digest and the starting
    // state bytes.
    TReplayHeader header{ReplayFormatVersion, "1.2.3", 0x1122334455667788ull, {1, 2, 3}};
    std::vector<std::uint8_t> bytes;
    EncodeHeader(bytes, header);
    const std::vector<TReplayEvent> events = {{0, TReplayEventKind::KeyDown, 32}, {99, TReplayEventKind::Answer, 6}};
    // A block starting at tick 1 spanning 100 ticks with two events and a nine-value checkpoint,
    // then a block starting at tick 101 spanning 7 ticks with no events and a default checkpoint.
    EncodeBlock(bytes, 1, 100, events, TCheckpoint{1, 2, 3, 4, 5, 6, 7, 8, 9});
    EncodeBlock(bytes, 101, 7, {}, TCheckpoint{});
    EncodeEnd(bytes, 107);
    const TReplay replay = ParseReplay(bytes);
    EXPECT_EQ(replay.header.gameVersion, "1.2.3");
    EXPECT_EQ(replay.header.dataDigest, 0x1122334455667788ull);
    EXPECT_EQ(replay.header.startState, (std::vector<std::uint8_t>{1, 2, 3}));
    ASSERT_EQ(replay.blocks.size(), 2u);
    EXPECT_EQ(replay.blocks[0].events.size(), 2u);
    EXPECT_EQ(replay.blocks[0].events[1].value, 6);
    EXPECT_EQ(replay.blocks[0].checkpoint[8], 9u);
    EXPECT_TRUE(replay.ended);
    // Ticks() reads back 107, the tick written by EncodeEnd.
    EXPECT_EQ(replay.Ticks(), 107);
    // With the record flag set, the name is the stamp, the stage label, the score and then
    // "_record", ending in the extension.
    EXPECT_EQ(Replays::FinishedName("2026-12-11_03-40-00", "StageAnother", 1234, true),
              "2026-12-11_03-40-00_StageAnother_1234_record.kvr");
}

TEST(ReplayFormat, TheDesktopsFileTypeKnowsTheReplaysExtensionAndMagic)
{
    // The desktop's file-type description in the source tree's dist folder must match both the
    // extension and the magic string the code uses.
    const std::string xml = ReadWholeFile(fs::path(KORVALEN_SOURCE_DIR) / "dist" / "korvalen-replay.xml");
    EXPECT_NE(xml.find("<glob pattern=\"*" + std::string(Replays::Extension) + "\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("value=\"" + std::string(ReplayMagic) + "\""), std::string::npos) << xml;
}

}  // namespace
