// Figures for the reader's hot paths, through the reading interface the dialog uses: what one
// slider release costs (reopen, seek, decode, compose) and what the first opening of a clip costs
// (detection, frame rate, last frame), on a clip file of camcorder size read through the buffered
// source, with the reads and bytes that reach the file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <variant>

#include "core/BufferedClipSource.h"
#include "core/ClipSource.h"
#include "fixtures/CountingSource.h"
#include "fixtures/ScratchFolder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "reading/Clip.h"

namespace {

constexpr int kFrames = 1500;

std::unique_ptr<lumetrak::Clip> OpenClip(lumetrak::ClipSource& source)
{
    auto opened = lumetrak::Clip::Open(source, lumetrak::HostFacts{});
    return std::move(std::get<std::unique_ptr<lumetrak::Clip>>(opened));
}

// One minute at 24 Mbit/s, 190 MB, written once to a scratch folder removed at exit; the page
// cache keeps it warm, so the figures are the system calls' and the readers', not the disk's.
const std::filesystem::path& CamcorderClipPath()
{
    static const lumetrak::fixtures::ScratchFolder folder;
    static const std::filesystem::path path = [] {
        lumetrak::fixtures::CamcorderClipOptions options;
        options.frames = kFrames;
        options.packetsPerPicture = 650;
        options.iPictureSizeFactor = 2;
        options.entries = [](int displayIndex) {
            lumetrak::fixtures::SonyLikeValues values;
            lumetrak::fixtures::AdvanceSeconds(values, displayIndex / 25);
            return lumetrak::fixtures::SonyLikeEntries(values);
        };
        const std::filesystem::path clip = folder / "camcorder.m2ts";
        const lumetrak::fixtures::ClipDescription description = lumetrak::fixtures::CamcorderClip(options);
        lumetrak::fixtures::WriteFile(clip, lumetrak::fixtures::BuildTransportStream(description));
        return clip;
    }();
    return path;
}

// The clip file as the command-line tool reads it, counted beneath the blocks.
struct BufferedClipFile {
    BufferedClipFile() : file(CamcorderClipPath()), counted(file), buffered(counted) {}

    lumetrak::FileClipSource file;
    lumetrak::fixtures::CountingSource counted;
    lumetrak::BufferedClipSource buffered;
};

// Reads and bytes that reached the file, per iteration, since the counts were last reset.
void CountFileReads(benchmark::State& state, const lumetrak::fixtures::CountingSource& counted)
{
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["file reads"] = static_cast<double>(counted.reads) / iterations;
    state.counters["bytes read"] = benchmark::Counter(static_cast<double>(counted.bytesRead) / iterations,
                                                      benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

// Recognising the clip and learning its frame rate and last frame, as the dialog's first opening.
void ClipOpening(benchmark::State& state)
{
    BufferedClipFile source;
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenClip(source.buffered));
    CountFileReads(state, source.counted);
}
BENCHMARK(ClipOpening);

void SliderRefreshAtRandomFrames(benchmark::State& state)
{
    BufferedClipFile source;
    const std::unique_ptr<lumetrak::Clip> clip = OpenClip(source.buffered);
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> frames(0, kFrames - 1);
    source.counted.ResetCounts();
    for (auto _ : state)
        benchmark::DoNotOptimize(clip->LinesOfFrame(frames(random), false));
    CountFileReads(state, source.counted);
}
BENCHMARK(SliderRefreshAtRandomFrames);

void SliderRefreshStepByStep(benchmark::State& state)
{
    BufferedClipFile source;
    const std::unique_ptr<lumetrak::Clip> clip = OpenClip(source.buffered);
    std::int32_t frame = 0;
    source.counted.ResetCounts();
    for (auto _ : state) {
        benchmark::DoNotOptimize(clip->LinesOfFrame(frame, false));
        frame = (frame + 1) % kFrames;
    }
    CountFileReads(state, source.counted);
}
BENCHMARK(SliderRefreshStepByStep);

}  // namespace

BENCHMARK_MAIN();
