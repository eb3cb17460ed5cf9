/*
 * Builds the game around the main form: the application, the optional data and player folders, the
 * title, the audio, the units and the scene callback, then the form; the destructor undoes these
 * in reverse.
 */
#include "GameProgram.h"

#include "GameScene.h"
#include "platform/Folders.h"
#include "runtime/MainWindow.h"
#include "stage/UnitStage.h"

TGameProgram::TGameProgram(Application::TBackend window, Audio::TBackend audio, const TGameStart& start)
{
    Application::Initialize(window, start.window);
    if (start.findFolders) {
        Platform::UseDataFolder(Platform::FindDataFolder(Platform::ThisProgramsDataSearch()));
        Platform::UsePlayerFolder(Platform::ThisProgramsPlayerFolder());
    }
    Application::SetTitle(ApplicationTitle);
    Audio::Open(audio);
    StartUnits();
    StageScene = GameTick;
    form_ = std::make_unique<TFormMain>();
    FormMain = form_.get();
    Application::CreateForm(*form_);
}

TGameProgram::~TGameProgram()
{
    Application::DestroyForm();
    // The global is cleared before the form it points at is destroyed.
    FormMain = nullptr;
    form_.reset();
    StopUnits();
    Audio::Close();
    Application::Finalize();
}
