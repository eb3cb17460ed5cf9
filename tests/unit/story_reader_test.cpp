// The story reader: chapters in their page format, the line-by-line reveal,
// page turning with Z, leaving with the confirm key, the question before the
// Another stage, and pictures with their darkened margins.
#include "chara/UnitMine.h"
#include "chara/UnitPools.h"
#include "game/GameScene.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/Keys.h"
#include "runtime/MyRandom.h"
#include "runtime/MyTime.h"
#include "runtime/UnitMain.h"
#include "stage/UnitEdition.h"
#include "stage/UnitReadStory.h"
#include "stage/UnitStory.h"
#include "support/GameRuntime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(ChapterFormat, PagesPicturesAndLines)
{
    // Comment lines, a blank line, CRLF endings and a picture name with spaces around it; three
    // @page lines give three pages, and a bare @page has no picture.
    const TChapter chapter = ParseChapter(
        "# a comment\n@page scene01.jpg\n一つ目\n二つ目\n\n@page\r\n三つ目\r\n@page  fig2.bmp \n四\n", "ch.txt");
    ASSERT_EQ(chapter.size(), 3u);
    EXPECT_EQ(chapter[0].picture, "scene01.jpg");
    EXPECT_EQ(chapter[0].lines, (std::vector<std::string>{"一つ目", "二つ目"}));
    EXPECT_EQ(chapter[1].picture, "");
    EXPECT_EQ(chapter[1].lines, std::vector<std::string>{"三つ目"});
    EXPECT_EQ(chapter[2].picture, "fig2.bmp");
}

TEST(ChapterFormat, LinesHoldAnyUnicodeText)
{
    // Characters taking two, three and four bytes, up to the highest code point, are read back
    // unchanged.
    const TChapter chapter = ParseChapter("@page\nA \u00E9 \u884C \U0001D11E \U0010FFFF\n", "ch.txt");
    ASSERT_EQ(chapter.size(), 1u);
    EXPECT_EQ(chapter[0].lines.at(0), "A \u00E9 \u884C \U0001D11E \U0010FFFF");
}

