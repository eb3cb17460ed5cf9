// settings.ini: read back as written; a damaged, unreadable or odd file is
// one line on stderr naming it, the defaults, and the file left as it was.
#include "platform/Settings.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so a test can compare a file before and after a failed read
// or write byte for byte.
std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Settings, WhatIsWrittenIsReadBackAndNoFileGivesTheDefaultsQuietly)
{
    TTempFolder folder;
    // Nothing in the test creates the nested folders, so the first Write succeeding shows it makes
    // the missing parents itself.
    const std::string path = (folder / "deeper/korvalen/settings.ini").string();
    // Capture covers the read of a file that does not exist yet and all three writes, so the empty
    // check at the end shows that none of them printed anything.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Settings::Read(path), Settings::TStored{});
    // Each value overwrites the one before and is read straight back; the zero and the false show
    // that values equal to or near the defaults survive the round trip too.
    for (const Settings::TStored s : {Settings::TStored{3, true}, Settings::TStored{0, false}, Settings::TStored{8, false}}) {
        ASSERT_TRUE(Settings::Write(path, s));
        EXPECT_EQ(Settings::Read(path), s);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Write goes through a sibling file named with ".new", as the blocked write in the last test
    // relies on; after a success none may be left behind.
    EXPECT_FALSE(fs::exists(path + ".new")) << "the new file was renamed into place";
}

TEST(Settings, DamagedTextNamesTheLineAndWhatIsWrong)
{
    const struct {
        const char* text;
        const char* fault;  // empty: reads well
    } cases[] = {
        {"", ""},
        {"[display]\nscale = 2\nfullscreen = true\n", ""},
        {"; a comment\n[display]\r\nscale=auto\r\n", ""},
        {"[display]\nscale = 9\n", "line 2: scale is auto or 1 to 8, not \"9\""},
        {"[display]\nscale = 0\n", "line 2: scale is auto or 1 to 8"},
        {"[display]\nscale = two\n", "line 2: scale is auto or 1 to 8"},
        {"[display]\nscale = 2\nfullscreen = yes\n", "line 3: fullscreen is true or false, not \"yes\""},
        {"[display]\n\nvolume = 3\n", "line 3: unknown setting [display] volume"},
        {"scale = 2\n", "line 1: unknown setting [] scale"},
        {"[display\nscale = 2\n", "line 1 is not a [section] or a name = value"},
        {"[display]\ngarbage\n", "line 2 is not a [section] or a name = value"},
        {"[display]\nfullscreen = true\nscale\nscale = 99\n", "line 3 is not"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case starts from the non-default {5, true}, so a parse that stopped partway and
        // kept an earlier line's value would show in the check below.
        Settings::TStored settings{5, true};
        const std::optional<std::string> fault = Settings::Parse(c.text, settings);
        if (std::string(c.fault).empty()) {
            EXPECT_EQ(fault, std::nullopt);
            continue;
        }
        ASSERT_TRUE(fault.has_value());
        // rfind at position 0 is a prefix test: the fault only has to begin with the expected
        // text, which lets the cases for scale 0 and "two" give just the start of the message.
        EXPECT_EQ(fault->rfind(c.fault, 0), 0u) << *fault;
        EXPECT_EQ(settings, (Settings::TStored{5, true})) << "a damaged text changes nothing";
    }
    Settings::TStored withNul;
    // The length 22 is passed so that the embedded NUL and the byte after it reach Parse; built
    // from the literal alone, the string would end at the NUL and read well.
    EXPECT_EQ(Settings::Parse(std::string("[display]\nscale = 2\n\0x", 22), withNul), "holds a NUL byte");
}

TEST(Settings, ADamagedOrUnreadableFileIsOneLineTheDefaultsAndLeftAsItIs)
{
    TTempFolder folder;
    const fs::path damaged = folder.Write("damaged.ini", "[display]\nscale = 12\nfullscreen = true\n");
    // Given with its length because the bytes include NULs; the file is not text at all and must
    // still be reported as damaged.
    const fs::path binary = folder.Write("binary.ini", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11));
    // A folder bearing a settings file's name exists but cannot be read as a file.
    fs::create_directories(folder / "folder.ini");
    const fs::path locked = folder.Write("locked.ini", "[display]\nscale = 2\n");
    fs::permissions(locked, fs::perms::none);
    // A process that can still open a file with no permissions, such as one running as root,
    // cannot test the unreadable case, so that case is skipped below.
    const bool rootReadsAnyway = std::ifstream(locked).is_open();
    const struct {
        fs::path file;
        const char* says;
    } cases[] = {
        {damaged, "is damaged (line 2: scale is auto or 1 to 8, not \"12\"); using the defaults"},
        {binary, "is damaged ("},
        {folder / "folder.ini", "cannot be read; using the defaults"},
        {locked, "cannot be read; using the defaults"},
    };
    for (const auto& c : cases) {
        if (c.file == locked && rootReadsAnyway) continue;
        SCOPED_TRACE(c.file.string());
        // Only regular files that can be read have their bytes kept; the folder and the locked
        // file are checked by their message alone.
        const std::string before = fs::is_regular_file(c.file) && c.file != locked ? Contents(c.file) : "";
        testing::internal::CaptureStderr();
        EXPECT_EQ(Settings::Read(c.file.string()), Settings::TStored{});
        const std::string err = testing::internal::GetCapturedStderr();
        // Exactly one newline: the whole complaint about a file is a single line.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("korvalen: the settings file \"" + c.file.string() + "\" " + c.says), std::string::npos)
            << err;
        if (!before.empty()) {
            EXPECT_EQ(Contents(c.file), before);
        }
    }
    fs::permissions(locked, fs::perms::owner_all);
}

TEST(Settings, AFileThatCannotBeWrittenIsOneLineAndTheOldOneStays)
{
    TTempFolder folder;
    const fs::path file = folder.Write("korvalen/settings.ini", "[display]\nscale = 2\n");
    fs::create_directories(folder / "korvalen/settings.ini.new/blocker");  // the new file cannot be made
    testing::internal::CaptureStderr();
    // The sibling ".new" path is a folder that is not empty, so the new file cannot be made there;
    // Write must return false and leave the old file with its old bytes.
    EXPECT_FALSE(Settings::Write(file.string(), {3, true}));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("korvalen: the settings file \"" + file.string() + "\" cannot be written ("), std::string::npos)
        << err;
    EXPECT_EQ(Contents(file), "[display]\nscale = 2\n");
}

}  // namespace
