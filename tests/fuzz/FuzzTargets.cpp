/*
 * Runs one input through each loader or check and turns what that code promises into Expect calls,
 * which throw EBrokenPromise when a promise fails. A refusal by a loader is an ELoadError, caught
 * and counted as a correct answer, though some bodies still check the state it leaves behind.
 * ReportScan writes the globals StageNo and Score before deriving its achievements from them.
 * ReplayReader re-encodes an accepted replay with the writers and compares the result byte for
 * byte with the input.
 */
#include "FuzzTargets.h"

#include "graphics/UnitTCSC.h"
#include "platform/Bitmap.h"
#include "platform/Errors.h"
#include "platform/WaveFile.h"
#include "runtime/MyMidi.h"
#include "runtime/ReplayFormat.h"
#include "runtime/UnitMain.h"
#include "runtime/UnitReport.h"
#include "stage/UnitStory.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Fuzz {
namespace {

// Expect is the only way a body reports a broken promise. The harness treats any EBrokenPromise
// that escapes as a fault, and `what` becomes its message.
void Expect(bool promise, const char* what)
{
    if (!promise) throw EBrokenPromise(what);
}

// Views the same bytes as characters without copying them; the size is passed explicitly, so
// embedded zero bytes stay in the view.
std::string_view Text(TInput input) { return {reinterpret_cast<const char*>(input.data()), input.size()}; }

void ExpectWholeBitmap(const TBitmap& b)
{
    Expect(b.Width() >= 1 && b.Width() <= MaxBitmapSide, "a loaded picture is 1 to 8192 pixels wide");
    Expect(b.Height() >= 1 && b.Height() <= MaxBitmapSide, "a loaded picture is 1 to 8192 pixels high");
    // The product is taken in std::size_t, so two large sides are not multiplied in the sides' own
    // type before the comparison.
    Expect(b.Pixels().size() == std::size_t(b.Width()) * std::size_t(b.Height()), "every pixel is there");
}

// Every frame of a loaded set has the set's size, and its mask is read whole.
void ExpectWholeSet(const TCSC& set)
{
    Expect(set.frameCount >= 1 && set.frameCount <= MaxShells, "a loaded set holds 1 to 16 frames");
    for (std::int32_t f = 0; f < set.frameCount; ++f) {
        const TCharaShell& shell = set.GetShell(f);
        Expect(shell.width == set.width && shell.height == set.height, "every frame has the set's size");
        for (std::int32_t y = 0; y < shell.height; ++y)
            for (std::int32_t x = 0; x < shell.width; ++x) (void)shell.IsSolid(x, y);
    }
}

}  // namespace

void SpriteSheet(TInput input)
{
    struct TCut {
        std::int32_t frames, scale;
    };
    // Square frames as the stages load them, and one frame enlarged three times.
    for (const TCut cut : {TCut{0, 1}, TCut{1, 3}}) {
        // Fresh objects on each pass mean a sheet refused for one cut leaves nothing behind for
        // the next cut.
        TBitmap playfield;
        TCSC set;
        try {
            set.LoadSheetBytes("dat/fuzz.bmp", input, cut.frames, playfield, cut.scale);
        } catch (const ELoadError&) {
            // Even a refusal has a promise: the set it leaves behind holds no frames.
            Expect(set.frameCount == 0, "a sheet that failed to load keeps no frames");
            continue;
        }
        ExpectWholeSet(set);
    }
}

void Picture(TInput input)
{
    TBitmap jpeg, bmp;
    // Each decoder has its own try, so a JPEG refusal does not skip the bitmap decoder.
    try {
        jpeg.LoadJpegBytes("dat/fuzz.jpg", input);
        ExpectWholeBitmap(jpeg);
    } catch (const ELoadError&) {
    }
    try {
        bmp.LoadFromBytes("dat/fuzz.bmp", input);
        ExpectWholeBitmap(bmp);
    } catch (const ELoadError&) {
    }
}

