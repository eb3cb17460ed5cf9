// The generated story chapters of both editions, read as the story reader
// reads them: the shape of every chapter (the English edition's the same as
// the Japanese), the forms each edition's text carries, every line measured
// with the game's own text code, and every picture loaded with the game's loader.
#include "graphics/MyImage.h"
#include "platform/Fonts.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Kept separate from the game's page type: the test reads the files by its own rules.
struct TPage {
    std::string picture;
    std::vector<std::string> lines;
};
using TChapter = std::vector<TPage>;

struct TChapterShape {
    std::vector<std::size_t> linesPerPage;
    std::size_t longestLine;  // in characters, in the Japanese edition
    // Maps a page's index within the chapter to its picture file; pages without a picture are
    // absent.
    std::map<std::size_t, std::string> pictures;  // page: file
};

enum class TEdition { Japanese, English };
constexpr std::array<TEdition, 2> Editions{TEdition::Japanese, TEdition::English};
std::string Folder(TEdition edition) { return edition == TEdition::Japanese ? "ja" : "en"; }

// Ten chapters whose page and line counts sum to the 124 pages and 390 lines checked below; for
// example chapter 0 has 12 pages and pictures on pages 0 and 5.
const std::array<TChapterShape, 10> Shapes{{
    {{2, 5, 2, 3, 4, 3, 4, 3, 4, 3, 3, 2}, 25, {{0, "scene03.jpg"}, {5, "scene02.jpg"}}},
    {{3, 3, 5, 6, 5, 3, 3}, 25, {{0, "scene02.jpg"}}},
    {{3, 6, 4, 6, 4, 6, 2, 3}, 23, {{0, "scene01.jpg"}}},
    {{2, 6, 5, 5, 5}, 24, {{0, "scene00.jpg"}}},
    {{2, 2, 5, 2, 3, 1, 1}, 20, {{0, "scene00.jpg"}}},
    {{1, 4, 3, 3, 4, 6, 6, 3, 6, 1, 3, 3, 4, 3, 3, 4, 4, 4, 5, 5, 6, 5, 5, 3, 5, 2, 1, 6, 5, 6, 6, 3, 2},
     26,
     {{0, "scene02.jpg"}, {9, "fig1.bmp"}, {11, "fig2.bmp"}, {12, "fig3.bmp"}, {14, "scene02.jpg"}}},
    {{4, 6, 2, 3}, 26, {{0, "scene04.jpg"}}},
    {{3, 3, 2, 5, 4, 2, 4, 3, 5, 3, 4, 3, 1, 1, 1, 1, 1}, 20, {{0, "scene00.jpg"}}},
    {{1, 1, 3, 1, 4, 2, 1, 1, 1, 3, 1, 2, 1, 1, 5, 2, 2, 1, 1}, 24, {{0, "scene04.jpg"}}},
    {{2, 4, 1, 1, 2, 4, 2, 3, 4, 1, 1, 1},
     24,
     {{0, "scene03.jpg"}, {5, "fig4.bmp"}, {6, "scene04.jpg"}, {9, "scene03.jpg"}}},
}};

// The reader's rules: "@page [picture]" starts a page, '#' lines and empty
// lines are skipped, every other line is text.
TChapter ReadChapter(TEdition edition, std::size_t n)
{
    const std::string path = "dat/story/" + Folder(edition) + "/chapter" + std::to_string(n) + ".txt";
    // Opened in binary mode so the bytes reach the checks unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": missing");
    TChapter chapter;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // rfind from position 0 is a prefix test.
        if (line.rfind("@page", 0) == 0) {
            // The picture starts at column 6, one separator after "@page"; so "@page x" gives "x",
            // while "@page" or "@page " gives no picture.
            chapter.push_back({line.size() > 6 ? line.substr(6) : "", {}});
        } else {
            if (chapter.empty()) throw std::runtime_error(path + ": text before the first page");
            chapter.back().lines.push_back(line);
        }
    }
    // Page sizes and empty pages are not rejected here; the shape comparison catches them.
    return chapter;
}

using TEditionStory = std::array<TChapter, 10>;

