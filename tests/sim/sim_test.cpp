// The headless driver as a program: seeded runs replay exactly, a stage's
// boss comes after frame 900, losing every ship leads back to the title, the
// key script drives the game, and faulty arguments get status 2.
#include "support/DriverFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>


namespace {

namespace fs = std::filesystem;


using Driver = TDriverFolder;

// Substring search: the tests read the driver's JSON by looking for exact fragments, so spacing
// and key order in each fragment must match the driver's output byte for byte.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(Driver, ASeededStagePlaysIdenticallyEveryTimeAndItsBossComesAfterFrame900)
{
    // Both runs get the same seed and arguments and differ only in their output files, so any
    // difference between the two traces comes from the run itself.
    const std::vector<std::string> args = {"--seed", "7", "--start", "stage:0", "--lives", "99", "--ticks", "960"};
    auto first = args, second = args;
    first.insert(first.end(), {"--trace", "a.jsonl", "--state", "a.json"});
    second.insert(second.end(), {"--trace", "b.jsonl", "--state", "b.json"});
    ASSERT_EQ(Sim(first).status, 0);
    ASSERT_EQ(Sim(second).status, 0);
    const std::string trace = File("a.jsonl");
    EXPECT_EQ(trace, File("b.jsonl"));
    // The trace holds one line per tick, so 960 ticks give 960 newlines.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 960);
    const std::string state = File("a.json");
    EXPECT_TRUE(Has(state, "\"scene\":\"game\"")) << state;
    EXPECT_TRUE(Has(state, "\"StageFrame\":960"));
    EXPECT_TRUE(Has(state, "\"slot\":127,\"kind\":10")) << "the boss of stage 0 in its slot";
    // Everything before the first line of tick 901 must be free of slot 127. If that tick were
    // missing, find gives npos, substr keeps the whole trace, and the check then covers all of it.
    EXPECT_FALSE(Has(trace.substr(0, trace.find("\"tick\":901,")), "\"slot\":127")) << "not before";
}

TEST_F(Driver, LosingEveryShipLeadsThroughGameOverBackToTheTitle)
{
    // With no lives in reserve, the first lost ship ends the game; 3000 ticks leave room for the
    // whole game-over countdown and the way back to the title.
    ASSERT_EQ(Sim({"--seed", "3", "--start", "stage:0", "--lives", "0", "--ticks", "3000", "--trace", "t.jsonl",
                   "--state", "s.json"})
                  .status,
              0);
    const std::string trace = File("t.jsonl");
    EXPECT_TRUE(Has(trace, "\"GameOver\":true,\"GameOverCount\":200"));
    EXPECT_TRUE(Has(trace, "\"musicStopped\":true"));
    EXPECT_TRUE(Has(File("s.json"), "\"scene\":\"title\""));
}

TEST_F(Driver, TheKeyScriptStartsAGameFromTheTitleAndOverridesApply)
{
    // Each script line is a tick, then + to press or - to release a key, and # starts a comment.
    // Space from tick 3 to 5 starts a game from the title, and X is held from tick 10 to the last
    // tick, 12.
    std::ofstream(folder / "keys.txt") << "# start, then hold the laser\n3 +Space\n5 -Space\n10 +X\n";
    ASSERT_EQ(Sim({"--keys", "keys.txt", "--lives", "5", "--score", "4321", "--ticks", "12", "--state", "s.json",
                   "--shot", "12:shot.bmp"})
                  .status,
              0);
    const std::string state = File("s.json");
    EXPECT_TRUE(Has(state, "\"scene\":\"game\"")) << state;
    EXPECT_TRUE(Has(state, "\"lives\":5"));
    EXPECT_TRUE(Has(state, "\"Score\":4321"));
    EXPECT_TRUE(Has(state, "\"laserWidth\":6")) << "held from tick 10: 2, 4, 6";
    const std::string shot = File("shot.bmp");
    // A BMP has a 54-byte header. 416 × 416 pixels at 3 bytes each need no row padding, since 1248
    // bytes divide by 4, so the file is 54 + 519168 = 519222 bytes.
    ASSERT_GT(shot.size(), 54u);
    EXPECT_EQ(shot.substr(0, 2), "BM");
    EXPECT_EQ(shot.size(), 54u + 416u * 416u * 3u);
}

TEST_F(Driver, TheDrawnWeaponStatesAreReportedBeforeTheTickClearsThem)
{
    std::ofstream(folder / "keys.txt") << "1 +X\n1 +S\n1 +A\n";
    // The ship has glided in after three ticks; from the fourth the keys act.
    ASSERT_EQ(Sim({"--start", "stage:2", "--keys", "keys.txt", "--ticks", "8", "--state", "s.json"}).status, 0);
    const std::string state = File("s.json");
    // Keys act from tick 4, so 8 ticks hold X for 5 ticks: 5 × 2 gives width 10, counted as 2, 4,
    // 6 in the test above.
    EXPECT_TRUE(Has(state, "\"laserWidth\":10")) << state;
    EXPECT_TRUE(Has(state, "\"barrier\":true"));
}

TEST_F(Driver, AStoryStartShowsTheChapterAndLeavesForTheNextStage)
{
    // 30 ticks without a key leave the story on its first page.
    ASSERT_EQ(Sim({"--start", "story:3", "--ticks", "30", "--state", "s.json"}).status, 0);
    std::string state = File("s.json");
    EXPECT_TRUE(Has(state, "\"scene\":\"story\"")) << state;
    EXPECT_TRUE(Has(state, "\"story\":{\"PageNo\":1,"));
    std::ofstream(folder / "keys.txt") << "5 +Space\n";
    // Space at tick 5 leaves chapter 3 for stage 4.
    ASSERT_EQ(Sim({"--start", "story:3", "--keys", "keys.txt", "--ticks", "6", "--state", "s.json"}).status, 0);
    state = File("s.json");
    EXPECT_TRUE(Has(state, "\"scene\":\"game\"")) << state;
    EXPECT_TRUE(Has(state, "\"StageNo\":4"));
}

TEST_F(Driver, AfterTheEndingOnlyAStrongPlayerWhoSaysYesGoesOn)
{
    // Enter at tick 5 leaves the last chapter, and --answer sets the reply to the question that
    // follows.
    std::ofstream(folder / "keys.txt") << "5 +Enter\n";
    struct TCase {
        std::vector<std::string> args;
        const char* scene;
    };
    // Only the first case goes on. The second shows that saying no stays in the story, and the
    // third that a high score with a single life does too.
    const TCase cases[] = {
        {{"--lives", "2", "--score", "2500", "--answer", "yes"}, "game"},
        {{"--lives", "2", "--score", "2500", "--answer", "no"}, "story"},
        {{"--lives", "1", "--score", "9000", "--answer", "yes"}, "story"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> args = {"--start", "story:9", "--keys", "keys.txt", "--ticks", "6", "--state", "s.json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(Sim(args).status, 0);
        const std::string state = File("s.json");
        EXPECT_TRUE(Has(state, std::string("\"scene\":\"") + c.scene + "\"")) << state;
        if (std::string(c.scene) == "game") {
            EXPECT_TRUE(Has(state, "\"StageNo\":10")) << "the Another stage";
        }
    }
}

// Sets a locale variable for the runs of one scope, and puts it back after.
class TLocaleVariable {
public:
    // A null value unsets the variable. Any old value is copied first so the destructor can put it
    // back.
    TLocaleVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Restores the saved value, or unsets the variable when it had none before.
    ~TLocaleVariable()
    {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    // A copy would restore the same variable a second time, so copying is deleted.
    TLocaleVariable(const TLocaleVariable&) = delete;
    TLocaleVariable& operator=(const TLocaleVariable&) = delete;

private:
    // Not owned: the name must outlive the object, and string literals are passed here.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(Driver, LangOrTheLocaleChoosesTheEditionOfTheStory)
{
    // The last argument is completed for each shot as "40:" plus the file name, asking for a
    // screenshot at tick 40.
    const std::vector<std::string> chapter = {"--start", "story:0", "--ticks", "40", "--shot", "40:"};
    const auto shot = [&](std::vector<std::string> lang, const std::string& file) {
        std::vector<std::string> args = chapter;
        args.back() += file;
        args.insert(args.end(), lang.begin(), lang.end());
        EXPECT_EQ(Sim(args).status, 0) << file;
        return File(file);
    };
    // LC_MESSAGES is cleared and LANG fixed to C.UTF-8, so LC_ALL alone varies between the runs.
    const TLocaleVariable lcMessages("LC_MESSAGES", nullptr), lang("LANG", "C.UTF-8");
    std::string japanese, english;
    {
        // Under an English locale, --lang ja still gives the Japanese page, no flag gives English,
        // and --lang en must match that English shot exactly.
        const TLocaleVariable lcAll("LC_ALL", "en_US.UTF-8");
        japanese = shot({"--lang", "ja"}, "ja.bmp");
        english = shot({}, "locale-en.bmp");
        EXPECT_EQ(shot({"--lang", "en"}, "en.bmp"), english);
    }
    EXPECT_NE(japanese, english) << "the first page in each edition's words";
    // Declared after the inner scope's lcAll has restored the variable. Now a Japanese locale with
    // no flag must reproduce the --lang ja shot.
    const TLocaleVariable lcAll("LC_ALL", "ja_JP.UTF-8");
    EXPECT_EQ(shot({}, "locale-ja.bmp"), japanese);
}

// The battle record is the game's Japanese file in every edition: a lost game
// writes the same bytes, but for the time of day in the stamp.
TEST_F(Driver, TheBattleRecordIsTheSameInBothEditions)
{
    std::map<std::string, std::string> records;
    for (const char* lang : {"ja", "en"}) {
        // Same seed, start, score and zero lives in both editions, so each run loses its game and
        // writes the record.
        ASSERT_EQ(Sim({"--lang", lang, "--seed", "3", "--start", "stage:2", "--lives", "0", "--score", "1234",
                       "--ticks", "3000"})
                      .status,
                  0);
        std::string record = File("レポート.txt");
        // Removed after reading, so the next edition's run must write the file anew.
        fs::remove(folder / "レポート.txt");
        // The stamp lies between "[" after a line break and "]" before the next one. Erasing from
        // open + 3 keeps both brackets: for an 8-character stamp, close is open + 11 and the
        // length erased is 8. When open is npos, close is npos too, and the assertion stops the
        // test.
        const std::size_t open = record.find("\r\n["), close = record.find("]\r\n", open);
        ASSERT_NE(close, std::string::npos) << record;
        records[lang] = record.erase(open + 3, close - open - 3);
    }
    EXPECT_EQ(records["ja"], records["en"]);
    EXPECT_TRUE(Has(records["en"], "\x83\x52\x83\x8B\x83\x94\x83\x40\x83\x8C\x83\x93")) << "コルヴァレン in CP932";
    EXPECT_TRUE(Has(records["en"], "Stage2: ")) << records["en"];
}

// The pad reaches the game through the same combining as in the game: each
// pad script plays exactly as its keyboard twin, and a key and a button for
// the same action hold it while either is held.
TEST_F(Driver, APadPlaysAsItsKeysDoAndCombinesWithThem)
{
    struct TCase {
        const char* start;
        const char* keys;
        const char* pad;
    };
    // In the first case, LeftX=-8000 at tick 30 stands where the key script lets Left go, so that
    // push must count as none. The fourth and fifth cases overlap a key with a button or an axis
    // for the same action, and the pair must play like one key held from tick 4 to 40. Both
    // scripts go through --keys, which reads key lines and pad lines alike.
    const TCase cases[] = {
        {"stage:0", "4 +Z\n4 +Left\n30 -Left\n31 +Up\n50 -Up\n60 -Z\n", 
         "4 +PadA\n4 LeftX=-30000\n30 LeftX=-8000\n31 LeftY=-9000\n50 LeftY=0\n60 -PadA\n"},
        {"stage:0", "4 +X\n4 +Right\n20 -X\n20 +C\n40 -C\n40 -Right\n",
         "4 +PadB\n4 +PadRight\n20 -PadB\n20 +PadX\n40 -PadX\n40 -PadRight\n"},
        {"stage:0", "4 +A\n10 -A\n12 +S\n20 -S\n22 +D\n23 -D\n30 +Space\n31 -Space\n",
         "4 +PadY\n10 -PadY\n12 +PadLB\n20 -PadLB\n22 +PadRB\n23 -PadRB\n30 +PadStart\n31 -PadStart\n"},
        {"stage:0", "4 +Z\n40 -Z\n", "4 +Z\n6 +PadA\n8 -Z\n40 -PadA\n"},
        {"stage:0", "4 +Left\n40 -Left\n", "4 +PadLeft\n6 LeftX=-32768\n8 -PadLeft\n40 LeftX=0\n"},
        {"title", "3 +Enter\n5 -Enter\n9 +P\n10 -P\n", "3 +PadStart\n5 -PadStart\n9 +PadBack\n10 -PadBack\n"},
        {"story:2", "3 +Z\n80 -Z\n", "3 +PadA\n80 -PadA\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.pad);
        std::ofstream(folder / "keys.txt") << c.keys;
        std::ofstream(folder / "pad.txt") << c.pad;
        const std::vector<std::string> args = {"--seed", "3", "--start", c.start, "--ticks", "90", "--lives", "9",
                                               "--score", "5000"};
        auto keys = args, pad = args;
        keys.insert(keys.end(), {"--keys", "keys.txt", "--trace", "k.jsonl"});
        pad.insert(pad.end(), {"--keys", "pad.txt", "--trace", "p.jsonl"});
        ASSERT_EQ(Sim(keys).status, 0);
        ASSERT_EQ(Sim(pad).status, 0);
        // The traces are compared whole, so a single tick where pad and keys diverge fails the
        // case, and SCOPED_TRACE names the pad script.
        EXPECT_EQ(File("k.jsonl"), File("p.jsonl"));
    }
}

TEST_F(Driver, FaultyArgumentsGetAClearMessageAndStatusTwo)
{
    // Each file has one faulty line: an unknown key, tick 0, an axis value beyond the 16-bit
    // range, an unknown pad button, and an unknown axis.
    std::ofstream(folder / "bad.txt") << "4 +Q\n";
    std::ofstream(folder / "worse.txt") << "0 +Z\n";
    std::ofstream(folder / "far.txt") << "4 LeftX=40000\n";
    std::ofstream(folder / "nopad.txt") << "4 +PadZ\n";
    std::ofstream(folder / "noaxis.txt") << "4 RightX=10\n";
    struct TCase {
        std::vector<std::string> args;
        const char* says;
    };
    const TCase cases[] = {
        {{"--ticks", "many"}, "--ticks"},
        {{"--ticks"}, "wants a value"},
        {{"--start", "level:3"}, "title, stage:N or story:N"},
        {{"--answer", "maybe"}, "yes or no"},
        {{"--keys", "missing.txt"}, "missing.txt"},
        {{"--keys", "bad.txt"}, "bad.txt:1: unknown key"},
        {{"--keys", "worse.txt"}, "worse.txt:1:"},
        {{"--keys", "far.txt"}, "far.txt:1: unknown key \"LeftX=40000\""},
        {{"--keys", "nopad.txt"}, "nopad.txt:1: unknown key \"+PadZ\""},
        {{"--keys", "noaxis.txt"}, "noaxis.txt:1: unknown key"},
        {{"--shot", "12"}, "TICK:FILE"},
        {{"--frobnicate", "1"}, "unknown option"},
        {{"--start", "story:10"}, "numbered 0 to 9"},
        {{"--random-keys", "x"}, "--random-keys"},
        {{"--lang", "fr"}, "--lang wants ja or en"},
    };
    for (const TCase& c : cases) {
        // Every case runs in the same folder, so the script files written above serve all of them.
        const TRun run = Sim(c.args);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_TRUE(Has(run.err, c.says)) << run.err;
    }
}

}  // namespace
