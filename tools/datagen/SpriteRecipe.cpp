/*
 * Parses sprite recipes, a line-based text format of directives and shapes, into a SpriteRecipe.
 * RecipeParser reads one line at a time: while a grid is open each line is a grid row, and
 * otherwise it is split into words and dispatched by its first word. A recipe may begin with "like
 * NAME" to start from another recipe in the same folder, which is parsed recursively with a depth
 * limit. Shapes rely on earlier state (size, palette, the open group), and CheckComplete validates
 * the whole recipe at the end. Every error throws through RecipeReader::Fail, naming the file and
 * line.
 */
#include "SpriteRecipe.h"

#include "RecipeReader.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace DataGen {
namespace {

// Recipes may build on each other, but a chain this deep is a loop.
constexpr int MaxLikeDepth = 8;
// More copies round a circle than this would be a solid ring: draw a ring.
constexpr int MaxAround = 64;

// Private inheritance gives the parser Fail, Number, Whole and the file_/lineNo_ position. Its
// counters start at zero at construction, so each file, including each "like" base, gets its own
// parser.
class RecipeParser : RecipeReader {
public:
    RecipeParser(const std::filesystem::path& file, int depth) : RecipeReader(file), depth_(depth)
    {
        recipe_.file = file;
    }

    // lineNo_ is bumped before the line is handled, so the first line reports as 1. An unclosed
    // grid or group is reported before the completeness checks.
    SpriteRecipe Parse(const std::string& text)
    {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            ++lineNo_;
            if (gridOpen_) ReadGridRow(line);
            else ReadDirective(Words(line));
        }
        if (gridOpen_) Fail("grid without \"end\"");
        if (groupOpen_) Fail("group without \"end\"");
        CheckComplete();
        return recipe_;
    }

private:
    // Everything from the first '#' on is dropped before splitting on whitespace, so "circle a 1 2
    // 3 # sun" gives five words. A comment-only or blank line gives none.
    static std::vector<std::string> Words(const std::string& line)
    {
        std::istringstream in(line.substr(0, line.find('#')));
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        return words;
    }

    std::uint8_t Channel(const std::string& word) const
    {
        return static_cast<std::uint8_t>(Whole(word, 0, 255));
    }

    char PaletteChar(const std::string& word) const
    {
        // Accepts a single printable ASCII character from '!' to '~', which excludes space. '.' is
        // refused because grid rows accept it without a palette entry.
        if (word.size() != 1 || word[0] == '.' || word[0] < '!' || word[0] > '~')
            Fail("\"" + word + "\" is not a palette character (one printable character, not '.')");
        return word[0];
    }

    char KnownColour(const std::string& word) const
    {
        const char c = PaletteChar(word);
        // The colour must already be defined by an earlier "colour" or "cycle" line (or by a
        // "like" base).
        if (!recipe_.palette.contains(c)) Fail(std::string("colour '") + c + "' is not in the palette");
        return c;
    }

    void Expect(const std::vector<std::string>& words, std::size_t count) const
    {
        // The count includes the verb, so Expect(words, 5) for "colour" means a character plus
        // three channels; callers only pass non-empty word lists.
        if (words.size() != count)
            Fail("\"" + words[0] + "\" takes " + std::to_string(count - 1) + " values");
    }

    Rgb Colour(const std::vector<std::string>& words, std::size_t first) const
    {
        const Rgb rgb{Channel(words.at(first)), Channel(words.at(first + 1)),
                      Channel(words.at(first + 2))};
        // Compared against the key set so far. ReadKey checks the other way round when the key
        // comes later, so in either order no palette colour equals the key.
        if (rgb == recipe_.key) Fail("a figure colour equals the see-through key colour");
        return rgb;
    }

