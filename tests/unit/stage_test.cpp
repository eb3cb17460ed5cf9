// The stage timetables: silent frames and ranges, the gates of stage 1, the
// rows, the draws made on every frame, the bosses at frame 900, the Another
// stage's score, friend, meteors and bonus boss, and the clock's wrap.
#include "chara/UnitEnemy.h"
#include "chara/UnitMine.h"
#include "chara/UnitPools.h"
#include "game/GameScene.h"
#include "graphics/UnitScreenBuf.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "runtime/MyRandom.h"
#include "runtime/MyTime.h"
#include "runtime/UnitMain.h"
#include "stage/UnitStage.h"
#include "support/GameRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using enum TEnemyKind;

// Kind and position of one spawned enemy; the defaulted equality lets whole spawn lists be
// compared with EXPECT_EQ, and the stream operator below gives readable failure output.
struct TSpawn {
    TEnemyKind kind;
    std::int32_t x, y;
    friend bool operator==(const TSpawn&, const TSpawn&) = default;
};

std::ostream& operator<<(std::ostream& out, const TSpawn& s)
{
    // The kind is printed as its number.
    return out << "kind " << std::int32_t(s.kind) << " at (" << s.x << ", " << s.y << ")";
}

class Stages : public ::testing::Test {
protected:
    TGameRuntime runtime;
    // Clears any random source a test set, so it does not carry over into the next test.
    void TearDown() override { SetRandomSource(nullptr); }

    // What one frame of the stage's timetable spawns, every other character free.
    std::vector<TSpawn> SpawnsAt(std::int32_t stage, std::int32_t f)
    {
        // Every enemy is cleared first, so whatever exists after the step was spawned by this one
        // frame.
        for (const auto& enemy : Enemies) enemy->setPresence(false);
        StageNo = stage;
        StageFrame = f;
        // The stage and frame are set before each step, so a frame can be sampled on its own
        // without running the frames before it.
        StageStep();
        std::vector<TSpawn> spawns;
        for (const auto& enemy : Enemies)
            if (enemy->exists) spawns.push_back({enemy->kind, enemy->x, enemy->y});
        return spawns;
    }
    // Answers 0 to every draw, which these tests treat as every chance being taken; a source
    // answering n - 1 takes none.
    static void EveryChance() { SetRandomSource([](std::int32_t) { return 0; }); }
};

TEST_F(Stages, NothingIsSpawnedBetweenTheWavesOrBeforeTheBoss)
{
    NewGame(0);
    // With every chance taken, any random rule would spawn where it is allowed, so an empty frame
    // shows that the timetable itself is silent there.
    EveryChance();
    for (std::int32_t stage = 0; stage < 10; ++stage) {
        for (std::int32_t f = 400; f < 450; ++f) EXPECT_TRUE(SpawnsAt(stage, f).empty()) << "stage " << stage << ", f " << f;
        for (std::int32_t f = 870; f < 900; ++f) EXPECT_TRUE(SpawnsAt(stage, f).empty()) << "stage " << stage << ", f " << f;
        // Only stages 3 and 9 still spawn between frames 850 and 869; every other stage is already
        // silent there.
        const bool late = stage == 3 || stage == 9;
        for (std::int32_t f = 850; f < 870; ++f)
            EXPECT_EQ(!SpawnsAt(stage, f).empty(), late) << "stage " << stage << ", f " << f;
        for (std::int32_t f = 901; f < 1000; ++f) EXPECT_TRUE(SpawnsAt(stage, f).empty()) << "stage " << stage << ", f " << f;
    }
}

