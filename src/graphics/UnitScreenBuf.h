// The off-screen buffers the game window is made of: the playfield (256 × 416
// at the left) and the side panel (160 × 416 at the right). Each works on a
// bitmap with a 128-pixel margin on every side, so that what lies partly or
// wholly outside the window can be drawn without clipping; only the window is
// ever shown.
#pragma once

#include "MyImage.h"
#include "UnitTCSC.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// A short text made without allocating: the panel's figures and names.
class TShortText {
public:
    TShortText& Append(std::string_view text);
    TShortText& AppendNumber(std::int32_t n);
    std::string_view View() const { return {chars_.data(), length_}; }

private:
    std::array<char, 32> chars_{};
    std::size_t length_ = 0;
};

class TScreenBuf {
public:
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t OriginX = 0;  // the window's place in the work bitmap
    std::int32_t OriginY = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    TBitmap Work;  // (Width + 256) × (Height + 256); whoever writes its rows touches what they drew
    TRowTable WorkRows;
    TBitmap Back;  // the background the window is restored from
    TRowTable BackRows;
    std::int32_t ScreenX = 0;  // where the window is shown on the client area

    virtual ~TScreenBuf() = default;

    void InitBuf(std::int32_t w, std::int32_t h, TPixel pixel);
    // Restores the window from the background; the margins keep what they hold.
    // Only the parts drawn on since the last restore can differ from it, so
    // only those are copied, unless the background itself changed since.
    void ClearBuf();
    // Copies the window onto the main form's client area: only the parts
    // restored or drawn on since the last present, unless something else
    // drew on the client area since.
    void Present();
    void PutText(std::int32_t x, std::int32_t y, std::string_view text);
    // Bold "ＭＳ Ｐゴシック" in the colour and size, without a background box.
    void SetFont(TColor color, std::int32_t size);
    void ResetColors();
    void SetBrushRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void SetBrushWhite();

protected:
    // A part drawn the same way frame after frame (a text, a gauge). It stays
    // in Work, shown but never restored, until what it shows changes or the
    // clear restores its place because something else was drawn over it.
    struct TKeptPart {
        std::optional<std::int64_t> shows;  // what it showed when last drawn
        TRect area{};  // the pieces of Work that drawing changed
    };
    // Before ClearBuf: whether each part must be drawn anew, with what it
    // shows now; the places of those parts are restored by the clear. A place
    // restored can take a piece of another part's, which is then drawn too.
    template <std::size_t N>
    std::array<bool, N> PlanKeptParts(const std::array<TKeptPart, N>& parts, const std::array<std::int64_t, N>& shows);
    // Draws a part as a kept one: what it changes is shown at the next
    // present, and not restored at the next clear.
    template <typename Draw>
    void DrawKept(TKeptPart& part, std::int64_t shows, Draw draw);

private:
    // The part of a rectangle of Work inside the window (empty when none).
    TRect InWindow(const TRect& part) const;
    // Whether the next ClearBuf restores any of these pieces of the window.
    bool WillRestore(const TRect& area) const;
    void Restore(const TRect& part);

    // Back's one colour, while Back is still the plain fill it started as: a
    // part is then restored by filling, without reading Back.
    struct TPlainBack {
        TPixel pixel;
        std::uint32_t generation;
    };
    std::optional<TPlainBack> plainBack_;

    std::vector<TRect> drawnParts_;  // room for every rectangle Work's changes can make
    std::optional<std::uint32_t> restoredBack_;  // Back's generation at the last whole restore
    TChangeMap unshown_;  // parts of Work changed since the last present
    TChangeMap kept_;  // what a kept part's drawing changes, while it draws
    std::optional<std::uint32_t> shownForeignDrawings_;  // the client's foreign drawings at the last present
};

template <std::size_t N>
std::array<bool, N> TScreenBuf::PlanKeptParts(const std::array<TKeptPart, N>& parts,
                                              const std::array<std::int64_t, N>& shows)
{
    std::array<bool, N> redraw{};
    for (bool more = true; more;) {
        more = false;
        for (std::size_t i = 0; i < N; ++i) {
            if (redraw[i] || (parts[i].shows == shows[i] && !WillRestore(parts[i].area))) continue;
            redraw[i] = true;
            Work.Touch(parts[i].area);
            more = true;
        }
    }
    return redraw;
}

