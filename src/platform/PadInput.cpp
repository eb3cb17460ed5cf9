/*
 * Turns keyboard and pad events into one stream of key presses and releases for a sink. Each pad
 * input maps to a key through InputKey. The inputs are twelve buttons, then four stick directions.
 * Pads get one of eight slots by the caller's id in Pad. Every change goes through Change, which
 * asks Holds across the keyboard and all slots, so the sink sees a release only when the last
 * source lets go.
 */
#include "PadInput.h"

#include "Keys.h"

namespace {

constexpr std::array<std::uint8_t, PadButtonCount> ButtonKeys = {
    VK::Z, VK::X, VK::C, VK::A, VK::S, VK::D, VK::Return, VK::P, VK::Up, VK::Down, VK::Left, VK::Right,
};

// The stick's inputs, after the buttons: left, right, up, down.
constexpr std::array<std::uint8_t, 4> StickKeys = {VK::Left, VK::Right, VK::Up, VK::Down};

// Inputs 0 to 11 are the buttons in TPadButton order, and 12 to 15 are the stick's left, right, up
// and down.
std::uint8_t InputKey(std::size_t input)
{
    return input < PadButtonCount ? ButtonKeys.at(input) : StickKeys.at(input - PadButtonCount);
}

}  // namespace

std::uint8_t PadButtonKey(TPadButton button) { return ButtonKeys.at(std::size_t(button)); }

std::optional<std::uint8_t> PadStickKey(TPadAxis axis, std::int32_t value)
{
    // Values from -8191 to 8191 give no key. For example, LeftY at 9000 gives Down, and at -8192
    // gives Up.
    if (value > -PadDeadZone && value < PadDeadZone) return std::nullopt;
    if (axis == TPadAxis::LeftX) return value < 0 ? VK::Left : VK::Right;
    return value < 0 ? VK::Up : VK::Down;
}

void TKeySources::Keyboard(bool down, std::uint8_t key)
{
    const bool wasHeld = Holds(key);
    keyboard_[key] = down;
    Change(down, key, wasHeld);
}

void TKeySources::PadButton(std::int32_t pad, TPadButton button, bool down)
{
    if (TPad* p = Pad(pad)) PadInput(*p, std::size_t(button), down);
}

void TKeySources::PadAxis(std::int32_t pad, TPadAxis axis, std::int32_t value)
{
    TPad* p = Pad(pad);
    if (!p) return;
    const std::size_t first = PadButtonCount + (axis == TPadAxis::LeftX ? 0 : 2);
    // Inside the dead zone key is empty, which differs from both inputs' keys, so the first loop
    // releases whichever side was held and the second presses none.
    const std::optional<std::uint8_t> key = PadStickKey(axis, value);
    // Release the side left before pressing the side reached.
    for (std::size_t input = first; input < first + 2; ++input)
        if (p->held[input] && key != InputKey(input)) PadInput(*p, input, false);
    for (std::size_t input = first; input < first + 2; ++input)
        if (!p->held[input] && key == InputKey(input)) PadInput(*p, input, true);
}

void TKeySources::PadRemoved(std::int32_t pad)
{
    for (TPad& p : pads_) {
        if (p.id != pad) continue;
        // Releasing through PadInput lets Change pass on each key that no other source still
        // holds, before the slot is freed for another id.
        for (std::size_t input = 0; input < PadInputs; ++input)
            if (p.held[input]) PadInput(p, input, false);
        p.id.reset();
    }
}

void TKeySources::Forget()
{
    keyboard_.reset();
    // Slot ids are kept, so pads stay in the slots they had.
    for (TPad& p : pads_) p.held.reset();
}

bool TKeySources::Holds(std::uint8_t key) const
{
    if (keyboard_[key]) return true;
    for (const TPad& p : pads_)
        for (std::size_t input = 0; input < PadInputs; ++input)
            if (p.held[input] && InputKey(input) == key) return true;
    return false;
}

TKeySources::TPad* TKeySources::Pad(std::int32_t id)
{
    // A known id is found first. Otherwise the first free slot is taken and cleared. With all
    // eight taken the result is null, and the callers drop the event.
    for (TPad& p : pads_)
        if (p.id == id) return &p;
    for (TPad& p : pads_) {
        if (p.id) continue;
        p.id = id;
        p.held.reset();
        return &p;
    }
    return nullptr;
}

void TKeySources::PadInput(TPad& pad, std::size_t input, bool down)
{
    if (pad.held[input] == down) return;
    const std::uint8_t key = InputKey(input);
    // This is read before the bit changes, so Change can tell a release that ends the last hold
    // from one that ends nothing.
    const bool wasHeld = Holds(key);
    pad.held[input] = down;
    Change(down, key, wasHeld);
}

void TKeySources::Change(bool down, std::uint8_t key, bool wasHeld)
{
    if (muted_ || !sink_) return;
    // Say the keyboard holds Left and the D-pad Left is pressed: a second press goes out.
    // Releasing the keyboard's Left then sends nothing while the pad still holds it.
    if (down) sink_(true, key);
    else if (wasHeld && !Holds(key)) sink_(false, key);
}
