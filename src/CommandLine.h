// The game's command line: one table of options, parsed into what the start
// needs. Without arguments the game plays as it always has.
#pragma once

#include "stage/UnitEdition.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// What the program does once the command line is read.
enum class TProgramAction { Play, ShowHelp, ShowVersion, UsageError };

struct TGameOptions {
    TProgramAction action = TProgramAction::Play;
    std::string error;                 // for UsageError: one line naming the faulty argument
    std::optional<TEdition> edition;   // --lang; none: the locale decides
    std::string replay;                // --replay FILE, or a lone FILE: the replay to watch
    std::optional<std::int32_t> scale;  // --scale N; none: the settings', else from the screen
    std::optional<bool> fullscreen;     // --fullscreen or --windowed; none: the settings'
    bool integerScale = false;          // --integer-scale
};

// A faulty argument or value; its text is the one line shown before the usage.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One option: its name, the name of its value (nullptr for none), what it
// does, and how it changes the options (throwing EUsage for a bad value).
struct TOptionRow {
    const char* name;
    const char* valueName;
    const char* help;
    void (*apply)(TGameOptions& options, std::string_view value);
};

// The game's options, one row each: a new option is one more row.
extern const std::vector<TOptionRow> GameOptionRows;

// Reads the arguments after the program's name. "--name value" and
// "--name=value" are the same; one argument that is no option names a replay
// to watch, as --replay does.
TGameOptions ParseCommandLine(const std::vector<std::string>& args,
                              const std::vector<TOptionRow>& rows = GameOptionRows);
// The usage and every option with what it does, for --help and after an error.
std::string UsageText(const std::vector<TOptionRow>& rows = GameOptionRows);
// "korvalen" and the version.
std::string VersionText();
