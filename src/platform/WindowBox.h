// The modal message box drawn in the game's own window, over the picture, so
// that it shows in fullscreen too and can be answered from a pad.
#pragma once

#include "Bitmap.h"
#include "PadInput.h"

#include <cstdint>
#include <optional>
#include <string>

// What a key or a pad button does to an open box.
enum class TBoxInput { Previous, Next, SelectYes, SelectNo, Choose, Refuse };

// Keyboard: Left and Right move between the buttons, Y and N select Yes and
// No, Space and Enter choose, Escape refuses.
std::optional<TBoxInput> BoxInputOfKey(std::uint8_t key);
// Pad: the D-pad moves, south (A) and Start choose, east (B) refuses.
std::optional<TBoxInput> BoxInputOfPad(TPadButton button);

class TWindowBox {
public:
    // flags and answers as Application::MessageBox's: OK, or Yes/No with Yes selected.
    TWindowBox(std::string text, std::string caption, bool yesNo);

    // The answer the input gives, if it closes the box.
    std::optional<std::int32_t> Take(TBoxInput input);
    // The picture with the box over it, centred.
    void Draw(const TBitmap& picture, TBitmap& out) const;
    // The answer when the box is refused or the window goes away.
    std::int32_t Refusal() const;
    bool YesSelected() const { return yesSelected_; }

private:
    std::string text_, caption_;
    bool yesNo_;
    bool yesSelected_ = true;
};
