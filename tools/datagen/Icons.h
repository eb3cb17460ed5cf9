// The desktop's icons of the game: the window icon's recipe drawn at each size
// a desktop asks for, as PNG files laid out as in the hicolor icon theme.
#pragma once

#include "PixelImage.h"

#include <array>
#include <filesystem>
#include <string>

namespace DataGen {

// The hicolor theme's sizes the game installs.
constexpr std::array<int, 6> IconSizes = {16, 32, 48, 64, 128, 256};

// The icon's figure on a size × size canvas of the see-through colour:
// enlarged by the largest whole factor that fits, or reduced by the smallest
// whole factor that fits (each block's commonest opaque colour, or see-through
// when at most half of it is opaque), and centred.
PixelImage IconAtSize(const PixelImage& icon, Rgb seeThrough, int size);
// Writes every size into the theme folder as <size>x<size>/apps/<name>.png.
void WriteIcons(const std::filesystem::path& assets, const std::filesystem::path& themeFolder, const std::string& name);

}  // namespace DataGen
