// Pads through SDL's game controllers, in-process on SDL's virtual joystick
// and dummy video driver: one plugged in while the window is open presses
// the game's keys, two at once combine, and one unplugged releases its keys.
#include "platform/Application.h"
#include "platform/Keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class TRecordingForm final : public TForm {
public:
    std::vector<std::string> keys;
    void FormCreate() override { SetClientSize(416, 416); }
    void FormKeyDown(std::uint8_t key) override { keys.push_back("+" + std::to_string(key)); }
    void FormKeyUp(std::uint8_t key) override { keys.push_back("-" + std::to_string(key)); }
};

std::string Press(std::uint8_t key) { return "+" + std::to_string(key); }
std::string Release(std::uint8_t key) { return "-" + std::to_string(key); }

class PadHotPlug : public ::testing::Test {
protected:
    TRecordingForm form;

    void SetUp() override
    {
        // The dummy driver's window never has the focus, without which SDL
        // holds pad input back.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        Application::Initialize(Application::TBackend::Window);
        Application::CreateForm(form);
        Pump();
        form.keys.clear();
    }
    void TearDown() override
    {
        Application::DestroyForm();
        Application::Finalize();
    }

    // A virtual pad with every standard button and axis; its device index.
    static int Plug()
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "Korvalen test pad";
        return SDL_JoystickAttachVirtualEx(&desc);
    }
    static void Pump()
    {
        for (int i = 0; i < 3; ++i) Application::ProcessMessages();
    }
};

TEST_F(PadHotPlug, APadPluggedInDuringPlayPressesKeysAndUnpluggedReleasesThem)
{
    const int index = Plug();
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    Pump();
    ASSERT_TRUE(SDL_IsGameController(index)) << "the virtual pad has a controller mapping";

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    Pump();
    EXPECT_EQ(form.keys, std::vector<std::string>{Press(VK::Z)});
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    Pump();
    EXPECT_EQ(form.keys, (std::vector<std::string>{Press(VK::Z), Press(VK::Left), Press(VK::Return)}));

    form.keys.clear();
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    Pump();
    std::vector<std::string> released = form.keys;
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<std::string>{Release(VK::Return), Release(VK::Left), Release(VK::Z)}));
}

TEST_F(PadHotPlug, TwoPadsAtOnceHoldAKeyUntilBothLetGo)
{
    const int first = Plug(), second = Plug();
    ASSERT_GE(second, 0) << SDL_GetError();
    SDL_Joystick* one = SDL_JoystickOpen(first);
    SDL_Joystick* two = SDL_JoystickOpen(second);
    Pump();
    SDL_JoystickSetVirtualButton(one, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(two, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    Pump();
    SDL_JoystickSetVirtualButton(one, SDL_CONTROLLER_BUTTON_B, SDL_RELEASED);
    Pump();
    EXPECT_EQ(form.keys, (std::vector<std::string>{Press(VK::X), Press(VK::X)})) << "the second pad still holds X";
    SDL_JoystickClose(two);
    SDL_JoystickDetachVirtual(second);
    Pump();
    ASSERT_FALSE(form.keys.empty());
    EXPECT_EQ(form.keys.back(), Release(VK::X));
    SDL_JoystickClose(one);
}

// East refuses, south chooses the selected button (Yes at first); the
// buttons the box took never reach the game as presses.
TEST_F(PadHotPlug, TheBoxInTheWindowIsAnsweredFromAPad)
{
    const int index = Plug();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    Pump();
    const struct {
        SDL_GameControllerButton button;
        std::int32_t answer;
    } cases[] = {{SDL_CONTROLLER_BUTTON_B, Application::IDNO}, {SDL_CONTROLLER_BUTTON_A, Application::IDYES}};
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualButton(pad, c.button, SDL_PRESSED);
        EXPECT_EQ(Application::MessageBox("?", "Korvalen", Application::MB_YESNO), c.answer);
        SDL_JoystickSetVirtualButton(pad, c.button, SDL_RELEASED);
        Pump();
    }
    for (const std::string& key : form.keys) EXPECT_NE(key[0], '+') << key;
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
}

}  // namespace

namespace {

using WindowEvents = PadHotPlug;

// Minimising the window pauses the game as losing the focus does: both are
// the application's deactivation.
TEST_F(WindowEvents, MinimisingTheWindowDeactivatesItAsLosingFocusDoes)
{
    for (const SDL_WindowEventID event : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST}) {
        int deactivations = 0;
        Application::SetOnDeactivate([&] { ++deactivations; });
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = std::uint8_t(event);
        SDL_PushEvent(&e);
        Pump();
        EXPECT_EQ(deactivations, 1) << int(event);
    }
}

}  // namespace
