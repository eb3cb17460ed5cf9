/*
 * Gives recipe parsers strict number reading and errors that name the file and the current line.
 * Whole builds on Number, and both report through Fail.
 */
#include "RecipeReader.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace DataGen {

void RecipeReader::Fail(const std::string& what) const
{
    throw std::runtime_error(file_.string() + ":" + std::to_string(lineNo_) + ": " + what);
}

double RecipeReader::Number(const std::string& word) const
{
    double value = 0;
    // The end check rejects trailing text, so "3x" fails while "3" and "2.5" pass; infinities and
    // NaN are refused as well.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        Fail("\"" + word + "\" is not a number");
    return value;
}

int RecipeReader::Whole(const std::string& word, int low, int high) const
{
    const double value = Number(word);
    // Whole("7", 0, 10) gives 7, while "7.5" or "11" fail. The range is checked before the int
    // cast, so an oversized value never reaches it.
    if (value != std::floor(value) || value < low || value > high)
        Fail("\"" + word + "\" must be a whole number " + std::to_string(low) + " ... " + std::to_string(high));
    return static_cast<int>(value);
}

}  // namespace DataGen