template <typename Draw>
void TScreenBuf::DrawKept(TKeptPart& part, std::int64_t shows, Draw draw)
{
    Work.SwapChanges(kept_);
    draw();
    Work.SwapChanges(kept_);
    part = {shows, kept_.Bounds()};
    unshown_.Add(kept_);
    kept_.Clear();
}

// The player's fields the side panel shows: pointers into the player, read
// as they change (not owned).
struct TPanelPlayer {
    const std::int32_t* x = nullptr;
    const std::int32_t* y = nullptr;
    const std::int32_t* energy = nullptr;
    const std::int32_t* lives = nullptr;
    const bool* entering = nullptr;
};

// The side panel: stage name, score, energy gauge and the ships in reserve.
class TScreenBufSide final : public TScreenBuf {
public:
    TBitmap Gauge;  // 100 × 20, orange to azure
    TRowTable GaugeRows;
    TBitmap GaugeEmpty;  // 100 × 20 black
    TRowTable GaugeEmptyRows;
    TPanelPlayer Player;
    TCSC Lives;  // the panel's own copy of the player's ship
    TShellCount LivesAnim;
    std::int32_t MaxBlink = 0;  // colour phase 0 … 8 of "MAX"

    void InitSide(std::int32_t w, std::int32_t h, const TPanelPlayer& player, TPixel pixel);
    // Clears the panel and draws a frame of it: the gauge, the ships in
    // reserve, the stage name and the score, in that order. The gauge and the
    // texts are drawn again only when what they show changed or something
    // was drawn over them; the ships, which move, every frame.
    void DrawFrame(std::int32_t stage, std::int32_t score);
    // Every glyph the panel writes, rendered once at start-up.
    void PrepareText();

private:
    enum TKept : std::size_t { KeptGauge, KeptName, KeptScore, KeptCount };

    // What the gauge shows: its lit width and the colour of "MAX", if shown.
    std::int64_t GaugeShows() const;
    void DrawGauge();
    void DrawLives();
    void DrawStageName(std::int32_t n);
    void DrawScore(std::int32_t score);

    std::array<TKeptPart, KeptCount> keptParts_{};
};

// One star of the playfield's falling star field: its head, speed and colours.
struct TStar {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t speed = 0;  // 1 … 6 pixels per frame
    TPixel color;
    TPixel dim;  // each channel of color halved
};

constexpr std::size_t StarCount = 64;

// The playfield: its moving background (star field, the Another stage's dark
// rectangles, a one-frame white flash), the player's weapon effects and the
// centred messages.
class TScreenBufMain final : public TScreenBuf {
public:
    std::array<TStar, StarCount> Stars{};
    // The next background update fills the whole work bitmap white instead.
    bool FlashPending = false;

    void InitMain(std::int32_t w, std::int32_t h, TPixel pixel);
    // The star field of a stage: its colours by stage number.
    void InitStars(std::int32_t kind);
    void RespawnStar(TStar& star, std::int32_t y, std::int32_t kind);
    void UpdateBackground(std::int32_t stage);
    void FlashFill();
    void MoveStars(std::int32_t kind);
    void DrawDarkRects();
    void DrawBarrier(std::int32_t x, std::int32_t y);
    // The beam from the top of the window down to (x, y), 2 × w wide.
    void DrawLaser(std::int32_t x, std::int32_t y, std::int32_t w);
    // The bomb's blast of radius r, darkening toward blue as it shrinks.
    void DrawBlast(std::int32_t x, std::int32_t y, std::int32_t r);
    // Black text on a white copy that jitters behind it.
    void DrawCenterText(std::string_view text);
    // The centred messages' glyphs, rendered once at start-up.
    void PrepareText();
};

// "Another" from stage 10 on, otherwise "Stage" and the number.
TShortText StageName(std::int32_t n);
// The number with "0" in front up to five characters.
TShortText ZeroPad5(std::int32_t n);

// The two buffers, created at start-up and freed at shut-down.
extern std::unique_ptr<TScreenBufMain> ScreenBufMain;
extern std::unique_ptr<TScreenBufSide> ScreenBufSide;

// Starts the next playfield frame white.
void RequestFlash();
