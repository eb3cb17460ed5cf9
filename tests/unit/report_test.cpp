// The battle record: what a game's entry says, when nothing is written, the
// lines that are not records, and every way the file can fail without the
// game stopping or the earlier entries changing.
#include "platform/Folders.h"
#include "platform/TextCodec.h"
#include "runtime/UnitMain.h"
#include "runtime/UnitReport.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Converts a UTF-8 literal into the CP932 bytes the report file holds.
std::string Cp932(const std::string& utf8) { return Platform::Utf8ToCp932(utf8); }

// Each test has its own temporary folder, where the report file is read and planted.
class Report : public ::testing::Test {
protected:
    TTempFolder folder;
    std::unique_ptr<TInFolder> in;
    void SetUp() override
    {
        in = std::make_unique<TInFolder>(folder.Path());
        // The C locale fixes the form of the stamp's date and time, so that Stamp can match it.
        setenv("LC_ALL", "C", 1);
        GameOver = false;
    }
    void TearDown() override
    {
        // Resets the player folder that one test sets, before leaving the temporary folder.
        Platform::UsePlayerFolder("");
        in.reset();
    }

    static void Game(std::int32_t stage, std::int32_t score)
    {
        StageNo = stage;
        Score = score;
    }
    std::string Bytes() const
    {
        // Reads the raw bytes, which come out empty when the file is missing.
        std::ifstream file(folder / "レポート.txt", std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // The file's lines as UTF-8, without their CR LF.
    std::vector<std::string> Lines() const
    {
        const std::string text = Platform::Cp932ToUtf8(Bytes());
        std::vector<std::string> lines;
        std::size_t at = 0;
        // Splits on CR LF; any tail that is left without one fails the expectation below.
        for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(text.substr(at, end - at));
        EXPECT_EQ(at, text.size()) << "every line ends in CR LF";
        return lines;
    }
    void Plant(const std::string& cp932) const { folder.Write("レポート.txt", cp932); }
    // The lines written after the planted ones.
    std::vector<std::string> NewLines(std::size_t planted) const
    {
        const std::vector<std::string> lines = Lines();
        // Skips the first planted lines and returns only the lines that WriteReport appended.
        return std::vector<std::string>(lines.begin() + std::ptrdiff_t(planted), lines.end());
    }
};

// Matches a bracketed "dd/dd/dd dd:dd:dd" stamp line.
const std::regex Stamp(R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\])");

TEST_F(Report, TheFirstGameIsRecordedUnderTheHeader)
{
    Game(0, 0);
    WriteReport(false);
    const std::vector<std::string> lines = Lines();
    // A new file gets the header, a blank line, the stamp and the entry: four lines.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "コルヴァレン★たたかいのきろく");
    EXPECT_EQ(lines[1], "");
    EXPECT_TRUE(std::regex_match(lines[2], Stamp)) << lines[2] << ": the C locale's %x %X";
    EXPECT_EQ(lines[3], "Stage0: 0点") << "stage 0 is not new and 0 points are not a high score";
}

TEST_F(Report, TheFirstEntryOfAGameLostInStageThree)
{
    Game(3, 1234);
    WriteReport(false);
    const std::vector<std::string> lines = Lines();
    // The header, blank and stamp lines, then the new-stage line, the high-score line and the
    // entry make six.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], "新ステージに到達！");
    EXPECT_EQ(lines[4], "ハイスコアがでたよ！");
    EXPECT_EQ(lines[5], "Stage3: 1234点");
}

TEST_F(Report, NothingNewMeansNothingWritten)
{
    // The planted file already has stage 5 at 3000 points, with "[x]" in the stamp's place.
    Plant(Cp932("コルヴァレン★たたかいのきろく\r\n\r\n[x]\r\nStage5: 3000点\r\n"));
    const std::string before = Bytes();
    Game(5, 3000);
    WriteReport(false);
    EXPECT_EQ(Bytes(), before) << "byte for byte as it was";
    // One point more is a high score, and the file gains a blank line, a stamp, the high-score
    // line and the entry, while the old bytes stay a prefix.
    Game(5, 3001);
    WriteReport(false);
    const std::vector<std::string> added = NewLines(4);
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[0], "");
    EXPECT_EQ(added[2], "ハイスコアがでたよ！") << "only the high score is new";
    EXPECT_EQ(added[3], "Stage5: 3001点");
    EXPECT_EQ(Bytes().substr(0, before.size()), before);
}

