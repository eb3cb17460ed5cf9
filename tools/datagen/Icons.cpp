/*
 * Crops the icon sheet to its opaque figure, rescales that figure by a whole factor and centres it
 * on a square canvas for each theme size, then writes each result as a PNG. Figure runs first so
 * the factor depends only on the opaque extent, not on empty margins. Enlarged repeats pixels;
 * Reduced takes a per-block majority vote through BlockColour. WriteIcons draws the icon sheet
 * once and passes its top-left pixel as the see-through colour to every step.
 */
#include "Icons.h"

#include "PngWriter.h"
#include "Sprites.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

namespace DataGen {
namespace {

// The smallest part of the picture holding every pixel that is not see-through.
PixelImage Figure(const PixelImage& icon, Rgb seeThrough)
{
    // The box starts inverted, with left and top past the far edges and right and bottom at -1, so
    // the first opaque pixel sets all four bounds; right still at -1 afterwards means no opaque
    // pixel was found.
    int left = icon.Width(), top = icon.Height(), right = -1, bottom = -1;
    for (int y = 0; y < icon.Height(); ++y)
        for (int x = 0; x < icon.Width(); ++x)
            if (icon.At(x, y) != seeThrough) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) throw std::runtime_error("the icon is see-through all over");
    PixelImage figure(right - left + 1, bottom - top + 1, seeThrough);
    // Negative offsets move the bounding box's top-left corner to the new image's origin.
    figure.Paste(icon, -left, -top);
    return figure;
}

PixelImage Enlarged(const PixelImage& figure, int factor)
{
    PixelImage big(figure.Width() * factor, figure.Height() * factor);
    for (int y = 0; y < big.Height(); ++y)
        for (int x = 0; x < big.Width(); ++x) big.At(x, y) = figure.At(x / factor, y / factor);
    return big;
}

// The block's commonest opaque colour, or see-through when at most half of it is opaque.
Rgb BlockColour(const PixelImage& figure, Rgb seeThrough, int x0, int y0, int factor)
{
    std::map<std::tuple<int, int, int>, int> counts;
    int opaque = 0;
    for (int y = y0; y < y0 + factor; ++y)
        for (int x = x0; x < x0 + factor; ++x)
            if (figure.Contains(x, y) && figure.At(x, y) != seeThrough) {
                const Rgb p = figure.At(x, y);
                ++counts[{p.r, p.g, p.b}];
                ++opaque;
            }
    // Pixels past the figure's right or bottom edge fail Contains and count as see-through. With
    // factor 4 a block needs 9 of its 16 pixels opaque; 8 gives see-through.
    if (opaque * 2 <= factor * factor) return seeThrough;
    // The map is ordered by (r, g, b) and max_element keeps the first of equal counts, so on a tie
    // the smallest colour triple wins.
    const auto commonest = std::max_element(counts.begin(), counts.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto [r, g, b] = commonest->first;
    return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
}

PixelImage Reduced(const PixelImage& figure, Rgb seeThrough, int factor)
{
    // Rounding up gives partial blocks at the right and bottom their own pixel: width 50 with
    // factor 4 gives 13 columns.
    PixelImage small((figure.Width() + factor - 1) / factor, (figure.Height() + factor - 1) / factor);
    for (int y = 0; y < small.Height(); ++y)
        for (int x = 0; x < small.Width(); ++x)
            small.At(x, y) = BlockColour(figure, seeThrough, x * factor, y * factor, factor);
    return small;
}

}  // namespace

PixelImage IconAtSize(const PixelImage& icon, Rgb seeThrough, int size)
{
    const PixelImage figure = Figure(icon, seeThrough);
    // Example: a 20 × 14 figure at size 48 fits, so it is enlarged by 48 / 20 = 2 to 40 × 28. At
    // size 16 it is reduced by (20 + 15) / 16 = 2 to 10 × 7 and placed at (3, 4).
    const int longest = std::max(figure.Width(), figure.Height());
    const PixelImage scaled = longest <= size ? Enlarged(figure, size / longest)
                                              : Reduced(figure, seeThrough, (longest + size - 1) / size);
    PixelImage canvas(size, size, seeThrough);
    canvas.Paste(scaled, (size - scaled.Width()) / 2, (size - scaled.Height()) / 2);
    return canvas;
}

void WriteIcons(const std::filesystem::path& assets, const std::filesystem::path& themeFolder, const std::string& name)
{
    const auto& sheets = GameSheets();
    const auto icon = std::find_if(sheets.begin(), sheets.end(), [](const SheetSpec& s) { return s.role == SheetRole::Icon; });
    const PixelImage picture = MakeSheet(assets / "sprites", *icon);
    // The sheet's top-left pixel is taken as the see-through colour for cropping, voting and the
    // PNG.
    const Rgb seeThrough = picture.At(0, 0);
    for (const int size : IconSizes) {
        const std::filesystem::path apps = themeFolder / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(apps);
        WritePng(apps / (name + ".png"), IconAtSize(picture, seeThrough, size), seeThrough);
    }
}

}  // namespace DataGen
