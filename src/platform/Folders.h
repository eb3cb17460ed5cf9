// Where the game's data is and where the player's files go: the one place
// that asks the environment and the program's own location. Asset paths stay
// "dat/..." everywhere else; the file readers resolve them here against the
// data folder found at start-up. Until a folder is chosen (the headless
// driver and the tests choose none), both are the current folder.
#pragma once

#include <string>
#include <vector>

namespace Platform {

// The environment variable's value, "" when it is unset.
std::string Environment(const char* name);

// What the search for the data folder looks at, in its order.
struct TDataSearch {
    std::string dataDirVariable;  // KORVALEN_DATA_DIR, "" when unset
    std::string programFolder;    // the running program's folder, "" when unknown
    std::string fromProgram;      // the data folder relative to the program's folder
    std::string installed;        // the data folder's full path as installed
};

// The folders that may hold the data, in the order they are tried:
// KORVALEN_DATA_DIR when set, dat/ in the current folder, the data folder
// seen from the program's folder, the installed one.
std::vector<std::string> DataFolderCandidates(const TDataSearch& search);
// The first candidate that is a folder; throws std::runtime_error naming
// every place tried when none is.
std::string FindDataFolder(const TDataSearch& search);
// The search as this program sees it: its environment and its location.
TDataSearch ThisProgramsDataSearch();
// Makes "dat/..." paths resolve against the folder ("": the current folder).
void UseDataFolder(const std::string& folder);
// The path to open for an asset path: "dat/x" inside the chosen data folder;
// any other path as it is.
std::string DataFilePath(const std::string& path);

// What decides the player's folder.
struct TPlayerSearch {
    std::string korvalenHome;  // KORVALEN_HOME
    std::string xdgDataHome;   // XDG_DATA_HOME
    std::string home;          // HOME, or the account's home folder
};
// $KORVALEN_HOME, else $XDG_DATA_HOME/korvalen (when it is a full path, as
// the XDG base directories want), else ~/.local/share/korvalen; "" when there
// is no home folder to go by.
std::string PlayerFolderFor(const TPlayerSearch& search);
// The player's folder as this program's environment decides it; throws
// std::runtime_error when there is no home folder to go by.
std::string ThisProgramsPlayerFolder();
// Makes the player's files go to the folder, made when first needed ("": the
// current folder, as before any choice).
void UsePlayerFolder(const std::string& folder);
// The path of one of the player's files: inside the chosen player folder,
// which is made now if missing (throws std::runtime_error when it cannot be),
// or in the current folder when none was chosen.
std::string PlayerFilePath(const std::string& name);

// The player's settings file: settings.ini in $XDG_CONFIG_HOME/korvalen
// (when that is a full path, as the XDG base directories want), else in
// ~/.config/korvalen; "" when there is no home folder to go by.
std::string SettingsFileFor(const std::string& xdgConfigHome, const std::string& home);
// The settings file as this program's environment decides it.
std::string ThisProgramsSettingsFile();

}  // namespace Platform
