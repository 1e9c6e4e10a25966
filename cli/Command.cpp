#include "cli/Command.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <system_error>
#include <variant>

#include "cli/CsvTable.h"
#include "cli/Utf8.h"

namespace lumetrak::cli {

namespace {

namespace fs = std::filesystem;

std::string Utf8Path(const fs::path& path)
{
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// ".gpx" in any case, compared letter by letter rather than through the locale.
bool NamesGpxFile(const fs::path& path)
{
    const std::u8string extension = path.extension().u8string();
    constexpr std::u8string_view kGpx = u8".gpx";
    return extension.size() == kGpx.size() && std::equal(extension.begin(), extension.end(), kGpx.begin(), [](char8_t c, char8_t lower) {
               return c == lower || (c >= u8'A' && c <= u8'Z' && c - u8'A' + u8'a' == lower);
           });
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
    outputIsFolder_ = OutputIsFolder(several);
    bool allShown = inputs.complete;
    for (std::size_t i = 0; i < inputs.files.size(); ++i) {
        progress_.AtFile(i, inputs.files.size());
        allShown = ShowFile(inputs.files[i]) && allShown;
    }
    if (options_.form == OutputForm::Gpx && !outputIsFolder_ && anyOpened_)
        allShown = DeliverDocument(inputs) && allShown;
    progress_.Wipe();
    return allShown ? 0 : 1;
}

// -o names a folder where it is one; for several files, where no file can be meant (with --gpx,
// a name ending in .gpx is one file for them all, and a name ending in a separator a folder).
bool Command::OutputIsFolder(bool several) const
{
    if (options_.outputPath.empty())
        return false;
    const fs::path output = PathFromUtf8(options_.outputPath);
    std::error_code ignored;
    if (fs::is_directory(output, ignored))
        return true;
    if (options_.form != OutputForm::Gpx)
        return several;
    return !output.has_filename() || (several && !NamesGpxFile(output));
}

bool Command::ShowFile(const InputFile& file)
{
    ClipFrames clip(options_, report_, progress_);
    if (!clip.Open(file))
        return false;
    anyOpened_ = true;
    if (options_.form == OutputForm::Subtitles)
        return WriteSubtitles(clip, file);
    if (options_.form == OutputForm::Gpx)
        return AddPositions(clip, file);
    if (!clip.IsStill())
        return ShowFrames(clip, file);
    // A still has one set of lines, printed once whatever frames are asked.
    Show(file, clip.Still());
    return true;
}

bool Command::ShowFrames(ClipFrames& clip, const InputFile& file)
{
    const auto show = [&](const ShownFrame& shown) { Show(file, shown); };
    if (options_.scan)
        return clip.Scan(show);
    return clip.ShowFrames(FramePlan(options_.frames, clip.FrameRate(), clip.LastFrame()), show);
}

void Command::Show(const InputFile& file, const ShownFrame& shown)
{
    switch (options_.form) {
    case OutputForm::Json:
        Write(JsonLine(file.name, shown));
        return;
    case OutputForm::Csv:
        // One table for every file: its header once, above the first row.
        Write((anyBlock_ ? "" : CsvHeader(options_.scan)) + CsvRow(file.name, shown, options_.scan));
        anyBlock_ = true;
        return;
    default:
        PrintText(file, shown);
        return;
    }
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
    return Deliver(file, writer.Finish(), "subtitles") && allShown;
}

// A still's position as a waypoint, a clip's as a track; with -o FOLDER, NAME.gpx for each file
// that holds a position. A file that holds none is no failure: it is said, and nothing written.
bool Command::AddPositions(ClipFrames& clip, const InputFile& file)
{
    GpxDocument own;
    GpxDocument& document = outputIsFolder_ ? own : positions_;
    bool allShown = true;
    bool anyPosition = false;
    if (clip.IsStill()) {
        anyPosition = document.AddWaypoint(file.name, clip.Still().values);
        if (!anyPosition)
            Say(file.name, "the still holds no GPS position: no waypoint");
    } else {
        allShown = AddTrack(clip, file, document);
        anyPosition = document.EndTrack();
        if (!anyPosition)
            Say(file.name, "no picture's recording data holds a GPS position: no track points");
    }
    if (outputIsFolder_ && anyPosition)
        return Deliver(file, own.Text(), "GPS track") && allShown;
    return allShown;
}

// Every picture with recording data, or the frame shown every so often.
bool Command::AddTrack(ClipFrames& clip, const InputFile& file, GpxDocument& document)
{
    document.StartTrack(file.name);
    const auto add = [&](const ShownFrame& shown) { document.AddPicture(shown.values); };
    if (std::holds_alternative<TimeRange>(options_.frames))
        return clip.ShowFrames(FramePlan(options_.frames, clip.FrameRate(), clip.LastFrame()), add);
    return clip.Scan(add);
}

// Every file's positions in one document: to standard output or to the file -o names, never
// over one of the files read.
bool Command::DeliverDocument(const InputList& inputs)
{
    if (options_.outputPath.empty()) {
        Write(positions_.Text());
        return true;
    }
    const fs::path target = PathFromUtf8(options_.outputPath);
    std::error_code error;
    for (const InputFile& file : inputs.files) {
        if (fs::equivalent(target, file.path, error)) {
            Say(file.name, "no GPS track written: " + Utf8Path(target) + " is the clip itself");
            return false;
        }
    }
    return WriteOutputFile(target, positions_.Text(), "GPS track", options_.outputPath);
}

// A file's subtitles or track to standard output, to the file -o names, or as NAME.srt or
// NAME.gpx into the folder it names.
bool Command::Deliver(const InputFile& file, const std::string& text, const std::string& what)
{
    if (options_.outputPath.empty()) {
        Write(text);
        return true;
    }
    const fs::path target = OutputPath(file, options_.form == OutputForm::Gpx ? ".gpx" : ".srt");
    const std::string shownTarget = Utf8Path(target);
    std::error_code error;
    if (fs::equivalent(target, file.path, error)) {
        Say(file.name, "no " + what + " written: " + shownTarget + " is the clip itself");
        return false;
    }
    if (!written_.insert(target.lexically_normal()).second) {
        Say(file.name, "no " + what + " written: another clip's went to " + shownTarget + " in this run");
        return false;
    }
    return WriteOutputFile(target, text, what, file.name);
}

bool Command::WriteOutputFile(const fs::path& target, const std::string& text, const std::string& what, const std::string& name)
{
    std::error_code error;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), error);
    std::ofstream stream(target, std::ios::binary | std::ios::trunc);
    stream << text;
    stream.close();
    if (!stream) {
        Say(name, "cannot write the " + what + " to " + Utf8Path(target));
        return false;
    }
    return true;
}

fs::path Command::OutputPath(const InputFile& file, const char* extension) const
{
    const fs::path output = PathFromUtf8(options_.outputPath);
    if (!outputIsFolder_)
        return output;
    return (output / PathFromUtf8(file.belowFolder)).replace_extension(extension);
}

}  // namespace lumetrak::cli
