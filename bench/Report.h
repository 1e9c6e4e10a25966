#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Measurement.h"

// The benchmark's table: a row per operation, its figures as a median and a 99th percentile, and
// its goals beside them, each "ok" or "MISSED" by how many times.
namespace lumetrak::bench {

std::string Printed(const char* format, double value);
std::string Duration(double micros);
std::string Size(double bytes);
std::string Count(double value);

double Median(const std::vector<double>& values);
double P99(const std::vector<double>& values);

// "goal ok", or "goal MISSED x3.2": how many times over the limit the figure is.
std::string AtMost(const std::string& goal, double value, double limit);
std::string AtLeast(const std::string& goal, double value, double limit);
std::string PeakGoal(std::int64_t peakKiB);

struct Row {
    std::string name;
    int runs = 0;
    std::string time;
    std::string share;  // the modelled time on a network share
    std::string reads;
    std::string bytes;
    std::int64_t peakKiB = 0;
};

// The row of a measured operation; "-" for what was not counted.
Row RowOf(const std::string& name, const Figures& figures);

void PrintHeading(const std::string& heading);
void PrintRow(const Row& row, const std::vector<std::string>& goals);

}  // namespace lumetrak::bench
