/*
 * Decides where the game's data is read from and where the player's files go, from environment
 * variables, the running program's location and the home folder. The choices are kept in two
 * process-wide strings, set by UseDataFolder and UsePlayerFolder and read by DataFilePath and
 * PlayerFilePath. Until a setter is called, or after it is given "", both resolvers return the
 * path unchanged, so it is taken from the current folder. The player folder is made on disk
 * lazily, by PlayerFilePath.
 */
#include "Folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

namespace fs = std::filesystem;

// Only paths with this exact prefix are redirected, and the prefix itself is dropped: with data
// folder "/opt/k/data", "dat/a.png" becomes "/opt/k/data/a.png".
constexpr std::string_view AssetPrefix = "dat/";
// Base folders made for the player's files are the user's own (XDG base directories).
constexpr mode_t PrivateFolderMode = 0700;

std::string dataFolder;
std::string playerFolder;

// HOME wins; the password database is asked only when HOME is unset or empty, and "" results when
// neither gives a folder.
std::string HomeFolder()
{
    const std::string home = Environment("HOME");
    if (!home.empty()) return home;
    const passwd* account = getpwuid(getuid());
    return account && account->pw_dir ? account->pw_dir : "";
}

std::string ProgramFolder()
{
    std::error_code error;
    // A failed lookup gives "", which DataFolderCandidates treats as an unknown program folder and
    // skips.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? "" : program.parent_path().string();
}

// Makes the folder and any missing parents; throws naming it when it cannot.
void MakeFolders(const fs::path& folder)
{
    fs::path made;
    // Each part is made in turn with mode 0700; parts that already exist keep their own mode.
    for (const fs::path& part : folder) {
        made /= part;
        if (mkdir(made.c_str(), PrivateFolderMode) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot make the folder \"" + made.string() + "\": " + std::strerror(errno));
    }
    // mkdir also reports EEXIST when a part is a plain file, so this final check is what catches
    // that case.
    if (!fs::is_directory(folder))
        throw std::runtime_error("\"" + folder.string() + "\" is not a folder");
}

}  // namespace

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string> DataFolderCandidates(const TDataSearch& search)
{
    std::vector<std::string> candidates;
    if (!search.dataDirVariable.empty()) candidates.push_back(search.dataDirVariable);
    candidates.emplace_back("dat");
    // lexically_normal folds "..": "/opt/k/bin" with "../share/k" gives "/opt/k/share/k".
    if (!search.programFolder.empty())
        candidates.push_back((fs::path(search.programFolder) / search.fromProgram).lexically_normal().string());
    candidates.push_back(search.installed);
    return candidates;
}

std::string FindDataFolder(const TDataSearch& search)
{
    const std::vector<std::string> candidates = DataFolderCandidates(search);
    std::string tried;
    for (const std::string& candidate : candidates) {
        std::error_code error;
        // An error such as a denied permission counts as "not a folder", and the search moves on.
        if (fs::is_directory(candidate, error)) return candidate;
        tried += (tried.empty() ? "\"" : ", \"") + candidate + "\"";
    }
    throw std::runtime_error("cannot find the game's data: no folder at " + tried +
                             " (KORVALEN_DATA_DIR names another)");
}

TDataSearch ThisProgramsDataSearch()
{
    return {Environment("KORVALEN_DATA_DIR"), ProgramFolder(), KORVALEN_DATA_DIR_FROM_PROGRAM,
            KORVALEN_INSTALLED_DATA_DIR};
}

void UseDataFolder(const std::string& folder) { dataFolder = folder; }

std::string DataFilePath(const std::string& path)
{
    if (dataFolder.empty() || !path.starts_with(AssetPrefix)) return path;
    return (fs::path(dataFolder) / path.substr(AssetPrefix.size())).string();
}

std::string PlayerFolderFor(const TPlayerSearch& search)
{
    if (!search.korvalenHome.empty()) return search.korvalenHome;
    // A relative XDG_DATA_HOME is ignored and falls through to the home folder.
    if (fs::path(search.xdgDataHome).is_absolute()) return (fs::path(search.xdgDataHome) / "korvalen").string();
    if (search.home.empty()) return "";
    return (fs::path(search.home) / ".local/share/korvalen").string();
}

std::string ThisProgramsPlayerFolder()
{
    const std::string folder =
        PlayerFolderFor({Environment("KORVALEN_HOME"), Environment("XDG_DATA_HOME"), HomeFolder()});
    if (folder.empty()) throw std::runtime_error("no folder for the player's files: HOME is not set");
    return folder;
}

void UsePlayerFolder(const std::string& folder) { playerFolder = folder; }

std::string SettingsFileFor(const std::string& xdgConfigHome, const std::string& home)
{
    if (fs::path(xdgConfigHome).is_absolute()) return (fs::path(xdgConfigHome) / "korvalen/settings.ini").string();
    if (home.empty()) return "";
    return (fs::path(home) / ".config/korvalen/settings.ini").string();
}

std::string ThisProgramsSettingsFile() { return SettingsFileFor(Environment("XDG_CONFIG_HOME"), HomeFolder()); }

std::string PlayerFilePath(const std::string& name)
{
    if (playerFolder.empty()) return name;
    // Runs on every call, so a folder removed while the game runs is made again.
    MakeFolders(playerFolder);
    return (fs::path(playerFolder) / name).string();
}

}  // namespace Platform
