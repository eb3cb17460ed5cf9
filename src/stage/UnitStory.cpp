/*
 * Loads the ten chapters of the chosen edition's story from text files and hands them to the
 * reader one page at a time through shared globals. LoadStory reads each chapter file, capped at
 * one mebibyte, and ParseChapter checks it as UTF-8 and as a page format, throwing ELoadError with
 * the file and line number. NextPage first blanks the page state with ClearPage, then copies the
 * lines of page PageNo of chapter StageNo into PageLines and shows its picture if that page
 * exists. PageLines holds views into Story's strings, so FreeStory empties them before it clears
 * the chapters.
 */
#include "UnitStory.h"

#include "UnitEdition.h"
#include "UnitReadStory.h"
#include "platform/Errors.h"
#include "platform/FileBytes.h"
#include "runtime/MyRandom.h"
#include "runtime/UnitMain.h"

// Owns every string that PageLines points into, so it must stay unchanged while a page is shown.
std::array<TChapter, Chapters> Story;
std::array<std::string_view, PageSize> PageLines;
std::array<std::int32_t, PageSize> LineX{};
std::int32_t LinesShown = 0;
std::int32_t LineFade = 0;
std::int32_t PageNo = 0;
bool ChapterEnd = false;

namespace {

constexpr std::size_t MaxChapterBytes = 1024 * 1024;
constexpr std::string_view PageMark = "@page";

// The pictures that carry words: each edition has its own, beside its chapters.
constexpr std::array<std::string_view, 4> EditionPictures{"fig1.bmp", "fig2.bmp", "fig3.bmp", "fig4.bmp"};

std::string EditionPath(std::string_view name)
{
    // With folder F for StoryEdition, chapter 3 becomes dat/story/F/chapter3.txt.
    return "dat/story/" + std::string(EditionFolder(StoryEdition)) + "/" + std::string(name);
}

std::string ChapterPath(std::int32_t n) { return EditionPath("chapter" + std::to_string(n) + ".txt"); }

// The picture a page brings: what follows "@page", without the blanks around it.
std::string PictureOf(std::string_view mark)
{
    // The caller has already matched the five characters of "@page"; for example "@page
    // scene02.jpg " yields "scene02.jpg".
    std::string_view rest = mark.substr(PageMark.size());
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    return std::string(rest);
}

// The length of the well-formed UTF-8 sequence at the start of text, or 0:
// no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text)
{
    // Going through unsigned char keeps bytes 0x80 and above from sign-extending.
    const auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(text[i])); };
    const std::uint32_t lead = byte(0);
    // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4; a continuation byte or 0xF8 and above gives 0.
    const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text is rejected before any byte past the end is read.
    if (length == 0 || text.size() < length) return 0;
    // The mask keeps only the lead's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
    std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        // For E3 81 82, the code goes 3, then 0xC1, then 0x3042, which is at least 0x800, so the
        // sequence is accepted with length 3.
        code = code << 6 | (byte(i) & 0x3F);
    }
    constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // An overlong form fails here; for example C0 80 decodes to 0, which is below Smallest[2] =
    // 0x80.
    if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// A damaged byte would show as a box in the story.
bool IsUtf8(std::string_view text)
{
    // Empty text counts as valid; each pass consumes one whole sequence.
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

void FillPage(const TStoryPage& page, bool last)
{
    if (!page.picture.empty()) ShowPicture(page.picture);
    // Only the page's own lines are copied; the slots beyond them stay empty from ClearPage.
    for (std::size_t i = 0; i < page.lines.size(); ++i) PageLines[i] = page.lines[i];
    // Nothing in this file sets ChapterEnd back to false.
    if (last) ChapterEnd = true;
}

}  // namespace

TChapter ParseChapter(std::string_view text, const std::string& file)
{
    TChapter chapter;
    std::int32_t number = 0;
    while (!text.empty()) {
        // Numbers are 1-based and count every physical line, including skipped ones, so errors
        // point at the file as written.
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // When there is no newline left, the rest of the text is taken as the last line; a
        // trailing newline adds no extra empty line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A CRLF line ending is stripped before the UTF-8, empty and '#' checks.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string where = "line " + std::to_string(number);
        // This check runs before comments are skipped, so comment lines must be valid UTF-8 too.
        if (!IsUtf8(line)) throw ELoadError(file, where + ": not UTF-8 text");
        if (line.empty() || line.front() == '#') continue;
        if (line.substr(0, PageMark.size()) == PageMark) {
            chapter.push_back({PictureOf(line), {}});
            continue;
        }
        if (chapter.empty()) throw ELoadError(file, where + ": text before the first @page");
        // A seventh line is rejected because PageLines has only PageSize slots.
        if (chapter.back().lines.size() == PageSize) throw ELoadError(file, where + ": a page holds six lines at most");
        chapter.back().lines.emplace_back(line);
    }
    // A file that is empty or holds only comments fails here; the loop below requires at least one
    // line on every page.
    if (chapter.empty()) throw ELoadError(file, "no pages");
    for (const TStoryPage& page : chapter)
        if (page.lines.empty()) throw ELoadError(file, "a page without lines");
    return chapter;
}

void LoadStory()
{
    // Chapters load in order, and the first failure throws with the earlier chapters already
    // stored.
    for (std::int32_t n = 0; n < Chapters; ++n) {
        const std::string path = ChapterPath(n);
        const std::vector<unsigned char> bytes = Platform::ReadFileBytes(path, MaxChapterBytes);
        Story[std::size_t(n)] =
            ParseChapter(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
    }
}

std::string StoryPicturePath(const std::string& name)
{
    // Only the four exact figure names go to the edition's folder; for example "scene02.jpg"
    // becomes "dat/scene02.jpg".
    for (const std::string_view own : EditionPictures)
        if (name == own) return EditionPath(name);
    return "dat/" + name;
}

void FreeStory()
{
    // The views are cleared before the strings they point into are destroyed.
    PageLines.fill({});
    for (TChapter& chapter : Story) chapter.clear();
}

void ClearPage()
{
    for (std::size_t i = 0; i < PageSize; ++i) {
        PageLines[i] = {};
        LineX[i] = 60 + Random(40);
    }
    LineFade = 0;
    LinesShown = 0;
}

void NextPage()
{
    ClearPage();
    // When StageNo is out of range, the page stays blank but PageNo still advances.
    if (StageNo >= 0 && StageNo < Chapters) {
        const TChapter& chapter = Story[std::size_t(StageNo)];
        // When PageNo is past the last page, the page is left blank and ChapterEnd is not set
        // here.
        if (PageNo >= 0 && std::size_t(PageNo) < chapter.size())
            FillPage(chapter[std::size_t(PageNo)], std::size_t(PageNo) + 1 == chapter.size());
    }
    PageNo += 1;
}
