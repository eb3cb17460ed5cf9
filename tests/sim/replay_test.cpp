// Replays through the headless driver as a program: a recorded run verifies to
// the same final state, a real divergence is found at its checkpoint, damaged,
// cut, foreign and other-data files get the verdict their fault deserves, and
// a recording killed mid-run keeps every whole block.
#include "runtime/ReplayFormat.h"
#include "support/DriverFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using TBytes = std::vector<std::uint8_t>;

// Sim, File and folder come from TDriverFolder. Bytes and Write move replay files between the test
// and the driver's folder as raw bytes.
class Replay : public TDriverFolder {
protected:
    TBytes Bytes(const std::string& name)
    {
        const std::string text = File(name);
        return {text.begin(), text.end()};
    }
    void Write(const std::string& name, std::span<const std::uint8_t> bytes)
    {
        // Opened in binary mode and truncated, so a case file fully replaces the one before it.
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A short run of stage 0 with random keys: 650 ticks, so six whole blocks and a short one.
    void RecordShortRun()
    {
        // An ASSERT inside a helper returns only from the helper, so a caller keeps running after
        // a failed recording.
        ASSERT_EQ(Sim({"--seed", "4", "--start", "stage:0", "--lives", "9", "--ticks", "650", "--random-keys", "4",
                       "--record", "run.kvr", "--state", "recorded.json"})
                      .status,
                  0);
    }
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Mirrors what the recorder writes: the header, every block, then an end mark with the total
// ticks. withEnd=false gives a file that is cut before its end mark.
TBytes Encode(const TReplay& replay, bool withEnd = true)
{
    TBytes out;
    EncodeHeader(out, replay.header);
    for (const TReplayBlock& b : replay.blocks) EncodeBlock(out, b.firstTick, b.ticks, b.events, b.checkpoint);
    if (withEnd) EncodeEnd(out, replay.Ticks());
    return out;
}

// Where block n (from 0) starts in the file's bytes.
std::size_t BlockOffset(const TReplay& replay, std::size_t n)
{
    // The offset is the size of the header plus the first n encoded blocks. n=0 gives the header's
    // size, and n equal to the block count gives where the end mark starts.
    TBytes out;
    EncodeHeader(out, replay.header);
    for (std::size_t i = 0; i < n; ++i) {
        const TReplayBlock& b = replay.blocks[i];
        EncodeBlock(out, b.firstTick, b.ticks, b.events, b.checkpoint);
    }
    return out.size();
}

TEST_F(Replay, ADrivenGameThroughAStageClearTheEndingsQuestionAndIntoTheAnotherStageVerifies)
{
    // Random keys clear stage 9; in the ending's chapter the confirm key asks
    // the question, answered yes, and the Another stage follows.
    ASSERT_EQ(Sim({"--seed", "1", "--start", "stage:9", "--lives", "99", "--score", "1000000", "--ticks", "3000",
                   "--random-keys", "1", "--answer", "yes", "--record", "game.kvr", "--trace", "recorded.jsonl",
                   "--state", "recorded.json"})
                  .status,
              0);
    const std::string recorded = File("recorded.jsonl");
    ASSERT_TRUE(Has(recorded, "\"scene\":\"story\",\"StageNo\":9")) << "the stage was cleared";
    ASSERT_TRUE(Has(File("recorded.json"), "\"scene\":\"game\",\"StageNo\":10")) << "the Another stage was reached";
    // The verify run writes its own trace and state, so both can be compared with the recording's.
    const TRun verify = Sim({"--replay", "game.kvr", "--verify", "--trace", "replayed.jsonl", "--state", "replayed.json"});
    EXPECT_EQ(verify.status, 0) << verify.err;
    EXPECT_EQ(File("replayed.json"), File("recorded.json"));
    EXPECT_EQ(File("replayed.jsonl"), recorded) << "every tick the same, sounds and music included";
    const TReplay replay = ParseReplay(Bytes("game.kvr"));
    EXPECT_TRUE(replay.ended);
    EXPECT_EQ(replay.Ticks(), 3000);
    bool answered = false;
    for (const TReplayBlock& b : replay.blocks)
        for (const TReplayEvent& e : b.events) answered = answered || e.kind == TReplayEventKind::Answer;
    EXPECT_TRUE(answered) << "the answer is in the replay";
}

TEST_F(Replay, AGameFromTheTitleWithItsOverridesVerifies)
{
    // The verify run below gets no keys file; the replay must carry these keys itself.
    std::ofstream(folder / "keys.txt") << "3 +Space\n5 -Space\n10 +X\n200 -X\n250 +Left\n";
    ASSERT_EQ(Sim({"--keys", "keys.txt", "--lives", "5", "--score", "4321", "--ticks", "420", "--record", "t.kvr",
                   "--state", "a.json"})
                  .status,
              0);
    const TRun verify = Sim({"--replay", "t.kvr", "--verify", "--state", "b.json"});
    EXPECT_EQ(verify.status, 0) << verify.err;
    EXPECT_EQ(File("a.json"), File("b.json"));
}

TEST_F(Replay, ARealDivergenceIsFoundAtItsCheckpointWithThePartThatDiffersFirst)
{
    RecordShortRun();
    TReplay replay = ParseReplay(Bytes("run.kvr"));
    // The keys of ticks 201 … 300 are lost: the ship flies otherwise from there.
    ASSERT_FALSE(replay.blocks[2].events.empty());
    // Block 2 covers ticks 201 to 300. Its checkpoint at tick 300 is the first one that can show
    // the difference.
    replay.blocks[2].events.clear();
    Write("lost.kvr", Encode(replay));
    const TRun lost = Sim({"--replay", "lost.kvr", "--verify"});
    EXPECT_EQ(lost.status, 1);
    EXPECT_TRUE(Has(lost.err, "desync at tick 300: the player differs")) << lost.err;

    // A checkpoint that names another generator state is that part's desync.
    replay = ParseReplay(Bytes("run.kvr"));
    // Flipping one bit of block 4's generator checkpoint leaves the inputs intact, so only that
    // part is reported, at tick 500.
    replay.blocks[4].checkpoint[std::size_t(TStatePart::Generator)] ^= 1;
    Write("generator.kvr", Encode(replay));
    const TRun generator = Sim({"--replay", "generator.kvr", "--verify"});
    EXPECT_EQ(generator.status, 1);
    EXPECT_TRUE(Has(generator.err, "desync at tick 500: the random generator differs")) << generator.err;
}

TEST_F(Replay, DamagedCutForeignAndOtherDataFilesGetTheirVerdicts)
{
    RecordShortRun();
    const TBytes good = Bytes("run.kvr");
    const TReplay replay = ParseReplay(good);
    // Seven blocks: six whole ones of 100 ticks and one of 50.
    ASSERT_EQ(replay.blocks.size(), 7u);
    struct TCase {
        const char* name;
        std::function<TBytes()> make;
        int status;
        const char* says;
        bool plays;  // the state after the last tick is written
    };
    const std::vector<TCase> cases = {
        {"missing", [] { return TBytes{}; }, 2, "there is no such file", false},
        {"not a replay", [] { return TBytes{'B', 'M', 1, 2, 3}; }, 2, "it is not a Korvalen replay", false},
        {"a flipped byte in block 3",
         [&] {
             TBytes b = good;
             // BlockOffset(replay, 2) is where the third block begins. The flipped byte, 40 bytes
             // in, is expected to be reported against the block from tick 201.
             b[BlockOffset(replay, 2) + 40] ^= 0x10;
             return b;
         },
         2, "the block from tick 201 is damaged", false},
        {"an unknown format version",
         [&] {
             TBytes b = good;
             // The expected message shows that byte 8 is read as the format version.
             b[8] = 9;
             return b;
         },
         2, "unknown replay format version 9", false},
        {"cut inside block 5",
         [&] { return TBytes(good.begin(), good.begin() + std::ptrdiff_t(BlockOffset(replay, 4) + 30)); }, 2,
         "cut short (no end mark): verified up to tick 400", true},
        {"cut before the end mark",
         [&] { return TBytes(good.begin(), good.begin() + std::ptrdiff_t(BlockOffset(replay, 7))); }, 2,
         "verified up to tick 650", true},
        {"another game version",
         [&] {
             TReplay other = replay;
             // A different game version or data digest only warns: status 0, and the game still
             // plays.
             other.header.gameVersion = "0.0.1";
             return Encode(other);
         },
         0, "recorded by Korvalen 0.0.1", true},
        {"other game data",
         [&] {
             TReplay other = replay;
             other.header.dataDigest ^= 1;
             return Encode(other);
         },
         0, "recorded with other game data", true},
    };
    for (const TCase& c : cases) {
        fs::remove(folder / "case.kvr");
        // Leftovers are removed, so the existence check sees only this case's output. The
        // "missing" case writes no file at all.
        fs::remove(folder / "case.json");
        if (std::string(c.name) != "missing") Write("case.kvr", c.make());
        const TRun run = Sim({"--replay", "case.kvr", "--verify", "--state", "case.json"});
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_TRUE(Has(run.err, c.says)) << c.name << ": " << run.err;
        EXPECT_TRUE(c.status == 0 || Has(run.err, "case.kvr")) << c.name << ": the file is named";
        EXPECT_EQ(fs::exists(folder / "case.json"), c.plays) << c.name;
    }
    // case.json here is from the last case, other game data.
    EXPECT_EQ(File("case.json"), File("recorded.json")) << "another version's replay still plays the same game";
}

TEST_F(Replay, AKilledRecordingKeepsAReplayThatVerifiesUpToItsLastWholeBlock)
{
    std::vector<std::string> args = {KORVALEN_SIM, "--start", "stage:0", "--lives", "99", "--ticks", "1000000",
                                     "--random-keys", "2", "--record", "killed.kvr"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
    pid_t pid = 0;
    // The driver is spawned directly instead of through Sim because it has to be killed while it
    // runs. chdir puts killed.kvr inside the folder, and the huge tick count keeps the run from
    // ending by itself.
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Killed once a few blocks are out, mid-run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 20 ms until the file reaches 40000 bytes, or until 60 seconds pass; the process
    // is killed either way.
    while (std::chrono::steady_clock::now() < end &&
           (!fs::exists(folder / "killed.kvr") || fs::file_size(folder / "killed.kvr") < 40000))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // SIGKILL gives the driver no chance to write an end mark. waitpid reaps the process before
    // its file is read.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const TReplay replay = ParseReplay(Bytes("killed.kvr"));
    ASSERT_FALSE(replay.ended);
    // At least one whole block of 100 ticks must have survived.
    ASSERT_GE(replay.Ticks(), 100);
    const TRun verify = Sim({"--replay", "killed.kvr", "--verify"});
    EXPECT_EQ(verify.status, 2);
    EXPECT_TRUE(Has(verify.err, "verified up to tick " + std::to_string(replay.Ticks()))) << verify.err;
    EXPECT_EQ(Sim({"--replay", "killed.kvr"}).status, 0) << "watched, a cut replay plays to its end";
}

TEST_F(Replay, AReplayBringsItsOwnStartKeysAndAnswers)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--replay", "r.kvr", "--seed", "3"}, {"--replay", "r.kvr", "--keys", "k.txt"},
          {"--verify"}, {"--replay", "r.kvr", "--record", "s.kvr"}}) {
        std::ofstream(folder / "k.txt") << "1 +Z\n";
        const TRun run = Sim(args);
        EXPECT_EQ(run.status, 2) << args.back();
    }
}

}  // namespace