TEST(ChapterFormat, FaultsNameTheFileAndLine)
{
    struct TCase {
        const char* text;
        const char* says;
    };
    // Text before the first page, a seventh line on a page, an empty page, no pages at all, and
    // malformed UTF-8, including in a comment line, each give their own fault.
    const TCase cases[] = {
        {"行\n@page\n行\n", "line 1: text before the first @page"},
        {"@page\n1\n2\n3\n4\n5\n6\n7\n", "line 8: a page holds six lines at most"},
        {"@page\n@page\n行\n", "a page without lines"},
        {"# nothing\n", "no pages"},
        {"@page\n行\n\x93\x5F\n", "line 3: not UTF-8 text"},
        {"@page\n\x80\n", "line 2: not UTF-8 text"},
        {"@page\n\xE8\xA1\n", "line 2: not UTF-8 text"},
        {"@page\n\xC0\xAF\n", "line 2: not UTF-8 text"},
        {"@page\n\xED\xA0\x80\n", "line 2: not UTF-8 text"},
        {"@page\n\xF4\x90\x80\x80\n", "line 2: not UTF-8 text"},
        {"# \xFF\n@page\n行\n", "line 1: not UTF-8 text"},
    };
    // Each case must throw ELoadError naming both the given path and its fault; a case that parses
    // fails with the text it expected.
    for (const TCase& c : cases) {
        try {
            ParseChapter(c.text, "dat/story/ja/chapter3.txt");
            ADD_FAILURE() << c.says;
        } catch (const ELoadError& e) {
            EXPECT_NE(std::string(e.what()).find("dat/story/ja/chapter3.txt"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

class StoryReader : public ::testing::Test {
protected:
    TGameRuntime runtime;
    void Enter(std::int32_t chapter)
    {
        NewGame(chapter);
        // NewGame picks the chapter and EnterStory opens it.
        EnterStory();
    }
    // Lit pixels of a window rectangle.
    std::int32_t Lit(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
    {
        std::int32_t n = 0;
        for (std::int32_t y = top; y < bottom; ++y)
            for (std::int32_t x = left; x < right; ++x) n += !(runtime.Form().Client().Row(y)[x] == TPixel{});
        return n;
    }
    bool NextPrompt() { return Lit(0, 388, 100, 400) > 0; }
    bool BottomPrompt() { return Lit(0, 402, 416, 416) > 0; }
    // The tick (from 1) in which "Next: Z" first shows.
    std::int32_t TickOfNextPrompt(std::int32_t limit)
    {
        for (std::int32_t tick = 1; tick <= limit; ++tick) {
            runtime.Tick();
            if (NextPrompt()) return tick;
        }
        return 0;
    }
};

TEST_F(StoryReader, LinesTakeSixTicksEachAndEmptySlotsAreSkipped)
{
    Enter(0);  // page 0: two lines
    // Six ticks per line: the page's two lines are shown after 12 ticks.
    for (int tick = 1; tick <= 12; ++tick) runtime.Tick();
    EXPECT_EQ(LinesShown, 2);
    EXPECT_FALSE(NextPrompt());
    // The 13th tick passes over the four empty slots at once and shows the prompt.
    runtime.Tick();
    EXPECT_EQ(LinesShown, 6) << "the four empty slots go at once";
    EXPECT_TRUE(NextPrompt()) << "tick 13";

    // Z held for one tick turns the page; PageNo counts from 1, so 2 is the chapter's second page.
    runtime.Press(VK::Z);
    runtime.Tick();
    runtime.Release(VK::Z);
    EXPECT_EQ(PageNo, 2) << "page 1: six lines";
    // Six lines at six ticks take 36 ticks; the tick that turned the page counts as the first, so
    // the prompt shows on the 35th tick after it.
    EXPECT_EQ(TickOfNextPrompt(40), 35) << "36 ticks counting the one that turned the page";

    // A page whose first slot is empty starts on its second line.
    ClearPage();
    // Only slot 1 is filled, so the reveal has to skip slot 0 to reach it.
    PageLines[1] = Story[0][0].lines[0];
    runtime.Tick();
    EXPECT_EQ(LinesShown, 1);
    EXPECT_EQ(LineFade, 51);
}

TEST_F(StoryReader, LinesStartWithinTheirRandomMarginAndRevealAsGhosts)
{
    std::vector<std::int32_t> asked;
    // Answers 0, 1, 2 and so on in the order of the draws, so each line's position shows which
    // draw it came from.
    SetRandomSource([&](std::int32_t n) {
        asked.push_back(n);
        return std::int32_t(asked.size()) - 1;
    });
    Enter(0);
    SetRandomSource(nullptr);
    // The last six draws all have a range of 40, one for each line slot.
    EXPECT_EQ(std::vector<std::int32_t>(asked.end() - 6, asked.end()), std::vector<std::int32_t>(6, 40));
    // Each line's x is 60 plus its draw's answer, so it lies from 60 to 99.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(LineX[i], 60 + std::int32_t(asked.size()) - 6 + std::int32_t(i));
    runtime.Tick();
    // At fade 0 the ghosts are black; a tick later they spread 68 pixels either side of the line.
    runtime.Tick();
    const std::int32_t x = LineX[0];
    EXPECT_GT(Lit(x - 68, 260, x - 40, 272), 0) << "a dim ghost far to the left";
}

TEST_F(StoryReader, HoldingZTurnsEveryFullPageButNeverPastTheLast)
{
    Enter(0);
    runtime.Press(VK::Z);
    // Z stays held throughout: pages turn only once full, and the reveal stops at the third and
    // last page.
    for (int tick = 0; tick < 200; ++tick) runtime.Tick();
    EXPECT_TRUE(ChapterEnd);
    EXPECT_EQ(PageNo, 3) << "three pages";
    EXPECT_FALSE(NextPrompt()) << "no more pages to turn";
    EXPECT_TRUE(BottomPrompt()) << "Push SPACE or ENTER to go to the next stage.";
    // The reader stays in the story's tick until the confirm key is pressed.
    EXPECT_EQ(TickSlots.at(1).Callback, StoryTick);
}

TEST_F(StoryReader, ConfirmLeavesForTheNextStageWithTheImagesFreed)
{
    Enter(3);
    // Two ticks into chapter 3, before its page is fully shown, Space is pressed.
    runtime.Tick(2);
    runtime.Press(VK::Space);
    const std::uint32_t shown = Headless::PresentCount();
    // In this one tick the reader hands slot 1 to the game's tick for stage 4, frees both images
    // to width 0 and presents no frame.
    runtime.Tick();
    EXPECT_EQ(TickSlots.at(1).Callback, GameTick);
    EXPECT_EQ(StageNo, 4);
    EXPECT_EQ(StoryCanvas->Width(), 0);
    EXPECT_EQ(PictureBuffer->Width(), 0);
    EXPECT_EQ(Headless::PresentCount(), shown);
}

TEST_F(StoryReader, TheEndingAsksOnlyAStrongPlayerAndOnlyYesGoesOn)
{
    struct TCase {
        std::int32_t lives, score;
        bool asked;
        std::int32_t answer;
        bool goesOn;
    };
    // The cases sit on the threshold: one ship, even with 9000 points, or 2499 points, even with
    // five ships, is not asked; two ships with 2500 points are.
    const TCase cases[] = {
        {1, 9000, false, 0, false},
        {5, 2499, false, 0, false},
        {2, 2500, true, Application::IDNO, false},
        {2, 2500, true, Application::IDYES, true},
    };
    for (const TCase& c : cases) {
        Enter(9);
        Mine->lives = c.lives;
        Score = c.score;
        // The answer is queued before the key press, so it is ready when the box is shown.
        Headless::AnswerMessageBox(c.answer);
        const std::uint32_t boxes = Headless::MessageBoxCount();
        runtime.Press(VK::Return);
        runtime.Tick();
        runtime.Release(VK::Return);
        EXPECT_EQ(Headless::MessageBoxCount() - boxes, c.asked ? 1u : 0u) << c.lives << " ships, " << c.score;
        if (c.asked) {
            EXPECT_EQ(Headless::LastMessageBoxText(), "アナザーに行きます。よろしいですか？");
            EXPECT_EQ(Headless::LastMessageBoxCaption(), "Korvalen");
        }
        EXPECT_EQ(TickSlots.at(1).Callback, c.goesOn ? GameTick : StoryTick);
        if (c.goesOn) {
            EXPECT_EQ(StageNo, 10);
        }
        // When no question was asked, the queued answer is still pending; this dummy box takes it
        // so it cannot answer a box in the next case.
        if (!c.asked) (void)Application::MessageBox("", "", Application::MB_OK);  // takes the unused answer
    }
}

TEST_F(StoryReader, TheEndingShowsEndAndNeverTheSkipPrompt)
{
    Enter(9);
    for (int tick = 0; tick < 10; ++tick) {
        runtime.Tick();
        EXPECT_FALSE(BottomPrompt()) << "no \"Skip\" in the ending";
    }
    runtime.Press(VK::Z);
    // Z is held until the last page, where the bottom line shows only the short closing text.
    runtime.Tick(100);
    EXPECT_TRUE(ChapterEnd);
    EXPECT_GT(Lit(0, 402, 40, 416), 0) << "\"End.\"";
    EXPECT_EQ(Lit(40, 402, 416, 416), 0) << "and nothing longer";
}

TEST_F(StoryReader, PicturesAreCentredWithMarginsFadingIntoBlack)
{
    Enter(1);
    // A 16-pixel-wide picture with a 40-pixel margin on each side, 96 wide in all.
    ASSERT_EQ(PictureBuffer->Width(), 16 + 80) << "a 16-pixel picture and its two margins";
    ASSERT_EQ(PictureBuffer->Height(), 8);
    const TPixel red = PictureBuffer->Row(2)[40];
    EXPECT_GT(red.r, 240);
    // The margin column beside the picture's edge is that edge pixel darkened once; the outermost
    // columns have faded to black.
    EXPECT_EQ(PictureBuffer->Row(2)[39], Darken89(red));
    for (std::int32_t x = 0; x < 7; ++x) EXPECT_EQ(PictureBuffer->Row(2)[x], TPixel{}) << "column " << x;
    // Worked values: 255 becomes 226, 9 becomes 8 and 0 stays 0.
    EXPECT_EQ(Darken89(MakeTriple(255, 9, 0)), MakeTriple(226, 8, 0));
    runtime.Tick();
    // The 96-wide buffer is centred in the 416-wide window, starting at x 160; window row 32 is
    // buffer row 2, since its top is at y 30.
    EXPECT_GT(runtime.Form().Client().Row(32)[(416 - 96) / 2 + 41].r, 200) << "drawn with its top at y 30";
}

TEST_F(StoryReader, EveryChapterOpensWithItsOwnPictureAndFiguresAreBitmaps)
{
    Enter(9);
    runtime.Press(VK::Z);
    // Fourteen ticks with Z held reach page 1, whose figure is 20 pixels wide.
    runtime.Tick(14);
    EXPECT_EQ(PictureBuffer->Width(), 20 + 80) << "page 1 loads the figure";
    EXPECT_GT(PictureBuffer->Row(5)[45].g, 150);
    runtime.Tick(20);
    EXPECT_EQ(PictureBuffer->Width(), 16 + 80) << "page 2 brings a scene back";
    // A capital extension makes the file be read as a bitmap, which fails with ELoadError.
    EXPECT_THROW(ShowPicture("scene00.JPG"), ELoadError) << "capitals: read as a bitmap file";
}

// The English edition: its own chapters and figures, the shared scenes, and
// the question before the Another stage in English.
TEST_F(StoryReader, TheEnglishEditionReadsItsOwnChaptersFiguresAndQuestion)
{
    // The edition is switched and the story reloaded; both are put back at the end so that later
    // tests read the Japanese text.
    StoryEdition = TEdition::English;
    LoadStory();
    Enter(9);
    EXPECT_EQ(Story[9][1].lines.at(0), "The diagram (Fig.4)");
    // After seven ticks the first line is in place.
    runtime.Tick(7);
    EXPECT_EQ(PageLines[0], "Closing");
    runtime.Press(VK::Z);
    runtime.Tick();
    runtime.Release(VK::Z);
    EXPECT_EQ(PictureBuffer->Width(), 20 + 80) << "page 1 loads the figure";
    EXPECT_GT(PictureBuffer->Row(5)[45].b, 150) << "the English edition's own figure";
    Mine->lives = 2;
    Score = 2500;
    Headless::AnswerMessageBox(Application::IDNO);
    runtime.Press(VK::Return);
    runtime.Tick();
    runtime.Release(VK::Return);
    EXPECT_EQ(Headless::LastMessageBoxText(), "You are going on to Another. Are you sure?");
    EXPECT_EQ(Headless::LastMessageBoxCaption(), "Korvalen");
    StoryEdition = TEdition::Japanese;
    LoadStory();
    EXPECT_EQ(Story[9][1].lines.at(0), "図の説明(Fig.4)");
}

TEST(StoryEditions, LangOrTheLocaleChoosesTheEdition)
{
    constexpr auto Ja = TEdition::Japanese;
    constexpr auto En = TEdition::English;
    struct TCase {
        std::optional<TEdition> lang;
        TLocaleVars locale;
        TEdition edition;
    };
    // LC_ALL comes before LC_MESSAGES, which comes before LANG; an empty variable counts as not
    // set; only a value starting with lowercase "ja" chooses Japanese; a given edition overrides
    // the locale.
    const TCase cases[] = {
        {std::nullopt, {nullptr, nullptr, nullptr}, En},                     // nothing set
        {std::nullopt, {nullptr, nullptr, "ja_JP.UTF-8"}, Ja},               // LANG alone
        {std::nullopt, {nullptr, nullptr, "en_GB.UTF-8"}, En},
        {std::nullopt, {nullptr, nullptr, "C"}, En},                         // anything else
        {std::nullopt, {nullptr, "ja_JP.UTF-8", "en_US.UTF-8"}, Ja},         // LC_MESSAGES before LANG
        {std::nullopt, {"en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8"}, En},   // LC_ALL before both
        {std::nullopt, {"ja", nullptr, nullptr}, Ja},
        {std::nullopt, {"", "", "ja_JP.eucJP"}, Ja},                         // empty counts as not set
        {std::nullopt, {"", "de_DE.UTF-8", "ja_JP.UTF-8"}, En},
        {std::nullopt, {"JA_JP", nullptr, nullptr}, En},                     // "ja", as written
        {En, {"ja_JP.UTF-8", nullptr, nullptr}, En},                         // --lang wins
        {Ja, {nullptr, nullptr, "en_US.UTF-8"}, Ja},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ChooseEdition(c.lang, c.locale), c.edition)
            << (c.locale.lcAll ? c.locale.lcAll : "-") << " / " << (c.locale.lcMessages ? c.locale.lcMessages : "-")
            << " / " << (c.locale.lang ? c.locale.lang : "-");
    EXPECT_EQ(EditionNamed("ja"), Ja);
    EXPECT_EQ(EditionNamed("en"), En);
    // EditionNamed takes only the exact names "ja" and "en".
    for (const char* other : {"", "jp", "JA", "en_US", "english"}) EXPECT_EQ(EditionNamed(other), std::nullopt) << other;
}

TEST_F(StoryReader, AStageClearLeadsToItsChapterAndOnlyTheLastIsRecordedFirst)
{
    for (std::int32_t stage : {4, 9}) {
        NewGame(stage);
        // The clear starts, and a single tick then opens the chapter that follows the stage.
        BeginStageClear();
        ClearCount = 0;
        runtime.Tick();
        EXPECT_EQ(TickSlots.at(1).Callback, StoryTick) << "stage " << stage;
        EXPECT_EQ(PageNo, 1) << "its chapter's first page";
        // The report file in the runtime folder is written only after the clear of stage 9.
        EXPECT_EQ(std::filesystem::exists(runtime.Folder() / "レポート.txt"), stage == 9) << "stage " << stage;
    }
}

}  // namespace
