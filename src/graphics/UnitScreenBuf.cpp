/*
 * Keeps two screen buffers that draw into a work bitmap with a 128-pixel margin round the visible
 * window and copy only what changed to the main form's client area. ClearBuf restores the parts
 * drawn since the last clear from the background image, Back, using a filled row when Back is one
 * plain colour. Present copies the changed and still unshown rectangles, or everything after
 * something else has drawn on the client area. The side buffer draws the energy gauge, the lives
 * icons, the stage name and the score, and can leave the texts standing between frames. The main
 * buffer draws moving stars, dark rectangles or a flash as background, and the laser, blast,
 * barrier and centre texts.
 */
#include "UnitScreenBuf.h"

#include "PlayerLimits.h"
#include "UnitBrrBmp.h"
#include "platform/Application.h"
#include "runtime/MyRandom.h"
#include "runtime/UnitMain.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

// Both are empty until created; every method below that reaches them through these pointers
// expects them to exist.
std::unique_ptr<TScreenBufMain> ScreenBufMain;
std::unique_ptr<TScreenBufSide> ScreenBufSide;

namespace {

constexpr const char* PanelFace = "ＭＳ Ｐゴシック";
constexpr const char* SideBackPath = "dat/sideback.bmp";
// The work bitmap is the window plus this margin on each side. For the main buffer, 256×416
// becomes 512×672.
constexpr std::int32_t Margin = 128;

constexpr std::int32_t GaugeWidth = 100;
constexpr std::int32_t GaugeHeight = 20;
// "MAX" blinks red, blue and yellow, each for three frames.
constexpr std::array<TColor, 3> MaxColors{RGB(255, 64, 64), RGB(64, 64, 255), RGB(255, 255, 64)};
constexpr std::int32_t MaxBlinkPhasesPerColor = 3;
// 3 colours × 3 frames = 9 phases. MaxBlink runs 0 to 8 and wraps.
constexpr std::int32_t MaxBlinkPhases = std::int32_t(MaxColors.size()) * MaxBlinkPhasesPerColor;
// With more lives than this, one icon and a count are shown instead of a row of icons.
constexpr std::int32_t MaxIcons = 5;
constexpr std::int32_t IconSpacing = 32;
// Both windows sit at work x 128 and the panel is shown 256 pixels further
// right, so a panel x is the playfield x minus 256.
constexpr std::int32_t PanelOffset = 256;

// Where the side panel shows things, from its top-left corner; the picture's
// boxes and slots are drawn around these places.
struct TPanelPlace {
    std::int32_t x, y;
};
constexpr TPanelPlace StageNameAt{60, 0};
constexpr TPanelPlace ScoreLabelAt{87, 140};
constexpr TPanelPlace ScoreAt{75, 155};
constexpr TPanelPlace GaugeAt{16, 320};
constexpr TPanelPlace MaxLabelAt{122, 328};
constexpr TPanelPlace FirstIconAt{16, 384};  // the icons' centres
constexpr TPanelPlace LivesCountAt{40, 374};
// Text sizes in points: the stage name, the score and the count of ships
// large, the label "score" smaller, "MAX" small.
constexpr std::int32_t LargeTextPoints = 20;
constexpr std::int32_t LabelPoints = 14;
constexpr std::int32_t SmallTextPoints = 10;

// The star colours by stage; the Another stage's are black (it shows no stars).
constexpr std::int32_t StarKinds = 11;
constexpr std::int32_t ChangingStars = 7;  // each channel random, the entry's channels as bounds
constexpr std::array<std::array<std::int32_t, 3>, StarKinds> StarColors = {{
    {224, 224, 0}, {0, 112, 224}, {0, 224, 0},     {224, 0, 224},   {224, 0, 0}, {224, 224, 0},
    {0, 224, 112}, {224, 224, 224}, {128, 128, 255}, {64, 64, 64}, {0, 0, 0},
}};
// In work coordinates, so the text starts 80 pixels right of and 180 below the window's corner.
constexpr std::int32_t CenterTextX = 208, CenterTextY = 308;

// Each channel is halved, so (224, 224, 0) becomes (112, 112, 0). This gives a star's rim colour.
TPixel Halved(TPixel p) { return TPixel{std::uint8_t(p.b / 2), std::uint8_t(p.g / 2), std::uint8_t(p.r / 2)}; }

// Phases 0–2 give the first colour, 3–5 the second and 6–8 the third; phase 4 gives index 1.
TColor MaxColor(std::int32_t phase) { return MaxColors[std::size_t(phase / MaxBlinkPhasesPerColor)]; }

}  // namespace

