// What the recipe parsers share: where in which file they are, failing with
// that place named, and reading numbers from the recipe's words.
#pragma once

#include <filesystem>
#include <string>

namespace DataGen {

class RecipeReader {
protected:
    explicit RecipeReader(const std::filesystem::path& file) : file_(file) {}

    // Throws std::runtime_error naming the file and the line being read.
    [[noreturn]] void Fail(const std::string& what) const;
    // A finite number, written whole.
    double Number(const std::string& word) const;
    // A whole number from low to high.
    int Whole(const std::string& word, int low, int high) const;

    std::filesystem::path file_;
    int lineNo_ = 0;
};

}  // namespace DataGen
