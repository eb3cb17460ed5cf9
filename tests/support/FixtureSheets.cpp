/*
 * Generates the game's assets as tiny files in a temporary folder's dat/: sprite sheets and
 * pictures encoded as BMP through DataGen, one-note MIDI pieces, silent WAV effects, and story
 * chapters for the ja and en editions with their scene and figure pictures. A sheet is one row of
 * frames, each filled with its own colour and marked see-through at its top-left pixel. Every file
 * goes through TTempFolder::Write with a path relative to the folder. WriteGameFixtureSheets
 * writes the whole set from the tables at the top, and the other two writers make one sheet each.
 */
#include "FixtureSheets.h"

#include "BmpWriter.h"
#include "FixtureJpeg.h"
#include "WavFile.h"
#include "runtime/MyWave.h"
#include "stage/MusicPieces.h"

#include <array>
#include <string>

namespace {

// Enemies are 16 pixels square, bosses larger; at ×2 and ×3 they grow further.
constexpr std::array<TFixtureSheet, 32> GameSheets = {{
    {"mine", 32, 32, 12},    {"minedark", 32, 32, 12}, {"shot", 4, 8, 1},        {"eshot", 8, 8, 1},
    {"bom01", 16, 16, 10},   {"bom02", 16, 16, 10},    {"bom01b", 16, 16, 10},   {"bom02b", 16, 16, 10},
    {"teki01", 16, 16, 4},   {"teki01t", 16, 16, 4},   {"teki02", 24, 24, 4},    {"teki02r", 24, 24, 4},
    {"teki03", 16, 16, 4},   {"teki03r", 16, 16, 4},   {"teki04", 16, 16, 4},    {"teki04r", 16, 16, 4},
    {"teki06", 16, 16, 4},   {"teki06g", 16, 16, 4},   {"teki06r", 16, 16, 4},   {"blood", 48, 48, 4},
    {"shadow", 48, 48, 4},   {"meteo1", 16, 16, 4},    {"meteo2", 20, 20, 4},    {"meteo3", 24, 24, 4},
    {"meteo4", 28, 28, 4},   {"meteo5", 32, 32, 4},    {"my2", 32, 32, 8},       {"e0", 16, 16, 4},
    {"e15", 16, 16, 4},      {"e16", 16, 16, 4},       {"e19", 64, 64, 4},       {"e7", 16, 16, 4},
}};

// A Standard MIDI File of one track holding one note.
constexpr std::uint8_t OneNotePiece[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0,                       // format 0, one track, 480 ticks
    'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x90, 60, 100, 0x60, 0x80, 60, 0,  // a note on and off
    0, 0xFF, 0x2F, 0,                                                          // end of track
};

// Short chapters in the game's format: chapter 0 turns pages and changes its
// picture, chapter 9 ends with a figure; the others have one page each.
constexpr std::string_view FirstChapter =
    "# chapter 0\n"
    "@page scene03.jpg\n"
    "一行目\n"
    "二行目\n"
    "@page\n"
    "一\n二\n三\n四\n五\n六\n"
    "@page scene02.jpg\n"
    "終わり\n";
// Used for chapters 1 to 8: one page with a picture and two lines.
constexpr std::string_view MiddleChapter = "@page scene00.jpg\n前の行\n後の行\n";
constexpr std::string_view LastChapter =
    "@page scene03.jpg\n"
    "結び\n"
    "@page fig4.bmp\n"
    "図の説明(Fig.4)\n"
    "@page scene04.jpg\n"
    "終\n";
// The English edition's chapters: the same pages, English lines.
constexpr std::string_view FirstChapterEnglish =
    "@page scene03.jpg\nThe first line\nThe second\n@page\n1\n2\n3\n4\n5\n6\n@page scene02.jpg\nThe end\n";
// Same @page lines as the Japanese chapters, so both editions turn the same pages over the same
// pictures and differ only in their words.
constexpr std::string_view MiddleChapterEnglish = "@page scene00.jpg\nBefore\nAfter\n";
constexpr std::string_view LastChapterEnglish =
    "@page scene03.jpg\nClosing\n@page fig4.bmp\nThe diagram (Fig.4)\n@page scene04.jpg\nEnd\n";

DataGen::Rgb ToRgb(const TFixturePixel& p) { return {p.r, p.g, p.b}; }

// name may hold a subfolder, as "story/ja/fig1"; the file lands at dat/ plus the name plus ".bmp".
void Write(const TTempFolder& folder, std::string_view name, const DataGen::PixelImage& image)
{
    const std::vector<std::uint8_t> bytes = DataGen::EncodeBmp(image);
    folder.Write(std::filesystem::path("dat") / (std::string(name) + ".bmp"), bytes);
}

}  // namespace