TShortText& TShortText::Append(std::string_view text)
{
    // The check comes before the copy, so text that does not fit throws and leaves the contents
    // unchanged.
    if (text.size() > chars_.size() - length_) throw std::length_error("short text too long");
    text.copy(chars_.data() + length_, text.size());
    length_ += text.size();
    return *this;
}

TShortText& TShortText::AppendNumber(std::int32_t n)
{
    const auto [end, error] = std::to_chars(chars_.data() + length_, chars_.data() + chars_.size(), n);
    // When the digits do not fit in the space left, to_chars fails and this throws before length_
    // is touched.
    if (error != std::errc{}) throw std::length_error("short text too long");
    length_ = std::size_t(end - chars_.data());
    return *this;
}

TShortText StageName(std::int32_t n)
{
    TShortText text;
    // Stages from AnotherStage on share one name; others read "Stage" with the number joined on,
    // such as "Stage3".
    if (n >= AnotherStage) text.Append("Another");
    else text.Append("Stage").AppendNumber(n);
    return text;
}

TShortText ZeroPad5(std::int32_t n)
{
    TShortText digits;
    digits.AppendNumber(n);
    TShortText text;
    // Leading zeros fill up to five characters, so 42 shows as "00042". A number of five or more
    // digits is left as it is.
    for (std::size_t i = digits.View().size(); i < 5; ++i) text.Append("0");
    text.Append(digits.View());
    return text;
}

void TScreenBuf::InitBuf(std::int32_t w, std::int32_t h, TPixel pixel)
{
    // InitSide sets its own screen offset after this.
    ScreenX = 0;
    Width = w;
    Height = h;
    OriginX = Margin;
    OriginY = Margin;
    Right = Margin + w;
    Bottom = Margin + h;
    // Change tracking is started before the resize, so Work's change record covers the new bitmap.
    Work.TrackChanges();
    ResizeBitmap(Work, WorkRows, w + 2 * Margin, h + 2 * Margin);
    // Sized once from Work's change record, so the per-frame clear and present reuse it.
    drawnParts_.reserve(Work.Changes().MaxRects());
    unshown_.Resize(Work.Width(), Work.Height());
    kept_.Resize(Work.Width(), Work.Height());
    kept_.Clear();
    // Back is window-sized, with no margin. Its (0, 0) lines up with work (OriginX, OriginY).
    FillBitmap(Back, BackRows, w, h, pixel);
    // Restore uses this only while Back keeps the generation recorded here; replacing Back's
    // picture makes it fall back to copying.
    plainBack_ = TPlainBack{pixel, Back.Generation()};
    // Resetting both forces the first ClearBuf to copy the whole background and the first Present
    // to copy the whole window.
    restoredBack_.reset();
    shownForeignDrawings_.reset();
    ClearBuf();
}

// Choosing between the two paths by generation means a changed background repaints fully, while an
// unchanged one costs only the rectangles drawn since the last clear.
void TScreenBuf::ClearBuf()
{
    if (restoredBack_ != Back.Generation()) {
        Work.Canvas().BitBlt(OriginX, OriginY, Width, Height, Back, 0, 0, SRCCOPY);
        restoredBack_ = Back.Generation();
        // The whole window differs from what the client shows, so all of it waits for the next
        // Present.
        unshown_.MarkAll();
    } else {
        drawnParts_.clear();
        Work.Changes().Rects(drawnParts_);
        // Back covers only the window, so each drawn rectangle is clipped to it before restoring.
        // The restored parts join unshown_ so the next Present also copies the erasure.
        for (const TRect& drawn : drawnParts_) Restore(InWindow(drawn));
        unshown_.Add(Work.Changes());
    }
    // This must follow the Add above, or the erased parts would never reach the client.
    Work.ClearChanges();
}

