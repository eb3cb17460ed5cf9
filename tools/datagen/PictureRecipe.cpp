/*
 * Turns a picture recipe's text into a PictureRecipe: the picture's size and a flat, ordered list
 * of paint operations. Each line is filtered by its edition tag, split into words and dispatched
 * on its first word. Colour lines fill a name map that later paint words are looked up in.
 * Directive arguments follow the layout strings in the Directives table. Repeat and clip lines
 * push blocks onto a stack, each operation lands in the innermost block, and "end" unrolls that
 * block's copies into its parent, so only the root block's list is left at the end.
 */
#include "PictureRecipe.h"

#include "DataGen.h"
#include "RecipeReader.h"
#include "SoundFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace DataGen {
namespace {

constexpr int MaxRepeat = 256;
// Every Add counts, including the copies made at each closing "end". One shape inside "repeat 10",
// itself inside another "repeat 10", counts 1 + 10 + 100 = 111.
constexpr std::size_t MaxOps = 200000;  // after repeats are unrolled

// What a directive takes after its paint: 'p' a point (two numbers), 'l' a
// length, 'v' a plain value, 'w' a word, 's' a quoted text; '*' repeats the
// point before it, '?' makes the rest optional.
struct DirectiveShape {
    const char* name;
    PictureOpKind kind;
    std::size_t minColours, maxColours;
    // Read by ReadValues. For example, "ellipse" with "pll?v" takes a centre, two radii and an
    // optional angle. "poly" with "ppp*" takes three points, then any further pairs.
    const char* takes;
};

// A shape with minColours and maxColours both 0 takes no paint word, so its values start right
// after the directive's name.
constexpr DirectiveShape Directives[] = {
    {"fill", PictureOpKind::Fill, 1, 1, ""},
    {"gradient", PictureOpKind::Gradient, 2, 2, "pp"},
    {"stars", PictureOpKind::Stars, 1, 1, "vv"},
    {"nebula", PictureOpKind::Nebula, 1, 1, "vlv"},
    {"clouds", PictureOpKind::Clouds, 2, 2, "pplvv"},
    {"glow", PictureOpKind::Glow, 1, 1, "plv"},
    {"planet", PictureOpKind::Planet, 4, 4, "plv"},
    {"vignette", PictureOpKind::Vignette, 0, 0, "v"},
    {"circle", PictureOpKind::Circle, 1, 2, "pl"},
    {"ellipse", PictureOpKind::Ellipse, 1, 2, "pll?v"},
    {"rect", PictureOpKind::Rect, 1, 2, "pp?l"},
    {"poly", PictureOpKind::Poly, 1, 2, "ppp*"},
    {"line", PictureOpKind::Line, 1, 2, "ppl"},
    {"arrow", PictureOpKind::Arrow, 1, 2, "ppl"},
    {"ring", PictureOpKind::Ring, 1, 2, "pll"},
    {"arc", PictureOpKind::Arc, 1, 2, "pllvv"},
    {"sprite", PictureOpKind::Sprite, 0, 0, "wvpl?v"},
    {"text", PictureOpKind::Text, 1, 2, "pls"},
    {"label", PictureOpKind::Label, 1, 1, "pls"},
};

// How the copies of a block differ: scaled by `scale` towards `toward`, then
// moved by `move`; each further copy's opacity is multiplied by `fade`.
struct Copying {
    // Copy i is built with factor^i, move*i and fade^i, so copy 0 is always the op unchanged. A
    // clip block keeps count 1 and sets only `clip`.
    int count = 1;
    bool scaling = false;
    PicturePoint toward{};
    double factor = 1;
    PicturePoint move{};
    double fade = 1;
    std::optional<ClipBox> clip;
};

struct Block {
    Copying copying;
    std::vector<PictureOp> ops;
    int line = 0;
};

// Scales p about `toward`, then shifts it. For example, p = (200, 50), toward = (100, 50), scale
// 0.25 and no move give (125, 50).
PicturePoint Place(PicturePoint p, double scale, PicturePoint toward, PicturePoint move)
{
    return {toward.x + (p.x - toward.x) * scale + move.x, toward.y + (p.y - toward.y) * scale + move.y};
}

// Points, clip corners, lengths and softness follow the copy's placement. `values` (angles, seeds,
// strengths) are left as they are.
PictureOp Copy(const PictureOp& op, const Copying& c, int index)
{
    PictureOp copy = op;
    const double scale = c.scaling ? std::pow(c.factor, index) : 1.0;
    const PicturePoint move{c.move.x * index, c.move.y * index};
    const auto place = [&](PicturePoint p) { return Place(p, scale, c.toward, move); };
    for (PicturePoint& p : copy.points) p = place(p);
    for (double& l : copy.lengths) l *= scale;
    copy.soft *= scale;
    if (copy.clip) {
        const PicturePoint a = place({copy.clip->x0, copy.clip->y0}), b = place({copy.clip->x1, copy.clip->y1});
        copy.clip = ClipBox{a.x, a.y, b.x, b.y};
    }
    copy.alpha *= std::pow(c.fade, index);
    return copy;
}

// When the boxes do not overlap, the result has x0 above x1 or y0 above y1. It is not checked
// here.
ClipBox Intersect(const ClipBox& a, const ClipBox& b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Holds the state of one text's reading: the block stack, colour map and line counter persist
// across lines. ParsePictureRecipe builds a fresh parser for each call.
class PictureParser : RecipeReader {
public:
    PictureParser(const std::filesystem::path& file, std::string_view edition) : RecipeReader(file), edition_(edition)
    {
        recipe_.file = file;
    }

    // The root block sits at the bottom of the stack. Exactly one block must remain at the end, or
    // an "end" was missing. The width can only stay 0 when no size line was read, since ReadSize
    // accepts 1 and up.
    PictureRecipe Parse(const std::string& text)
    {
        blocks_.push_back({});
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            ++lineNo_;
            if (OfThisEdition(line)) Read(Words(line));
        }
        if (blocks_.size() > 1) Fail("a block without \"end\"");
        if (recipe_.width == 0) Fail("no \"size\"");
        recipe_.ops = std::move(blocks_.back().ops);
        return recipe_;
    }

private:
    // Strips this edition's tag; false for a line of another edition.
    bool OfThisEdition(std::string& line) const
    {
        // A line tagged for another edition is dropped. This edition's tag and its colon are cut
        // off, so with edition "ja", "ja: fill c" becomes " fill c".
        for (const std::string_view tag : StoryEditions) {
            if (!line.starts_with(std::string(tag) + ":")) continue;
            if (tag != edition_) return false;
            line.erase(0, tag.size() + 1);
        }
        return true;
    }

    // Words split at blanks; a quoted text is one word (kept with its quotes).
    std::vector<std::string> Words(const std::string& line) const
    {
        std::vector<std::string> words;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == ' ' || line[i] == '\t') { ++i; continue; }
            if (line[i] == '#') break;
            std::size_t end = i + 1;
            if (line[i] == '"') {
                end = line.find('"', i + 1);
                if (end == std::string::npos) Fail("a text without its closing quote");
                ++end;
            } else {
                while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
            }
            words.push_back(line.substr(i, end - i));
            i = end;
        }
        return words;
    }

    void Read(const std::vector<std::string>& words)
    {
        // Blank and comment-only lines give no words. Any verb not handled here is looked up in
        // the directive table by ReadOp.
        if (words.empty()) return;
        const std::string& verb = words[0];
        if (verb == "size") ReadSize(words);
        else if (verb == "colour") ReadColour(words);
        else if (verb == "repeat") OpenRepeat(words);
        else if (verb == "clip") OpenClip(words);
        else if (verb == "end") CloseBlock(words);
        else ReadOp(words);
    }

    void Expect(const std::vector<std::string>& words, std::size_t count) const
    {
        // `count` includes the verb, hence count - 1 in the message.
        if (words.size() != count) Fail("\"" + words[0] + "\" takes " + std::to_string(count - 1) + " values");
    }

    void ReadSize(const std::vector<std::string>& words)
    {
        Expect(words, 3);
        // A later "size" line replaces an earlier one.
        recipe_.width = Whole(words[1], 1, MaxPictureSide);
        recipe_.height = Whole(words[2], 1, MaxPictureSide);
    }

    void ReadColour(const std::vector<std::string>& words)
    {
        Expect(words, 5);
        const std::string& name = words[1];
        // '/' would clash with the way Paint splits two-shade paint. Redefining a name affects
        // only later lines, because Paint stores copies of the Rgb values.
        if (name.find('/') != std::string::npos || name.front() == '"') Fail("\"" + name + "\" cannot name a colour");
        colours_[name] = Rgb{static_cast<std::uint8_t>(Whole(words[2], 0, 255)),
                             static_cast<std::uint8_t>(Whole(words[3], 0, 255)),
                             static_cast<std::uint8_t>(Whole(words[4], 0, 255))};
    }

    void OpenRepeat(const std::vector<std::string>& words)
    {
        Copying c;
        // The size check guarantees words[3] and words[4] exist for either form. The "toward" form
        // also needs words[5] for its factor.
        if (words.size() < 5) Fail("repeat N step DX DY, or repeat N toward X Y FACTOR");
        c.count = Whole(words[1], 1, MaxRepeat);
        std::size_t next = 0;
        if (words[2] == "step") {
            c.move = {Number(words[3]), Number(words[4])};
            next = 5;
        } else if (words[2] == "toward" && words.size() >= 6) {
            c.scaling = true;
            c.toward = {Number(words[3]), Number(words[4])};
            c.factor = Number(words[5]);
            if (c.factor <= 0) Fail("the factor must be above 0");
            next = 6;
        } else {
            Fail("repeat N step DX DY, or repeat N toward X Y FACTOR");
        }
        if (next < words.size()) {
            // "fade F" must be the last two words exactly. Any other trailing word fails.
            if (words[next] != "fade" || next + 2 != words.size()) Fail("after the copies only \"fade F\" may follow");
            c.fade = Number(words[next + 1]);
        }
        blocks_.push_back({c, {}, lineNo_});
    }

    void OpenClip(const std::vector<std::string>& words)
    {
        Expect(words, 5);
        Copying c;
        // The count stays 1 and there is no move or scaling, so Copy leaves the block's ops in
        // place and only the clip is applied.
        c.clip = ClipBox{Number(words[1]), Number(words[2]), Number(words[3]), Number(words[4])};
        blocks_.push_back({c, {}, lineNo_});
    }

    void CloseBlock(const std::vector<std::string>& words)
    {
        Expect(words, 1);
        if (blocks_.size() == 1) Fail("\"end\" without a block");
        Block block = std::move(blocks_.back());
        blocks_.pop_back();
        std::vector<PictureOp>& into = blocks_.back().ops;
        // All ops of copy 0 go first, then those of copy 1, so each later copy paints over the
        // earlier ones.
        for (int i = 0; i < block.copying.count; ++i)
            for (const PictureOp& op : block.ops) {
                PictureOp copy = Copy(op, block.copying, i);
                // An op that already carries a clip from an inner block has had that clip moved
                // with it by Copy. It is then narrowed to this block's box.
                if (block.copying.clip)
                    copy.clip = copy.clip ? Intersect(*copy.clip, *block.copying.clip) : *block.copying.clip;
                Add(into, std::move(copy));
            }
    }

    void Add(std::vector<PictureOp>& into, PictureOp op)
    {
        if (++opCount_ > MaxOps) Fail("too many shapes once the repeats are unrolled");
        into.push_back(std::move(op));
    }

    std::vector<Rgb> Paint(const std::string& word, const DirectiveShape& shape) const
    {
        std::vector<Rgb> paint;
        std::istringstream names(word);
        // "sea/land" gives two colours in order. Their count is then checked against the
        // directive's range.
        for (std::string name; std::getline(names, name, '/');) {
            const auto found = colours_.find(name);
            if (found == colours_.end()) Fail("colour \"" + name + "\" is not defined");
            paint.push_back(found->second);
        }
        if (paint.size() < shape.minColours || paint.size() > shape.maxColours)
            Fail(std::string("\"") + shape.name + "\" takes " + std::to_string(shape.minColours) +
                 (shape.maxColours > shape.minColours ? " or " + std::to_string(shape.maxColours) : "") + " colours");
        return paint;
    }

    void ReadOp(const std::vector<std::string>& words)
    {
        // std::ranges::find_if over the built-in array returns a pointer, so a miss is
        // std::end(Directives).
        const auto* shape = std::ranges::find_if(Directives, [&](const DirectiveShape& d) { return words[0] == d.name; });
        if (shape == std::end(Directives)) Fail("unknown directive \"" + words[0] + "\"");
        PictureOp op;
        op.kind = shape->kind;
        op.line = lineNo_;
        std::size_t at = 1;
        if (shape->maxColours > 0) {
            if (words.size() < 2) Fail(std::string("\"") + shape->name + "\" needs its paint");
            op.colours = Paint(words[1], *shape);
            at = 2;
        }
        at = ReadValues(words, at, *shape, op);
        ReadOptions(words, at, op);
        Add(blocks_.back().ops, std::move(op));
    }

    // Returns the index where the options begin. After '?', the first word that is not a number
    // ends the values. For example, with "rect c 10 10 50 40 alpha 0.5", "alpha" stops the
    // optional rounding.
    std::size_t ReadValues(const std::vector<std::string>& words, std::size_t at, const DirectiveShape& shape, PictureOp& op) const
    {
        bool optional = false;
        const auto missing = [&] { Fail(std::string("\"") + shape.name + "\" is missing values"); };
        const auto isNumber = [&](std::size_t i) {
            double v = 0;
            return i < words.size() && std::from_chars(words[i].data(), words[i].data() + words[i].size(), v).ec == std::errc();
        };
        for (const char* t = shape.takes; *t; ++t) {
            if (*t == '?') { optional = true; continue; }
            if (*t == '*') {
                // Consumes pairs only while both words are numbers, so a lone trailing number is
                // left for ReadOptions.
                while (isNumber(at) && isNumber(at + 1)) {
                    op.points.push_back({Number(words[at]), Number(words[at + 1])});
                    at += 2;
                }
                continue;
            }
            if (optional && !isNumber(at)) break;
            if (*t == 'p') {
                if (!isNumber(at) || !isNumber(at + 1)) missing();
                op.points.push_back({Number(words[at]), Number(words[at + 1])});
                at += 2;
            } else if (*t == 'l' || *t == 'v') {
                if (!isNumber(at)) missing();
                (*t == 'l' ? op.lengths : op.values).push_back(Number(words[at++]));
            } else if (*t == 'w') {
                if (at >= words.size()) missing();
                op.word = words[at++];
            } else if (*t == 's') {
                if (at >= words.size() || words[at].size() < 2 || words[at].front() != '"') missing();
                // The quotes are stripped from a text. A 'w' word is kept exactly as written.
                op.word = words[at].substr(1, words[at].size() - 2);
                ++at;
            }
        }
        return at;
    }

    void ReadOptions(const std::vector<std::string>& words, std::size_t at, PictureOp& op) const
    {
        const auto value = [&](std::size_t i) {
            // `at` still indexes the option itself whenever this runs, so the message names the
            // option that lacks its value.
            if (i >= words.size()) Fail("\"" + words[at] + "\" needs a value");
            return Number(words[i]);
        };
        while (at < words.size()) {
            const std::string& option = words[at];
            if (option == "alpha") { op.alpha = value(at + 1); at += 2; }
            else if (option == "soft") { op.soft = value(at + 1); at += 2; }
            else if (option == "shade") { op.shade = value(at + 1); at += 2; }
            else if (option == "dir") { op.dir = value(at + 1); at += 2; }
            else if (option == "squash") { op.squash = value(at + 1); at += 2; }
            else if (option == "grain") {
                // A missing seed is passed to Whole as an empty word, so the error comes from
                // Whole's check of the 0 ... 2^30 range.
                op.grainSeed = static_cast<std::uint32_t>(Whole(words.size() > at + 1 ? words[at + 1] : "", 0, 1 << 30));
                op.grain = value(at + 2);
                at += 3;
            } else if (option == "light") {
                op.light = {value(at + 1), value(at + 2), value(at + 3)};
                at += 4;
            } else if (option == "add") { op.add = true; ++at; }
            else if (option == "head") { op.head = true; ++at; }
            else Fail("unknown option \"" + option + "\"");
        }
        // The range checks run after all options are read. A repeated option is therefore judged
        // by its last value.
        if (op.alpha < 0 || op.alpha > 1) Fail("alpha must be 0 ... 1");
        if (op.soft < 0) Fail("soft must not be negative");
        if (op.squash <= 0 || op.squash > 1) Fail("squash must be above 0 and at most 1");
        // A poly's three required points come from "ppp"; this catches the case where the '*'
        // pairs add nothing more.
        if (op.kind == PictureOpKind::Poly && op.points.size() < 3) Fail("a poly needs three points or more");
    }

    std::string_view edition_;
    PictureRecipe recipe_;
    std::map<std::string, Rgb> colours_;
    // A stack of open blocks; the bottom one is the root whose ops become the recipe's.
    std::vector<Block> blocks_;
    // The running total checked against MaxOps.
    std::size_t opCount_ = 0;
};

}  // namespace

PictureRecipe ParsePictureRecipe(const std::string& text, const std::filesystem::path& file, std::string_view edition)
{
    return PictureParser(file, edition).Parse(text);
}

PictureRecipe ReadPictureRecipe(const std::filesystem::path& file, std::string_view edition)
{
    // The path is passed on both for the recipe's `file` field and for the parser's error
    // messages.
    return ParsePictureRecipe(ReadSourceText(file), file, edition);
}

}  // namespace DataGen
