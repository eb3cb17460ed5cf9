// Presenting a frame on a big screen: the 416 × 416 picture scaled into a
// window's 32-bit pixels, at 3840 × 2160 in fullscreen (sharp bilinear to
// 2160 high, or the whole multiple 5) and in a window at scale 2.
#include "platform/PictureScaler.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Side of the square game picture in pixels; each benchmark scales it to a different screen.
constexpr std::int32_t Picture = 416;

// The picture and the layout are built and the scaler is prepared once, before the timed loop, so
// only Scale is measured for each screen size and scaling.
void Present(benchmark::State& state, std::int32_t width, std::int32_t height, TScaling scaling)
{
    TBitmap picture;
    picture.SetSize(Picture, Picture);
    // The uint8_t casts wrap at 256, so columns and rows past 255 repeat the same channel values.
    for (std::int32_t y = 0; y < Picture; ++y)
        for (std::int32_t x = 0; x < Picture; ++x)
            picture.Row(y)[std::size_t(x)] = TPixel{std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y)};
    std::vector<std::uint32_t> screen(std::size_t(width) * std::size_t(height));
    const TPictureLayout layout = LayoutPicture(Picture, width, height, scaling);
    TPictureScaler scaler;
    scaler.Prepare(Picture, layout.size);
    // The picture's top-left pixel on the screen; the pitch is width × 4 because each screen pixel
    // is one 32-bit word.
    auto* topLeft = reinterpret_cast<std::uint8_t*>(&screen[std::size_t(layout.y) * std::size_t(width) + std::size_t(layout.x)]);
    for (auto _ : state) {
        scaler.Scale(picture, topLeft, width * 4);
        // Without these the compiler could drop the writes to a screen nothing reads.
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    // Items are output pixels: layout.size squared for each iteration.
    state.SetItemsProcessed(state.iterations() * layout.size * layout.size);
}

void BM_PresentFullscreen3840x2160(benchmark::State& state) { Present(state, 3840, 2160, TScaling::SharpBilinear); }
BENCHMARK(BM_PresentFullscreen3840x2160)->Unit(benchmark::kMillisecond);

void BM_PresentFullscreen3840x2160Whole(benchmark::State& state) { Present(state, 3840, 2160, TScaling::Whole); }
BENCHMARK(BM_PresentFullscreen3840x2160Whole)->Unit(benchmark::kMillisecond);

void BM_PresentFullscreen1280x800(benchmark::State& state) { Present(state, 1280, 800, TScaling::SharpBilinear); }
BENCHMARK(BM_PresentFullscreen1280x800)->Unit(benchmark::kMillisecond);

// 832 is 2 × 416, so a whole multiple of 2 fills this window exactly.
void BM_PresentWindowScale2(benchmark::State& state) { Present(state, 832, 832, TScaling::Whole); }
BENCHMARK(BM_PresentWindowScale2)->Unit(benchmark::kMillisecond);

}  // namespace
