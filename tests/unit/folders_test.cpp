// Where the data is found and where the player's files go: each search as a
// table of cases over a small tree of folders, and the paths the readers and
// the record then use.
#include "platform/Folders.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A tree with every kind of place the data may be: a named folder, dat/ in
// the current folder, an installed tree's bin/ and share/, and the installed path.
class DataSearch : public ::testing::Test {
protected:
    // Folder creates the path inside the temporary tree and returns it; Missing only names a path
    // without creating it.
    TTempFolder tree;
    std::string Folder(const std::string& relative) const
    {
        fs::create_directories(tree / relative);
        return (tree / relative).string();
    }
    std::string Missing(const std::string& relative) const { return (tree / relative).string(); }
};

TEST_F(DataSearch, TheFirstFolderThatIsThereIsTheData)
{
    const std::string named = Folder("named"), installed = Folder("usr/share/korvalen/dat");
    Folder("tree/share/korvalen/dat");
    // moved is the share/korvalen/dat that tree/bin reaches through the relative path
    // "../share/korvalen/dat".
    const std::string bin = Folder("tree/bin"), moved = (tree / "tree/share/korvalen/dat").string();
    // play holds a dat/ folder and empty holds nothing, so each case's current folder decides
    // whether the relative "dat" is found.
    const std::string play = Folder("play"), empty = Folder("empty");
    Folder("play/dat");
    struct TCase {
        const char* what;
        std::string current;
        Platform::TDataSearch search;
        std::string found;
    };
    const std::string fromBin = "../share/korvalen/dat";
    // The search fields are the variable's folder, the program's folder, the data path relative to
    // it and the installed path; an empty variable or program folder means it is not known, and
    // each case drops one more place to reach the next.
    const std::vector<TCase> cases = {
        {"the variable first", play, {named, bin, fromBin, installed}, named},
        {"a variable naming nothing is passed over", play, {Missing("gone"), bin, fromBin, installed}, "dat"},
        {"dat/ in the current folder", play, {"", bin, fromBin, installed}, "dat"},
        {"beside the program", empty, {"", bin, fromBin, installed}, moved},
        {"the installed path last", empty, {"", Missing("nowhere/bin"), fromBin, installed}, installed},
        {"a program of unknown place", empty, {"", "", fromBin, installed}, installed},
    };
    for (const TCase& c : cases) {
        // Each case runs inside its own current folder for the length of that iteration.
        const TInFolder in(c.current);
        EXPECT_EQ(Platform::FindDataFolder(c.search), c.found) << c.what;
    }
}

TEST_F(DataSearch, NoDataNamesEveryPlaceTried)
{
    const TInFolder in(Folder("empty"));
    const Platform::TDataSearch search{Missing("named"), Missing("tree/bin"), "../share/korvalen/dat",
                                       Missing("usr/share/korvalen/dat")};
    try {
        Platform::FindDataFolder(search);
        FAIL() << "no data was found, yet no error";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("cannot find the game's data"), std::string::npos) << message;
        // The place tried beside the program appears resolved, as tree/share/korvalen/dat rather
        // than tree/bin/../share/korvalen/dat.
        for (const std::string& place : {Missing("named"), std::string("dat"), Missing("tree/share/korvalen/dat"),
                                         Missing("usr/share/korvalen/dat")})
            EXPECT_NE(message.find("\"" + place + "\""), std::string::npos) << place << " in " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
    }
}

TEST(DataFilePath, AssetPathsGoToTheDataFolderAndNothingElseDoes)
{
    EXPECT_EQ(Platform::DataFilePath("dat/mine.bmp"), "dat/mine.bmp") << "before a folder is chosen";
    // The data folder is process-wide, so the test sets it back to empty at its end.
    Platform::UseDataFolder("/usr/share/korvalen/dat");
    EXPECT_EQ(Platform::DataFilePath("dat/mine.bmp"), "/usr/share/korvalen/dat/mine.bmp");
    EXPECT_EQ(Platform::DataFilePath("dat/story/chapter3.txt"), "/usr/share/korvalen/dat/story/chapter3.txt");
    EXPECT_EQ(Platform::DataFilePath("/tmp/fixture.bmp"), "/tmp/fixture.bmp");
    // Only paths that begin with "dat/" are moved into the chosen folder; absolute paths and
    // "data/" pass through unchanged.
    EXPECT_EQ(Platform::DataFilePath("data/x.bmp"), "data/x.bmp");
    Platform::UseDataFolder("");
    EXPECT_EQ(Platform::DataFilePath("dat/mine.bmp"), "dat/mine.bmp");
}