TEST_F(Stages, StageOnesGatesAlternateAndTheLastPairComesFromBeyondTheEdges)
{
    NewGame(1);
    using TList = std::vector<TSpawn>;
    EXPECT_EQ(SpawnsAt(1, 0), (TList{{Fighter, 160, 112}, {Fighter, 352, 112}}));
    EXPECT_TRUE(SpawnsAt(1, 5).empty());
    EXPECT_EQ(SpawnsAt(1, 200), (TList{{HomingFighter, 160, 112}, {HomingFighter, 352, 112}}));
    // 450 leaves 10 when divided by 20.
    EXPECT_EQ(SpawnsAt(1, 450), (TList{{Fighter, 160, 112}, {HomingFighter, 352, 112}}));
    EXPECT_EQ(SpawnsAt(1, 460), (TList{{HomingFighter, 160, 112}, {Fighter, 352, 112}}));
    EXPECT_EQ(SpawnsAt(1, 650), (TList{{Chaser, 160, 112}, {Chaser, 352, 112}}));
    // These last two come at x 96 and 416 and lower down at y 200, outside the gate positions 160
    // and 352 used before.
    EXPECT_EQ(SpawnsAt(1, 660), (TList{{HomingFighter, 96, 200}, {HomingFighter, 416, 200}}));
    EXPECT_EQ(SpawnsAt(1, 900), (TList{{Stage1Boss, 320, 80}}));
}

TEST_F(Stages, RowsOfTenFallersComeEveryEightyThenEveryFortyFrames)
{
    NewGame(6);
    std::vector<std::int32_t> rows;
    // Every frame before the boss is sampled, and a frame counts as a row only if it spawns
    // exactly ten Fallers.
    for (std::int32_t f = 0; f < 900; ++f) {
        const std::vector<TSpawn> spawns = SpawnsAt(6, f);
        if (std::count_if(spawns.begin(), spawns.end(), [](const TSpawn& s) { return s.kind == Faller; }) == 10) rows.push_back(f);
    }
    // Every 80 frames up to 320; 400 is missing because it lies in the silent stretch; from 480 to
    // 840 rows come every 40 frames.
    const std::vector<std::int32_t> expected = {0, 80, 160, 240, 320, 480, 520, 560, 600, 640, 680, 720, 760, 800, 840};
    EXPECT_EQ(rows, expected);
    const std::vector<TSpawn> row = SpawnsAt(6, 80);
    // Worked example: the row runs from x 135 to 135 + 27 * 9 = 378, all at y 80.
    for (std::int32_t i = 0; i < 10; ++i) EXPECT_EQ(row[std::size_t(i)], (TSpawn{Faller, 135 + 27 * i, 80}));
}

TEST_F(Stages, StageFoursRandomRuleAndRowMeetAtFrameZeroButNotAtFourHundred)
{
    NewGame(4);
    EveryChance();
    const std::vector<TSpawn> first = SpawnsAt(4, 0);
    // Eleven is one enemy from the random rule plus the row of ten; Fighter at the front shows
    // that the random rule spawns before the row.
    EXPECT_EQ(first.size(), 11u) << "one enemy by the random rule and a whole row, every chance taken";
    EXPECT_EQ(first.front().kind, Fighter);
    EXPECT_TRUE(SpawnsAt(4, 400).empty());
}

TEST_F(Stages, StageEightDrawsItsKindOnEveryFrame)
{
    NewGame(8);
    std::vector<std::int32_t> asked;
    // Records the range of each draw and answers the highest value, so nothing is spawned and only
    // the draws themselves are checked.
    SetRandomSource([&](std::int32_t n) {
        asked.push_back(n);
        return n - 1;  // no chance taken
    });
    for (std::int32_t f : {0, 420, 875, 899, 950}) {
        asked.clear();
        SpawnsAt(8, f);
        ASSERT_FALSE(asked.empty()) << "f " << f;
        // The first draw of every sampled frame, even at 950 after the boss frame, has a range of
        // 5.
        EXPECT_EQ(asked.front(), 5) << "f " << f;
    }
}