    void ReadDirective(const std::vector<std::string>& words)
    {
        if (words.empty()) return;
        const std::string& verb = words[0];
        // Counts every non-empty line outside grids, shapes included, so ReadLike can tell whether
        // it is the first.
        ++directives_;
        if (verb == "like") ReadLike(words);
        else if (verb == "size") ReadSize(words);
        else if (verb == "frames") { Expect(words, 2); recipe_.frames = Whole(words[1], 1, MaxFrames); }
        else if (verb == "key") ReadKey(words);
        else if (verb == "colour") { Expect(words, 5); recipe_.palette[PaletteChar(words[1])] = {Colour(words, 2)}; }
        else if (verb == "cycle") ReadCycle(words);
        else if (verb == "darken") ReadDarken(words);
        else if (verb == "shades") ReadShades(words);
        else if (verb == "outline") { Expect(words, 2); recipe_.outline = KnownColour(words[1]); }
        else if (verb == "explosion") ReadExplosion(words);
        else if (verb == "group") ReadGroup(words);
        else if (verb == "end") CloseGroup(words);
        else ReadShape(words);
    }

    // Parses NAME.txt next to the current file and replaces recipe_ with the result, then restores
    // the recipe's own file. Later lines therefore add to or override the base. Each hop adds one
    // to depth_, and a "like" at depth 8 fails, so at most eight hops are followed and a recipe
    // that likes itself stops there. Errors inside the base name the base file and its own line
    // numbers.
    void ReadLike(const std::vector<std::string>& words)
    {
        Expect(words, 2);
        if (directives_ != 1) Fail("\"like\" must come first");
        if (depth_ >= MaxLikeDepth) Fail("\"like\" chain too deep (a loop?)");
        const std::filesystem::path base = file_.parent_path() / (words[1] + ".txt");
        std::ifstream in(base, std::ios::binary);
        if (!in) Fail("cannot read " + base.string());
        std::ostringstream text;
        text << in.rdbuf();
        recipe_ = RecipeParser(base, depth_ + 1).Parse(text.str());
        recipe_.file = file_;
    }

    // Both dimensions run from 1 to MaxFrameSize; a width of 0 therefore means "no size yet" to
    // ReadShape and CheckComplete.
    void ReadSize(const std::vector<std::string>& words)
    {
        Expect(words, 3);
        recipe_.width = Whole(words[1], 1, MaxFrameSize);
        recipe_.height = Whole(words[2], 1, MaxFrameSize);
    }

    // Every colour already in the palette, each colour of a cycle included, is checked against the
    // new key.
    void ReadKey(const std::vector<std::string>& words)
    {
        Expect(words, 4);
        recipe_.key = {Channel(words[1]), Channel(words[2]), Channel(words[3])};
        for (const auto& [c, colours] : recipe_.palette)
            if (std::find(colours.begin(), colours.end(), recipe_.key) != colours.end())
                Fail("the key colour is already used by palette entry '" + std::string(1, c) + "'");
    }

    // For example "cycle c 255 0 0 / 0 255 0" has nine words. i = 2 reads words 2 to 4 and finds
    // "/" at 5, then i = 6 reads 6 to 8. There i + 3 equals the size, so no separator is needed
    // and the loop ends. The character itself is validated after the colours.
    void ReadCycle(const std::vector<std::string>& words)
    {
        // cycle C R G B / R G B / ...: groups of three separated by "/"
        if (words.size() < 5) Fail("\"cycle\" needs a character and at least one colour");
        std::vector<Rgb> colours;
        for (std::size_t i = 2; i < words.size(); i += 4) {
            if (i + 3 > words.size()) Fail("\"cycle\" colours are three numbers each");
            colours.push_back(Colour(words, i));
            if (i + 3 < words.size() && words[i + 3] != "/") Fail("\"cycle\" colours are separated by \"/\"");
        }
        recipe_.palette[PaletteChar(words[1])] = colours;
    }