TEST_F(Report, AClearIsCongratulatedOnceEver)
{
    // Stage 8 at 9000 points is the best before the first clear.
    Plant(Cp932("Stage8: 9000点\r\n"));
    Game(9, 100);
    WriteReport(true);
    std::vector<std::string> added = NewLines(1);
    ASSERT_EQ(added.size(), 4u);
    // The first clear gets the congratulation line even though 100 points is no high score.
    EXPECT_EQ(added[2], "クリアおめでとう！！") << "and no new-stage line beside it";
    EXPECT_EQ(added[3], "StageClear: 100点");
    const std::string before = Bytes();
    // 9000 only equals the planted best, so nothing is new.
    Game(9, 9000);
    WriteReport(true);
    EXPECT_EQ(Bytes(), before) << "a later clear is new only with a higher score";
    Game(9, 9001);
    WriteReport(true);
    // One planted line plus the four lines of the first clear are skipped.
    added = NewLines(5);
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[2], "ハイスコアがでたよ！");
    EXPECT_EQ(added[3], "StageClear: 9001点");
}

TEST_F(Report, TheFirstTimeInTheAnotherStage)
{
    // Even after a clear, stage 10 is new the first time and gets its own line.
    Plant(Cp932("StageClear: 5000点\r\n"));
    Game(10, 200);
    WriteReport(false);
    const std::vector<std::string> added = NewLines(1);
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[2], "あなたはかの領域に足を踏み入れた……！！");
    EXPECT_EQ(added[3], "StageAnother: 200点");
}

TEST_F(Report, LinesThatAreNotRecordsChangeNothing)
{
    // Every line here carries more points than the game's 20; if any were taken as a record, 20
    // would be no high score and the count below would fail.
    const char* notRecords[] = {
        "Stage10: 99999点", "Stagex: 99999点", "Stage3: 99999", "Stage3 99999点", "Stage3: 99999点x",
        "Stage3: 9a9点", "Stage3: 99999999999点", "Stage3: a: b: c: d: e: f: g: h: i: 99999点",
        "stage3: 99999点", "Stage3: -5点",
    };
    std::string planted;
    for (const char* line : notRecords) planted += Cp932(line) + "\r\n";
    // Ten fields at most: this one is a record.
    planted += Cp932("Stage2: 10点: 2: 3: 4: 5: 6: 7: 8: 9") + "\r\n";
    // The planted Stage2 line counts, so stage 3 is a new stage and 20 beats its 10 points.
    Plant(planted);
    Game(3, 20);
    WriteReport(false);
    const std::vector<std::string> added = NewLines(std::size(notRecords) + 1);
    // The five added lines are a blank line, the stamp, the new-stage line, the high-score line
    // and the entry.
    ASSERT_EQ(added.size(), 5u) << "stage 3 is new over Stage2, and 20 points over 10";
    EXPECT_EQ(added[2], "新ステージに到達！");
    EXPECT_EQ(added[3], "ハイスコアがでたよ！");
}

