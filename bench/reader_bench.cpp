// The reading's performance record: on clips of a camera's size written to a scratch folder (a
// 1 GiB camcorder transport stream, a 60 MB one, a 30-minute XAVC clip, a still), what opening a
// clip, a slider refresh (on a clip just opened, on one that has read around the frame before,
// after a scan) and a scan of the whole clip cost through the file source the command-line tool
// and the dialog read through: time as a distribution, the reads and bytes that reach the file,
// the time those would take on a network share, the peak resident memory; the command-line
// tool's own reads; and the peers (cat, exiftool) on the same clip. Each figure is printed beside
// its goal. The page cache keeps the clips warm after they are written: the figures are the
// reading's and the system calls', not the disk's.
//
// lumetrak_bench [--clip-mib N] [--xavc-minutes M]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BenchClips.h"
#include "Commands.h"
#include "Measurement.h"
#include "RefreshCases.h"
#include "Report.h"
#include "fixtures/ScratchFolder.h"
#include "reading/Clip.h"

namespace {

using namespace lumetrak;
using namespace lumetrak::bench;

// Goals.
constexpr double kOpeningMicros = 1000.0;
constexpr double kCommandLineReads = 64.0;
constexpr double kScanOverCat = 1.25;
constexpr double kExiftoolOverScan = 20.0;

// The command-line tool stepping through a clip, per frame shown: without and with the bitrate.
struct FrameStepGoals {
    double reads;
    double bytes;
};
constexpr FrameStepGoals kFrameSteps{8.0, 512.0 * 1024.0};
constexpr FrameStepGoals kFrameStepsWithBitrate{16.0, 1024.0 * 1024.0};
// Frames apart, about 1.5 s at 25 frames/s: each step lands in a stretch not read before.
constexpr std::int32_t kFrameStep = 37;
constexpr std::uint64_t kSteppedClipBytes = 60'000'000;

// Runs of each measurement.
constexpr int kOpenings = 200;
constexpr int kStillRefreshes = 2000;
constexpr int kScans = 5;
constexpr int kCommandLineRuns = 10;
constexpr int kCatRuns = 5;
constexpr int kExiftoolRuns = 3;

void MeasureOpening(const std::string& kind, const WrittenClip& written)
{
    CountedClipFile source(written.path);
    const Figures opening = Measure(source.counted, kOpenings, [&](int) { OpenClip(source.buffered); });
    PrintRow(RowOf(kind + " open (detection)", opening),
             {AtMost("median <= 1 ms", Median(opening.micros), kOpeningMicros), PeakGoal(opening.peakKiB)});
}

Figures MeasureScan(const std::string& kind, const WrittenClip& written)
{
    CountedClipFile source(written.path);
    const std::unique_ptr<Clip> clip = OpenClip(source.buffered);
    std::size_t listed = 0;
    const Figures scan = Measure(source.counted, kScans, [&](int) { listed = ScanClip(*clip); });
    PrintRow(RowOf(kind + " scan, whole clip", scan), {Count(static_cast<double>(listed)) + " pictures listed",
                                                       PeakGoal(scan.peakKiB)});
    return scan;
}

void MeasureStill(const WrittenClip& still)
{
    CountedClipFile source(still.path);
    const Figures lines = Measure(source.counted, kStillRefreshes, [&](int) { OpenClip(source.buffered)->StillLines(); });
    PrintRow(RowOf("still open and its lines", lines),
             {AtMost("median <= 1 ms", Median(lines.micros), kOpeningMicros), PeakGoal(lines.peakKiB)});
}

Figures RunCommandTimes(const std::vector<std::string>& command, int runs, const std::filesystem::path& output)
{
    Figures figures;
    for (int run = 0; run < runs; ++run) {
        const CommandRun ran = RunCommand(command, output);
        if (!ran.succeeded)
            throw std::runtime_error("could not run " + command[0]);
        figures.micros.push_back(ran.seconds * 1e6);
        figures.peakKiB = std::max(figures.peakKiB, ran.peakKiB);
    }
    return figures;
}

std::string StraceText(const std::optional<TracedReads>& traced)
{
    if (!traced)
        return "strace missing: counted in process";
    return Printed("strace: %.0f read calls", static_cast<double>(traced->calls)) + ", " +
           Size(static_cast<double>(traced->bytes));
}

// The command-line tool on one frame, a process per run: its read calls on the clip as strace
// sees them, and as this process counts them on the tool's own path (open the clip, then the
// frame) through the counting source; its wall time and its peak memory.
void MeasureCommandLine(const WrittenClip& clip, std::int32_t frame, const std::filesystem::path& log)
{
    const std::vector<std::string> command{LUMETRAK_CLI, "--frame", std::to_string(frame), clip.path.string()};
    CountedClipFile source(clip.path);
    const Figures inProcess =
        Measure(source.counted, 1, [&](int) { OpenClip(source.buffered)->LinesOfFrame(frame, false); });
    const double reads = Median(inProcess.reads);
    const std::optional<TracedReads> traced = TraceFileReads(command, clip.path, log);
    const std::string readGoal = AtMost("reads <= 64", reads, kCommandLineReads) + " (counted in process" +
                                 (traced ? "; " + StraceText(traced) : "") + ")";
    // Every run of the tool reads what the run in process read.
    Figures runs = RunCommandTimes(command, kCommandLineRuns, "/dev/null");
    runs.reads.assign(runs.micros.size(), reads);
    runs.bytes.assign(runs.micros.size(), Median(inProcess.bytes));
    PrintRow(RowOf("lumetrak --frame " + std::to_string(frame), runs), {readGoal, PeakGoal(runs.peakKiB)});
}

// The command-line tool stepping through the clip, every 37th frame from the first, a process per
// run: its reads and bytes per frame shown, its opening's included, as strace sees them (counted
// in this process on the tool's path when strace is missing); its wall time and peak memory.
void MeasureCommandLineSteps(const WrittenClip& clip, bool withBitrate, const std::filesystem::path& log)
{
    std::vector<std::string> command{LUMETRAK_CLI, "--frames", "0::" + std::to_string(kFrameStep), clip.path.string()};
    if (withBitrate)
        command.insert(command.begin() + 1, "--bitrate");
    CountedClipFile source(clip.path);
    double openingReads = 0.0;
    const Figures inProcess = Measure(source.counted, 1, [&](int) {
        const std::unique_ptr<Clip> opened = OpenClip(source.buffered);
        openingReads = static_cast<double>(source.counted.reads);
        for (std::int32_t frame = 0; frame < clip.frames; frame += kFrameStep)
            opened->LinesOfFrame(frame, withBitrate);
    });
    const std::optional<TracedReads> traced = TraceFileReads(command, clip.path, log);
    const double frames = static_cast<double>((clip.frames - 1) / kFrameStep + 1);
    const double reads = (traced ? static_cast<double>(traced->calls) : inProcess.reads.front()) / frames;
    const double bytes = (traced ? static_cast<double>(traced->bytes) : inProcess.bytes.front()) / frames;
    const FrameStepGoals goals = withBitrate ? kFrameStepsWithBitrate : kFrameSteps;
    const Figures runs = RunCommandTimes(command, kCommandLineRuns, "/dev/null");
    Row row = RowOf(std::string("lumetrak") + (withBitrate ? " --bitrate" : "") + " --frames 0::37", runs);
    Figures perFrame;
    perFrame.micros = {Median(runs.micros) / frames};
    perFrame.reads = {reads};
    perFrame.bytes = {bytes};
    row.share = Duration(ShareMicros(perFrame).front()) + "/frame";
    row.reads = Printed("%.1f/frame", reads);
    row.bytes = Size(bytes) + "/frame";
    PrintRow(row, {AtMost("reads/frame <= " + Count(goals.reads), reads, goals.reads),
                   AtMost("read/frame <= " + Size(goals.bytes), bytes, goals.bytes),
                   Count(frames) + " frames (" + StraceText(traced) + "; in process " + Count(inProcess.reads.front()) +
                       " reads, " + Count(openingReads) + " of them opening)",
                   PeakGoal(row.peakKiB)});
}

void PrintRatio(const std::string& what, double ratio, const std::string& goal)
{
    std::printf("  %s: %.2f, %s\n", what.c_str(), ratio, goal.c_str());
}

// The command's scan as JSON beside cat on the same clip, both with the clip in the page cache.
Figures CompareJsonScanWithCat(const WrittenClip& clip, int runs)
{
    const std::string path = clip.path.string();
    RunCommand({"cat", path});
    const Figures jsonScan = RunCommandTimes({LUMETRAK_CLI, "--scan", "--json", path}, runs, "/dev/null");
    PrintRow(RowOf("lumetrak --scan --json CLIP", jsonScan), {PeakGoal(jsonScan.peakKiB)});
    const Figures cat = RunCommandTimes({"cat", path}, runs, "/dev/null");
    PrintRow(RowOf("cat CLIP > /dev/null", cat), {});
    const double ratio = Median(jsonScan.micros) / Median(cat.micros);
    PrintRatio("lumetrak --scan --json / cat", ratio, AtMost("goal <= 1.25", ratio, kScanOverCat));
    return cat;
}

std::size_t LinesIn(const std::filesystem::path& file)
{
    std::size_t lines = 0;
    if (std::FILE* text = std::fopen(file.c_str(), "r")) {
        for (int c; (c = std::fgetc(text)) != EOF;)
            lines += c == '\n' ? 1 : 0;
        std::fclose(text);
    }
    return lines;
}

// The scan of the whole transport stream in this process and by the command-line tool, beside
// cat and exiftool, which read the whole clip too (their reads are not counted).
void ComparePeers(const WrittenClip& clip, const Figures& scan, const fixtures::ScratchFolder& scratch)
{
    const std::string path = clip.path.string();
    const Figures toolScan = RunCommandTimes({LUMETRAK_CLI, "--scan", path}, kScans, "/dev/null");
    PrintRow(RowOf("lumetrak --scan CLIP > /dev/null", toolScan), {PeakGoal(toolScan.peakKiB)});
    const Figures cat = CompareJsonScanWithCat(clip, kCatRuns);
    for (const auto& [what, figures] : {std::pair{"scan / cat", &scan}, std::pair{"lumetrak --scan / cat", &toolScan}}) {
        const double ratio = Median(figures->micros) / Median(cat.micros);
        PrintRatio(what, ratio, AtMost("goal <= 1.25", ratio, kScanOverCat));
    }
    if (!OnPath("exiftool")) {
        std::printf("  exiftool is not on PATH: not compared\n");
        return;
    }
    const std::filesystem::path listing = scratch / "exiftool.txt";
    const Figures exiftool = RunCommandTimes({"exiftool", "-ee", "-DateTimeOriginal", path}, kExiftoolRuns, listing);
    PrintRow(RowOf("exiftool -ee -DateTimeOriginal CLIP", exiftool),
             {Count(static_cast<double>(LinesIn(listing))) + " dates printed"});
    for (const auto& [what, figures] : {std::pair{"exiftool / scan", &scan}, std::pair{"exiftool / lumetrak --scan", &toolScan}}) {
        const double ratio = Median(exiftool.micros) / Median(figures->micros);
        PrintRatio(what, ratio, AtLeast("goal >= 20", ratio, kExiftoolOverScan));
    }
}

struct Options {
    std::uint64_t clipMiB = 1024;
    int xavcMinutes = 30;
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (name != "--clip-mib" && name != "--xavc-minutes")
            throw std::invalid_argument("unknown option " + name);
        if (i + 1 == argc)
            throw std::invalid_argument(name + " wants a number");
        if (name == "--clip-mib")
            options.clipMiB = std::stoull(argv[i + 1]);
        else
            options.xavcMinutes = std::stoi(argv[i + 1]);
    }
    return options;
}