const TEditionStory& Story(TEdition edition = TEdition::Japanese)
{
    // Built once on first use for both editions; every later call returns the same map, and a
    // missing file throws from that first call.
    static const std::map<TEdition, TEditionStory> story = [] {
        std::map<TEdition, TEditionStory> editions;
        for (const TEdition each : Editions)
            for (std::size_t n = 0; n < editions[each].size(); ++n) editions[each][n] = ReadChapter(each, n);
        return editions;
    }();
    // at() keeps the map const; both editions are always present.
    return story.at(edition);
}

std::u32string CodePoints(const std::string& utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The length comes only from the lead byte, and the input is taken as well formed; for é
        // (C3 A9) the lead is below 0xE0, giving 2, and the code is 3 << 6 | 0x29 = 0xE9.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        // at() throws if a sequence runs past the end of the string.
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8.at(i + k)) & 0x3F);
        out.push_back(c);
        i += length;
    }
    return out;
}

std::vector<std::string> AllLines(TEdition edition = TEdition::Japanese)
{
    std::vector<std::string> lines;
    for (const TChapter& chapter : Story(edition))
        for (const TPage& page : chapter) lines.insert(lines.end(), page.lines.begin(), page.lines.end());
    return lines;
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    // Matches do not overlap, since the search resumes after each one; Count("aaaa", "aa") is 2.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

std::string WholeStory(TEdition edition = TEdition::Japanese)
{
    std::string text;
    // Joining with newlines keeps patterns that exclude '\n', such as bracketPair, inside one
    // line.
    for (const std::string& line : AllLines(edition)) text += line + "\n";
    return text;
}

void ExpectTheReadersPagesLinesAndPictures(TEdition edition)
{
    std::size_t pages = 0, lines = 0;
    for (std::size_t n = 0; n < Shapes.size(); ++n) {
        SCOPED_TRACE("chapter " + std::to_string(n));
        const TChapter& chapter = Story(edition)[n];
        std::vector<std::size_t> linesPerPage;
        std::map<std::size_t, std::string> pictures;
        std::size_t longest = 0;
        for (std::size_t p = 0; p < chapter.size(); ++p) {
            linesPerPage.push_back(chapter[p].lines.size());
            if (!chapter[p].picture.empty()) pictures[p] = chapter[p].picture;
            // Measured in code points, so a full-width character counts as one, not three bytes.
            for (const std::string& line : chapter[p].lines) longest = std::max(longest, CodePoints(line).size());
        }
        EXPECT_EQ(linesPerPage, Shapes[n].linesPerPage);
        EXPECT_EQ(pictures, Shapes[n].pictures);
        // Only the Japanese edition's longest lines are pinned; the English lines have lengths of
        // their own.
        if (edition == TEdition::Japanese) {
            EXPECT_EQ(longest, Shapes[n].longestLine);
        }
        pages += chapter.size();
        for (std::size_t count : linesPerPage) lines += count;
    }
    EXPECT_EQ(pages, 124u);
    EXPECT_EQ(lines, 390u);
}

TEST(StoryChapters, EveryChapterHasTheReadersPagesLinesAndPictures)
{
    for (const TEdition edition : Editions) {
        SCOPED_TRACE(Folder(edition));
        ExpectTheReadersPagesLinesAndPictures(edition);
    }
}

// Scans pages 8 to 10 of chapter 0; a line starting with the next expected mark opens an item, and
// any other line continues the current one.
void ExpectSixRememberedFacts(TEdition edition, const std::array<const char*, 6>& Marks, const std::regex& confidence)
{
    std::vector<std::vector<std::string>> items;
    for (std::size_t p = 8; p <= 10; ++p)
        for (const std::string& line : Story(edition)[0].at(p).lines) {
            // Only the next mark in order can open an item, and the size guard stops indexing
            // Marks once all six are open.
            const bool starts = items.size() < Marks.size() && line.rfind(Marks[items.size()], 0) == 0;
            if (starts) items.emplace_back();
            // The first line scanned must open item 0.
            ASSERT_FALSE(items.empty()) << "the list starts with item ０: " << line;
            items.back().push_back(line);
        }
    ASSERT_EQ(items.size(), Marks.size());
    for (const std::vector<std::string>& item : items) {
        SCOPED_TRACE(item.front());
        EXPECT_LE(item.size(), 2u) << "an item runs over two lines at most";
        // The confidence must end the item's last line and, for a two-line item, must be absent
        // from its first line.
        EXPECT_TRUE(std::regex_search(item.back(), confidence)) << "an item closes with its confidence";
        if (item.size() == 2) {
            EXPECT_FALSE(std::regex_search(item.front(), confidence)) << "the confidence closes the item";
        }
    }
}

TEST(StoryChapters, ChapterZeroListsSixRememberedFactsWithTheirConfidence)
{
    // Japanese marks are full-width digits with a full-width stop; English marks are ASCII digits,
    // a period and a space.
    ExpectSixRememberedFacts(TEdition::Japanese, {"０．", "１．", "２．", "３．", "４．", "５．"},
                             std::regex("（[0-9]{1,3}％）$"));
    ExpectSixRememberedFacts(TEdition::English, {"0. ", "1. ", "2. ", "3. ", "4. ", "5. "},
                             std::regex(" \\([0-9]{1,3}%\\)$"));
}

TEST(StoryChapters, HalfWidthRunsAreOnlyTheAcronymPercentagesBracketsAndFigureMarks)
{
    // Only the Japanese edition is checked here.
    const std::string text = WholeStory();
    // Percentages: one to three half-width digits inside full-width parentheses.
    const std::regex percentage("（[0-9]{1,3}(%|％)）");
    const std::regex figureMark("\\(Fig\\.[1-4]\\)");
    const std::regex bracketPair("\\[[^\\[\\]\\n]+\\]");
    const std::regex acronym("[A-Z]{4}");
    // The allowed half-width runs are removed first, so any Latin word left over stands out.
    std::string rest = std::regex_replace(text, percentage, "");
    rest = std::regex_replace(rest, figureMark, "");
    rest = std::regex_replace(rest, bracketPair, "");

    const std::regex latinWord("[A-Za-z]+");
    std::map<std::string, std::size_t> capitals;
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), latinWord); it != std::sregex_iterator(); ++it)
        ++capitals[it->str()];
    // Exactly one distinct Latin word may remain once the allowed runs are gone.
    ASSERT_EQ(capitals.size(), 1u) << "one acronym, no other Latin words";
    const std::string term = capitals.begin()->first;
    EXPECT_TRUE(std::regex_match(term, acronym)) << term;
    EXPECT_GE(capitals.begin()->second, 10u) << "the acronym is a term of the story, used throughout";
    // The search runs in the full text, where the full stop followed by the term is still present.
    EXPECT_NE(text.find("。" + term), std::string::npos) << "sometimes a full stop stands before it";

    rest = std::regex_replace(rest, acronym, "");
    // Every byte of a multi-byte UTF-8 character is 0x80 or above, so only stray ASCII other than
    // newline fails.
    for (char c : rest)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x80 && c != '\n') << "stray half-width '" << c << "'";
    EXPECT_GE(std::distance(std::sregex_iterator(text.begin(), text.end(), percentage), std::sregex_iterator()), 6);
    // The single '[' and single ']' must also form one pair on the same line.
    EXPECT_EQ(Count(text, "["), 1u);
    EXPECT_EQ(Count(text, "]"), 1u);
    EXPECT_TRUE(std::regex_search(text, bracketPair));
}

