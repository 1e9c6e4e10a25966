#include "cli/Command.h"

#include <fstream>
#include <system_error>

#include "cli/Utf8.h"

namespace lumetrak::cli {

namespace {

namespace fs = std::filesystem;

std::string Utf8Path(const fs::path& path)
{
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

Command::Command(const Options& options, std::FILE* out, std::FILE* errors)
    : options_(options), out_(out), errors_(errors), progress_(out, errors),
      report_([this](const std::string& name, const std::string& message) { Say(name, message); })
{
}

void Command::Say(const std::string& name, const std::string& message)
{
    progress_.Wipe();
    const std::string line = "lumetrak: " + ShownName(name) + ": " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), errors_);
}

void Command::Write(const std::string& text)
{
    progress_.BeforeOutput();
    std::fwrite(text.data(), 1, text.size(), out_);
}

int Command::Run()
{
    const InputList inputs = ListInputs(options_.inputs, options_.recursive, report_);
    const bool several = inputs.files.size() > 1 || inputs.anyFolder;
    if (options_.form == OutputForm::Subtitles && several && options_.outputPath.empty()) {
        progress_.Wipe();
        std::fputs("lumetrak: --srt for several files or a folder needs -o FOLDER\n"
                   "Try 'lumetrak --help' for more information.\n",
                   errors_);
        return 2;
    }
    headers_ = options_.form == OutputForm::Text && several;
    std::error_code ignored;
    outputIsFolder_ = several || fs::is_directory(PathFromUtf8(options_.outputPath), ignored);
    bool allShown = inputs.complete;
    for (std::size_t i = 0; i < inputs.files.size(); ++i) {
        progress_.AtFile(i, inputs.files.size());
        allShown = ShowFile(inputs.files[i]) && allShown;
    }
    progress_.Wipe();
    return allShown ? 0 : 1;
}

bool Command::ShowFile(const InputFile& file)
{
    ClipFrames clip(options_, report_, progress_);
    if (!clip.Open(file))
        return false;
    if (options_.form == OutputForm::Subtitles)
        return WriteSubtitles(clip, file);
    if (!clip.IsStill())
        return options_.scan ? ScanFrames(clip, file) : ShowFrames(clip, file);
    // A still has one set of lines, printed once whatever frames are asked.
    const ShownFrame still = clip.Still();
    if (options_.form == OutputForm::Json)
        Write(JsonLine(file.name, still));
    else
        PrintText(file, still);
    return true;
}

bool Command::ShowFrames(ClipFrames& clip, const InputFile& file)
{
    const FramePlan plan(options_.frames, clip.FrameRate(), clip.LastFrame());
    if (options_.form == OutputForm::Json)
        return clip.ShowFrames(plan, [&](const ShownFrame& shown) { Write(JsonLine(file.name, shown)); });
    return clip.ShowFrames(plan, [&](const ShownFrame& shown) { PrintText(file, shown); });
}

bool Command::ScanFrames(ClipFrames& clip, const InputFile& file)
{
    if (options_.form == OutputForm::Json)
        return clip.Scan([&](const ShownFrame& shown) { Write(JsonLine(file.name, shown)); });
    return clip.Scan([&](const ShownFrame& shown) { PrintText(file, shown); });
}

// Blocks apart by a blank line; with several files, each file's under a line naming it.
void Command::PrintText(const InputFile& file, const ShownFrame& shown)
{
    std::string text = anyBlock_ ? "\n" : "";
    if (headers_ && headed_ != &file)
        text += "==> " + ShownName(file.name) + " <==\n";
    headed_ = &file;
    anyBlock_ = true;
    Write(text + TextBlock(shown));
}

bool Command::WriteSubtitles(ClipFrames& clip, const InputFile& file)
{
    if (clip.IsStill()) {
        Say(file.name, "a still has no timeline: no subtitles");
        return true;
    }
    SubRipWriter writer(options_.cueLines, clip.FrameRate(), clip.LastFrame());
    const bool allShown = clip.ShowFrames(FramePlan::EachSecond(clip.FrameRate(), clip.LastFrame()),
                                          [&](const ShownFrame& shown) { writer.Add(*shown.frame, shown.lines); });
    return Deliver(file, writer.Finish()) && allShown;
}

// The subtitles of a file to standard output, to the file -o names, or as NAME.srt into the
// folder it names.
bool Command::Deliver(const InputFile& file, const std::string& subtitles)
{
    if (options_.outputPath.empty()) {
        Write(subtitles);
        return true;
    }
    const fs::path target = SubtitlePath(file);
    const std::string shownTarget = Utf8Path(target);
    std::error_code error;
    if (fs::equivalent(target, file.path, error)) {
        Say(file.name, "no subtitles written: " + shownTarget + " is the clip itself");
        return false;
    }
    if (!subtitlesWritten_.insert(target.lexically_normal()).second) {
        Say(file.name, "no subtitles written: another clip's went to " + shownTarget + " in this run");
        return false;
    }
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), error);
    std::ofstream stream(target, std::ios::binary | std::ios::trunc);
    stream << subtitles;
    stream.close();
    if (!stream) {
        Say(file.name, "cannot write the subtitles to " + shownTarget);
        return false;
    }
    return true;
}

fs::path Command::SubtitlePath(const InputFile& file) const
{
    const fs::path output = PathFromUtf8(options_.outputPath);
    if (!outputIsFolder_)
        return output;
    return (output / PathFromUtf8(file.belowFolder)).replace_extension(".srt");
}

}  // namespace lumetrak::cli
