// Korvalen: reads the command line, builds the application and its main form
// and runs the message loop, recording every game into the player's
// replays/ (or watching one replay). Whatever goes wrong reaches the player as
// a message naming its cause, and the program exits with status 1; a faulty
// command line, with status 2.
#include "CommandLine.h"
#include "game/GameProgram.h"
#include "game/Replays.h"
#include "platform/Folders.h"
#include "platform/HugePages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The game's own start: its folders found as an installed game finds them,
// and the window as the command line and the settings file ask.
TGameStart StartOf(const TGameOptions& options)
{
    TGameStart start;
    start.findFolders = true;
    start.window.scale = options.scale;
    start.window.fullscreen = options.fullscreen;
    start.window.integerScale = options.integerScale;
    start.window.settingsFile = Platform::ThisProgramsSettingsFile();
    return start;
}

int RunGame(const TGameOptions& options)
{
    StoryEdition = ChooseEdition(options.edition);
    TGameProgram program(Application::TBackend::Window, Audio::TBackend::Device, StartOf(options));
    Replays::RecordGamesInto(Platform::PlayerFilePath("replays"));
    if (!options.replay.empty()) Replays::Watch(options.replay);
    Application::Run();
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv)
{
    Platform::BackHeapWithHugePages();
    const TGameOptions options = ParseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    switch (options.action) {
    case TProgramAction::ShowHelp: std::fputs(UsageText().c_str(), stdout); return EXIT_SUCCESS;
    case TProgramAction::ShowVersion: std::fputs(VersionText().c_str(), stdout); return EXIT_SUCCESS;
    case TProgramAction::UsageError:
        std::fprintf(stderr, "korvalen: %s\n%s", options.error.c_str(), UsageText().c_str());
        return 2;
    case TProgramAction::Play: break;
    }
    return Application::RunGuarded([&] { return RunGame(options); });
}