    // Blends every colour already in the palette toward the given colour, using integer division
    // that truncates. "darken 25 0 0 0" turns 200 into (200 * 75 + 0 * 25) / 100 = 150. Colours
    // defined after this line are not touched.
    void ReadDarken(const std::vector<std::string>& words)
    {
        Expect(words, 5);
        const int percent = Whole(words[1], 0, 100);
        const Rgb toward = Colour(words, 2);
        const auto mix = [percent](int from, int to) {
            return static_cast<std::uint8_t>((from * (100 - percent) + to * percent) / 100);
        };
        for (auto& [c, colours] : recipe_.palette)
            for (Rgb& rgb : colours) {
                rgb = {mix(rgb.r, toward.r), mix(rgb.g, toward.g), mix(rgb.b, toward.b)};
                if (rgb == recipe_.key) Fail("darkening turns a colour into the key colour");
            }
    }

    // For "shades m a m b", the material 'm' and every shade must be palette colours, and 'm' must
    // appear among its shades. A later "shades" for the same material replaces the earlier ramp.
    void ReadShades(const std::vector<std::string>& words)
    {
        if (words.size() < 4) Fail("\"shades\" needs a colour and at least two shades, darkest first");
        const char material = KnownColour(words[1]);
        std::vector<char> ramp;
        for (std::size_t i = 2; i < words.size(); ++i) ramp.push_back(KnownColour(words[i]));
        if (std::find(ramp.begin(), ramp.end(), material) == ramp.end())
            Fail(std::string("colour '") + material + "' must be one of its own shades");
        recipe_.shades[material] = ramp;
    }

    // The seed runs from 0 to 2^30, and the ramp needs at least two palette colours; a later
    // "explosion" replaces an earlier one.
    void ReadExplosion(const std::vector<std::string>& words)
    {
        if (words.size() < 4) Fail("\"explosion\" needs a seed and at least two colours");
        Explosion explosion;
        explosion.seed = static_cast<std::uint32_t>(Whole(words[1], 0, 1 << 30));
        for (std::size_t i = 2; i < words.size(); ++i) explosion.ramp.push_back(KnownColour(words[i]));
        recipe_.explosion = explosion;
    }

    // Takes words by value because a trailing "delay D" is stripped before the motion is read. For
    // example "group bob 0 2 delay 0.5" sets delay 0.5 and leaves "group bob 0 2", a count of 2.
    void ReadGroup(std::vector<std::string> words)
    {
        if (groupOpen_) Fail("groups cannot be nested");
        if (words.size() < 2) Fail("\"group\" needs a motion: spin, pulse, bob, swing, slide or frames");
        Group group;
        if (words.size() >= 4 && words[words.size() - 2] == "delay") {
            group.delay = Number(words.back());
            words.resize(words.size() - 2);
        }
        const std::string& motion = words[1];
        const std::size_t count = words.size() - 2;
        const auto number = [&](std::size_t i) { return Number(words.at(i + 2)); };
        const auto needs = [&](bool fits, const char* values) {
            if (!fits) Fail("\"group " + motion + "\" takes " + values);
        };
        if (motion == "spin" || motion == "pulse") {
            needs(count == 1 || count == 3, motion == "spin" ? "TURNS [X Y]" : "AMOUNT [X Y]");
            // The brace assignment replaces every field of group, so the delay read above is
            // passed back in explicitly.
            group = {motion == "spin" ? Motion::Spin : Motion::Pulse, number(0), 0, std::nullopt, group.delay, 0};
            if (count == 3) group.pivot = Pivot{number(1), number(2)};
        } else if (motion == "bob" || motion == "slide") {
            needs(count == 2, "DX DY");
            group = {motion == "bob" ? Motion::Bob : Motion::Slide, number(0), number(1), std::nullopt, group.delay, 0};
        } else if (motion == "swing") {
            needs(count == 3, "DEGREES X Y");
            group = {Motion::Swing, number(0), 0, Pivot{number(1), number(2)}, group.delay, 0};
        } else if (motion == "frames") {
            // A non-zero delay is refused here. "group frames 0 2" sets shown to binary 101. Frame
            // numbers are checked against MaxFrames now and against the recipe's frame count in
            // CheckComplete, since "frames" may come later.
            needs(count >= 1 && group.delay == 0, "frame numbers and no delay");
            group.motion = Motion::Frames;
            for (std::size_t i = 2; i < words.size(); ++i) group.shown |= 1u << Whole(words[i], 0, MaxFrames - 1);
        } else {
            Fail("unknown motion \"" + motion + "\"");
        }
        recipe_.groups.push_back(group);
        // Shapes read until the matching "end" take this group's index.
        groupOpen_ = true;
    }

