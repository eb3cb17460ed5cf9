// The program's start-up and shut-down around the main form, in the one order
// that the game, the headless driver, the benchmarks and the tests share.
#pragma once

#include "UnitForm.h"
#include "platform/Application.h"
#include "platform/Audio.h"

#include <memory>

// What only the game itself asks of its start. The headless driver, the
// benchmarks and the tests keep the defaults and work in their current folder.
struct TGameStart {
    // Finds the game's data and the player's folder as an installed game does,
    // once the window's backend is up so that what is missing shows in a box.
    bool findFolders = false;
    // How the window shows the picture, and the settings file that remembers it.
    Application::TWindowOptions window;
};

class TGameProgram {
public:
    // The application and its audio, the units made before the form, then the
    // form, made the main window, with its start-up: the title is showing.
    TGameProgram(Application::TBackend window, Audio::TBackend audio, const TGameStart& start = {});
    // The form's shut-down (unless the message loop ran it), the units, the
    // audio and the application, in that order.
    ~TGameProgram();
    TGameProgram(const TGameProgram&) = delete;
    TGameProgram& operator=(const TGameProgram&) = delete;

    TFormMain& Form() { return *form_; }

private:
    std::unique_ptr<TFormMain> form_;
};
