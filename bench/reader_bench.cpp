// Figures for the reader's hot paths, through the reading interface the dialog uses: what one
// slider release costs (reopen, seek, decode, compose) and what the first opening of a clip costs
// (detection, frame rate, last frame), on a clip of camcorder size.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <variant>
#include <vector>

#include "core/ClipSource.h"
#include "fixtures/TransportStreamBuilder.h"
#include "reading/Clip.h"

namespace {

constexpr int kFrames = 1500;

// The clip's bytes in memory, counting what the readers ask of them.
class CountingSource final : public lumetrak::ClipSource {
public:
    explicit CountingSource(const std::vector<std::uint8_t>& bytes) : memory_(bytes) {}
    bool Open() override { return memory_.Open(); }
    void Close() override { memory_.Close(); }
    bool IsOpen() const override { return memory_.IsOpen(); }
    std::int64_t Size() const override { return memory_.Size(); }
    std::size_t ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count) override
    {
        const std::size_t got = memory_.ReadAt(offset, destination, count);
        bytesRead += got;
        return got;
    }

    std::uint64_t bytesRead = 0;

private:
    lumetrak::MemoryClipSource memory_;
};

std::unique_ptr<lumetrak::Clip> OpenClip(lumetrak::ClipSource& source)
{
    auto opened = lumetrak::Clip::Open(source, lumetrak::HostFacts{});
    return std::move(std::get<std::unique_ptr<lumetrak::Clip>>(opened));
}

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

// Recognising the clip and learning its frame rate and last frame, as the dialog's first opening.
void ClipOpening(benchmark::State& state)
{
    CountingSource source(CamcorderClipBytes());
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenClip(source));
    state.counters["MB read per opening"] =
        benchmark::Counter(static_cast<double>(source.bytesRead) / 1e6 / static_cast<double>(state.iterations()));
}
BENCHMARK(ClipOpening);

void SliderRefreshAtRandomFrames(benchmark::State& state)
{
    CountingSource source(CamcorderClipBytes());
    const std::unique_ptr<lumetrak::Clip> clip = OpenClip(source);
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> frames(0, kFrames - 1);
    const std::uint64_t before = source.bytesRead;
    for (auto _ : state)
        benchmark::DoNotOptimize(clip->LinesOfFrame(frames(random), false));
    state.counters["MB read per refresh"] = benchmark::Counter(
        static_cast<double>(source.bytesRead - before) / 1e6 / static_cast<double>(state.iterations()));
}
BENCHMARK(SliderRefreshAtRandomFrames);

void SliderRefreshStepByStep(benchmark::State& state)
{
    CountingSource source(CamcorderClipBytes());
    const std::unique_ptr<lumetrak::Clip> clip = OpenClip(source);
    std::int32_t frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(clip->LinesOfFrame(frame, false));
        frame = (frame + 1) % kFrames;
    }
}
BENCHMARK(SliderRefreshStepByStep);

}  // namespace

BENCHMARK_MAIN();