TEST(ReportFields, LabelsLevelsAndPoints)
{
    // Only "Stage" followed by a single digit 0–9 gives a level; a second digit, a leading zero, a
    // wrong case or a trailing space gives -1.
    for (std::int32_t n = 0; n <= 9; ++n) EXPECT_EQ(StageLevelOf("Stage" + std::to_string(n)), n);
    for (const char* label : {"Stage", "Stage10", "Stage01", "StageClear", "stage3", "Stage3 "})
        EXPECT_EQ(StageLevelOf(label), -1) << label;
    const std::string ten = Platform::Utf8ToCp932("点");
    // The points must be decimal digits followed by the CP932 bytes of "点"; without that suffix,
    // or without digits, the result is -1.
    EXPECT_EQ(PointsOf("1234" + ten), 1234);
    EXPECT_EQ(PointsOf("0" + ten), 0);
    EXPECT_EQ(PointsOf(ten), -1);
    EXPECT_EQ(PointsOf("1234"), -1);
    // The bytes of "点" as the trail of another character and an underscore: not "点".
    EXPECT_EQ(PointsOf("12\x88\x93\x5F"), -1);
    // With a clear, stage 10 is labelled StageAnother and any other stage StageClear; without one
    // the label is Stage and the number.
    StageNo = 10;
    EXPECT_EQ(RecordLabel(true), "StageAnother");
    StageNo = 9;
    EXPECT_EQ(RecordLabel(true), "StageClear");
    EXPECT_EQ(RecordLabel(false), "Stage9");
}

TEST_F(Report, AFolderInThePlaceOfTheFileIsReportedAndTheGameGoesOn)
{
    // A folder under the report's name makes the file unwritable, yet WriteReport returns and
    // names the file on standard error.
    fs::create_directory(folder / "レポート.txt");
    Game(4, 500);
    testing::internal::CaptureStderr();
    WriteReport(false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("レポート.txt"), std::string::npos) << err;
    // The folder itself is left in place.
    EXPECT_TRUE(fs::is_directory(folder / "レポート.txt"));
}

TEST_F(Report, AFailedAppendLeavesTheFileExactlyAsItWas)
{
    // Long enough that the limit below leaves room for the captured message.
    std::string planted;
    // 200 planted lines make a file far larger than the 8 bytes of room allowed below.
    for (int i = 0; i < 200; ++i) planted += Cp932("Stage1: 10点\r\n");
    Plant(planted);
    const std::string before = Bytes();
    Game(6, 600);
    // The file may grow by a few bytes only: the write starts, then fails.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = before.size() + 8;
    setrlimit(RLIMIT_FSIZE, &small);
    testing::internal::CaptureStderr();
    WriteReport(false);
    const std::string err = testing::internal::GetCapturedStderr();
    // The limit and the signal are restored before checking, so that later writes by this process
    // are not capped.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    // Despite the failed write, the file must be byte for byte as before, and the message must say
    // so.
    EXPECT_EQ(Bytes(), before) << "no partial entry";
    EXPECT_NE(err.find("left as it was"), std::string::npos) << err;
}

TEST_F(Report, AFailedCreationLeavesNoFile)
{
    Game(6, 600);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Ten bytes cannot hold even the header, so creating the file fails and no file may remain.
    small.rlim_cur = 10;
    setrlimit(RLIMIT_FSIZE, &small);
    testing::internal::CaptureStderr();
    WriteReport(false);
    testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(fs::exists(folder / "レポート.txt"));
}

TEST_F(Report, ATornLastLineIsEndedBeforeTheNewEntry)
{
    // The last planted line has no CR LF.
    Plant(Cp932("Stage1: 10点\r\nStage2: 2"));
    Game(3, 50);
    testing::internal::CaptureStderr();
    WriteReport(false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("middle of a line"), std::string::npos) << err;
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    // The torn line is ended with CR LF before the blank line that opens the new entry.
    EXPECT_EQ(lines[1], "Stage2: 2") << "the torn line is kept and ended";
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines.back(), "Stage3: 50点");
}