TEST(StoryChapters, FullWidthFormsAreAllThereWithExactlyOneFullWidthSpace)
{
    const std::string text = WholeStory();
    for (const char* mark : {"、", "。", "「", "」", "『", "』", "（", "）", "？", "！", "…", "―", "％"})
        EXPECT_GT(Count(text, mark), 0u) << mark;
    std::size_t digits = 0;
    for (const char* digit : {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"}) digits += Count(text, digit);
    EXPECT_GT(digits, 0u) << "full-width digits";
    // U+3000 is the full-width space.
    EXPECT_EQ(Count(text, "\u3000"), 1u);
}

TEST(StoryChapters, QuotationsCloseWithinTheirChapter)
{
    for (std::size_t n = 0; n < Story().size(); ++n)
        for (const auto& [open, close] : {std::pair{"「", "」"}, {"『", "』"}, {"（", "）"}}) {
            int depth = 0;
            for (const TPage& page : Story()[n])
                for (const std::string& line : page.lines)
                    for (std::size_t i = 0; i < line.size(); ++i) {
                        // Each mark is three bytes in UTF-8, and since a lead byte never occurs
                        // inside another character, matches can only start at character
                        // boundaries.
                        if (line.compare(i, 3, open) == 0) ++depth;
                        if (line.compare(i, 3, close) == 0) --depth;
                        // ASSERT ends the whole test at the first closing mark that has no opening
                        // one.
                        ASSERT_GE(depth, 0) << "chapter " << n << ": " << close << " before " << open << ": " << line;
                    }
            EXPECT_EQ(depth, 0) << "chapter " << n << " leaves " << open << " open";
        }
}

TEST(StoryChapters, FigureMarksEndALineOnThePageThatLoadsTheFigure)
{
    for (const TEdition edition : Editions) {
        SCOPED_TRACE(Folder(edition));
        std::map<std::string, std::size_t> marks;
        for (const TChapter& chapter : Story(edition))
            for (const TPage& page : chapter) {
                std::string onPage;
                for (const std::string& line : page.lines) {
                    // The mark is taken from "(Fig." to the end of the line.
                    const std::size_t at = line.find("(Fig.");
                    if (at == std::string::npos) continue;
                    const std::string mark = line.substr(at);
                    ++marks[mark];
                    // Seven bytes means exactly "(Fig.N)", so nothing may follow it on the line.
                    EXPECT_EQ(mark.size(), 7u) << "the mark ends its line: " << line;
                    onPage = mark;
                }
                // A page loading figN.bmp must carry "(Fig.N)" as the last mark on that page.
                for (char n = '1'; n <= '4'; ++n)
                    if (page.picture == std::string("fig") + n + ".bmp") {
                        EXPECT_EQ(onPage, std::string("(Fig.") + n + ")") << page.picture;
                    }
            }
        // Each edition has each of the four marks exactly once.
        EXPECT_EQ(marks, (std::map<std::string, std::size_t>{{"(Fig.1)", 1}, {"(Fig.2)", 1}, {"(Fig.3)", 1}, {"(Fig.4)", 1}}));
    }
}

TEST(StoryChapters, ChapterSevenEndsInFiveOneSentencePages)
{
    struct Form {
        TEdition edition;
        std::string stop;
        std::size_t mostCharacters;
    };
    // A page may hold at most 15 code points ending in "。" in Japanese, or 32 ending in "." in
    // English.
    for (const Form& form : {Form{TEdition::Japanese, "。", 15}, Form{TEdition::English, ".", 32}}) {
        const TChapter& chapter = Story(form.edition)[7];
        ASSERT_GE(chapter.size(), 5u);
        for (std::size_t p = chapter.size() - 5; p < chapter.size(); ++p) {
            ASSERT_EQ(chapter[p].lines.size(), 1u) << "page " << p;
            const std::string& line = chapter[p].lines.front();
            // Exactly one stop, placed at the end, makes the line a single sentence.
            EXPECT_EQ(Count(line, form.stop), 1u) << line;
            EXPECT_TRUE(line.ends_with(form.stop)) << line;
            EXPECT_LE(CodePoints(line).size(), form.mostCharacters) << "short: " << line;
        }
    }
}

TEST(StoryChapters, ChapterEightIsMostlyOneAndTwoLinePages)
{
    for (const TEdition edition : Editions) {
        const TChapter& chapter = Story(edition)[8];
        const auto shortPages = std::ranges::count_if(chapter, [](const TPage& p) { return p.lines.size() <= 2; });
        // More than three quarters of the pages must be short; the Japanese chapter 8 has 15 short
        // pages out of 19, and 60 > 57 passes.
        EXPECT_GT(shortPages * 4, static_cast<std::ptrdiff_t>(chapter.size()) * 3) << Folder(edition);
    }
}

// The English edition: plain English in the characters the face draws (ASCII
// and the em dash, which the face has and which has a Shift-JIS form), the
// names as the Japanese gives them, and every quotation closed in its chapter.
TEST(StoryChapters, TheEnglishEditionIsEnglishWithTheStorysNames)
{
    const std::string EmDash = "\u2014";
    const std::string text = WholeStory(TEdition::English);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, EmDash.size(), EmDash) == 0) {
            // Skips the rest of the em dash's three bytes; the loop's ++i then moves past it.
            i += EmDash.size() - 1;
            continue;
        }
        const char c = text[i];
        ASSERT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << "not plain English: byte " << int(c);
    }
    // The em dash must have a Shift-JIS (CP932) form, or the conversion would throw.
    EXPECT_NO_THROW(Platform::Utf8ToCp932(EmDash));
    for (const char* name : {"Nagi", "Lise", "ECHO", "Korvalen", "Another"})
        EXPECT_GE(Count(text, name), 2u) << name;
    for (const char* japanese : {"ナギ", "リセ", "アナザー"}) EXPECT_EQ(Count(text, japanese), 0u);
    for (std::size_t n = 0; n < 10; ++n) {
        std::size_t quotes = 0;
        for (const TPage& page : Story(TEdition::English)[n])
            for (const std::string& line : page.lines) quotes += Count(line, "\"");
        // Straight quotes open and close with the same character, so each chapter needs an even
        // count.
        EXPECT_EQ(quotes % 2, 0u) << "chapter " << n << " leaves a quotation open";
    }
}

