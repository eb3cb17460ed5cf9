// Korvalen: reads the command line, finds the game's data and the player's
// folder, builds the application, creates the main form and runs the message
// loop. Whatever goes wrong reaches the player as a message naming its cause,
// and the program exits with status 1; a faulty command line, with status 2.
#include "CommandLine.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Folders.h"
#include "game/UnitForm.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int RunGame()
{
    Application::Initialize(Application::TBackend::Window);
    // Once the window's backend is up, so that a game started from the menu
    // shows in a box what it could not find.
    Platform::UseDataFolder(Platform::FindDataFolder(Platform::ThisProgramsDataSearch()));
    Platform::UsePlayerFolder(Platform::ThisProgramsPlayerFolder());
    Application::SetTitle(ApplicationTitle);
    Audio::Open(Audio::TBackend::Device);
    StartUnits();
    TFormMain form;
    FormMain = &form;
    Application::CreateForm(form);
    Application::Run();
    FormMain = nullptr;
    StopUnits();
    Audio::Close();
    Application::Finalize();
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
    return Application::RunGuarded(RunGame);
}