TEST(PlayerFolder, TheVariablesDecideInTheirOrder)
{
    struct TCase {
        const char* what;
        Platform::TPlayerSearch search;
        std::string folder;
    };
    // KORVALEN_HOME is used as it is, XDG_DATA_HOME gets korvalen added only when it is absolute,
    // and the home folder falls back to .local/share/korvalen; with none of them the folder is
    // empty.
    const std::vector<TCase> cases = {
        {"KORVALEN_HOME itself", {"/k", "/x", "/home/p"}, "/k"},
        {"XDG_DATA_HOME/korvalen", {"", "/x", "/home/p"}, "/x/korvalen"},
        {"a relative XDG_DATA_HOME is ignored", {"", "x", "/home/p"}, "/home/p/.local/share/korvalen"},
        {"~/.local/share/korvalen", {"", "", "/home/p"}, "/home/p/.local/share/korvalen"},
        {"no home at all", {"", "", ""}, ""},
    };
    for (const TCase& c : cases) EXPECT_EQ(Platform::PlayerFolderFor(c.search), c.folder) << c.what;
}

TEST(SettingsFile, ItLiesInTheConfigFolderOfTheXdgBaseDirectories)
{
    struct TCase {
        const char* config;
        const char* home;
        const char* file;
    };
    // An absolute config folder is used even without a home; an empty or relative one falls back
    // to the home's .config, and with neither the path is empty.
    const TCase cases[] = {
        {"/cfg", "/home/p", "/cfg/korvalen/settings.ini"},
        {"", "/home/p", "/home/p/.config/korvalen/settings.ini"},
        {"relative", "/home/p", "/home/p/.config/korvalen/settings.ini"},
        {"/cfg", "", "/cfg/korvalen/settings.ini"},
        {"", "", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Platform::SettingsFileFor(c.config, c.home), c.file) << c.config << " | " << c.home;
}

TEST(PlayerFolder, FilesGoThereAndTheFolderIsMadeWhenFirstNeeded)
{
    const TTempFolder tree;
    // The current folder is the temporary tree, so a bare "record.txt" would land inside it.
    const TInFolder in(tree.Path());
    EXPECT_EQ(Platform::PlayerFilePath("record.txt"), "record.txt") << "before a folder is chosen";
    const fs::path home = tree / "home/.local/share/korvalen";
    Platform::UsePlayerFolder(home.string());
    EXPECT_FALSE(fs::exists(home)) << "not made before it is needed";
    // Asking for a file path is what creates the folder, which the check after it shows.
    EXPECT_EQ(Platform::PlayerFilePath("record.txt"), (home / "record.txt").string());
    ASSERT_TRUE(fs::is_directory(home));
    struct stat info{};
    ASSERT_EQ(stat((tree / "home/.local").c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits, and the check is on .local, a folder made
    // on the way to the player folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "base folders made for the user are the user's own";
    Platform::UsePlayerFolder("");
    EXPECT_EQ(Platform::PlayerFilePath("record.txt"), "record.txt") << "back to the current folder";
}

TEST(PlayerFolder, AFileWhereTheFolderShouldBeIsAnError)
{
    const TTempFolder tree;
    tree.Write("taken", "x");
    // Naming the plain file "taken" as the player folder makes the folder impossible to create.
    Platform::UsePlayerFolder((tree / "taken").string());
    EXPECT_THROW(Platform::PlayerFilePath("record.txt"), std::runtime_error);
    // The player folder is process-wide, so it is set back to empty for the tests that follow.
    Platform::UsePlayerFolder("");
}

}  // namespace