// The reader draws line i at x = 60 ... 99 in the 9-point canvas face; from
// the rightmost start the line must still end inside the 416-pixel window,
// with a margin of 7 pixels: 310 pixels at most.
TEST(StoryChapters, EveryLineFitsTheWindowFromTheRightmostStart)
{
    // The rightmost start is 99, and 416 − 99 − 7 = 310.
    constexpr std::int32_t WidestLine = 310;
    const Fonts::TFontSpec font{"", 9, TFontStyle::Regular};
    for (const TEdition edition : Editions) {
        SCOPED_TRACE(Folder(edition));
        std::int32_t widest = 0;
        for (const std::string& line : AllLines(edition)) {
            const std::int32_t width = Fonts::TextExtent(line, font).width;
            EXPECT_LE(width, WidestLine) << width << " px: " << line;
            // A letter is 4 pixels or more, a full-width character about 12:
            // a width far below would mean missing glyphs, not a short line.
            const std::int32_t leastPerCharacter = edition == TEdition::Japanese ? 4 : 2;
            EXPECT_GE(width, static_cast<std::int32_t>(CodePoints(line).size()) * leastPerCharacter)
                << width << " px: " << line;
            widest = std::max(widest, width);
        }
        // Guards against a measurement that returns tiny widths for every line.
        EXPECT_GT(widest, 200) << "the longest lines were measured in the game's face";
    }
}

