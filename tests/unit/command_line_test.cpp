// The game's command line: no arguments plays, --help and --version answer,
// and every faulty argument is one line naming it.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, EachArgumentListGivesItsAction)
{
    using enum TProgramAction;
    struct TCase {
        std::vector<std::string> args;
        TProgramAction action;
        std::string error;
    };
    const std::vector<TCase> cases = {
        {{}, Play, ""},
        {{"--help"}, ShowHelp, ""},
        {{"--version"}, ShowVersion, ""},
        {{"--version", "--help"}, ShowVersion, ""},
        {{"--help", "--version"}, ShowHelp, ""},
        {{"--bogus"}, UsageError, "unknown option \"--bogus\""},
        {{"--help", "--bogus"}, UsageError, "unknown option \"--bogus\""},
        {{"--help=yes"}, UsageError, "--help takes no value"},
        {{"-h"}, UsageError, "unexpected argument \"-h\""},
        {{"stage"}, UsageError, "unexpected argument \"stage\""},
        {{"--"}, UsageError, "unexpected argument \"--\""},
        {{"--ver"}, UsageError, "unknown option \"--ver\""},
    };
    for (const TCase& c : cases) {
        const TGameOptions options = ParseCommandLine(c.args);
        const std::string args = testing::PrintToString(c.args);
        EXPECT_EQ(options.action, c.action) << args;
        EXPECT_EQ(options.error, c.error) << args;
    }
}

TEST(CommandLine, TheUsageNamesEveryOptionAndTheVersionIsTheProjects)
{
    const std::string usage = UsageText();
    EXPECT_TRUE(usage.starts_with("usage: korvalen [OPTION]...\n")) << usage;
    for (const char* option : {"--help", "--version"}) EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_EQ(VersionText(), std::string("korvalen ") + KORVALEN_VERSION + "\n");
}

}  // namespace