// The caller clips part to the window; an empty part, possibly left by clipping, does nothing.
void TScreenBuf::Restore(const TRect& part)
{
    if (part.left >= part.right || part.top >= part.bottom) return;
    if (!plainBack_ || plainBack_->generation != Back.Generation()) {
        Work.Canvas().BitBlt(part.left, part.top, part.right - part.left, part.bottom - part.top, Back,
                             part.left - OriginX, part.top - OriginY, SRCCOPY);
        return;
    }
    // One row filled, the others copied from it: a copy of whole bytes runs
    // several times faster than storing three-byte pixels one by one.
    const auto width = std::size_t(part.right - part.left);
    const std::span<TPixel> first = WorkRows[std::size_t(part.top)].subspan(std::size_t(part.left), width);
    std::fill(first.begin(), first.end(), plainBack_->pixel);
    // For example, part {130, 140, 150, 143} fills 20 pixels of row 140 and copies them into rows
    // 141 and 142.
    for (std::int32_t y = part.top + 1; y < part.bottom; ++y)
        std::copy(first.begin(), first.end(), WorkRows[std::size_t(y)].begin() + part.left);
}

// True when the next ClearBuf would paint over the area, either because the whole background is
// pending or because something drawn since the last clear touches it.
bool TScreenBuf::WillRestore(const TRect& area) const
{
    return restoredBack_ != Back.Generation() || Work.Changes().Touches(InWindow(area));
}

// This is the intersection with the window; it is empty when part lies wholly in the margin.
TRect TScreenBuf::InWindow(const TRect& part) const
{
    return {std::max(part.left, OriginX), std::max(part.top, OriginY), std::min(part.right, Right),
            std::min(part.bottom, Bottom)};
}

namespace {

// The client area as the screen buffers last left it: its generation after
// their last present, and how often something else had drawn on it by then.
struct TClientWatch {
    std::uint32_t generation = 0;
    std::uint32_t foreignDrawings = 0;
};
// One record is shared by both buffers. Whichever presents first sees a foreign drawing and raises
// the count, and the other still learns of it because its own last-seen count differs.
TClientWatch clientWatch;

}  // namespace

void TScreenBuf::Present()
{
    TBitmap& client = Application::MainForm()->Client();
    // The client's generation moves only when something other than these presents has drawn since
    // the last present.
    if (client.Generation() != clientWatch.generation) ++clientWatch.foreignDrawings;
    // When something else has drawn on the client, every pixel of this buffer's window may be
    // stale, so all of it is copied.
    if (shownForeignDrawings_ != clientWatch.foreignDrawings) unshown_.MarkAll();
    unshown_.Add(Work.Changes());
    drawnParts_.clear();
    unshown_.Rects(drawnParts_);
    for (const TRect& unshown : drawnParts_) {
        const TRect part = InWindow(unshown);
        // Work x 128 maps to client x ScreenX, which is 0 for the main buffer and 256 for the
        // panel.
        client.Canvas().CopyChanged(ScreenX + part.left - OriginX, part.top - OriginY, part.right - part.left,
                                    part.bottom - part.top, Work, part.left, part.top);
    }
    unshown_.Clear();
    shownForeignDrawings_ = clientWatch.foreignDrawings;
    // Recorded after this buffer's own copies, so they do not count as foreign drawing.
    clientWatch.generation = client.Generation();
}

// Drawn with whatever font SetFont set last.
void TScreenBuf::PutText(std::int32_t x, std::int32_t y, std::string_view text) { Work.Canvas().TextOut(x, y, text); }

void TScreenBuf::SetFont(TColor color, std::int32_t size)
{
    TCanvas& canvas = Work.Canvas();
    canvas.SetFontColor(color);
    canvas.SetFontStyle(TFontStyle::Bold);
    canvas.SetFontSize(size);
    canvas.SetFontName(PanelFace);
    // A clear brush keeps the text from painting a background box.
    canvas.SetBrushClear();
}

// Callers that change colours call this afterwards, so the next drawing starts from a black font
// and a white brush.
void TScreenBuf::ResetColors()
{
    Work.Canvas().SetFontColor(clBlack);
    Work.Canvas().SetBrushColor(clWhite);
}

void TScreenBuf::SetBrushRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) { Work.Canvas().SetBrushColor(RGB(r, g, b)); }

void TScreenBuf::SetBrushWhite() { Work.Canvas().SetBrushColor(clWhite); }

