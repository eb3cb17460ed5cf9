// The game's command line: one table of options, parsed into what the start
// needs. Without arguments the game plays as it always has.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the program does once the command line is read.
enum class TProgramAction { Play, ShowHelp, ShowVersion, UsageError };

struct TGameOptions {
    TProgramAction action = TProgramAction::Play;
    std::string error;  // for UsageError: one line naming the faulty argument
};

// Reads the arguments after the program's name. "--name value" and
// "--name=value" are the same.
TGameOptions ParseCommandLine(const std::vector<std::string>& args);
// The usage and every option with what it does, for --help and after an error.
std::string UsageText();
// "korvalen" and the version.
std::string VersionText();
