#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "core/BufferedClipSource.h"
#include "core/ClipSource.h"
#include "present/DisplayLines.h"
#include "reading/Clip.h"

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
    // A frame of a clip has its number and offset; a still has neither.
    void PrintBlock(const DisplayLines& lines, std::optional<std::int32_t> frame,
                    const std::optional<std::wstring>& offset);
    void ReportRefusal(ClipRefusal refusal);
    void Report(const std::string& message);

    const Options& options_;
    std::FILE* out_;
    std::FILE* errors_;
    FileClipSource file_;
    BufferedClipSource source_{file_};
    std::unique_ptr<Clip> clip_;
    bool firstBlock_ = true;
};

}  // namespace lumetrak::cli
