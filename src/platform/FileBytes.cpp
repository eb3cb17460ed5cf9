#include "FileBytes.h"

#include "Errors.h"
#include "Folders.h"

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

std::string OpenFailure(int error)
{
    if (error == ENOENT) return "there is no such file";
    return std::string("the file cannot be opened: ") + std::strerror(error);
}

// Why the thing at the path is no file to read, or "" when it is one.
std::string NotAFile(const struct stat& info)
{
    if (S_ISDIR(info.st_mode)) return "it is a folder, not a file";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    return "";
}

// An open file, closed when it goes unless closed before.
struct TFd {
    int fd;
    explicit TFd(int opened) : fd(opened) {}
    ~TFd()
    {
        if (fd >= 0) close(fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
};

// Reads exactly bytes.size() bytes; false when the file ends early or a read fails.
bool ReadAll(int fd, std::vector<unsigned char>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += std::size_t(got);
    }
    return true;
}

[[noreturn]] void Fail(const std::string& path, const std::string& what, int error)
{
    throw std::runtime_error("\"" + path + "\": " + what + ": " + std::strerror(error));
}

void CloseChecked(int fd, const std::string& path)
{
    if (close(fd) != 0) Fail(path, "cannot finish writing", errno);
}

// Writes all the bytes, going on after short writes; false with errno set on failure.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

constexpr int MaxAddRounds = 4;

// Reads the whole file from its start; false when a read fails or it ends early.
bool ReadFrom(int fd, std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += std::size_t(got);
    }
    return true;
}

void LockExclusive(int fd, const std::string& path)
{
    while (flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) Fail(path, "cannot lock it", errno);
}

// The file's present bytes, read under the lock the caller holds.
std::string PresentBytes(int fd, const std::string& path, std::size_t maxBytes)
{
    struct stat info{};
    if (fstat(fd, &info) != 0) Fail(path, "cannot read its length", errno);
    if (!S_ISREG(info.st_mode)) throw std::runtime_error("\"" + path + "\" is not a file");
    if (std::uint64_t(info.st_size) > maxBytes)
        throw std::runtime_error("\"" + path + "\" is too large (" + std::to_string(info.st_size) + " bytes)");
    std::string bytes(std::size_t(info.st_size), '\0');
    if (!ReadFrom(fd, bytes)) Fail(path, "cannot read it", errno);
    return bytes;
}

// Adds the bytes at the end in one write, or cuts a failed write back to the
// length before.
void Append(int fd, const std::string& path, std::size_t before, std::string_view bytes)
{
    if (WriteAll(fd, bytes) && fsync(fd) == 0) return;
    const int error = errno;
    const bool restored = ftruncate(fd, off_t(before)) == 0;
    Fail(path, restored ? "cannot add to it (left as it was)" : "cannot add to it", error);
}

// Adds to the file if it is there, deciding under its lock; false when it is missing.
bool AddToExisting(const std::string& path, std::size_t maxBytes, const TAddition& addition)
{
    TFd file(open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK));
    if (file.fd < 0) {
        if (errno == ENOENT) return false;
        Fail(path, "cannot open it for writing", errno);
    }
    LockExclusive(file.fd, path);
    const std::string present = PresentBytes(file.fd, path, maxBytes);
    const std::string added = addition(present);
    if (!added.empty()) Append(file.fd, path, present.size(), added);
    const int closed = close(file.fd);
    file.fd = -1;
    if (closed != 0) Fail(path, "cannot finish writing", errno);
    return true;
}

// Writes the whole file beside its place and links it in; false when another
// program made the file meanwhile (it is then added to like any other).
bool CreateWhole(const std::string& path, std::string_view bytes)
{
    const std::string staged = path + ".new-" + std::to_string(getpid());
    const int fd = open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail(path, "cannot create it", errno);
    bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    int writeError = errno;
    if (close(fd) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        unlink(staged.c_str());
        Fail(path, "cannot write it", writeError);
    }
    const int linked = link(staged.c_str(), path.c_str());
    const int error = errno;
    unlink(staged.c_str());
    if (linked == 0) return true;
    if (error == EEXIST) return false;
    Fail(path, "cannot create it", error);
}

}  // namespace

std::vector<unsigned char> ReadFileBytes(const std::string& asset, std::size_t maxBytes)
{
    const std::string path = DataFilePath(asset);
    // Not blocking: a pipe where a file should be is refused, never waited on.
    TFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.fd < 0) throw ELoadError(path, OpenFailure(errno));
    struct stat info{};
    if (fstat(file.fd, &info) != 0) throw ELoadError(path, "the file cannot be read");
    if (const std::string notAFile = NotAFile(info); !notAFile.empty()) throw ELoadError(path, notAFile);
    if (std::uint64_t(info.st_size) > maxBytes)
        throw ELoadError(path, "the file is too large (" + std::to_string(info.st_size) + " bytes, at most " +
                                   std::to_string(maxBytes) + ")");
    std::vector<unsigned char> bytes(std::size_t(info.st_size));
    if (!ReadAll(file.fd, bytes)) throw ELoadError(path, "the file cannot be read");
    return bytes;
}

void AddToFile(const std::string& path, std::size_t maxBytes, const TAddition& addition)
{
    // Each round either finds the file or finds it missing; a file that comes
    // or goes between the two looks is looked at again.
    for (int round = 0; round < MaxAddRounds; ++round) {
        if (AddToExisting(path, maxBytes, addition)) return;
        const std::string whole = addition(std::nullopt);
        if (whole.empty() || CreateWhole(path, whole)) return;
    }
    throw std::runtime_error("\"" + path + "\": it keeps appearing and disappearing");
}

TGrowingFile::TGrowingFile(const std::string& path) : path_(path)
{
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail(path, "cannot create it", errno);
}

TGrowingFile::~TGrowingFile()
{
    if (fd_ >= 0) close(fd_);
}

void TGrowingFile::Write(std::span<const std::uint8_t> bytes)
{
    if (fd_ < 0) throw std::runtime_error("\"" + path_ + "\": written after it was closed");
    if (!WriteAll(fd_, {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) Fail(path_, "cannot write", errno);
}

void TGrowingFile::Close()
{
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    CloseChecked(fd, path_);
}

}  // namespace Platform