TEST_F(Stages, TheBossesOfStagesZeroFourAndFiveTakeThePlayersX)
{
    const std::pair<std::int32_t, TEnemyKind> bosses[] = {{0, Stage0Boss}, {4, Stage4Boss}, {5, Stage5Boss}};
    for (const auto& [stage, kind] : bosses) {
        NewGame(stage);
        // A different x for each stage (150, 230, 250), so the boss's x can only have come from
        // the player.
        Mine->x = 150 + 20 * stage;
        const std::vector<TSpawn> boss = SpawnsAt(stage, 900);
        ASSERT_EQ(boss.size(), 1u);
        EXPECT_EQ(boss[0], (TSpawn{kind, 150 + 20 * stage, 80}));
        // The boss is placed in the last enemy slot, index 127, with its boss flag set.
        EXPECT_TRUE(Enemies[127]->boss);
    }
}

TEST_F(Stages, TheAnotherStageScoresEverySecondFrameExceptInGameOver)
{
    NewGame(10);
    // No chance is taken, so no spawn can change the score and only the stage's own points count.
    SetRandomSource([](std::int32_t n) { return n - 1; });
    std::vector<std::int32_t> scores;
    for (std::int32_t f = 0; f < 6; ++f) {
        SpawnsAt(10, f);
        scores.push_back(Score);
    }
    // A point on frames 0, 2 and 4 and none on the odd frames.
    EXPECT_EQ(scores, (std::vector<std::int32_t>{1, 1, 2, 2, 3, 3}));
    GameOver = true;
    SpawnsAt(10, 6);
    // With GameOver set, frame 6 gives no point.
    EXPECT_EQ(Score, 3);
}

TEST_F(Stages, TheAnotherStagesBonusBossComesAtFrame6000WithItsMusicAndReturns)
{
    NewGame(10);
    EveryChance();
    Audio::StartLog();
    // The ten frames before 6000 run with every chance taken and still change no music.
    for (std::int32_t f = 5990; f < 6000; ++f) SpawnsAt(10, f);
    EXPECT_TRUE(Audio::Log().empty()) << "no music change before frame 6000";
    std::vector<TSpawn> spawns = SpawnsAt(10, 6000);
    ASSERT_EQ(spawns.size(), 1u) << "no wanderers or meteors from frame 6000 on";
    EXPECT_EQ(spawns[0], (TSpawn{AnotherBoss, 256, 80}));
    EXPECT_EQ(Enemies[127]->points, 10000);
    ASSERT_FALSE(Audio::Log().empty());
    EXPECT_EQ(Audio::Log().back().name(), "dat/yomenai.mid");
    // Destroyed, it is placed again on the next frame.
    const std::int32_t before = Score;
    // Damage equal to its 10000 points kills it at once; the score rises by exactly that and the
    // stage is not cleared.
    Enemies[127]->damage(10000);
    EXPECT_EQ(Score, before + 10000) << "it dies at once like an ordinary enemy";
    EXPECT_FALSE(StageClear);
    // The next frame's step puts a boss back into slot 127.
    StageFrame = 6001;
    StageStep();
    EXPECT_TRUE(Enemies[127]->exists);
}

TEST_F(Stages, TheAnotherStageHasNoMeteorsFrom2000To2399)
{
    NewGame(10);
    // Only meteors: the wanderers' three draws never answer 0.
    SetRandomSource([](std::int32_t n) { return n == 15 ? 0 : n - 1; });
    const auto meteors = [&](std::int32_t f) {
        const std::vector<TSpawn> spawns = SpawnsAt(10, f);
        std::vector<TEnemyKind> kinds;
        for (const TSpawn& s : spawns) kinds.push_back(s.kind);
        return kinds;
    };
    using TKinds = std::vector<TEnemyKind>;
    EXPECT_EQ(meteors(0), (TKinds{Meteor1}));
    // The number and kinds of meteors change with the stretch: one at frame 0, three at 1999, none
    // from 2000 to 2399, then other mixes at 4000 and 5999.
    EXPECT_EQ(meteors(1999), (TKinds{Meteor1, Meteor2, Meteor3}));
    EXPECT_TRUE(meteors(2000).empty());
    EXPECT_TRUE(meteors(2399).empty());
    EXPECT_EQ(meteors(2400), (TKinds{Meteor1, Meteor2, Meteor3}));
    EXPECT_EQ(meteors(4000), (TKinds{Meteor2, Meteor3, Meteor4, Meteor4}));
    EXPECT_EQ(meteors(5999), (TKinds{Meteor2, Meteor3, Meteor4, Meteor5}));
}