void MidiCheck(TInput input)
{
    std::string why;
    const bool safe = CheckMidiBytes(Text(input), why);
    Expect(safe == why.empty(), "a refusal says why, an acceptance nothing");
}

// Whatever the file held before, once the game just played is appended as
// the game appends it, a scan finds nothing new in that game.
void ReportScan(TInput input)
{
    struct TGame {
        std::int32_t stage, score;
        bool cleared;
    };
    const std::string_view bytes = Text(input);
    // For example, TGame{3, 12345, false} gives achieved {false, true, true}, and stage 0 with
    // score 0 gives all three false.
    for (const TGame game : {TGame{0, 0, false}, TGame{3, 12345, false}, TGame{9, 999999, true}, TGame{10, 7, false}}) {
        StageNo = game.stage;
        Score = game.score;
        const TAchievements achieved{game.cleared, StageNo > 0, Score > 0};
        TAchievements left = achieved;
        // The result of this first scan is ignored; only what it leaves in `left` is passed on to
        // ReportEntry.
        ScanReport(bytes, left);
        const bool torn = !bytes.empty() && bytes.back() != '\n';
        // For the input "abc", "\r\n" is inserted before the entry so that the entry starts on its
        // own line. Empty input and input ending in '\n' get no separator.
        const std::string after = std::string(bytes) + (torn ? "\r\n" : "") + ReportEntry(left, game.cleared, "2024/01/01 0:00");
        TAchievements again = achieved;
        // The second scan gets a fresh copy of `achieved` and must return false.
        Expect(!ScanReport(after, again), "the game just recorded is nothing new");
    }
}

void WaveCheck(TInput input)
{
    std::string why;
    const bool playable = Audio::CheckWaveBytes(input, why);
    Expect(playable == why.empty(), "a refusal says why, an acceptance nothing");
}

void StoryChapter(TInput input)
{
    TChapter chapter;
    try {
        chapter = ParseChapter(Text(input), "dat/story/ja/chapter0.txt");
    } catch (const ELoadError&) {
        // A chapter that is refused carries no further promise.
        return;
    }
    Expect(!chapter.empty(), "a chapter has pages");
    for (const TStoryPage& page : chapter) {
        Expect(!page.lines.empty() && page.lines.size() <= PageSize, "a page holds one to six lines");
        for (const std::string& line : page.lines)
            Expect(!line.empty() && line.front() != '#' && line.find('\n') == std::string::npos,
                   "a line is text, neither empty nor a comment");
    }
}

void ReplayReader(TInput input)
{
    TReplay replay;
    try {
        replay = ParseReplay(input);
    } catch (const EReplayFile& e) {
        Expect(*e.what() != '\0', "a refusal says why");
        return;
    }
    // What was accepted is exactly what the writers make of it: the whole
    // file with its end mark, or the whole blocks before a cut.
    std::vector<std::uint8_t> bytes;
    EncodeHeader(bytes, replay.header);
    for (const TReplayBlock& b : replay.blocks) {
        // Each block's tick count must lie within 1 to TicksPerBlock.
        Expect(b.ticks >= 1 && b.ticks <= TicksPerBlock, "a block holds 1 to 100 ticks");
        EncodeBlock(bytes, b.firstTick, b.ticks, b.events, b.checkpoint);
    }
    if (replay.ended) EncodeEnd(bytes, replay.Ticks());
    // An ended replay must match the input's size exactly. A cut one may be shorter, because bytes
    // after its last whole block are dropped.
    const bool sizeFits = replay.ended ? bytes.size() == input.size() : bytes.size() <= input.size();
    // sizeFits is tested first, so std::equal never reads past the end of the input.
    const bool same = sizeFits && std::equal(bytes.begin(), bytes.end(), input.begin());
    Expect(same, "an accepted replay is what the writers make of it");
}

}  // namespace Fuzz
