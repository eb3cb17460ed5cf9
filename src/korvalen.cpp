// Korvalen: builds the application, creates the main form and runs the
// message loop. Whatever goes wrong reaches the player as a message naming
// its cause, and the program exits with status 1.
//
// korvalen               plays, recording every game into replays/
// korvalen --replay FILE plays the replay in the window (so does korvalen FILE)
#include "game/GameProgram.h"
#include "game/Replays.h"
#include "stage/UnitEdition.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The players' replays, beside the battle record in the game's folder.
constexpr const char* ReplaysFolder = "replays";

// The replay to watch, or "" to play.
std::string ReplayToWatch(const std::vector<std::string>& args)
{
    if (args.empty()) return "";
    if (args.size() == 2 && args[0] == "--replay") return args[1];
    if (args.size() == 1 && !args[0].starts_with("-")) return args[0];
    throw std::runtime_error("usage: korvalen [--replay FILE | FILE]");
}

int RunGame(const std::string& replay)
{
    StoryEdition = ChooseEdition(std::nullopt);
    TGameProgram program(Application::TBackend::Window, Audio::TBackend::Device);
    Replays::RecordGamesInto(ReplaysFolder);
    if (!replay.empty()) Replays::Watch(replay);
    Application::Run();
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return Application::RunGuarded([&] { return RunGame(ReplayToWatch(args)); });
}
