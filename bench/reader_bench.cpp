// The reading's performance record: on clips of a camera's size written to a scratch folder (a
// 1 GiB camcorder transport stream, a 30-minute XAVC clip, a still), what opening a clip, a
// slider refresh and a scan of the whole clip cost through the file source the command-line
// tool and the dialog read through: time as a distribution, the reads and bytes that reach the
// file, the peak resident memory; the command-line tool's own reads; and the peers (cat,
// exiftool) on the same clip. Each figure is printed beside its goal. The page cache keeps the
// clips warm after they are written: the figures are the reading's and the system calls', not
// the disk's.
//
// lumetrak_bench [--clip-mib N] [--xavc-minutes M]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "BenchClips.h"
#include "Commands.h"
#include "Measurement.h"
#include "fixtures/ScratchFolder.h"
#include "reading/Clip.h"

namespace {

using namespace lumetrak;
using namespace lumetrak::bench;

// Goals.
constexpr double kRefreshMicros = 50.0;
constexpr double kRefreshReads = 32.0;
constexpr double kRefreshBytes = 256.0 * 1024.0;
constexpr double kOpeningMicros = 1000.0;
constexpr double kCommandLineReads = 64.0;
constexpr double kScanOverCat = 2.0;
constexpr double kExiftoolOverScan = 20.0;
constexpr double kPeakKiB = 8.0 * 1024.0;

// Runs of each measurement.
constexpr int kOpenings = 200;
constexpr int kRefreshes = 2000;
constexpr int kBitrateRefreshes = 1000;
constexpr int kScans = 5;
constexpr int kCommandLineRuns = 10;
constexpr int kCatRuns = 5;
constexpr int kExiftoolRuns = 3;

std::string Printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Duration(double micros)
{
    if (micros < 1e3)
        return Printed("%.1f us", micros);
    if (micros < 1e6)
        return Printed("%.2f ms", micros / 1e3);
    return Printed("%.2f s", micros / 1e6);
}

std::string Size(double bytes)
{
    if (bytes < 1024.0)
        return Printed("%.0f B", bytes);
    if (bytes < 1024.0 * 1024.0)
        return Printed("%.1f KiB", bytes / 1024.0);
    if (bytes < 1024.0 * 1024.0 * 1024.0)
        return Printed("%.2f MiB", bytes / (1024.0 * 1024.0));
    return Printed("%.2f GiB", bytes / (1024.0 * 1024.0 * 1024.0));
}

std::string PeakText(std::int64_t peakKiB)
{
    return Size(static_cast<double>(peakKiB) * 1024.0);
}

// "goal ok", or "goal MISSED x3.2": how many times over the limit the figure is.
std::string AtMost(const std::string& goal, double value, double limit)
{
    return goal + (value <= limit ? " ok" : Printed(" MISSED x%.1f", value / limit));
}

std::string AtLeast(const std::string& goal, double value, double limit)
{
    return goal + (value >= limit ? " ok" : Printed(" MISSED x%.1f", limit / value));
}

std::string PeakGoal(std::int64_t peakKiB)
{
    return AtMost("peak <= 8 MiB", static_cast<double>(peakKiB), kPeakKiB);
}

double Median(const std::vector<double>& values) { return Percentile(values, 50.0); }
double P99(const std::vector<double>& values) { return Percentile(values, 99.0); }

// A figure's median and 99th percentile, as "median / p99".
std::string Spread(const std::vector<double>& values, const std::function<std::string(double)>& text)
{
    return text(Median(values)) + " / " + text(P99(values));
}

std::string Count(double value) { return Printed("%.0f", value); }

struct Row {
    std::string name;
    int runs = 0;
    std::string time;
    std::string reads;
    std::string bytes;
    std::int64_t peakKiB = 0;
};

Row RowOf(const std::string& name, const Figures& figures)
{
    return Row{name,
               figures.Runs(),
               Spread(figures.micros, Duration),
               figures.reads.empty() ? "-" : Spread(figures.reads, Count),
               figures.bytes.empty() ? "-" : Spread(figures.bytes, Size),
               figures.peakKiB};
}

void PrintHeading(const std::string& heading)
{
    std::printf("\n%s\n%-34s %5s  %-21s %-13s %-21s %-9s  %s\n", heading.c_str(), "operation", "runs",
                "time: median / p99", "reads", "bytes read", "peak RSS", "goals");
}

void PrintRow(const Row& row, const std::vector<std::string>& goals)
{
    std::string goalText;
    for (const std::string& goal : goals)
        goalText += (goalText.empty() ? "" : "; ") + goal;
    std::printf("%-34s %5d  %-21s %-13s %-21s %-9s  %s\n", row.name.c_str(), row.runs, row.time.c_str(),
                row.reads.c_str(), row.bytes.c_str(), PeakText(row.peakKiB).c_str(), goalText.c_str());
}

std::unique_ptr<Clip> OpenClip(ClipSource& source)
{
    auto opened = Clip::Open(source, HostFacts{});
    if (auto* clip = std::get_if<std::unique_ptr<Clip>>(&opened))
        return std::move(*clip);
    throw std::runtime_error("a clip the benchmark wrote was not recognised");
}

// The goals are those of a slider refresh on the transport stream; the other refreshes are held
// to them too.
void PrintRefresh(const std::string& name, const Figures& figures)
{
    PrintRow(RowOf(name, figures), {AtMost("median <= 50 us", Median(figures.micros), kRefreshMicros),
                                    AtMost("reads <= 32", Median(figures.reads), kRefreshReads),
                                    AtMost("read <= 256 KiB", Median(figures.bytes), kRefreshBytes),
                                    PeakGoal(figures.peakKiB)});
}

// Opening one clip and its slider refreshes: to random frames, to the next frame, to the frame
// before, and to random frames with the bitrate; then the scan of the whole clip, which is
// returned.
Figures MeasureClip(const std::string& kind, const WrittenClip& written)
{
    CountedClipFile source(written.path);
    const Figures opening = Measure(source.counted, kOpenings, [&](int) { OpenClip(source.buffered); });
    PrintRow(RowOf(kind + " open (detection)", opening),
             {AtMost("median <= 1 ms", Median(opening.micros), kOpeningMicros), PeakGoal(opening.peakKiB)});

    const std::unique_ptr<Clip> clip = OpenClip(source.buffered);
    const std::int32_t last = clip->LastFrame().value_or(0);
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> anyFrame(0, last);
    const auto refreshes = [&](int runs, bool withBitrate, const std::function<std::int32_t(int run)>& frameOf) {
        return Measure(source.counted, runs, [&](int run) { clip->LinesOfFrame(frameOf(run), withBitrate); });
    };
    PrintRefresh(kind + " refresh, random frame", refreshes(kRefreshes, false, [&](int) { return anyFrame(random); }));
    PrintRefresh(kind + " refresh, next frame",
                 refreshes(kRefreshes, false, [&](int run) { return (last / 2 + run) % (last + 1); }));
    PrintRefresh(kind + " refresh, frame before",
                 refreshes(kRefreshes, false, [&](int run) { return std::max(0, last - run); }));
    PrintRefresh(kind + " refresh with bitrate, random",
                 refreshes(kBitrateRefreshes, true, [&](int) { return anyFrame(random); }));

    std::size_t listed = 0;
    ClipRefusal refusal = ClipRefusal::None;
    const Figures scan = Measure(source.counted, kScans, [&](int) {
        listed = 0;
        if (!clip->ScanRecordingData([&](const ScannedLines&) { ++listed; }, refusal))
            throw std::runtime_error("the scan could not read the clip again");
    });
    PrintRow(RowOf(kind + " scan, whole clip", scan), {Count(static_cast<double>(listed)) + " pictures listed",
                                                       PeakGoal(scan.peakKiB)});
    return scan;
}

void MeasureStill(const WrittenClip& still)
{
    CountedClipFile source(still.path);
    const Figures lines = Measure(source.counted, kRefreshes, [&](int) { OpenClip(source.buffered)->StillLines(); });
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
    std::string readGoal = AtMost("reads <= 64", reads, kCommandLineReads) + " (counted in process";
    if (const std::optional<TracedReads> traced = TraceFileReads(command, clip.path, log))
        readGoal += Printed("; strace: %.0f pread64 calls", static_cast<double>(traced->calls)) + ", " +
                    Size(static_cast<double>(traced->bytes));
    Figures runs = RunCommandTimes(command, kCommandLineRuns, "/dev/null");
    runs.reads = inProcess.reads;
    runs.bytes = inProcess.bytes;
    PrintRow(RowOf("lumetrak --frame " + std::to_string(frame), runs), {readGoal + ")", PeakGoal(runs.peakKiB)});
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

void PrintRatio(const std::string& what, double ratio, const std::string& goal)
{
    std::printf("  %s: %.2f, %s\n", what.c_str(), ratio, goal.c_str());
}

// The scan of the whole transport stream in this process and by the command-line tool, beside
// cat and exiftool, which read the whole clip too (their reads are not counted).
void ComparePeers(const WrittenClip& clip, const Figures& scan, const fixtures::ScratchFolder& scratch)
{
    const std::string path = clip.path.string();
    const Figures toolScan = RunCommandTimes({LUMETRAK_CLI, "--scan", path}, kScans, "/dev/null");
    PrintRow(RowOf("lumetrak --scan CLIP > /dev/null", toolScan), {PeakGoal(toolScan.peakKiB)});
    const Figures cat = RunCommandTimes({"cat", path}, kCatRuns, "/dev/null");
    PrintRow(RowOf("cat CLIP > /dev/null", cat), {});
    for (const auto& [what, figures] : {std::pair{"scan / cat", &scan}, std::pair{"lumetrak --scan / cat", &toolScan}}) {
        const double ratio = Median(figures->micros) / Median(cat.micros);
        PrintRatio(what, ratio, AtMost("goal <= 2", ratio, kScanOverCat));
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

void Run(const Options& options)
{
    const fixtures::ScratchFolder scratch;
    std::fprintf(stderr, "writing the clips to %s ...\n", scratch.Path().c_str());
    const WrittenClip stream = WriteCamcorderStream(scratch / "camcorder.m2ts", options.clipMiB << 20);
    const WrittenClip xavc = WriteLongXavcClip(scratch / "xavc.mp4", options.xavcMinutes);
    const WrittenClip still = WriteStill(scratch / "still.jpg");
    const double seconds = stream.frames / stream.framesPerSecond;
    std::printf("Clips: transport stream %s, %s, %d frames (%.0f s, %.1f Mbit/s); XAVC %d records (%d min, %s);"
                " still %s.\nPeak resident memory while writing them: %s.\n",
                Size(static_cast<double>(stream.bytes)).c_str(), stream.shape.c_str(), stream.frames, seconds,
                static_cast<double>(stream.bytes) * 8.0 / seconds / 1e6, xavc.frames, options.xavcMinutes,
                Size(static_cast<double>(xavc.bytes)).c_str(), Size(static_cast<double>(still.bytes)).c_str(),
                PeakText(PeakMemoryKiB()).c_str());
    std::printf("Per run: time, reads and bytes that reached the file; peak resident memory of each phase.\n");

    PrintHeading("Through the reading interface (BufferedClipSource over a counting source over the file)");
    const Figures streamScan = MeasureClip("ts", stream);
    MeasureClip("xavc", xavc);
    MeasureStill(still);

    PrintHeading("The command-line tool on the transport stream (a process per run)");
    for (const std::int32_t frame : {0, stream.frames / 2, stream.frames - 1})
        MeasureCommandLine(stream, frame, scratch / "strace.log");

    PrintHeading("Peers on the transport stream");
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