TEST_F(Stages, TheStageClockWrapsFrom29999To20000KeepingItsParity)
{
    NewGame(10);
    SetRandomSource([](std::int32_t n) { return n - 1; });
    // Four steps visit 29998, 29999, 20000 and 20001 and leave the clock at 20002; the points fall
    // on the even frames 29998 and 20000, because the jump of 10000 keeps each frame's parity.
    StageFrame = 29998;
    Score = 0;
    for (int i = 0; i < 4; ++i) StageStep();
    EXPECT_EQ(StageFrame, 20002);
    EXPECT_EQ(Score, 2) << "points on 29998 and 20000";
}

TEST_F(Stages, AStageStartResetsEverythingAndKeepsTheShips)
{
    NewGame(0);
    EXPECT_EQ(Mine->lives, 2);
    // Score, pause, a stage clear, a live enemy, extra ships and a bomb effect are set up so that
    // the start can be checked against each of them.
    Score = 1234;
    Pause = true;
    BeginStageClear();
    spawnEnemy(TEnemyKind::Fighter, 200, 200);
    Mine->lives = 4;
    Mine->bombEffect = 100;
    // The start clears the flags, the clear count, the frame, the bomb effect and the enemies,
    // keeps ships and score, sets the ship entering and puts the game's tick into slot 1.
    StartStage(1);
    EXPECT_EQ(Mine->lives, 4);
    EXPECT_FALSE(Pause || StageClear || GameOver);
    EXPECT_EQ(ClearCount, 0);
    EXPECT_EQ(StageFrame, 0);
    EXPECT_EQ(StageNo, 1);
    EXPECT_EQ(Score, 1234);
    EXPECT_EQ(Mine->bombEffect, 0);
    EXPECT_TRUE(Mine->entering);
    EXPECT_FALSE(Enemies[0]->exists);
    EXPECT_EQ(TickSlots.at(1).Callback, GameTick);
}

TEST_F(Stages, EachStagesMusicStartsWithIt)
{
    // Twelve entries for stages 0 to 11; the last two share one piece.
    const char* music[] = {"ronri", "varnel", "nozomare", "byakuya", "ketudan", "ito", "jenoside", "namae", "fukai", "velmor", "end", "end"};
    for (std::int32_t stage = 0; stage < 12; ++stage) {
        Audio::StartLog();
        StartStage(stage);
        std::string started;
        // The last music event in the log is the piece that was started.
        for (const Audio::TEvent& e : Audio::Log())
            if (e.kind == Audio::TEventKind::Music) started = std::string(e.name());
        EXPECT_EQ(started, std::string("dat/") + music[stage] + ".mid") << "stage " << stage;
    }
}

TEST_F(Stages, EveryStagesSpritesAreLoadedAtItsStartEvenWithEveryChanceTaken)
{
    EveryChance();
    for (std::int32_t stage = 0; stage <= 10; ++stage) {
        NewGame(stage);
        // So many ships that losing them cannot cut the run short while every chance is taken.
        Mine->lives = 1000;
        // A sprite set asked for during play shows a message box, so the count must not change
        // over the run.
        const std::uint32_t warnings = Headless::MessageBoxCount();
        if (stage < 10) {
            // 960 ticks run past the boss frame at 900.
            runtime.Tick(960);
        } else {
            // Each stretch of the Another stage brings its own meteors, then the bonus boss.
            for (std::int32_t from : {0, 3200, 5000, 5990}) {
                // The clock is moved to the start of each stretch and 150 ticks are run there,
                // which reaches frame 6000 and the bonus boss from 5990.
                StageFrame = from;
                runtime.Tick(150);
            }
        }
        EXPECT_EQ(Headless::MessageBoxCount(), warnings) << "stage " << stage << " asked for a set during play";
    }
}

}  // namespace
