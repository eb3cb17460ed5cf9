// Whole-file reads for the loaders of pictures, sheets and music, and the
// careful writes of the battle record. Asset paths ("dat/...") are read from
// the data folder found at start-up (Folders.h).
#pragma once

#include <cstdint>
#include <span>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Pictures are far smaller than this; a larger file is refused as damaged.
constexpr std::size_t MaxPictureFileBytes = 64 * 1024 * 1024;

// The file's bytes; throws ELoadError naming the file when it is missing, is
// a folder or anything else but a regular file, cannot be read, or is larger
// than maxBytes.
std::vector<unsigned char> ReadFileBytes(const std::string& path, std::size_t maxBytes);

// What to add to a file, given the bytes it holds now (std::nullopt when there
// is no file yet); "" adds nothing.
using TAddition = std::function<std::string(std::optional<std::string_view> present)>;
// Adds to the file what `addition` makes of its present bytes, so that what
// is added always follows from what is there. An existing file is read,
// decided on and added to under an exclusive lock (flock) held throughout:
// two programs adding at once each see what the other added. The addition is
// one write; a failed one is cut back, leaving the file exactly as it was. A
// missing file is made whole in one step (written under a name of its own
// beside it, then linked into place), so nobody ever sees it part-written.
// Throws std::runtime_error naming the file and the cause; a file larger than
// maxBytes, or anything but a regular file, is refused.
void AddToFile(const std::string& path, std::size_t maxBytes, const TAddition& addition);

// A new file that grows as it is written: each Write reaches the file at once,
// so a program killed later leaves every byte written before. Failures throw
// std::runtime_error naming the file and the cause.
class TGrowingFile {
public:
    // Creates the file; one already there is an error.
    explicit TGrowingFile(const std::string& path);
    // Closes the file when Close was not called, keeping what was written.
    ~TGrowingFile();
    TGrowingFile(const TGrowingFile&) = delete;
    TGrowingFile& operator=(const TGrowingFile&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    void Close();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace Platform