void TScreenBufSide::InitSide(std::int32_t w, std::int32_t h, const TPanelPlayer& player, TPixel pixel)
{
    InitBuf(w, h, pixel);
    ScreenX = PanelOffset;
    // The picture replaces the plain Back that InitBuf filled, so Restore copies from Back from
    // here on.
    LoadPicture(SideBackPath, Back);
    Player = player;
    // Emptied kept parts make the first DrawFrame draw every text.
    keptParts_ = {};
    Lives.LoadBmp("mine", 12, Work, 1);
    LivesAnim.Init(1);
    MaxBlink = 0;
    ResizeBitmap(Gauge, GaugeRows, GaugeWidth, GaugeHeight);
    FillBitmap(GaugeEmpty, GaugeEmptyRows, GaugeWidth, GaugeHeight, MakeTriple(0, 0, 0));
    for (std::int32_t x = 0; x < GaugeWidth; ++x) {
        // Across the gauge, blue climbs from 0 at x 0 to 255 at x 99, and the first component
        // falls as blue rises. At x 50, blue is 128.
        const auto blue = std::uint8_t(x * 255 / (GaugeWidth - 1));
        const TPixel column = MakeTriple(std::uint8_t(255 - blue), 128, blue);
        for (const std::span<TPixel>& row : GaugeRows) row[std::size_t(x)] = column;
    }
}

// A text left standing lies under ships drawn before it in the frame, where
// drawing it anew would put it over them. The ships stay below the gauge, far
// from the texts, so no pixel differs for it.
void TScreenBufSide::DrawFrame(std::int32_t stage, std::int32_t score)
{
    // The blink advances only while the gauge is full, and it resumes from where it stopped.
    if (*Player.energy == FullEnergy) MaxBlink = (MaxBlink + 1) % MaxBlinkPhases;
    // The value each kept part would show this frame. The plan, made before ClearBuf erases
    // anything, picks which parts are drawn anew.
    const std::array<std::int64_t, KeptCount> shows{GaugeShows(), stage, score};
    const std::array<bool, KeptCount> redraw = PlanKeptParts(keptParts_, shows);
    ClearBuf();
    // The draw order sets the layering: the gauge first, then the lives, then the name and the
    // score on top.
    if (redraw[KeptGauge]) DrawKept(keptParts_[KeptGauge], shows[KeptGauge], [this] { DrawGauge(); });
    DrawLives();
    if (redraw[KeptName]) DrawKept(keptParts_[KeptName], stage, [this, stage] { DrawStageName(stage); });
    if (redraw[KeptScore]) DrawKept(keptParts_[KeptScore], score, [this, score] { DrawScore(score); });
}

std::int64_t TScreenBufSide::GaugeShows() const
{
    const std::int32_t energy = *Player.energy;
    // 0 without "MAX", else 1 + the colour's place in MaxColors.
    const std::int64_t maxShown = energy == FullEnergy ? 1 + MaxBlink / MaxBlinkPhasesPerColor : 0;
    // Packs the drawn width and the MAX colour into one number, as width × 4 + shown. Energy 1000
    // gives 50 × 4 + 0 = 200. Full energy with MaxBlink 4 gives 400 + 2 = 402. The value changes
    // only when the drawn pixels would.
    return std::int64_t(GaugeWidth * energy / FullEnergy) * std::int64_t(1 + MaxColors.size()) + maxShown;
}

void TScreenBufSide::DrawGauge()
{
    const std::int32_t energy = *Player.energy;
    // At energy 500, gw is 25: 25 pixels of gradient, then 75 empty.
    const std::int32_t gw = GaugeWidth * energy / FullEnergy;
    const std::int32_t left = OriginX + GaugeAt.x, top = OriginY + GaugeAt.y;
    Work.Canvas().BitBlt(left, top, gw, GaugeHeight, Gauge, 0, 0, SRCCOPY);
    Work.Canvas().BitBlt(left + gw, top, GaugeWidth - gw, GaugeHeight, GaugeEmpty, 0, 0, SRCCOPY);
    // "MAX" is drawn only at exactly FullEnergy.
    if (energy != FullEnergy) return;
    SetFont(MaxColor(MaxBlink), SmallTextPoints);
    PutText(OriginX + MaxLabelAt.x, OriginY + MaxLabelAt.y, "MAX");
    ResetColors();
}