std::string StreamText(const WrittenClip& stream)
{
    const double seconds = stream.frames / stream.framesPerSecond;
    return Size(static_cast<double>(stream.bytes)) + ", " + Count(stream.frames) + " frames (" + Count(seconds) + " s, " +
           Printed("%.1f Mbit/s)", static_cast<double>(stream.bytes) * 8.0 / seconds / 1e6);
}

void Run(const Options& options)
{
    const fixtures::ScratchFolder scratch;
    std::fprintf(stderr, "writing the clips to %s ...\n", scratch.Path().c_str());
    const WrittenClip stream = WriteCamcorderStream(scratch / "camcorder.m2ts", options.clipMiB << 20);
    const WrittenClip stepped = WriteCamcorderStream(scratch / "camcorder_60MB.m2ts", kSteppedClipBytes);
    const WrittenClip xavc = WriteLongXavcClip(scratch / "xavc.mp4", options.xavcMinutes);
    const WrittenClip still = WriteStill(scratch / "still.jpg");
    std::printf("Clips: transport streams of %s: %s and %s; XAVC %d records (%d min, %s); still %s.\n"
                "Peak resident memory while writing them: %s.\n",
                stream.shape.c_str(), StreamText(stream).c_str(), StreamText(stepped).c_str(), xavc.frames,
                options.xavcMinutes, Size(static_cast<double>(xavc.bytes)).c_str(),
                Size(static_cast<double>(still.bytes)).c_str(), Size(static_cast<double>(PeakMemoryKiB()) * 1024.0).c_str());
    std::printf("Per run: time, the time on a network share (1 ms a read, 100 MB/s, and the time), reads and bytes that\n"
                "reached the file; peak resident memory of each phase. A refresh is cold on a clip just opened (a step\n"
                "to the next frame or the one before after showing the frame it steps from), warm on a clip that showed\n"
                "the same frames or the frame just before, or after a scan of the whole clip.\n");

    PrintHeading("Through the reading interface (BufferedClipSource over a counting source over the file)");
    MeasureOpening("ts", stream);
    MeasureRefreshes("ts", stream, {Temperature::Cold, Temperature::Warm, Temperature::AfterScan});
    const Figures streamScan = MeasureScan("ts", stream);
    MeasureOpening("xavc", xavc);
    MeasureRefreshes("xavc", xavc, {Temperature::Warm});
    MeasureScan("xavc", xavc);
    MeasureStill(still);

    PrintHeading("The command-line tool (a process per run)");
    for (const std::int32_t frame : {0, stream.frames / 2, stream.frames - 1})
        MeasureCommandLine(stream, frame, scratch / "strace.log");
    std::printf("On the %s clip:\n", Size(static_cast<double>(stepped.bytes)).c_str());
    MeasureCommandLineSteps(stepped, false, scratch / "strace.log");
    MeasureCommandLineSteps(stepped, true, scratch / "strace.log");
    CompareJsonScanWithCat(stepped, kCommandLineRuns);

    PrintHeading("Peers on the " + Size(static_cast<double>(stream.bytes)) + " transport stream");
    ComparePeers(stream, streamScan, scratch);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        Run(ParseOptions(argc, argv));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lumetrak_bench: %s\n", error.what());
        return 1;
    }
}
