// Korvalen: reads the command line, builds the application and its main form
// and runs the message loop, recording every game into the player's
// replays/ (or watching one replay). Whatever goes wrong reaches the player as
// a message naming its cause, and the program exits with status 1; a faulty
// command line, with status 2.
#include "CommandLine.h"
#include "game/GameProgram.h"
#include "game/Replays.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

int RunGame(const TGameOptions& options)
{
    StoryEdition = ChooseEdition(options.edition);
    TGameProgram program(Application::TBackend::Window, Audio::TBackend::Device, {.findFolders = true});
    Replays::RecordGamesInto(Platform::PlayerFilePath("replays"));
    if (!options.replay.empty()) Replays::Watch(options.replay);
    Application::Run();
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv)
{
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
