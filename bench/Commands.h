#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Other programs run from the benchmark: the command-line tool, and the peers it is compared
// with (cat, exiftool).
namespace lumetrak::bench {

struct CommandRun {
    bool succeeded = false;  // ran and exited with status 0
    double seconds = 0.0;  // wall time
    std::int64_t peakKiB = 0;  // the program's peak resident memory
};

// Runs the command to its end, its standard output written to the file, its errors dropped.
CommandRun RunCommand(const std::vector<std::string>& command, const std::filesystem::path& output = "/dev/null");

bool OnPath(const std::string& program);

// The reads of one file a command made, as strace saw them.
struct TracedReads {
    std::uint64_t calls = 0;
    std::uint64_t bytes = 0;
};

// Runs the command under strace and counts its read and pread64 calls on descriptors opened on
// the file; nothing when strace is missing or the command failed. The trace goes to log.
std::optional<TracedReads> TraceFileReads(const std::vector<std::string>& command, const std::filesystem::path& file,
                                          const std::filesystem::path& log);

}  // namespace lumetrak::bench
