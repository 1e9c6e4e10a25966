// Figures for the reader's hot paths: what one slider release costs (reopen, seek, decode,
// compose) and what the first opening of a clip costs (detection), on a clip of camcorder size.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "fixtures/ClipUnderTest.h"
#include "fixtures/TransportStreamBuilder.h"
#include "present/DisplayComposer.h"

namespace {

using lumetrak::fixtures::ClipUnderTest;

constexpr int kFrames = 1500;

// One minute at 24 Mbit/s, 190 MB, kept in memory so that the figures leave the disk out.
const std::vector<std::uint8_t>& CamcorderClipBytes()
{
    static const std::vector<std::uint8_t> bytes = [] {
        lumetrak::fixtures::CamcorderClipOptions options;
        options.frames = kFrames;
        options.packetsPerPicture = 650;
        options.iPictureSizeFactor = 2;
        options.entries = [](int displayIndex) {
            lumetrak::fixtures::SonyLikeValues values;
            lumetrak::fixtures::AdvanceSeconds(values, displayIndex / 25);
            return lumetrak::fixtures::SonyLikeEntries(values);
        };
        return lumetrak::fixtures::BuildTransportStream(lumetrak::fixtures::CamcorderClip(options));
    }();
    return bytes;
}

void Detection(benchmark::State& state)
{
    ClipUnderTest under(CamcorderClipBytes());
    for (auto _ : state) {
        under.clip.session.formatRecognised = false;
        benchmark::DoNotOptimize(under.clip.OpenClip());
        under.clip.EndRefresh();
    }
}
BENCHMARK(Detection);

void SliderRefreshAtRandomFrames(benchmark::State& state)
{
    ClipUnderTest under(CamcorderClipBytes());
    lumetrak::DisplayLines display;
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> frames(0, kFrames - 1);
    std::int64_t bytesRead = 0;
    for (auto _ : state) {
        const std::int64_t before = under.clip.session.reader.Position();
        if (under.ShowFrame(frames(random)))
            under.clip.ComposeDisplay(display);
        bytesRead += std::abs(under.clip.session.reader.Position() - before);
    }
    state.counters["MB moved per refresh"] =
        benchmark::Counter(static_cast<double>(bytesRead) / 1e6 / static_cast<double>(state.iterations()));
}
BENCHMARK(SliderRefreshAtRandomFrames);

void SliderRefreshStepByStep(benchmark::State& state)
{
    ClipUnderTest under(CamcorderClipBytes());
    lumetrak::DisplayLines display;
    std::int32_t frame = 0;
    for (auto _ : state) {
        if (under.ShowFrame(frame))
            under.clip.ComposeDisplay(display);
        frame = (frame + 1) % kFrames;
    }
}
BENCHMARK(SliderRefreshStepByStep);

}  // namespace

BENCHMARK_MAIN();
