#pragma once

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "cli/ClipFrames.h"
#include "cli/CommandLine.h"
#include "cli/GpxDocument.h"
#include "cli/InputFiles.h"
#include "cli/Progress.h"

namespace lumetrak::cli {

// One run of lumetrak over the files and folders of a usable command line.
class Command {
public:
    Command(const Options& options, std::FILE* out, std::FILE* errors);
    // The exit status: 0 when every file was shown, 1 when one was not, 2 for output the
    // command line cannot have.
    int Run();

private:
    bool ShowFile(const InputFile& file);
    bool ShowFrames(ClipFrames& clip, const InputFile& file);
    void Show(const InputFile& file, const ShownFrame& shown);
    bool WriteSubtitles(ClipFrames& clip, const InputFile& file);
    bool AddPositions(ClipFrames& clip, const InputFile& file);
    bool AddTrack(ClipFrames& clip, const InputFile& file, GpxDocument& document);
    bool DeliverDocument(const InputList& inputs);
    bool Deliver(const InputFile& file, const std::string& text, const std::string& what);
    bool WriteOutputFile(const std::filesystem::path& target, const std::string& text, const std::string& what,
                         const std::string& name);
    bool OutputIsFolder(bool several) const;
    std::filesystem::path OutputPath(const InputFile& file, const char* extension) const;
    void PrintText(const InputFile& file, const ShownFrame& shown);
    void Write(const std::string& text);
    void Say(const std::string& name, const std::string& message);

    const Options& options_;
    std::FILE* out_;
    std::FILE* errors_;
    Progress progress_;
    Report report_;
    bool headers_ = false;
    bool outputIsFolder_ = false;
    bool anyBlock_ = false;
    bool anyOpened_ = false;
    const InputFile* headed_ = nullptr;
    std::set<std::filesystem::path> written_;
    // With --gpx to standard output or one file: every file's positions.
    GpxDocument positions_;
};

}  // namespace lumetrak::cli