void WriteFixtureSheet(const TTempFolder& folder, const TFixtureSheet& sheet,
                       const std::vector<std::pair<std::int32_t, std::int32_t>>& holes)
{
    // Frames sit side by side: teki02's four 24-pixel frames make a 96 × 24 picture, with frame f
    // starting at x = f × 24.
    DataGen::PixelImage image(sheet.frameWidth * sheet.frames, sheet.frameHeight);
    for (std::int32_t f = 0; f < sheet.frames; ++f) {
        const std::int32_t left = f * sheet.frameWidth;
        for (std::int32_t y = 0; y < sheet.frameHeight; ++y)
            for (std::int32_t x = 0; x < sheet.frameWidth; ++x)
                image.At(left + x, y) = DataGen::Rgb{std::uint8_t(10 + f), 20, 30};
        // Painted after the fill so the key overwrites it in every frame, and so do the holes,
        // which are given relative to the frame's left edge.
        image.At(left, 0) = ToRgb(FixtureKey);
        for (const auto& [hx, hy] : holes) image.At(left + hx, hy) = ToRgb(FixtureKey);
    }
    Write(folder, sheet.name, image);
}

void WriteFixtureBitmap(const TTempFolder& folder, std::string_view name, std::int32_t width, std::int32_t height,
                        const std::vector<TFixturePixel>& pixels)
{
    DataGen::PixelImage image(width, height);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) image.At(x, y) = ToRgb(pixels.at(std::size_t(y * width + x)));
    Write(folder, name, image);
}

void WriteGameFixtureSheets(const TTempFolder& folder)
{
    for (const TFixtureSheet& sheet : GameSheets) WriteFixtureSheet(folder, sheet);
    // The side panel's background: a plain dark grey picture.
    Write(folder, "sideback", DataGen::PixelImage(160, 416, DataGen::Rgb{40, 40, 48}));
    // Every stage's piece gets the same bytes.
    for (std::string_view piece : MusicPieces)
        folder.Write(std::filesystem::path("dat") / (std::string(piece) + ".mid"), OneNotePiece);
    // Every effect: a moment of silence.
    const std::vector<std::int16_t> silence(441, 0);
    // Each name in Sound::All is used as the path itself, with no dat/ or extension added.
    for (std::string_view sound : Sound::All) folder.Write(sound, DataGen::EncodeWav(silence, 44100));
    for (int n = 0; n < 10; ++n) {
        const std::string name = "chapter" + std::to_string(n) + ".txt";
        folder.Write(std::filesystem::path("dat/story/ja") / name,
                     n == 0 ? FirstChapter : n == 9 ? LastChapter : MiddleChapter);
        folder.Write(std::filesystem::path("dat/story/en") / name,
                     n == 0 ? FirstChapterEnglish : n == 9 ? LastChapterEnglish : MiddleChapterEnglish);
    }
    for (int n = 0; n < 5; ++n) folder.Write("dat/scene0" + std::to_string(n) + ".jpg", RedBlueJpeg);
    // Each edition's figures: green in the Japanese, blue in the English.
    for (int n = 1; n <= 4; ++n) {
        // Shades 40, 80, 120 and 160 tell the four figures apart, and 200 in green or in blue
        // tells the editions apart.
        const auto shade = std::uint8_t(40 * n);
        Write(folder, "story/ja/fig" + std::to_string(n), DataGen::PixelImage(20, 10, DataGen::Rgb{shade, 200, 100}));
        Write(folder, "story/en/fig" + std::to_string(n), DataGen::PixelImage(20, 10, DataGen::Rgb{shade, 100, 200}));
    }
}