void TScreenBufSide::DrawLives()
{
    // The icons' animation advances once per drawn frame, and all icons show the same frame.
    const std::int32_t f = LivesAnim.Next(Lives.frameCount);
    // The ship's playfield x moved into panel coordinates. Both buffers share OriginY and height,
    // so its y needs no change.
    const std::int32_t px = *Player.x - PanelOffset;
    const std::int32_t iconX = OriginX + FirstIconAt.x, iconY = OriginY + FirstIconAt.y;
    const bool entering = *Player.entering;
    const std::int32_t lives = *Player.lives;
    // An entering ship leaves from the first icon's place; the rest follow it.
    const std::int32_t baseX = entering ? px + IconSpacing : iconX;
    // Seven lives, for example, draw one icon with "x7" beside it.
    if (lives > MaxIcons) {
        Lives.DrawAt(f, iconX, iconY);
        SetFont(RGB(192, 192, 192), LargeTextPoints);
        const TShortText count = TShortText().Append("x").AppendNumber(lives);
        PutText(OriginX + LivesCountAt.x, OriginY + LivesCountAt.y, count.View());
        ResetColors();
    } else {
        for (std::int32_t i = 0; i < lives; ++i) Lives.DrawAt(f, baseX + IconSpacing * i, iconY);
    }
    // The entering ship is drawn last, over the icons.
    if (entering) Lives.DrawAt(f, px, *Player.y);
}

void TScreenBufSide::DrawStageName(std::int32_t n)
{
    SetFont(clWhite, LargeTextPoints);
    PutText(OriginX + StageNameAt.x, OriginY + StageNameAt.y, StageName(n).View());
    ResetColors();
}

void TScreenBufSide::DrawScore(std::int32_t score)
{
    SetFont(clWhite, LabelPoints);
    PutText(OriginX + ScoreLabelAt.x, OriginY + ScoreLabelAt.y, "score");
    SetFont(clWhite, LargeTextPoints);
    PutText(OriginX + ScoreAt.x, OriginY + ScoreAt.y, ZeroPad5(score).View());
    ResetColors();
}

// Prepares each text under the font it will be drawn with. The figures cover scores, stage numbers
// and the lives count, and "StageAnother" covers both kinds of stage name.
void TScreenBufSide::PrepareText()
{
    constexpr std::string_view Figures = "0123456789x-";
    SetFont(clWhite, LargeTextPoints);
    Work.Canvas().PrepareText(Figures);
    Work.Canvas().PrepareText("StageAnother");
    SetFont(clWhite, LabelPoints);
    Work.Canvas().PrepareText("score");
    SetFont(clWhite, SmallTextPoints);
    Work.Canvas().PrepareText("MAX");
    ResetColors();
}

// Prepares both centre texts at the size DrawCenterText uses.
void TScreenBufMain::PrepareText()
{
    SetFont(clWhite, 14);
    Work.Canvas().PrepareText("Game Over");
    Work.Canvas().PrepareText("   Pause");
    ResetColors();
}

void TScreenBufMain::InitMain(std::int32_t w, std::int32_t h, TPixel pixel)
{
    InitBuf(w, h, pixel);
    FlashPending = false;
}

void TScreenBufMain::InitStars(std::int32_t kind)
{
    // Any stage past the last table entry is the Another stage.
    kind = std::min(kind, StarKinds - 1);
    // Each star starts at a random height in the window rather than at the top.
    for (TStar& star : Stars) RespawnStar(star, OriginY + Random(Height), kind);
}

void TScreenBufMain::RespawnStar(TStar& star, std::int32_t y, std::int32_t kind)
{
    const std::array<std::int32_t, 3>& entry = StarColors[std::size_t(kind)];
    star.x = OriginX + Random(Width);
    // Stored one above y, so after its first move by at least 1, the star's top stays at or below
    // y.
    star.y = y - 1;
    star.speed = 1 + Random(6);
    // These stars get each channel at random, up to the entry's value. The others scale the entry
    // by a random brightness l: 224 at l 128 gives 112.
    if (kind == ChangingStars) {
        const auto r = std::uint8_t(Random(entry[0]));
        const auto g = std::uint8_t(Random(entry[1]));
        const auto b = std::uint8_t(Random(entry[2]));
        star.color = MakeTriple(r, g, b);
    } else {
        const std::int32_t l = Random(256);
        star.color = MakeTriple(std::uint8_t(entry[0] * l / 256), std::uint8_t(entry[1] * l / 256),
                                std::uint8_t(entry[2] * l / 256));
    }
    star.dim = Halved(star.color);
}

void TScreenBufMain::UpdateBackground(std::int32_t stage)
{
    // A pending flash replaces the stars or rectangles for that one frame.
    if (FlashPending) FlashFill();
    else if (stage < AnotherStage) MoveStars(stage);
    else DrawDarkRects();
}

void TScreenBufMain::FlashFill()
{
    // Fills the whole work bitmap, margin included, with the current brush, which the drawing
    // methods leave white.
    Work.Canvas().FillRect({0, 0, Width + 2 * Margin, Height + 2 * Margin});
    FlashPending = false;
}

