/*
 * Converts a PixelImage into a packed RGBA buffer, one pixel after another row by row. It then
 * hands that buffer to libpng's simplified write API, with the see-through colour turned into
 * transparent pixels.
 */
#include "PngWriter.h"

#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace DataGen {

void WritePng(const std::filesystem::path& file, const PixelImage& image, Rgb seeThrough)
{
    std::vector<std::uint8_t> rgba;
    // Four bytes per pixel; the size_t products keep a large image's byte count from overflowing
    // int.
    rgba.reserve(std::size_t(image.Width()) * std::size_t(image.Height()) * 4);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const Rgb p = image.At(x, y);
            const bool clear = p == seeThrough;
            // Transparent pixels are black, so that scaling never bleeds the key colour in.
            rgba.insert(rgba.end(), {clear ? std::uint8_t(0) : p.r, clear ? std::uint8_t(0) : p.g,
                                     clear ? std::uint8_t(0) : p.b, clear ? std::uint8_t(0) : std::uint8_t(255)});
        }
    // libpng's simplified API needs the png_image zeroed before the version and fields are set.
    // The row stride of 0 passed below means rows are packed at width * 4 bytes.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.Width());
    png.height = png_uint_32(image.Height());
    png.format = PNG_FORMAT_RGBA;
    // On failure libpng fills png.message, which the thrown error quotes after the file name.
    if (!png_image_write_to_file(&png, file.c_str(), 0, rgba.data(), 0, nullptr))
        throw std::runtime_error(file.string() + ": cannot write the PNG file (" + png.message + ")");
}

}  // namespace DataGen
