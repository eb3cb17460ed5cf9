// Writes pictures as 8-bit RGBA PNG files through libpng, for the desktop's
// icons: pixels of the see-through colour become fully transparent.
#pragma once

#include "PixelImage.h"

#include <filesystem>

namespace DataGen {

// Throws std::runtime_error naming the file when it cannot be written.
void WritePng(const std::filesystem::path& file, const PixelImage& image, Rgb seeThrough);

}  // namespace DataGen
