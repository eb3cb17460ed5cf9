/*
 * Builds the story's pictures from text recipes. Each picture name maps to a recipe under
 * assets/pictures by its stem, and the recipe is read for one edition. It is then checked against
 * the story screen's size limits and painted with sprites from assets/sprites. WritePictures
 * encodes the scenes once as JPEG, and the figures once per edition as BMP, after creating that
 * edition's output folder.
 */
#include "Pictures.h"

#include "BmpWriter.h"
#include "DataGen.h"
#include "JpegWriter.h"
#include "PicturePainter.h"
#include "PictureRecipe.h"
#include "SoundFiles.h"

#include <stdexcept>
#include <string>

namespace DataGen {
namespace {

// Drops the name's extension and ignores the edition, so "scene00.jpg" and "fig1.bmp" map to
// assets/pictures/scene00.txt and fig1.txt.
std::filesystem::path RecipeOf(const std::filesystem::path& assets, std::string_view file)
{
    return assets / "pictures" / (std::filesystem::path(file).stem().string() + ".txt");
}

}  // namespace

PixelImage MakeStoryPicture(const std::filesystem::path& assets, std::string_view file, std::string_view edition)
{
    const PictureRecipe recipe = ReadPictureRecipe(RecipeOf(assets, file), edition);
    // The limits work out to 336 x 230: a 336 x 230 recipe passes and one 337 pixels wide throws,
    // before any painting is done.
    if (recipe.width > StoryPictureMaxWidth || recipe.height > StoryPictureMaxHeight)
        throw std::runtime_error(recipe.file.string() + ": the story screen has room for " +
                                 std::to_string(StoryPictureMaxWidth) + " x " + std::to_string(StoryPictureMaxHeight) +
                                 " pixels at most");
    return PaintPicture(recipe, assets / "sprites");
}

void WritePictures(const Paths& paths)
{
    // Scenes are painted with the header's default edition, so one JPEG serves every edition.
    for (const std::string_view file : StoryScenes)
        WriteDataFile(paths.out / file, EncodeJpeg(MakeStoryPicture(paths.assets, file)));
    for (const std::string_view edition : StoryEditions) {
        // The edition's folder is created before its figures are written into it.
        std::filesystem::create_directories(paths.out / "story" / edition);
        for (const std::string_view file : StoryFigures)
            WriteBmp(paths.out / "story" / edition / file, MakeStoryPicture(paths.assets, file, edition));
    }
}

}  // namespace DataGen