    // Only groups are closed here; inside a grid, ReadGridRow sees "end" before ReadDirective
    // would.
    void CloseGroup(const std::vector<std::string>& words)
    {
        Expect(words, 1);
        if (!groupOpen_) Fail("\"end\" without a group or grid");
        groupOpen_ = false;
    }

    // Trailing "mirror", "lit" and "around N" options; returns the words before them.
    std::vector<std::string> TakeOptions(std::vector<std::string> words, Shape& shape) const
    {
        // Options are stripped from the end in any order until none match, so "... lit mirror" and
        // "... mirror lit" give the same shape. The size check keeps the verb, and "around" needs
        // a value after it, from 1 to MaxAround.
        for (bool more = true; more && words.size() > 1;) {
            more = false;
            if (words.back() == "mirror") { shape.mirror = true; words.pop_back(); more = true; }
            else if (words.back() == "lit") { shape.lit = true; words.pop_back(); more = true; }
            else if (words.size() > 2 && words[words.size() - 2] == "around") {
                shape.around = Whole(words.back(), 1, MaxAround);
                words.resize(words.size() - 2);
                more = true;
            }
        }
        return words;
    }

    void ReadNumbers(const std::vector<std::string>& words, std::size_t first, Shape& shape) const
    {
        for (std::size_t i = first; i < words.size(); ++i) shape.numbers.push_back(Number(words[i]));
    }

    void ReadShape(const std::vector<std::string>& allWords)
    {
        struct Form { const char* verb; ShapeKind kind; std::size_t numbers; };
        // The third column counts the numbers after the colour (or both gradient colours). Poly
        // and grid list 0 because their counts are checked elsewhere.
        static constexpr Form forms[] = {
            {"ellipse", ShapeKind::Ellipse, 4}, {"circle", ShapeKind::Ellipse, 3},
            {"ring", ShapeKind::Ring, 4},       {"rect", ShapeKind::Rect, 4},
            {"line", ShapeKind::Line, 5},       {"poly", ShapeKind::Polygon, 0},
            {"rock", ShapeKind::Rock, 5},       {"crater", ShapeKind::Crater, 3},
            {"tendril", ShapeKind::Tendril, 8}, {"gradient", ShapeKind::Gradient, 4},
            {"speckle", ShapeKind::Speckle, 6}, {"grid", ShapeKind::Grid, 0},
        };
        const auto form = std::find_if(std::begin(forms), std::end(forms),
                                       [&](const Form& f) { return allWords[0] == f.verb; });
        if (form == std::end(forms)) Fail("unknown directive \"" + allWords[0] + "\"");
        // A "like" base that had a size also satisfies this, since its recipe was copied in.
        if (recipe_.width == 0) Fail("\"size\" must come before the first shape");

        Shape shape;
        shape.kind = form->kind;
        // -1 marks a shape outside any group; otherwise it is the index of the open group, always
        // the last one added.
        shape.group = groupOpen_ ? static_cast<int>(recipe_.groups.size()) - 1 : -1;
        const std::vector<std::string> words = TakeOptions(allWords, shape);
        // Grid options are stripped first, so a grid may also carry mirror, lit or around.
        if (shape.kind == ShapeKind::Grid) return OpenGrid(words, shape);
        if (words.size() < 2) Fail("\"" + words[0] + "\" needs a colour");
        shape.colour = KnownColour(words[1]);
        std::size_t first = 2;
        if (shape.kind == ShapeKind::Gradient) {
            if (words.size() < 3) Fail("\"gradient\" needs two colours");
            shape.colour2 = KnownColour(words[2]);
            first = 3;
        }
        ReadNumbers(words, first, shape);
        CheckCount(shape, form->numbers, form->verb);
        // "circle a 10 10 4" leaves numbers 10 10 4 and becomes 10 10 4 4, the four numbers an
        // ellipse takes.
        if (std::string(form->verb) == "circle")  // a circle is an ellipse with equal radii
            shape.numbers.push_back(shape.numbers[2]);
        recipe_.shapes.push_back(shape);
    }

