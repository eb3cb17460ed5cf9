// The message box drawn in the window: answered from keys or a pad, drawn
// over the picture's middle and nowhere else.
#include "platform/Application.h"
#include "platform/Keys.h"
#include "platform/WindowBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Application::IDNO;
using Application::IDOK;
using Application::IDYES;

// Feeds the inputs to the box in order and returns the first answer it gives, ignoring every later
// input. If no input answers, it returns nullopt.
std::optional<std::int32_t> Answer(TWindowBox& box, const std::vector<TBoxInput>& inputs)
{
    for (const TBoxInput input : inputs)
        if (const auto answer = box.Take(input)) return answer;
    return std::nullopt;
}

TEST(WindowBox, KeysAndPadButtonsChooseAnAnswer)
{
    using I = TBoxInput;
    // A yes/no box starts on Yes. Next and Previous move the choice, and SelectYes and SelectNo
    // pick a side without answering. Refuse answers No. An OK-only box answers IDOK to Choose and
    // to Refuse, and Next has no effect on that.
    const struct {
        bool yesNo;
        std::vector<TBoxInput> inputs;
        std::optional<std::int32_t> answer;
    } cases[] = {
        {true, {I::Choose}, IDYES},
        {true, {I::Next, I::Choose}, IDNO},
        {true, {I::Next, I::Previous, I::Choose}, IDYES},
        {true, {I::SelectNo, I::Choose}, IDNO},
        {true, {I::SelectNo, I::SelectYes, I::Choose}, IDYES},
        {true, {I::Refuse}, IDNO},
        {true, {I::Next, I::SelectNo}, std::nullopt},
        {false, {I::Choose}, IDOK},
        {false, {I::Refuse}, IDOK},
        {false, {I::Next, I::Choose}, IDOK},
    };
    for (const auto& c : cases) {
        // A fresh box for each case, so one case's choice cannot leak into the next.
        TWindowBox box("?", "Korvalen", c.yesNo);
        // The message names the failing case by its kind and its input count.
        EXPECT_EQ(Answer(box, c.inputs), c.answer) << c.yesNo << " " << c.inputs.size();
    }

    // Arrow keys move the choice, Y and N select, Space and Return choose, and Escape refuses. Any
    // other key, such as Z, maps to no input.
    EXPECT_EQ(BoxInputOfKey(VK::Left), I::Previous);
    EXPECT_EQ(BoxInputOfKey(VK::Right), I::Next);
    EXPECT_EQ(BoxInputOfKey('Y'), I::SelectYes);
    EXPECT_EQ(BoxInputOfKey('N'), I::SelectNo);
    EXPECT_EQ(BoxInputOfKey(VK::Space), I::Choose);
    EXPECT_EQ(BoxInputOfKey(VK::Return), I::Choose);
    EXPECT_EQ(BoxInputOfKey(VK::Escape), I::Refuse);
    EXPECT_EQ(BoxInputOfKey(VK::Z), std::nullopt);
    // On a pad, A and Start both choose and B refuses, while Y is unmapped.
    EXPECT_EQ(BoxInputOfPad(TPadButton::Left), I::Previous);
    EXPECT_EQ(BoxInputOfPad(TPadButton::Right), I::Next);
    EXPECT_EQ(BoxInputOfPad(TPadButton::A), I::Choose);
    EXPECT_EQ(BoxInputOfPad(TPadButton::Start), I::Choose);
    EXPECT_EQ(BoxInputOfPad(TPadButton::B), I::Refuse);
    EXPECT_EQ(BoxInputOfPad(TPadButton::Y), std::nullopt);
}

TEST(WindowBox, ItIsDrawnOverThePicturesMiddleWithTheChoiceShown)
{
    TBitmap picture, withYes, withNo;
    // A plain dark-green picture, so any pixel of another colour was drawn by the box.
    picture.SetSize(416, 416);
    picture.Canvas().SetBrushColor(RGB(0, 90, 0));
    picture.Canvas().FillRect({0, 0, 416, 416});
    TWindowBox box("アナザーに行きます。よろしいですか？", "Korvalen", true);
    // Draw writes into a separate bitmap, first with Yes selected and then, after Next, with No
    // selected.
    box.Draw(picture, withYes);
    box.Take(TBoxInput::Next);
    box.Draw(picture, withNo);
    ASSERT_EQ(withYes.Width(), 416);
    EXPECT_EQ(withYes.Canvas().Pixel(5, 5), RGB(0, 90, 0)) << "the picture shows around the box";
    EXPECT_EQ(withYes.Canvas().Pixel(410, 410), RGB(0, 90, 0));
    EXPECT_NE(withYes.Canvas().Pixel(208, 208), RGB(0, 90, 0)) << "the box covers the middle";
    // Counts the pixels that differ between the two renderings.
    std::int32_t differing = 0;
    for (std::int32_t y = 0; y < 416; ++y)
        for (std::int32_t x = 0; x < 416; ++x) differing += withYes.Canvas().Pixel(x, y) != withNo.Canvas().Pixel(x, y);
    EXPECT_GT(differing, 500) << "the selected button is drawn differently";
    EXPECT_EQ(picture.Canvas().Pixel(208, 208), RGB(0, 90, 0)) << "the picture itself is untouched";
}

}  // namespace
