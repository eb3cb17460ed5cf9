// The desktop's icons: the figure enlarged by whole multiples or reduced by
// blocks, centred on a see-through square, and every size of the real icon
// written as a PNG that reads back at its size with a transparent border.
#include "Icons.h"
#include "support/TempFolder.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace DataGen;

const Rgb Key{255, 0, 255};
const Rgb Red{200, 0, 0};
const Rgb Blue{0, 0, 200};

// A 2 × 3 figure (red, with one blue pixel) in the corner of an 8 × 8 picture.
PixelImage SmallFigure()
{
    PixelImage picture(8, 8, Key);
    for (int y = 5; y < 8; ++y)
        for (int x = 6; x < 8; ++x) picture.At(x, y) = Red;
    picture.At(7, 7) = Blue;
    return picture;
}

TEST(Icons, TheFigureIsEnlargedByTheLargestWholeFactorAndCentred)
{
    const PixelImage icon = IconAtSize(SmallFigure(), Key, 16);
    ASSERT_EQ(icon.Width(), 16);
    ASSERT_EQ(icon.Height(), 16);
    // Factor 5: a 10 × 15 figure at (3, 0).
    EXPECT_EQ(icon.At(2, 0), Key);
    EXPECT_EQ(icon.At(3, 0), Red);
    EXPECT_EQ(icon.At(12, 14), Blue);
    EXPECT_EQ(icon.At(8, 14), Blue) << "the blue pixel is five wide";
    EXPECT_EQ(icon.At(7, 14), Red);
    EXPECT_EQ(icon.At(13, 7), Key);
    EXPECT_EQ(icon.At(3, 15), Key);
}

TEST(Icons, AFigureLargerThanTheSizeIsReducedByBlocks)
{
    PixelImage picture(6, 6, Key);
    for (int x = 0; x < 6; ++x) picture.At(x, 0) = picture.At(x, 1) = Red;  // two full rows
    picture.At(0, 2) = Blue;                                                     // one pixel of a block: too little
    picture.At(2, 2) = picture.At(3, 2) = picture.At(2, 3) = Blue;               // three of four: kept
    const PixelImage icon = IconAtSize(picture, Key, 3);
    EXPECT_EQ(icon.At(0, 0), Red);
    EXPECT_EQ(icon.At(2, 0), Red);
    EXPECT_EQ(icon.At(0, 1), Key);
    EXPECT_EQ(icon.At(1, 1), Blue);
    EXPECT_EQ(icon.At(1, 2), Key);
}

TEST(Icons, EverySizeOfTheGamesIconIsAPngOfThatSize)
{
    const TTempFolder folder;
    WriteIcons(KORVALEN_ASSETS_DIR, folder.Path(), "org.example.Game");
    for (const int size : IconSizes) {
        const std::string file =
            (folder / (std::to_string(size) + "x" + std::to_string(size)) / "apps/org.example.Game.png").string();
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&png, file.c_str())) << file;
        png.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
        ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) << file;
        EXPECT_EQ(png.width, png_uint_32(size));
        EXPECT_EQ(png.height, png_uint_32(size));
        const auto alpha = [&](png_uint_32 x, png_uint_32 y) { return pixels.at((y * png.width + x) * 4 + 3); };
        EXPECT_EQ(alpha(0, 0), 0) << size << ": the corner is see-through";
        EXPECT_EQ(alpha(png.width / 2, png.height / 2), 255) << size << ": the ship is at the centre";
    }
}

}  // namespace