    void CheckCount(const Shape& shape, std::size_t expected, const std::string& verb) const
    {
        // "poly a 0 0 4 0 2 3" has six numbers, three points, and passes; four or seven numbers
        // fail.
        if (shape.kind == ShapeKind::Polygon) {
            if (shape.numbers.size() < 6 || shape.numbers.size() % 2 != 0)
                Fail("\"poly\" needs at least three x y points");
        } else if (shape.numbers.size() != expected) {
            Fail("\"" + verb + "\" takes a colour and " + std::to_string(expected) + " numbers");
        }
    }

    // Always stores three numbers, the last being the scale: "grid 4 8" gives 4 8 1, and "grid 4 8
    // scale 2" gives 4 8 2 (scale 1 to 16). Rows follow until "end".
    void OpenGrid(const std::vector<std::string>& words, Shape& shape)
    {
        // grid X Y [scale N]
        if (words.size() != 3 && !(words.size() == 5 && words[3] == "scale"))
            Fail("\"grid\" takes X Y and optionally \"scale N\"");
        shape.numbers = {Number(words[1]), Number(words[2]),
                         words.size() == 5 ? static_cast<double>(Whole(words[4], 1, 16)) : 1.0};
        recipe_.shapes.push_back(shape);
        gridOpen_ = true;
    }

    void ReadGridRow(const std::string& line)
    {
        const std::vector<std::string> words = Words(line);
        // The grid is always the last shape, because OpenGrid pushed it and no other shape is read
        // while gridOpen_ is set.
        Shape& grid = recipe_.shapes.back();
        if (words.size() == 1 && words[0] == "end") {
            if (grid.rows.empty()) Fail("empty grid");
            gridOpen_ = false;
            return;
        }
        // A blank or comment-only line inside a grid also fails, since it yields no words. '.' is
        // accepted in a row without a palette entry.
        if (words.size() != 1) Fail("a grid row is one word of palette characters");
        for (const char c : words[0])
            if (c != '.' && !recipe_.palette.contains(c))
                Fail(std::string("grid character '") + c + "' is not in the palette");
        // Every row is compared with the first, so all rows share its length.
        if (!grid.rows.empty() && grid.rows.front().size() != words[0].size())
            Fail("grid rows differ in length");
        grid.rows.push_back(words[0]);
    }

    // An explosion alone counts as something to draw. With frames 4, a group showing frame 4 has
    // bit 4 set, and shown >> 4 is non-zero, so it fails.
    void CheckComplete()
    {
        if (recipe_.width == 0 || recipe_.height == 0) Fail("no \"size\"");
        if (recipe_.frames == 0) Fail("no \"frames\"");
        if (recipe_.shapes.empty() && !recipe_.explosion) Fail("nothing to draw");
        for (const Group& group : recipe_.groups)
            if (group.shown >> recipe_.frames != 0) Fail("a \"group frames\" names a frame past the last");
    }

    // Number of "like" hops between the file first parsed and this one.
    int depth_ = 0;
    // Non-empty directive lines read so far, used to keep "like" first.
    int directives_ = 0;
    // While set, lines go to ReadGridRow instead of ReadDirective.
    bool gridOpen_ = false;
    // While set, new shapes join the last group and another "group" fails.
    bool groupOpen_ = false;
    SpriteRecipe recipe_;
};

}  // namespace

// The path names the recipe in errors and locates "like" bases beside it; parsing starts at depth
// 0.
SpriteRecipe ParseRecipe(const std::string& text, const std::filesystem::path& file)
{
    return RecipeParser(file, 0).Parse(text);
}

// Reads the whole file in binary, so line endings reach getline unchanged.
SpriteRecipe ReadRecipe(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot read the sprite source");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseRecipe(text.str(), file);
}

}  // namespace DataGen