TEST_F(Report, BytesThatAreNotShiftJisAreReportedAndSkipped)
{
    // The first line is not valid Shift-JIS, yet the Stage7 line after it must still be read.
    Plant(std::string("\xFF\xFE garbage\r\n") + Cp932("Stage7: 700点") + "\r\n");
    Game(7, 800);
    testing::internal::CaptureStderr();
    WriteReport(false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not Shift-JIS"), std::string::npos) << err;
    const std::string bytes = Bytes();
    EXPECT_NE(bytes.find(Cp932("Stage7: 800点")), std::string::npos) << "a higher score is still recorded";
    // Because the stage 7 line was still read, 800 points counts as a high score but stage 7 is
    // not new.
    EXPECT_EQ(bytes.find(Cp932("新ステージに到達！")), std::string::npos) << "stage 7 was reached before";
}

TEST_F(Report, TheRecordGoesToThePlayersFolderNeverTheCurrentOne)
{
    // A player folder nested inside the temporary folder is used, to show that nothing is written
    // in the current folder.
    const fs::path player = folder / "home/.local/share/korvalen";
    Platform::UsePlayerFolder(player.string());
    Game(2, 300);
    WriteReport(false);
    EXPECT_TRUE(fs::is_regular_file(player / "レポート.txt"));
    EXPECT_FALSE(fs::exists(folder / "レポート.txt"));
}

// The points of every record line, in the file's order.
std::vector<int> RecordedScores(const std::vector<std::string>& lines)
{
    std::vector<int> scores;
    for (const std::string& line : lines)
        if (line.starts_with("Stage0: ")) scores.push_back(std::stoi(line.substr(8)));
    return scores;
}

// Eight games lost in stage 0 at the same moment, with 1001 to 1008 points:
// each entry is written only if its score beats every entry already there, so
// the new entries' scores rise. Every other round starts with no file (one
// header however the games race to create it); the others with a long record
// of 1000 points, whose scan keeps each game busy long enough for the others
// to catch up with it.
TEST_F(Report, GamesEndingAtOnceRecordOnlyWhatIsNewWhenTheirEntryIsWritten)
{
    constexpr int Rounds = 6;
    // 20000 planted lines make each game's scan long enough for the others to overlap with it.
    constexpr std::size_t OldRecords = 20000;
    std::string oldRecords = Cp932("コルヴァレン★たたかいのきろく\r\n");
    for (std::size_t i = 0; i < OldRecords; ++i) oldRecords += Cp932("Stage0: 1000点\r\n");
    for (int round = 0; round < Rounds; ++round) {
        const bool planted = round % 2 == 1;
        // Every round starts from no file; odd rounds then plant the long record.
        fs::remove(folder / "レポート.txt");
        if (planted) Plant(oldRecords);
        int start[2];
        // All eight children block on reading the pipe, and closing every write end releases them
        // together.
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> games;
        for (int score = 1001; score <= 1008; ++score) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // The child closes its copy of the write end; otherwise the read would never see
                // end of file.
                close(start[1]);
                char go = 0;
                // Every game waits here until the parent lets all go at once.
                if (read(start[0], &go, 1) < 0) _exit(3);
                Game(0, score);
                WriteReport(false);
                // _exit ends the child without running the test framework's or the process's exit
                // handlers.
                _exit(0);
            }
            games.push_back(pid);
        }
        // Closing both ends in the parent drops the last write end, and every child's read returns
        // at once.
        close(start[0]);
        close(start[1]);
        // Each game must exit with status 0 within 30 seconds.
        for (const pid_t game : games) EXPECT_EQ(WaitBounded(game, std::chrono::seconds(30)), 0);
        const std::vector<std::string> lines = Lines();
        ASSERT_FALSE(lines.empty());
        // Even when the games race to create the file, it holds one header.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "コルヴァレン★たたかいのきろく"), 1) << "round " << round;
        std::vector<int> scores = RecordedScores(lines);
        ASSERT_GT(scores.size(), planted ? OldRecords : 0);
        // The planted 1000-point entries are dropped, so only this round's entries are checked.
        scores.erase(scores.begin(), scores.begin() + std::ptrdiff_t(planted ? OldRecords : 0));
        // Each new entry must beat the one before, because an entry is written only when it beats
        // every score already in the file.
        for (std::size_t i = 1; i < scores.size(); ++i)
            EXPECT_GT(scores[i], scores[i - 1]) << "round " << round << ": entry " << i << " was no new high score";
        EXPECT_EQ(scores.back(), 1008) << "the best game is always recorded";
    }
}

}  // namespace
