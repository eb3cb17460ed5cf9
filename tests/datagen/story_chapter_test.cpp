// The chapter format the story reader relies on: what a chapter reads as, the
// faults the generator refuses with the file and line, and the verbatim copy.
#include "DataGen.h"
#include "StoryChapter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

using namespace DataGen;
namespace fs = std::filesystem;

// Binary mode keeps every byte, line ends included, which the byte-for-byte comparison of copied
// chapters needs. A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The message of the refusal, or "" when the chapter was accepted.
std::string Refusal(const std::string& text)
{
    // Only std::runtime_error is caught, so any other exception escapes and fails the test. The
    // parsed pages are discarded.
    try {
        ParseChapter(text, "ch.txt");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    // Every expected refusal starts with "ch.txt:", so an accepted chapter's "" never matches an
    // expected prefix.
    return "";
}

TEST(StoryChapter, PagesCarryTheirPictureAndVerbatimLines)
{
    // Covers a comment before the first page, a blank line and leading spaces inside a page, a
    // bare @page, a comment inside a page, brackets and signs kept as text, and a last page of six
    // lines.
    const std::string text =
        "# a comment\n"
        "@page scene03.jpg\n"
        "目を開けた。\n"
        "\n"
        "  二行目は空白から。\n"
        "@page\n"
        "# comments and empty lines are no text\n"
        "（95％）と [記録] (Fig.1)\n"
        "@page fig1.bmp\n"
        "一\n二\n三\n四\n五\n六\n";
    const std::vector<StoryPage> pages = ParseChapter(text, "ch.txt");

    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].picture, "scene03.jpg");
    // The blank line is dropped, but the second line keeps its two leading spaces: text lines are
    // taken verbatim.
    EXPECT_EQ(pages[0].lines, (std::vector<std::string>{"目を開けた。", "  二行目は空白から。"}));
    EXPECT_EQ(pages[1].picture, "");
    EXPECT_EQ(pages[1].lines, std::vector<std::string>{"（95％）と [記録] (Fig.1)"});
    EXPECT_EQ(pages[2].picture, "fig1.bmp");
    // Six lines fill this page, so the assertion holds only while MaxPageLines is six, matching
    // the seven-line refusal below.
    EXPECT_EQ(pages[2].lines.size(), MaxPageLines);
}

TEST(StoryChapter, EveryPictureOfTheGameIsAccepted)
{
    // Each picture name gets a one-page, one-line chapter, and the empty message means it was
    // accepted.
    for (const std::string_view picture : StoryPictures)
        EXPECT_EQ(Refusal("@page " + std::string(picture) + "\nA\n"), "") << picture;
}

TEST(StoryChapter, FaultsAreRefusedWithFileAndLine)
{
    struct Case {
        const char* what;
        std::string text;
        std::string where;  // the message's start
    };
    const Case cases[] = {
        {"text before the first page", "# title\nこんにちは\n@page scene00.jpg\nA\n", "ch.txt:2: "},
        {"seven lines on a page", "@page scene00.jpg\n1\n2\n3\n4\n5\n6\n7\n", "ch.txt:8: "},
        {"a page with no lines", "@page scene00.jpg\nA\n@page\n# nothing\n@page\nB\n", "ch.txt:3: "},
        {"a last page with no lines", "@page scene00.jpg\nA\n@page fig2.bmp\n", "ch.txt:3: "},
        {"no pages at all", "# only a comment\n", "ch.txt:1: "},
        {"a picture the game does not have", "@page scene05.jpg\nA\n", "ch.txt:1: "},
        {"a picture name in capitals", "@page scene00.jpg\nA\n@page FIG1.BMP\nB\n", "ch.txt:3: "},
        {"a path instead of a name", "@page dat/scene00.jpg\nA\n", "ch.txt:1: "},
        {"two picture names", "@page scene00.jpg fig1.bmp\nA\n", "ch.txt:1: "},
        {"a first page without a picture", "@page\nA\n", "ch.txt:1: "},
        {"a misspelt directive", "@page scene00.jpg\nA\n@pages\nB\n", "ch.txt:3: "},
        {"a text line beginning with @", "@page scene00.jpg\n@ECHO\n", "ch.txt:2: "},
        {"CR LF line ends", "@page scene00.jpg\r\nA\r\n", "ch.txt:1: "},
        {"bytes that are not UTF-8", "@page scene00.jpg\nA\n\x82\xa0\n", "ch.txt:3: "},
        {"a UTF-8 surrogate", "@page scene00.jpg\n\xed\xa0\x80\n", "ch.txt:2: "},
    };
    for (const Case& c : cases) {
        const std::string message = Refusal(c.text);
        // Only the "file:line: " prefix is compared; the wording after it is free. The full
        // message is printed on failure.
        EXPECT_EQ(message.substr(0, c.where.size()), c.where) << c.what << ": \"" << message << "\"";
    }
}

