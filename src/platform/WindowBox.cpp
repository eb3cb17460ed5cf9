/*
 * Runs a message box drawn over a copy of the game picture, with an OK button or Yes and No. Key
 * and pad events become TBoxInput through BoxInputOfKey and BoxInputOfPad. Take either moves the
 * selection or returns an answer number. Draw shows whichever button yesSelected_ marks, so what
 * it draws follows each Take that returned nothing.
 */
#include "WindowBox.h"

#include "Fonts.h"
#include "Keys.h"

#include <algorithm>

namespace {

// The box's answers, with the numbers of Application::MessageBox.
constexpr std::int32_t AnswerOk = 1, AnswerYes = 6, AnswerNo = 7;

constexpr TColor BoxColor = RGB(24, 28, 64);
constexpr TColor EdgeColor = RGB(200, 200, 220);
constexpr TColor TextColor = RGB(255, 255, 255);
constexpr std::int32_t Margin = 12, ButtonWidth = 64, ButtonHeight = 20, ButtonGap = 16, LineHeight = 17;
constexpr Fonts::TFontSpec BoxFont{"", 9, TFontStyle::Regular};
constexpr Fonts::TFontSpec CaptionFont{"", 9, TFontStyle::Bold};

// The edge colour fills the whole rectangle, then the fill covers it one pixel in, leaving a
// one-pixel border.
void Frame(TBitmap& out, const TRect& r, TColor fill, TColor edge)
{
    out.Canvas().SetBrushColor(edge);
    out.Canvas().FillRect(r);
    out.Canvas().SetBrushColor(fill);
    out.Canvas().FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
}

void DrawButton(TBitmap& out, const TRect& place, const char* label, bool selected)
{
    // The selected button swaps its colours: a white face with a label in the box's colour.
    Frame(out, place, selected ? TextColor : BoxColor, EdgeColor);
    const Fonts::TExtent extent = Fonts::TextExtent(label, BoxFont);
    // The label is centred by its measured extent within the fixed button size.
    const std::int32_t x = place.left + (ButtonWidth - extent.width) / 2;
    const std::int32_t y = place.top + (ButtonHeight - extent.height) / 2;
    Fonts::DrawText(out, x, y, label, BoxFont, selected ? BoxColor : TextColor);
}

}  // namespace

std::optional<TBoxInput> BoxInputOfKey(std::uint8_t key)
{
    switch (key) {
    case VK::Left: return TBoxInput::Previous;
    case VK::Right: return TBoxInput::Next;
    // Letters arrive as their uppercase codes.
    case 'Y': return TBoxInput::SelectYes;
    case 'N': return TBoxInput::SelectNo;
    case VK::Space:
    case VK::Return: return TBoxInput::Choose;
    case VK::Escape: return TBoxInput::Refuse;
    default: return std::nullopt;
    }
}

std::optional<TBoxInput> BoxInputOfPad(TPadButton button)
{
    switch (button) {
    case TPadButton::Left: return TBoxInput::Previous;
    case TPadButton::Right: return TBoxInput::Next;
    case TPadButton::A:
    case TPadButton::Start: return TBoxInput::Choose;
    case TPadButton::B: return TBoxInput::Refuse;
    default: return std::nullopt;
    }
}

TWindowBox::TWindowBox(std::string text, std::string caption, bool yesNo)
    : text_(std::move(text)), caption_(std::move(caption)), yesNo_(yesNo)
{
}

// Escape or pad B gives No in a yes/no box and OK otherwise, so refusing never answers Yes.
std::int32_t TWindowBox::Refusal() const { return yesNo_ ? AnswerNo : AnswerOk; }

std::optional<std::int32_t> TWindowBox::Take(TBoxInput input)
{
    switch (input) {
    case TBoxInput::Previous:
    // With two buttons, Previous and Next both just toggle. In an OK box the flag changes nothing,
    // since Choose returns OK there.
    case TBoxInput::Next: yesSelected_ = !yesSelected_; return std::nullopt;
    case TBoxInput::SelectYes: yesSelected_ = true; return std::nullopt;
    case TBoxInput::SelectNo: yesSelected_ = false; return std::nullopt;
    case TBoxInput::Choose: return yesNo_ ? (yesSelected_ ? AnswerYes : AnswerNo) : AnswerOk;
    case TBoxInput::Refuse: return Refusal();
    }
    return std::nullopt;
}

void TWindowBox::Draw(const TBitmap& picture, TBitmap& out) const
{
    // out starts as the picture, and the box is drawn over it.
    out.Assign(picture);
    const Fonts::TExtent text = Fonts::TextExtent(text_, BoxFont);
    const Fonts::TExtent caption = Fonts::TextExtent(caption_, CaptionFont);
    const std::int32_t buttons = yesNo_ ? 2 * ButtonWidth + ButtonGap : ButtonWidth;
    // For example, text 200 wide, a caption 80 wide and yes/no buttons 144 wide give 200 + 24 =
    // 224, capped at the picture's width.
    const std::int32_t width = std::min(picture.Width(), std::max({text.width, caption.width, buttons}) + 2 * Margin);
    // The rows are caption, a 6-pixel gap, text, then buttons, with margins: 12 + 17 + 6 + 17 + 12
    // + 20 + 12 = 96 pixels.
    const std::int32_t height = Margin + LineHeight + 6 + LineHeight + Margin + ButtonHeight + Margin;
    // The box is centred in the picture; only the left and top of this rectangle are used, to
    // build r.
    const TRect box{(picture.Width() - width) / 2, (picture.Height() - height) / 2, 0, 0};
    const TRect r{box.left, box.top, box.left + width, box.top + height};
    Frame(out, r, BoxColor, EdgeColor);
    Fonts::DrawText(out, r.left + Margin, r.top + Margin, caption_, CaptionFont, TextColor);
    Fonts::DrawText(out, r.left + Margin, r.top + Margin + LineHeight + 6, text_, BoxFont, TextColor);
    const std::int32_t top = r.bottom - Margin - ButtonHeight;
    // The button row is centred in the box. For a width of 224 and buttons 144 wide, it starts 40
    // pixels in.
    const std::int32_t left = r.left + (width - buttons) / 2;
    if (!yesNo_) {
        DrawButton(out, {left, top, left + ButtonWidth, top + ButtonHeight}, "OK", true);
        return;
    }
    DrawButton(out, {left, top, left + ButtonWidth, top + ButtonHeight}, "Yes", yesSelected_);
    // No sits ButtonGap to the right of Yes.
    const std::int32_t right = left + ButtonWidth + ButtonGap;
    DrawButton(out, {right, top, right + ButtonWidth, top + ButtonHeight}, "No", !yesSelected_);
}
