/*
 * Reads the arguments in one pass, handing each to ApplyOption, which finds its row by name in the
 * option table and calls the row's apply function. The apply functions write into one TGameOptions
 * and throw EUsage on a bad option or value. ParseCommandLine stops at the first EUsage and
 * returns fresh options carrying only the UsageError action and its message, so no earlier choice
 * survives. UsageText builds the help from the same rows.
 */
#include "CommandLine.h"

#include "GameVersion.h"
#include "platform/Settings.h"

#include <algorithm>
#include <charconv>

namespace {

// The first of --help and --version asked for is answered.
void Answer(TGameOptions& options, TProgramAction action)
{
    // Only Play is replaced, so with "--version --help" the version is shown.
    if (options.action == TProgramAction::Play) options.action = action;
}

// Exact names only: "--scal" is unknown, since no prefix is matched.
const TOptionRow& RowNamed(const std::vector<TOptionRow>& rows, std::string_view name)
{
    for (const TOptionRow& row : rows)
        if (name == row.name) return row;
    throw EUsage("unknown option \"" + std::string(name) + "\"");
}

// Applies the option at args[at]; the index of the last argument it used.
std::size_t ApplyOption(const std::vector<TOptionRow>& rows, const std::vector<std::string>& args, std::size_t at,
                        TGameOptions& options)
{
    const std::string& arg = args[at];
    // A bare argument names the replay only while none is set; a second one falls through and is
    // rejected as unexpected.
    if (!arg.starts_with("-") && options.replay.empty()) {
        options.replay = arg;
        return at;
    }
    // Single-dash arguments such as "-h" are rejected here too.
    if (!arg.starts_with("--") || arg == "--") throw EUsage("unexpected argument \"" + arg + "\"");
    const std::size_t equals = arg.find('=');
    // Without '=', substr(0, npos) is the whole argument.
    const TOptionRow& row = RowNamed(rows, std::string_view(arg).substr(0, equals));
    if (!row.valueName) {
        if (equals != std::string::npos) throw EUsage(std::string(row.name) + " takes no value");
        row.apply(options, {});
        return at;
    }
    // "--scale=" passes an empty value, which the row's apply function must reject.
    if (equals != std::string::npos) {
        row.apply(options, std::string_view(arg).substr(equals + 1));
        return at;
    }
    // The next argument is taken as the value even if it starts with "--": "--lang --help" hands
    // "--help" to --lang.
    if (at + 1 == args.size()) throw EUsage(std::string(row.name) + " wants a value (" + row.valueName + ")");
    row.apply(options, args[at + 1]);
    // Returning at + 1 makes the loop's ++at skip the consumed value.
    return at + 1;
}

void ChooseScreen(TGameOptions& options, bool fullscreen)
{
    // Repeating the same choice is allowed; only the opposite one throws.
    if (options.fullscreen && *options.fullscreen != fullscreen)
        throw EUsage("--fullscreen and --windowed do not go together");
    options.fullscreen = fullscreen;
}

void ChooseScale(TGameOptions& options, std::string_view value)
{
    std::int32_t scale = 0;
    // The whole value must be digits: "3x" leaves end short, "+2" fails to parse, and an
    // out-of-range number sets an error.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
    if (error != std::errc{} || end != value.data() + value.size() || scale < Settings::MinScale ||
        scale > Settings::MaxScale)
        throw EUsage("--scale wants a whole number from 1 to 8, not \"" + std::string(value) + "\"");
    options.scale = scale;
}

}  // namespace

const std::vector<TOptionRow> GameOptionRows = {
    {"--help", nullptr, "show this help and exit",
     [](TGameOptions& o, std::string_view) { Answer(o, TProgramAction::ShowHelp); }},
    {"--version", nullptr, "show the version and exit",
     [](TGameOptions& o, std::string_view) { Answer(o, TProgramAction::ShowVersion); }},
    {"--lang", "ja|en", "the story's language (default: from LC_ALL, LC_MESSAGES, LANG)",
     [](TGameOptions& o, std::string_view value) {
         o.edition = EditionNamed(value);
         if (!o.edition) throw EUsage("--lang wants ja or en, not \"" + std::string(value) + "\"");
     }},
    {"--scale", "N", "show each of the game's pixels as an N x N square (1 to 8)", ChooseScale},
    {"--fullscreen", nullptr, "start in fullscreen (F11 or Alt+Enter switches)",
     [](TGameOptions& o, std::string_view) { ChooseScreen(o, true); }},
    {"--windowed", nullptr, "start in a window", [](TGameOptions& o, std::string_view) { ChooseScreen(o, false); }},
    {"--integer-scale", nullptr, "in fullscreen, enlarge by whole multiples only",
     [](TGameOptions& o, std::string_view) { o.integerScale = true; }},
    {"--replay", "FILE", "watch a replay in the window (so does a lone FILE)",
     [](TGameOptions& o, std::string_view value) {
         // "a --replay b" is rejected as well, since the bare "a" already set the replay.
         if (!o.replay.empty()) throw EUsage("one replay at a time");
         o.replay = value;
     }},
};

TGameOptions ParseCommandLine(const std::vector<std::string>& args, const std::vector<TOptionRow>& rows)
{
    TGameOptions options;
    try {
        for (std::size_t at = 0; at < args.size(); ++at) at = ApplyOption(rows, args, at, options);
    } catch (const EUsage& e) {
        TGameOptions faulty;
        faulty.action = TProgramAction::UsageError;
        faulty.error = e.what();
        return faulty;
    }
    return options;
}

std::string UsageText(const std::vector<TOptionRow>& rows)
{
    std::string text = "usage: korvalen [OPTION]... [REPLAY]\n"
                       "Korvalen, a 2-D shooting game. Without options it opens its window at the title.\n\n";
    for (const TOptionRow& row : rows) {
        std::string left = row.name;
        if (row.valueName) left += std::string(" ") + row.valueName;
        // Pads the name column to 20 characters, with at least two spaces after longer names.
        left.resize(std::max<std::size_t>(left.size() + 2, 20), ' ');
        text += "  " + left + row.help + "\n";
    }
    return text + "\nSee korvalen(6) for the keys and the files.\n";
}

std::string VersionText() { return std::string("korvalen ") + GameVersion + "\n"; }
