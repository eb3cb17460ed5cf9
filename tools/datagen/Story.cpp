// The story: dat/story/<edition>/chapter<N>.txt, copied byte for byte from
// assets/story/<edition>/chapter<N>.txt once the chapter passes the format
// check and has the same pages, lines per page and pictures as the original.
#include "DataGen.h"
#include "SoundFiles.h"
#include "StoryChapter.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace DataGen {
namespace {

// Compares a later edition's chapter with the first edition's. It checks the page count, then each
// page's line count and picture name, and throws at the first difference with a zero-based page
// number.
void RequireSameShape(const std::vector<StoryPage>& original, const std::vector<StoryPage>& pages,
                      const std::filesystem::path& file)
{
    if (pages.size() != original.size())
        throw std::runtime_error(file.string() + ": " + std::to_string(pages.size()) + " pages, the original has " +
                                 std::to_string(original.size()));
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::string page = file.string() + ": page " + std::to_string(p);
        if (pages[p].lines.size() != original[p].lines.size())
            throw std::runtime_error(page + " has " + std::to_string(pages[p].lines.size()) +
                                     " lines, the original " + std::to_string(original[p].lines.size()));
        if (pages[p].picture != original[p].picture)
            throw std::runtime_error(page + " shows \"" + pages[p].picture + "\", the original \"" +
                                     original[p].picture + "\"");
    }
}

}  // namespace

void WriteStory(const Paths& paths)
{
    // Chapters are numbered from 0, so the files are chapter0.txt up to one less than
    // StoryChapters.
    for (int chapter = 0; chapter < StoryChapters; ++chapter) {
        const std::string name = "chapter" + std::to_string(chapter) + ".txt";
        std::vector<StoryPage> original;
        for (const std::string_view edition : StoryEditions) {
            const std::filesystem::path source = paths.assets / "story" / edition / name;
            // Each edition's chapter is parsed, so a format error stops the run before this
            // edition's copy is written.
            const std::string text = ReadSourceText(source);
            const std::vector<StoryPage> pages = ParseChapter(text, source);
            // The first edition in StoryEditions is the reference; every later edition's pages
            // must match its shape.
            if (edition == StoryEditions.front()) original = pages;
            else RequireSameShape(original, pages, source);
            std::filesystem::create_directories(paths.out / "story" / edition);
            // The source text is written unchanged; parsing only validates it. Editions already
            // written for this chapter stay on disk if a later one fails.
            WriteDataFile(paths.out / "story" / edition / name, std::vector<std::uint8_t>(text.begin(), text.end()));
        }
    }
}

}  // namespace DataGen