std::string ChapterName(std::string_view edition, int n)
{
    // For example, ("en", 9) gives "story/en/chapter9.txt". This relative path is used both for
    // writing under the assets folder and for reading under the output folder.
    return "story/" + std::string(edition) + "/chapter" + std::to_string(n) + ".txt";
}

// A full set of chapters in every edition, each one page long, in an assets
// folder of the test's own.
void WriteChapters(const TTempFolder& assets)
{
    // Every chapter is one page showing scene00.jpg with a single line such as "en3". The editions
    // differ in text but share their shape, and WriteStory compares that shape.
    for (const std::string_view edition : StoryEditions)
        for (int n = 0; n < StoryChapters; ++n)
            assets.Write(ChapterName(edition, n), "# chapter " + std::to_string(n) + "\n@page scene00.jpg\n" +
                                                      std::string(edition) + std::to_string(n) + "\n");
}

TEST(WriteStory, CopiesEveryChapterOfEveryEditionByteForByte)
{
    // Separate folders, so each copy is read from the output and not from its source.
    const TTempFolder assets, out;
    WriteChapters(assets);
    WriteStory({assets.Path(), out.Path()});
    for (const std::string_view edition : StoryEditions)
        for (int n = 0; n < StoryChapters; ++n) {
            const std::string name = ChapterName(edition, n);
            EXPECT_EQ(ReadAll(out / name), ReadAll(assets / name)) << name;
        }
}

TEST(WriteStory, RefusesATranslationThatStraysFromTheOriginalsShape)
{
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    // Each text differs from the other editions' chapter 4 in exactly one respect: the page count,
    // the line count of page 0, or the picture.
    const Case cases[] = {
        {"a page more", "@page scene00.jpg\nA\n@page\nB\n", "2 pages, the original has 1"},
        {"a line more", "@page scene00.jpg\nA\nB\n", "page 0 has 2 lines, the original 1"},
        {"another picture", "@page scene01.jpg\nA\n", "page 0 shows \"scene01.jpg\", the original \"scene00.jpg\""},
    };
    for (const Case& c : cases) {
        // Fresh folders for each case, so no stray file from an earlier case remains.
        const TTempFolder assets, out;
        WriteChapters(assets);
        // Write returns the full path, and the refusal must name that path.
        const fs::path stray = assets.Write(ChapterName(StoryEditions.back(), 4), c.text);
        try {
            WriteStory({assets.Path(), out.Path()});
            // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining cases.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(stray.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(WriteStory, RefusesABrokenChapterNamingItsFileAndLine)
{
    const TTempFolder assets, out;
    WriteChapters(assets);
    const fs::path broken = assets.Write(ChapterName("ja", 7), "@page scene00.jpg\nA\n@page scene9.jpg\nB\n");
    try {
        WriteStory({assets.Path(), out.Path()});
        FAIL() << "a chapter naming a missing picture was accepted";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 equals 0 only when the message starts with the path followed by
        // ":3: ".
        EXPECT_EQ(std::string(e.what()).rfind(broken.string() + ":3: ", 0), 0u) << e.what();
    }
}

TEST(WriteStory, RefusesAMissingChapter)
{
    const TTempFolder assets, out;
    WriteChapters(assets);
    // Removing a single chapter of a single edition is enough for a refusal.
    fs::remove(assets / ChapterName("en", 9));
    EXPECT_THROW(WriteStory({assets.Path(), out.Path()}), std::runtime_error);
}

TEST(WriteStory, TheGamesChaptersPassTheCheck)
{
    const TTempFolder out;
    // Runs the check on the game's real chapters.
    EXPECT_NO_THROW(WriteStory({KORVALEN_ASSETS_DIR, out.Path()}));
}

}  // namespace
