// Game pads as the game sees them: each button and the left stick stand for
// a key, and the keyboard and every pad are sources of the same keys. A key
// is held while any source holds it, so the game only ever sees presses and
// releases of its keys, and the key table's rules apply to pads unchanged.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>

enum class TPadButton : std::uint8_t {
    A,  // south
    B,  // east
    X,  // west
    Y,  // north
    LeftShoulder,
    RightShoulder,
    Start,
    Back,
    Up,  // the D-pad
    Down,
    Left,
    Right,
};
constexpr std::size_t PadButtonCount = 12;

enum class TPadAxis : std::uint8_t { LeftX, LeftY };

// A stick steers once it is pushed beyond a quarter of its travel.
constexpr std::int32_t PadDeadZone = 8192;

// The key a button stands for: D-pad the arrows, A the main shot (Z), B the
// laser (X), X the homing shot (C), Y the dark phase (A), left shoulder the
// barrier (S), right shoulder the bomb (D), Start the confirm key (Enter),
// Back the frame rate (P).
std::uint8_t PadButtonKey(TPadButton button);
// The arrow key a stick position holds on one axis, or none inside the dead zone.
std::optional<std::uint8_t> PadStickKey(TPadAxis axis, std::int32_t value);

// Combines the keyboard and the pads into one stream of key presses and
// releases. A press from any source is passed on (the key table drops those
// of a key it already holds, as it drops auto-repeat); a release only when no
// source holds the key any more.
class TKeySources {
public:
    using TSink = std::function<void(bool down, std::uint8_t key)>;
    static constexpr std::size_t MaxPads = 8;

    explicit TKeySources(TSink sink) : sink_(std::move(sink)) {}

    void Keyboard(bool down, std::uint8_t key);
    // Pads are told apart by an id of the caller's; a ninth pad at once is ignored.
    void PadButton(std::int32_t pad, TPadButton button, bool down);
    void PadAxis(std::int32_t pad, TPadAxis axis, std::int32_t value);
    // A pad unplugged: what it held is released.
    void PadRemoved(std::int32_t pad);
    // Forgets what every source holds without passing anything on: the key
    // table has been emptied by its own hand (focus lost, a box opened).
    void Forget();
    // While muted, the sources are followed but nothing is passed on.
    void SetMuted(bool muted) { muted_ = muted; }
    bool Holds(std::uint8_t key) const;

private:
    // A pad's inputs: its buttons, then the stick's four directions.
    static constexpr std::size_t PadInputs = PadButtonCount + 4;
    struct TPad {
        std::optional<std::int32_t> id;
        std::bitset<PadInputs> held;
    };

    TPad* Pad(std::int32_t id);
    void PadInput(TPad& pad, std::size_t input, bool down);
    void Change(bool down, std::uint8_t key, bool wasHeld);

    TSink sink_;
    bool muted_ = false;
    std::bitset<256> keyboard_;
    std::array<TPad, MaxPads> pads_{};
};