TEST(StoryChapters, EveryLineHasAShiftJisForm)
{
    for (const std::string& line : AllLines(TEdition::Japanese)) {
        std::string back;
        // A character with no CP932 form either throws or comes back changed, and the round trip
        // must return the same bytes.
        ASSERT_NO_THROW(back = Platform::Cp932ToUtf8(Platform::Utf8ToCp932(line))) << line;
        EXPECT_EQ(back, line);
    }
}

std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frame markers of a JPEG file up to its first scan.
std::vector<unsigned char> JpegMarkers(const std::vector<unsigned char>& b, unsigned& components)
{
    std::vector<unsigned char> markers;
    // Starts after the SOI marker; each segment is FF, a marker byte and a big-endian length that
    // includes itself, and the walk stops at the scan (0xDA), where entropy-coded data follows.
    for (std::size_t at = 2; at + 4 <= b.size() && b[at] == 0xFF;) {
        const unsigned char marker = b[at + 1];
        markers.push_back(marker);
        // In an SOF0 or SOF2 segment, the component count is at offset 9: after the marker come
        // the length (2 bytes), precision (1), height (2) and width (2).
        if (marker == 0xC0 || marker == 0xC2) components = b.at(at + 9);
        if (marker == 0xDA) break;
        // A segment length of 0x0011 moves the walk on by 19 bytes.
        at += 2 + (std::size_t(b[at + 2]) << 8 | b[at + 3]);
    }
    return markers;
}

std::set<std::string> PicturesTheChaptersLoad(TEdition edition = TEdition::Japanese)
{
    std::set<std::string> pictures;
    for (const TChapter& chapter : Story(edition))
        for (const TPage& page : chapter)
            if (!page.picture.empty()) pictures.insert(page.picture);
    return pictures;
}

// Where the reader finds a picture: the figures, which carry words, in each
// edition's folder; the scenes, shared, in dat/.
std::vector<std::string> PictureFiles()
{
    std::vector<std::string> files;
    // The names come from the Japanese edition; the test below checks that both editions load the
    // same nine pictures.
    for (const std::string& name : PicturesTheChaptersLoad()) {
        // Sorts by the "fig" prefix, the same split StoryPicturePath makes by exact name.
        if (!name.starts_with("fig")) files.push_back("dat/" + name);
        else
            for (const TEdition edition : Editions) files.push_back("dat/story/" + Folder(edition) + "/" + name);
    }
    return files;
}

