// Korvalen: builds the application, creates the main form and runs the
// message loop. Whatever goes wrong reaches the player as a message naming
// its cause, and the program exits with status 1.
#include "game/GameProgram.h"
#include "platform/Settings.h"

#include <cstdlib>

namespace {

int RunGame()
{
    Application::TWindowOptions window;
    window.settingsFile = Settings::SettingsFilePath();
    TGameProgram program(Application::TBackend::Window, Audio::TBackend::Device, window);
    Application::Run();
    return EXIT_SUCCESS;
}

}  // namespace

int main() { return Application::RunGuarded(RunGame); }
