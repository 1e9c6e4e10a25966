#include "Measurement.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>

namespace lumetrak::bench {

double Percentile(std::vector<double> values, double percent)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

Figures Measure(fixtures::CountingSource& counted, int runs, const std::function<void(int run)>& operation)
{
    Figures figures;
    ResetPeakMemory();
    for (int run = 0; run < runs; ++run) {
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

// Linux resets the peak (VmHWM) to the resident set when 5 is written to clear_refs.
void ResetPeakMemory()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::int64_t PeakMemoryKiB()
{
    std::int64_t peak = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stoll(line.substr(6));
    }
    if (peak == 0) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        peak = usage.ru_maxrss;
    }
    return peak;
}

}  // namespace lumetrak::bench
