/*
 * Opens and scans the benchmark's clips, throwing on failure, and times repeated operations.
 * Measure resets the source's counts before each run and the memory peak once before all runs.
 * Each run's reads, bytes and time are therefore its own, while peakKiB covers the whole phase.
 */
#include "Measurement.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <variant>

namespace lumetrak::bench {

std::unique_ptr<Clip> OpenClip(ClipSource& source)
{
    auto opened = Clip::Open(source, HostFacts{});
    // Only the clip alternative of the variant counts; anything else Open returns becomes an
    // exception.
    if (auto* clip = std::get_if<std::unique_ptr<Clip>>(&opened))
        return std::move(*clip);
    throw std::runtime_error("a clip the benchmark wrote was not recognised");
}

std::size_t ScanClip(Clip& clip)
{
    std::size_t listed = 0;
    ClipRefusal refusal = ClipRefusal::None;
    if (!clip.ScanRecordingData([&](const ScannedLines&) { ++listed; }, refusal))
        throw std::runtime_error("the scan could not read the clip again");
    return listed;
}

double Percentile(std::vector<double> values, double percent)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Nearest rank, counted from one. For 5 values the 50th percentile is rank ceil(2.5) = 3 and
    // the 99th is rank ceil(4.95) = 5, the largest. A percent of 0 clamps to the smallest value.
    const auto rank = static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

namespace {

constexpr double kShareMicrosPerRead = 1000.0;
constexpr double kShareBytesPerMicro = 100.0;

}  // namespace

Figures Measure(fixtures::CountingSource& counted, int runs, const std::function<void(int run)>& operation)
{
    return Measure(counted, runs, [](int) {}, operation);
}

Figures Measure(fixtures::CountingSource& counted, int runs, const std::function<void(int run)>& prepare,
                const std::function<void(int run)>& operation)
{
    Figures figures;
    ResetPeakMemory();
    for (int run = 0; run < runs; ++run) {
        prepare(run);
        // The counts and the clock start after prepare, so prepare's reads and time stay out of
        // the run's figures. Its memory still counts toward the peak.
        counted.ResetCounts();
        const auto start = std::chrono::steady_clock::now();
        operation(run);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        figures.micros.push_back(took.count());
        figures.reads.push_back(static_cast<double>(counted.reads));
        figures.bytes.push_back(static_cast<double>(counted.bytesRead));
    }
    figures.peakKiB = PeakMemoryKiB();
    return figures;
}

std::vector<double> ShareMicros(const Figures& figures)
{
    std::vector<double> micros;
    // Figures whose reads or bytes were not recorded per run give an empty result.
    if (figures.reads.size() != figures.micros.size() || figures.bytes.size() != figures.micros.size())
        return micros;
    for (int run = 0; run < figures.Runs(); ++run) {
        const auto at = static_cast<std::size_t>(run);
        // A run with 3 reads, 200 000 bytes and 500 us models as 3000 + 2000 + 500 = 5500 us.
        micros.push_back(figures.reads[at] * kShareMicrosPerRead + figures.bytes[at] / kShareBytesPerMicro + figures.micros[at]);
    }
    return micros;
}

// Linux resets the peak (VmHWM) to the resident set when 5 is written to clear_refs.
void ResetPeakMemory()
{
    // Hands freed heap back to the system so the reset starts from a lower resident set.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::int64_t PeakMemoryKiB()
{
    std::int64_t peak = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // This is a prefix test. The rest of the line is spaces, the number and " kB"; stoll skips
        // the spaces and stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stoll(line.substr(6));
    }
    // Without a readable VmHWM line, this falls back to getrusage's ru_maxrss.
    if (peak == 0) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        peak = usage.ru_maxrss;
    }
    return peak;
}

}  // namespace lumetrak::bench