void TScreenBufMain::MoveStars(std::int32_t kind)
{
    for (TStar& star : Stars) {
        star.y += star.speed;
        // A star is respawned at the window's top once the pixel above its streak has passed
        // Bottom.
        if (star.y - 1 >= Bottom) RespawnStar(star, OriginY, kind);
        // A streak speed + 1 long with a dim rim; it stays inside the margin, so
        // no bounds test is needed.
        const std::size_t x = std::size_t(star.x);
        for (std::int32_t r = star.y; r <= star.y + star.speed; ++r) {
            const std::span<TPixel> row = WorkRows[std::size_t(r)];
            row[x] = star.color;
            row[x - 1] = star.dim;
            row[x + 1] = star.dim;
        }
        WorkRows[std::size_t(star.y - 1)][x] = star.dim;
        WorkRows[std::size_t(star.y + star.speed + 1)][x] = star.dim;
        // The rows were written directly, so the rectangle is recorded by hand for ClearBuf and
        // Present. For x 200, y 300, speed 3, it is {199, 299, 202, 305}: rim rows 299 and 304,
        // streak 300–303.
        Work.Touch(TRect{star.x - 1, star.y - 1, star.x + 2, star.y + star.speed + 2});
    }
}

void TScreenBufMain::DrawDarkRects()
{
    // Each frame draws ten new rectangles, each in a random dark green and centred on a random
    // point of the window. Parts may fall in the margin.
    for (int i = 0; i < 10; ++i) {
        SetBrushRGB(0, std::uint8_t(Random(32)), 0);
        const std::int32_t w = 32 + Random(96);
        const std::int32_t h = 52 + Random(156);
        const std::int32_t left = Margin + Random(256) - w / 2;
        const std::int32_t top = Margin + Random(416) - h / 2;
        Work.Canvas().FillRect({left, top, left + w, top + h});
        SetBrushWhite();
    }
}

void TScreenBufMain::DrawBarrier(std::int32_t x, std::int32_t y)
{
    // SRCPAINT ORs the barrier's pixels into the picture, so it only brightens what lies under it.
    Work.Canvas().BitBlt(x - TBrrBmp::Width / 2, y - TBrrBmp::Height / 2, TBrrBmp::Width, TBrrBmp::Height,
                         BrrBmp->GetBitmap(), 0, 0, SRCPAINT);
}

void TScreenBufMain::DrawLaser(std::int32_t x, std::int32_t y, std::int32_t w)
{
    // Paler as it widens; the half-width stays at most 10, so no channel passes 255.
    const std::int32_t c = w * 128 / MaxLaserWidth;
    const auto red = std::uint8_t(c + Random(128));
    const auto green = std::uint8_t(c + Random(128));
    SetBrushRGB(red, green, 255);
    // The beam runs from the window's top down to the ship and is 2w wide.
    Work.Canvas().FillRect({x - w, OriginY, x + w, y});
    SetBrushWhite();
}

void TScreenBufMain::DrawBlast(std::int32_t x, std::int32_t y, std::int32_t r)
{
    // At r 250, b is 255 and the whole window is filled. At r 125, b is 127, giving the colour
    // (127, 127, 191) for a circle of radius 125.
    const std::int32_t b = r * 255 / FullBlast;
    SetBrushRGB(std::uint8_t(b), std::uint8_t(b), std::uint8_t(128 + b / 2));
    if (r >= FullBlast) Work.Canvas().FillRect({OriginX, OriginY, Right, Bottom});
    else Work.Canvas().Ellipse({x - r, y - r, x + r, y + r});
    SetBrushWhite();
}

void TScreenBufMain::DrawCenterText(std::string_view text)
{
    SetFont(clWhite, 14);
    // A white copy is drawn one pixel off in a random direction, or in place, and a black copy at
    // the exact place lies over it, so the outline shakes from frame to frame.
    const std::int32_t x = CenterTextX - 1 + Random(3);
    const std::int32_t y = CenterTextY - 1 + Random(3);
    PutText(x, y, text);
    Work.Canvas().SetFontColor(clBlack);
    PutText(CenterTextX, CenterTextY, text);
    ResetColors();
}

// The flag is cleared by the next UpdateBackground, so one request gives one white frame.
void RequestFlash() { ScreenBufMain->FlashPending = true; }
