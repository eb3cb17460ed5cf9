// The game's command line: no arguments plays, --help and --version answer,
// --lang and a replay are kept for the start, and every faulty argument is
// one line naming it.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The first of --help and --version wins, and any faulty argument anywhere, even after --help,
// makes the result a usage error whose one line names it; "-h" and "--" count as stray arguments,
// and "--ver" is not taken as short for --version.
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
        {{"a.kvr", "b.kvr"}, UsageError, "unexpected argument \"b.kvr\""},
        {{"--replay", "a.kvr", "b.kvr"}, UsageError, "unexpected argument \"b.kvr\""},
        {{"a.kvr", "--replay", "b.kvr"}, UsageError, "one replay at a time"},
        {{"--lang", "fr"}, UsageError, "--lang wants ja or en, not \"fr\""},
        {{"--scale", "9"}, UsageError, "--scale wants a whole number from 1 to 8, not \"9\""},
        {{"--scale", "0"}, UsageError, "--scale wants a whole number from 1 to 8, not \"0\""},
        {{"--scale", "2x"}, UsageError, "--scale wants a whole number from 1 to 8, not \"2x\""},
        {{"--fullscreen", "--windowed"}, UsageError, "--fullscreen and --windowed do not go together"},
        {{"--"}, UsageError, "unexpected argument \"--\""},
        {{"--ver"}, UsageError, "unknown option \"--ver\""},
    };
    for (const TCase& c : cases) {
        const TGameOptions options = ParseCommandLine(c.args);
        // The printed argument list names the failing case.
        const std::string args = testing::PrintToString(c.args);
        EXPECT_EQ(options.action, c.action) << args;
        EXPECT_EQ(options.error, c.error) << args;
    }
}

TEST(CommandLine, TheWindowsChoicesAreKeptForTheStart)
{
    struct TCase {
        std::vector<std::string> args;
        std::optional<std::int32_t> scale;
        std::optional<bool> fullscreen;
        bool integerScale;
    };
    // Leaving out --scale or both window options keeps them unset rather than given a default;
    // repeating --fullscreen is allowed, though pairing it with --windowed is an error.
    const std::vector<TCase> cases = {
        {{}, std::nullopt, std::nullopt, false},
        {{"--scale", "1"}, 1, std::nullopt, false},
        {{"--scale=8", "--windowed"}, 8, false, false},
        {{"--fullscreen", "--integer-scale"}, std::nullopt, true, true},
        {{"--fullscreen", "--fullscreen"}, std::nullopt, true, false},
    };
    for (const TCase& c : cases) {
        const TGameOptions options = ParseCommandLine(c.args);
        const std::string args = testing::PrintToString(c.args);
        EXPECT_EQ(options.action, TProgramAction::Play) << args;
        EXPECT_EQ(options.scale, c.scale) << args;
        EXPECT_EQ(options.fullscreen, c.fullscreen) << args;
        EXPECT_EQ(options.integerScale, c.integerScale) << args;
    }
}

TEST(CommandLine, TheLanguageAndTheReplayAreKeptForTheStart)
{
    struct TCase {
        std::vector<std::string> args;
        std::optional<TEdition> edition;
        std::string replay;
    };
    // "--replay" takes the next argument even when it starts with a dash, unlike a bare "-h",
    // which is refused.
    const std::vector<TCase> cases = {
        {{}, std::nullopt, ""},
        {{"--lang", "ja"}, TEdition::Japanese, ""},
        {{"--lang=en"}, TEdition::English, ""},
        {{"game.kvr"}, std::nullopt, "game.kvr"},
        {{"--replay", "-odd.kvr"}, std::nullopt, "-odd.kvr"},
        {{"--lang", "en", "game.kvr"}, TEdition::English, "game.kvr"},
    };
    for (const TCase& c : cases) {
        const TGameOptions options = ParseCommandLine(c.args);
        const std::string args = testing::PrintToString(c.args);
        EXPECT_EQ(options.action, TProgramAction::Play) << args;
        EXPECT_EQ(options.edition, c.edition) << args;
        EXPECT_EQ(options.replay, c.replay) << args;
    }
}

// A table with an option that takes a value, as the coming options will: the
// value given is kept here.
std::string valueSeen;
// Each row gives the option's name, the placeholder for its value (null when it takes none), the
// help text and a handler; a handler reports a bad value by throwing EUsage, and the cases below
// find that message in options.error.
const std::vector<TOptionRow> RowsWithAValue = {
    {"--version", nullptr, "show the version and exit",
     [](TGameOptions& o, std::string_view) { o.action = TProgramAction::ShowVersion; }},
    {"--scale", "N", "enlarge the window N times",
     [](TGameOptions&, std::string_view value) {
         // The empty check is needed because find_first_not_of on an empty view returns npos,
         // which alone would let "--scale=" through.
         if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos)
             throw EUsage("--scale wants a whole number, not \"" + std::string(value) + "\"");
         // The value is kept at file scope so each case can read it after the parse.
         valueSeen = value;
     }},
};

TEST(CommandLine, AnOptionsValueFollowsItOrItsEqualsSign)
{
    using enum TProgramAction;
    struct TCase {
        std::vector<std::string> args;
        TProgramAction action;
        std::string value;  // what the option was given
        std::string error;
    };
    const std::vector<TCase> cases = {
        {{"--scale", "3"}, Play, "3", ""},
        {{"--scale=2"}, Play, "2", ""},
        {{"--scale", "2", "--version"}, ShowVersion, "2", ""},
        {{"--scale", "--version"}, UsageError, "", "--scale wants a whole number, not \"--version\""},
        {{"--scale"}, UsageError, "", "--scale wants a value (N)"},
        {{"--scale="}, UsageError, "", "--scale wants a whole number, not \"\""},
        {{"--scale", "x"}, UsageError, "", "--scale wants a whole number, not \"x\""},
        {{"--scale", "2", "-x"}, UsageError, "2", "unexpected argument \"-x\""},
    };
    for (const TCase& c : cases) {
        // Clearing the value before each case means a case whose handler never runs expects the
        // empty string.
        valueSeen.clear();
        const TGameOptions options = ParseCommandLine(c.args, RowsWithAValue);
        const std::string args = testing::PrintToString(c.args);
        EXPECT_EQ(options.action, c.action) << args;
        EXPECT_EQ(valueSeen, c.value) << args;
        EXPECT_EQ(options.error, c.error) << args;
    }
    // The usage line puts two spaces before the name and placeholder, then pads them so the help
    // text starts in a fixed column.
    EXPECT_NE(UsageText(RowsWithAValue).find("  --scale N           enlarge the window N times\n"), std::string::npos)
        << UsageText(RowsWithAValue);
}

TEST(CommandLine, TheUsageNamesEveryOptionAndTheVersionIsTheProjects)
{
    const std::string usage = UsageText();
    EXPECT_TRUE(usage.starts_with("usage: korvalen [OPTION]... [REPLAY]\n")) << usage;
    for (const char* option : {"--help", "--version", "--lang", "--scale", "--fullscreen", "--windowed",
                               "--integer-scale", "--replay"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The version line is the program's name, the build's KORVALEN_VERSION and a newline.
    EXPECT_EQ(VersionText(), std::string("korvalen ") + KORVALEN_VERSION + "\n");
}

}  // namespace
