#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "cli/FrameOutput.h"
#include "cli/FramePlan.h"
#include "cli/InputFiles.h"
#include "cli/Progress.h"
#include "core/BufferedClipSource.h"
#include "reading/Clip.h"

namespace lumetrak::cli {

// Plays the host's part for one file: opens the clip as the dialog would, reaches each frame
// asked for and hands on what the dialog's controls would show. Every problem is said through
// the report, one line each.
class ClipFrames {
public:
    using Sink = std::function<void(const ShownFrame& shown)>;

    ClipFrames(const Options& options, const Report& report, Progress& progress);

    // False when the file cannot be read as a clip or a still.
    bool Open(const InputFile& file);
    bool IsStill() const;
    double FrameRate() const { return clip_->FrameRate(); }
    std::optional<std::int32_t> LastFrame() const { return clip_->LastFrame(); }

    // The one set of lines of a still.
    ShownFrame Still() const;
    // Each frame of the plan that can be reached; false when the plan or a frame failed.
    bool ShowFrames(FramePlan plan, const Sink& sink);
    // Every picture with recording data, read in one pass; false when the clip could not be read.
    bool Scan(const Sink& sink);

private:
    void Say(const std::string& message) const { report_(name_, message); }

    const Options& options_;
    const Report& report_;
    Progress& progress_;
    std::string name_;
    // The clip file, read through a few cached blocks.
    struct CachedFile {
        explicit CachedFile(const std::filesystem::path& path) : file(path) {}
        FileClipSource file;
        BufferedClipSource blocks{file};
    };

    std::unique_ptr<CachedFile> source_;
    std::unique_ptr<Clip> clip_;
};

}  // namespace lumetrak::cli