TEST(StoryPictures, EveryPictureIsOneOfTheNineFiles)
{
    for (const TEdition edition : Editions)
        EXPECT_EQ(PicturesTheChaptersLoad(edition),
                  (std::set<std::string>{"scene00.jpg", "scene01.jpg", "scene02.jpg", "scene03.jpg", "scene04.jpg",
                                         "fig1.bmp", "fig2.bmp", "fig3.bmp", "fig4.bmp"}));
}

TEST(StoryPictures, EachEditionsFiguresCarryTheirOwnWords)
{
    for (const char* figure : {"fig1.bmp", "fig2.bmp", "fig3.bmp", "fig4.bmp"}) {
        const std::vector<unsigned char> ja = FileBytes("dat/story/ja/" + std::string(figure));
        const std::vector<unsigned char> en = FileBytes("dat/story/en/" + std::string(figure));
        // The same size with different bytes means the same image with different words.
        ASSERT_EQ(ja.size(), en.size()) << figure << ": the same picture";
        EXPECT_NE(ja, en) << figure << ": the words differ";
    }
}

// The reader centres the picture with 40 darkened columns on each side in the
// 416-pixel window, its top at y = 30, and writes the text from y = 260.
TEST(StoryPictures, EveryPictureLoadsAndFitsAboveTheText)
{
    for (const std::string& name : PictureFiles()) {
        SCOPED_TRACE(name);
        TBitmap picture;
        ASSERT_NO_THROW(LoadPicture(name, picture));
        EXPECT_GT(picture.Width(), 0);
        // At most 416 − 80 = 336 pixels wide.
        EXPECT_LE(picture.Width() + 2 * 40, 416);
        // The height must be at most 230 to clear the text at y = 260, and at least 160 by the
        // check below.
        EXPECT_LE(30 + picture.Height(), 260);
        EXPECT_GE(picture.Height(), 160) << "a picture, not a strip";
    }
}

TEST(StoryPictures, ScenesAreBaselineColourJpegsAndFiguresTwentyFourBitBitmaps)
{
    for (const std::string& name : PictureFiles()) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> bytes = FileBytes(name);
        // More than the 54-byte BMP header, so bytes[28] can be read.
        ASSERT_GT(bytes.size(), 54u);
        if (name.ends_with(".jpg")) {
            ASSERT_EQ(bytes[0], 0xFF);
            ASSERT_EQ(bytes[1], 0xD8);
            unsigned components = 0;
            const std::vector<unsigned char> markers = JpegMarkers(bytes, components);
            EXPECT_NE(std::ranges::find(markers, 0xC0), markers.end()) << "baseline frame";
            EXPECT_EQ(std::ranges::find(markers, 0xC2), markers.end()) << "not progressive";
            EXPECT_EQ(components, 3u);
        } else {
            EXPECT_EQ(bytes[0], 'B');
            EXPECT_EQ(bytes[1], 'M');
            // Offset 28 is the low byte of biBitCount in the BITMAPINFOHEADER that follows the
            // 14-byte file header.
            EXPECT_EQ(bytes[28], 24) << "bits per pixel";
        }
    }
}

// A painted scene has light and shade in thousands of colours, a diagram at
// least smooth edges and lit parts; a placeholder (a flat fill with a few
// shapes) has neither.
TEST(StoryPictures, EveryPictureIsPaintedNotAPlaceholder)
{
    for (const std::string& name : PictureFiles()) {
        SCOPED_TRACE(name);
        TBitmap picture;
        LoadPicture(name, picture);
        std::set<std::uint32_t> colours;
        int darkest = 255 * 3, brightest = 0;
        for (std::int32_t y = 0; y < picture.Height(); ++y)
            for (const TPixel& p : picture.Row(y)) {
                // Packs each pixel as a 24-bit RGB key, so the set counts distinct colours.
                colours.insert(std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b);
                // Brightness is the channel sum, from 0 to 765.
                darkest = std::min(darkest, p.r + p.g + p.b);
                brightest = std::max(brightest, p.r + p.g + p.b);
            }
        // JPEG scenes need more than 5000 colours; bitmap figures need more than 250.
        EXPECT_GT(colours.size(), name.ends_with(".jpg") ? 5000u : 250u);
        EXPECT_LT(darkest, 120);
        EXPECT_GT(brightest, 500);
    }
}

}  // namespace

