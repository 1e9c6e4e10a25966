#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "reading/Clip.h"
#include "present/DisplayLines.h"

namespace lumetrak::cli {

// Plays the host's part for the command line: opens the clip as the dialog would, reaches each
// frame asked for, and prints what the dialog's controls would show.
class ClipPrinter {
public:
    ClipPrinter(const Options& options, std::FILE* out, std::FILE* errors);
    // Returns the exit status.
    int Run();

private:
    bool OpenAndRecognise();
    bool ShowFrame(std::int32_t frame);
    int ShowStill();
    // A frame of a clip has its number and offset; a still has neither.
    void PrintBlock(std::optional<std::int32_t> frame, const std::optional<std::wstring>& offset);
    void ReportRefusal();
    void Report(const std::string& message);
    std::int64_t StreamPictureTicks();
    double StreamFrameRate(std::int64_t pictureTicks);
    void LearnClipTiming();
    std::optional<std::int32_t> LastFrame(std::int64_t pictureTicks);

    const Options& options_;
    std::FILE* out_;
    std::FILE* errors_;
    FileClipSource source_;
    Clip clip_;
    // What the dialog's controls would show.
    DisplayLines lines_;
    std::optional<std::int32_t> lastFrame_;
    bool firstBlock_ = true;
};

}  // namespace lumetrak::cli
