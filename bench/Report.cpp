/*
 * Turns measured figures into the benchmark's text table. Each value is printed in a unit chosen
 * by its size. A Row holds a measurement's median / p99 texts and its peak memory. PrintRow writes
 * the row in the column widths PrintHeading uses, then the goals joined by semicolons.
 */
#include "Report.h"

#include <cstdio>

namespace lumetrak::bench {

namespace {

// 8 MiB in KiB, the unit the peaks are kept in.
constexpr double kPeakKiB = 8.0 * 1024.0;

// A figure's median and 99th percentile, as "median / p99".
std::string Spread(const std::vector<double>& values, const std::function<std::string(double)>& text)
{
    return text(Median(values)) + " / " + text(P99(values));
}

}  // namespace

std::string Printed(const char* format, double value)
{
    char text[64];
    // snprintf cuts off text longer than 63 characters.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Duration(double micros)
{
    // Each unit holds below 1000 of itself: 2500 us prints as 2.50 ms.
    if (micros < 1e3)
        return Printed("%.1f us", micros);
    if (micros < 1e6)
        return Printed("%.2f ms", micros / 1e3);
    return Printed("%.2f s", micros / 1e6);
}

std::string Size(double bytes)
{
    // Steps of 1024: 1536 bytes prints as 1.5 KiB.
    if (bytes < 1024.0)
        return Printed("%.0f B", bytes);
    if (bytes < 1024.0 * 1024.0)
        return Printed("%.1f KiB", bytes / 1024.0);
    if (bytes < 1024.0 * 1024.0 * 1024.0)
        return Printed("%.2f MiB", bytes / (1024.0 * 1024.0));
    return Printed("%.2f GiB", bytes / (1024.0 * 1024.0 * 1024.0));
}

std::string Count(double value) { return Printed("%.0f", value); }

double Median(const std::vector<double>& values) { return Percentile(values, 50.0); }

double P99(const std::vector<double>& values) { return Percentile(values, 99.0); }

std::string AtMost(const std::string& goal, double value, double limit)
{
    // A value of 320 against a limit of 100 gives MISSED x3.2.
    return goal + (value <= limit ? " ok" : Printed(" MISSED x%.1f", value / limit));
}

std::string AtLeast(const std::string& goal, double value, double limit)
{
    // The ratio is inverted so it still reads as how many times short the value is: 5 against 20
    // gives MISSED x4.0.
    return goal + (value >= limit ? " ok" : Printed(" MISSED x%.1f", limit / value));
}

std::string PeakGoal(std::int64_t peakKiB)
{
    return AtMost("peak <= 8 MiB", static_cast<double>(peakKiB), kPeakKiB);
}

Row RowOf(const std::string& name, const Figures& figures)
{
    // Figures whose reads were not recorded print "-" for reads and bytes. ShareMicros returns
    // nothing for them, so the share column prints "-" too.
    const bool counted = !figures.reads.empty();
    const std::vector<double> share = ShareMicros(figures);
    return Row{name,
               figures.Runs(),
               Spread(figures.micros, Duration),
               share.empty() ? "-" : Spread(share, Duration),
               counted ? Spread(figures.reads, Count) : "-",
               counted ? Spread(figures.bytes, Size) : "-",
               figures.peakKiB};
}

void PrintHeading(const std::string& heading)
{
    std::printf("\n%s\n%-36s %5s  %-21s %-21s %-13s %-21s %-9s  %s\n", heading.c_str(), "operation", "runs",
                "time: median / p99", "share model", "reads", "bytes read", "peak RSS", "goals");
}

void PrintRow(const Row& row, const std::vector<std::string>& goals)
{
    std::string goalText;
    for (const std::string& goal : goals)
        goalText += (goalText.empty() ? "" : "; ") + goal;
    std::printf("%-36s %5d  %-21s %-21s %-13s %-21s %-9s  %s\n", row.name.c_str(), row.runs, row.time.c_str(),
                row.share.c_str(), row.reads.c_str(), row.bytes.c_str(), Size(static_cast<double>(row.peakKiB) * 1024.0).c_str(),
                goalText.c_str());
    // Each row is flushed so it appears as soon as it is measured, even when stdout is a pipe.
    std::fflush(stdout);
}

}  // namespace lumetrak::bench
