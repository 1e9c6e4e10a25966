#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/BufferedClipSource.h"
#include "core/ClipSource.h"
#include "fixtures/CountingSource.h"
#include "reading/Clip.h"

namespace lumetrak::bench {

// A clip file as the command-line tool and the dialog read it: blocks in front of the file, the
// reads that reach the file counted between the two.
struct CountedClipFile {
    explicit CountedClipFile(const std::filesystem::path& path) : file(path), counted(file), buffered(counted) {}

    FileClipSource file;
    fixtures::CountingSource counted;
    BufferedClipSource buffered;
};

// A clip the benchmark wrote, opened as the tool opens it; throws when it is not recognised.
std::unique_ptr<Clip> OpenClip(ClipSource& source);
// The scan of the whole clip; returns how many pictures it listed, throws when it could not read.
std::size_t ScanClip(Clip& clip);

// The nearest-rank percentile of the values.
double Percentile(std::vector<double> values, double percent);

// One operation run again and again: for each run how long it took and what reached the file,
// and the process's peak resident memory while they ran.
struct Figures {
    std::vector<double> micros;
    std::vector<double> reads;
    std::vector<double> bytes;
    std::int64_t peakKiB = 0;

    int Runs() const { return static_cast<int>(micros.size()); }
};

// Runs the operation `runs` times (its argument is the run's number), counting the file's
// reads; the peak memory is this phase's own.
Figures Measure(fixtures::CountingSource& counted, int runs, const std::function<void(int run)>& operation);
// The same with a step before each run that is neither timed nor counted (opening a clip afresh).
Figures Measure(fixtures::CountingSource& counted, int runs, const std::function<void(int run)>& prepare,
                const std::function<void(int run)>& operation);

// What each run would take with the clip on a network share: a round trip of 1 ms per read, the
// bytes at 100 MB/s, and the time it took here; nothing for runs whose reads were not counted.
std::vector<double> ShareMicros(const Figures& figures);

// The peak resident memory starts again from what the process holds now: the next peak read is
// that of what runs from here on. Memory freed before is handed back to the system first.
void ResetPeakMemory();
// The peak resident memory since the last reset (or the start), in KiB: the counter getrusage
// reports as ru_maxrss.
std::int64_t PeakMemoryKiB();

}  // namespace lumetrak::bench
