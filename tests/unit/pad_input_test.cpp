// Pads as keys: each button's key, the stick's dead zone, and keys and pads
// combined per key, so that the key table sees one press and one release.
#include "platform/Keys.h"
#include "platform/PadInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each of the twelve buttons maps to a fixed virtual key: face buttons and shoulders to letters,
// Start and Back to Return and P, and the d-pad to the arrows.
TEST(PadInput, EachButtonStandsForItsKey)
{
    const struct {
        TPadButton button;
        std::uint8_t key;
    } cases[] = {
        {TPadButton::A, VK::Z},          {TPadButton::B, VK::X},
        {TPadButton::X, VK::C},          {TPadButton::Y, VK::A},
        {TPadButton::LeftShoulder, VK::S}, {TPadButton::RightShoulder, VK::D},
        {TPadButton::Start, VK::Return}, {TPadButton::Back, VK::P},
        {TPadButton::Up, VK::Up},        {TPadButton::Down, VK::Down},
        {TPadButton::Left, VK::Left},    {TPadButton::Right, VK::Right},
    };
    for (const auto& c : cases) EXPECT_EQ(PadButtonKey(c.button), c.key) << int(c.button);
}

// The dead zone ends at a quarter of 32768, so magnitudes up to 8191 give no key and 8192 or more
// steer. Negative X is Left and negative Y is Up, and the extremes map like any other value.
TEST(PadInput, TheStickSteersBeyondAQuarterOfItsTravel)
{
    const struct {
        TPadAxis axis;
        std::int32_t value;
        std::optional<std::uint8_t> key;
    } cases[] = {
        {TPadAxis::LeftX, 0, std::nullopt},         {TPadAxis::LeftX, 8191, std::nullopt},
        {TPadAxis::LeftX, -8191, std::nullopt},     {TPadAxis::LeftX, 8192, VK::Right},
        {TPadAxis::LeftX, -8192, VK::Left},         {TPadAxis::LeftX, 32767, VK::Right},
        {TPadAxis::LeftX, -32768, VK::Left},        {TPadAxis::LeftY, -32768, VK::Up},
        {TPadAxis::LeftY, 32767, VK::Down},         {TPadAxis::LeftY, 5000, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadStickKey(c.axis, c.value), c.key) << int(c.axis) << " at " << c.value;
}

// What reaches the key table, as "+Z" and "-Z" (virtual-key numbers).
class Combined : public ::testing::Test {
protected:
    std::vector<std::string> seen;
    // The sink receives each press and release that TKeySources passes on; the steps in each test
    // show which ones it holds back.
    TKeySources sources{[this](bool down, std::uint8_t key) {
        seen.push_back((down ? "+" : "-") + std::to_string(key));
    }};

    static std::string Press(std::uint8_t key) { return "+" + std::to_string(key); }
    static std::string Release(std::uint8_t key) { return "-" + std::to_string(key); }
};

// A press from each new source passes on, since the key table drops a press of a key already held.
// A release passes on only when the last holder of that key lets go.
TEST_F(Combined, AKeyAndAButtonForTheSameActionHoldItWhileEitherIsHeld)
{
    using Steps = std::vector<std::string>;
    sources.Keyboard(true, VK::Z);
    sources.PadButton(0, TPadButton::A, true);  // the key table drops this one: Z is held
    sources.Keyboard(false, VK::Z);             // still held by the pad: nothing
    EXPECT_EQ(seen, (Steps{Press(VK::Z), Press(VK::Z)}));
    sources.PadButton(0, TPadButton::A, false);
    EXPECT_EQ(seen.back(), Release(VK::Z));

    seen.clear();
    sources.PadButton(0, TPadButton::B, true);
    sources.Keyboard(true, VK::X);
    sources.PadButton(0, TPadButton::B, false);  // the key still holds it
    EXPECT_EQ(seen, (Steps{Press(VK::X), Press(VK::X)}));
    sources.Keyboard(false, VK::X);
    EXPECT_EQ(seen.back(), Release(VK::X));
}

TEST_F(Combined, TheDPadAndTheStickOfOnePadAndTwoPadsCombineToo)
{
    using Steps = std::vector<std::string>;
    sources.PadButton(0, TPadButton::Left, true);
    // The stick on pad 0 holds Left as well as its d-pad, so releasing the d-pad passes nothing
    // on.
    sources.PadAxis(0, TPadAxis::LeftX, -20000);
    sources.PadButton(0, TPadButton::Left, false);
    EXPECT_EQ(seen, (Steps{Press(VK::Left), Press(VK::Left)}));
    sources.PadButton(1, TPadButton::Left, true);  // a second pad
    // Pad 0's stick lets go, but pad 1 still holds Left, so nothing new is passed on and three
    // entries remain.
    sources.PadAxis(0, TPadAxis::LeftX, -100);    // back inside the dead zone
    EXPECT_EQ(seen.size(), 3u);
    sources.PadButton(1, TPadButton::Left, false);
    EXPECT_EQ(seen.back(), Release(VK::Left));
}

// A swing to the other side releases the old direction before it presses the new one, while the Y
// axis holds its own key separately.
TEST_F(Combined, TheStickSwingingAcrossReleasesOneSideBeforePressingTheOther)
{
    using Steps = std::vector<std::string>;
    sources.PadAxis(0, TPadAxis::LeftX, 30000);
    sources.PadAxis(0, TPadAxis::LeftX, 31000);  // further the same way: nothing new
    sources.PadAxis(0, TPadAxis::LeftX, -30000);
    sources.PadAxis(0, TPadAxis::LeftY, 9000);
    EXPECT_EQ(seen, (Steps{Press(VK::Right), Release(VK::Right), Press(VK::Left), Press(VK::Down)}));
}

TEST_F(Combined, KeyboardRepeatsPassOnAndAReleaseNeverSeenDoesNot)
{
    using Steps = std::vector<std::string>;
    // A release with no press seen is dropped, since nothing held Z.
    sources.Keyboard(false, VK::Z);  // pressed in another window
    sources.Keyboard(true, VK::Z);
    sources.Keyboard(true, VK::Z);  // auto-repeat: the key table drops it
    sources.Keyboard(false, VK::Z);
    EXPECT_EQ(seen, (Steps{Press(VK::Z), Press(VK::Z), Release(VK::Z)}));
}

TEST_F(Combined, AnUnpluggedPadReleasesWhatItHeldAndFreesItsPlace)
{
    using Steps = std::vector<std::string>;
    sources.PadButton(7, TPadButton::Start, true);
    sources.PadAxis(7, TPadAxis::LeftY, -32768);
    sources.Keyboard(true, VK::Up);
    // Removing pad 7 releases Return, which only that pad held, but not Up, which the keyboard
    // still holds.
    sources.PadRemoved(7);
    EXPECT_EQ(seen, (Steps{Press(VK::Return), Press(VK::Up), Press(VK::Up), Release(VK::Return)}))
        << "Up stays held by the keyboard";
    EXPECT_TRUE(sources.Holds(VK::Up));
    EXPECT_FALSE(sources.Holds(VK::Return));

    // MaxPads pads, numbered from 100, fill every place.
    for (std::int32_t pad = 100; pad < 100 + std::int32_t(TKeySources::MaxPads); ++pad)
        sources.PadButton(pad, TPadButton::X, true);
    seen.clear();
    // With no place left, the new pad's press is dropped. Once pad 100 is removed, the same press
    // passes on.
    sources.PadButton(999, TPadButton::Y, true);  // a ninth pad at once
    EXPECT_TRUE(seen.empty());
    sources.PadRemoved(100);
    sources.PadButton(999, TPadButton::Y, true);  // now there is room
    EXPECT_EQ(seen, (Steps{Press(VK::A)}));
}

TEST_F(Combined, ForgettingAndMutingPassNothingOnButKeepCountingAfterwards)
{
    using Steps = std::vector<std::string>;
    sources.PadButton(0, TPadButton::A, true);
    sources.Keyboard(true, VK::Z);
    // Forget drops the holds from before, so their later releases pass nothing on.
    sources.Forget();  // the key table was emptied: focus lost
    sources.Keyboard(false, VK::Z);
    sources.PadButton(0, TPadButton::A, false);
    EXPECT_EQ(seen, (Steps{Press(VK::Z), Press(VK::Z)})) << "releases after forgetting are not passed on";

    seen.clear();
    // While muted, the pad's press passes nothing on but still holds X. The keyboard's press then
    // passes on, its release is held back, and the pad's release finally releases X.
    sources.SetMuted(true);
    sources.PadButton(0, TPadButton::B, true);
    sources.SetMuted(false);
    sources.Keyboard(true, VK::X);
    sources.Keyboard(false, VK::X);
    EXPECT_EQ(seen, (Steps{Press(VK::X)})) << "the pad pressed while muted still holds X";
    sources.PadButton(0, TPadButton::B, false);
    EXPECT_EQ(seen.back(), Release(VK::X));
}

}  // namespace
