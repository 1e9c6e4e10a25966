// The lumetrak command on the jobs people bring to it: folders of clips and stills, frames
// picked by time, subtitles of the recording date, progress on a terminal, and files made to
// mislead it (damaged, unusual, or holding texts that would forge its output).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "fixtures/ExifBuilder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "fixtures/XavcBuilder.h"

namespace lumetrak {
namespace {

namespace fs = std::filesystem;
using namespace command_run;
using nlohmann::json;

// A 10-second 25p camcorder clip whose clock starts at the Sony sample's first picture and
// advances every second; an I picture opens every second, so the first frame of each second
// shows that second's own recording data.
fs::path WriteClip(const fs::path& path, double framesPerSecond = 25.0, int seconds = 10)
{
    // WriteClip fills these options for the fixture builder; the lambda below computes each
    // frame's recording values from its display index.
    fixtures::CamcorderClipOptions options;
    // The frame rate is rounded to whole frames per second for counting and grouping. At
    // 30000/1001 (about 29.97) this gives 30, so a 4-second clip has 120 frames, numbered 0 to
    // 119.
    const int perSecond = static_cast<int>(std::lround(framesPerSecond));
    options.frames = seconds * perSecond;
    options.framesPerSecond = framesPerSecond;
    // One group of pictures per second of frames: at 25p the groups open at frames 0, 25, 50 and
    // so on.
    options.gopLength = perSecond;
    options.bPictures = 0;
    // Pictures of the size cameras write: the reader passes over 25 to 150 packets after a
    // picture it does not want.
    options.packetsPerPicture = 60;
    // The elapsed second is truncated from displayIndex / framesPerSecond. At 29.97p, frame 29
    // gives 0.967 and stays in second 0, while frame 30 gives 1.001 and moves to second 1.
    options.entries = [framesPerSecond](int displayIndex) {
        fixtures::SonyLikeValues values;
        fixtures::AdvanceSeconds(values, static_cast<int>(displayIndex / framesPerSecond));
        return fixtures::SonyLikeEntries(values);
    };
    fixtures::WriteFile(path, fixtures::BuildTransportStream(fixtures::CamcorderClip(options)));
    return path;
}

// Packs a two-digit decimal value into one byte, with tens in the high nibble and units in the low
// nibble. For example, 37 gives 3*16+7 = 0x37. The value must stay within 0..99.
std::uint8_t Bcd(int value)
{
    return static_cast<std::uint8_t>(value / 10 * 16 + value % 10);
}

// An XAVC clip of whole seconds, one record per frame whose clock shows the frame's second:
// every frame's recording data is its own.
fs::path WriteXavcClip(const fs::path& path, std::uint32_t timescale, std::uint32_t sampleDelta, int seconds)
{
    fixtures::XavcClipDescription clip;
    clip.timescale = timescale;
    clip.sampleDelta = sampleDelta;
    // Counts the frames that start before the end. 10 s at 25000/1000 gives exactly 250, and the
    // 1e-9 stops floating error just above a whole number from adding a frame. 3 s at 30000/1001
    // gives 89.91, which rounds up to 90.
    clip.frames = static_cast<int>(std::ceil(seconds * static_cast<double>(timescale) / sampleDelta - 1e-9));
    clip.record = [timescale, sampleDelta](int frame) {
        fixtures::XavcRecordValues values;
        // The frame's second is taken by integer division in 64 bits, so the product cannot
        // overflow. Frame 30 at 1001/30000 gives 30030/30000 = 1.
        values.dateTime[6] = Bcd(static_cast<int>(static_cast<std::uint64_t>(frame) * sampleDelta / timescale));
        return values;
    };
    fixtures::WriteFile(path, fixtures::BuildXavcClip(clip));
    return path;
}

// Every still gets the same recording date in IFD0. Only the model changes, which lets the forging
// test place hostile text in it.
fs::path WriteStill(const fs::path& path, const std::string& model = "DSC-F828")
{
    fixtures::ExifStill still;
    still.ifd0 = {fixtures::AsciiEntry(fixtures::exif::kModel, model),
                  fixtures::AsciiEntry(fixtures::exif::kDateTime, "2003:12:18 13:51:33")};
    fixtures::WriteFile(path, fixtures::BuildExifStill(still));
    return path;
}

// Every line of the output as a JSON object; a line that does not parse fails the test.
std::vector<json> JsonLines(const std::string& out)
{
    std::vector<json> objects;
    for (const std::string& line : Lines(out)) {
        // With a null callback and exceptions turned off, a line that does not parse becomes a
        // discarded value rather than a throw. The check below then fails the test for that line
        // and goes on to the rest.
        objects.push_back(json::parse(line, nullptr, false));
        EXPECT_FALSE(objects.back().is_discarded()) << line;
    }
    return objects;
}

std::vector<int> FramesOf(const std::string& jsonOut)
{
    std::vector<int> frames;
    for (const json& object : JsonLines(jsonOut))
        frames.push_back(object["frame"].is_null() ? -1 : object["frame"].get<int>());
    return frames;
}

std::vector<std::string> HeadersOf(const std::string& out)
{
    std::vector<std::string> headers;
    for (const std::string& line : Lines(out)) {
        // rfind from position 0 only tests for a prefix: just lines that begin with "==> " count
        // as file headers.
        if (line.rfind("==> ", 0) == 0)
            headers.push_back(line);
    }
    return headers;
}

// --- Many files and folders ----------------------------------------------------------------

class AFolderOfMixedFiles : public testing::Test {
protected:
    // The folder holds two readable files at its top and one readable clip only in day2. It also
    // has a zero-filled clip and a text named as a JPEG, which must each give one message. A .txt
    // file and a dot-named clip must give neither output nor message.
    void SetUp() override
    {
        WriteClip(folder / "b_clip.m2ts");
        WriteStill(folder / "a_still.JPG");
        fs::create_directory(folder / "day2");
        // An XAVC clip built from the default description, reachable only through recursion or by
        // naming day2.
        fixtures::WriteFile(folder / "day2" / "c_xavc.mp4", fixtures::BuildXavcClip({}));
        WriteText(folder / "broken.mts", std::string(1000, '\0'));
        WriteText(folder / "notes.jpg", "Not a photo, only a note named like one.\n");
        WriteText(folder / "notes.txt", "Read me: the clips of the holiday.\n");
        WriteClip(folder / ".hidden.m2ts");
    }

    ScratchFolder folder;
};

TEST_F(AFolderOfMixedFiles, showsEachReadableFileUnderItsHeaderAndOneMessagePerBadFile)
{
    // Run inside the folder on ".", so each name is printed with a "./" prefix. The status is 1
    // because two files fail, even though two others are shown. Without -r, day2 is not entered.
    const ToolRun here = RunLumetrak({"."}, folder.Path());
    EXPECT_EQ(here.status, 1);
    EXPECT_EQ(HeadersOf(here.out), (std::vector<std::string>{"==> ./a_still.JPG <==", "==> ./b_clip.m2ts <=="}));
    const auto blocks = Blocks(here.out);
    ASSERT_EQ(blocks.size(), 2u) << here.out;
    // The empty first label belongs to the "==>" header line that opens each block.
    EXPECT_EQ(Labels(blocks[0]), (std::vector<std::string>{"", "Date:", "Settings:", "Exposure:", "Camera:"}));
    EXPECT_EQ(blocks[0].front(), "==> ./a_still.JPG <==");
    EXPECT_EQ(blocks[1].front(), "==> ./b_clip.m2ts <==");
    // Without a time option, the clip's block shows the offset of its first frame.
    EXPECT_EQ(blocks[1][1], "Offset:    @00:00:00;00");
    EXPECT_EQ(here.err, "lumetrak: ./broken.mts: not a recognised clip: no sync byte where a 192-byte camcorder "
                        "transport packet should begin\n"
                        "lumetrak: ./notes.jpg: not a recognised clip: no sync byte where a 192-byte camcorder "
                        "transport packet should begin\n");
}

TEST_F(AFolderOfMixedFiles, withRecursionFindsTheFilesOfItsSubFoldersInNameOrder)
{
    // The folder is given with a trailing slash. The expected names below join root and name with
    // a single slash, so the tool must not double it.
    const ToolRun run = RunLumetrak({"-r", "--json", folder.Path().string() + "/"});
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> files;
    for (const json& object : JsonLines(run.out))
        files.push_back(object["file"].get<std::string>());
    const std::string root = folder.Path().string() + "/";
    EXPECT_EQ(files, (std::vector<std::string>{root + "a_still.JPG", root + "b_clip.m2ts", root + "day2/c_xavc.mp4"}));
    // Exactly two message lines, one for each bad file. The text file and the hidden clip add none
    // even under -r.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
}

TEST_F(AFolderOfMixedFiles, filesAndFoldersMayBeGivenTogether)
{
    // Files and a folder are given in mixed order. Headers follow argument order, with the
    // folder's clip taking its place between the two files. --frame 25 applies to every file, and
    // the still raises no error over it.
    const ToolRun run = RunLumetrak({"--frame", "25", "b_clip.m2ts", "day2", "a_still.JPG"}, folder.Path());
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run);
    EXPECT_EQ(HeadersOf(run.out),
              (std::vector<std::string>{"==> b_clip.m2ts <==", "==> day2/c_xavc.mp4 <==", "==> a_still.JPG <=="}));
    EXPECT_EQ(run.err, "");
}

// "deep" holds a still two levels down, so it counts as empty unless -r is given. The message's
// hint changes with -r.
TEST(TheCommandOnFolders, saysSoWhenAFolderHoldsNoClip)
{
    const ScratchFolder folder;
    fs::create_directory(folder / "empty");
    fs::create_directory(folder / "deep");
    fs::create_directory(folder / "deep" / "inside");
    WriteStill(folder / "deep" / "inside" / "still.jpg");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    };
    // Only the last case succeeds. The others exit 1, and their messages differ between the plain
    // and the recursive walk.
    const Case cases[] = {
        {{"empty"}, 1, "lumetrak: empty: no clip or still in the folder (-r reads its sub-folders too)\n"},
        {{"-r", "empty"}, 1, "lumetrak: empty: no clip or still in the folder or its sub-folders\n"},
        {{"deep"}, 1, "lumetrak: deep: no clip or still in the folder (-r reads its sub-folders too)\n"},
        {{"-r", "deep"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ToolRun run = RunLumetrak(c.arguments, folder.Path());
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(TheCommandOnFileNames, readsAFileNamedLikeAnOptionAfterTheEndOfTheOptions)
{
    const ScratchFolder folder;
    WriteStill(folder / "-x.jpg");
    // "--" ends the options, so the leading dash is read as part of a name. Without it, the same
    // word is an unknown option and the run exits with status 2.
    const ToolRun run = RunLumetrak({"--", "-x.jpg"}, folder.Path());
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run);
    EXPECT_NE(run.out.find("Camera:    DSC-F828"), std::string::npos) << run.out;
    const ToolRun asOption = RunLumetrak({"-x.jpg"}, folder.Path());
    EXPECT_EQ(asOption.status, 2);
    EXPECT_NE(asOption.err.find("unknown option -x.jpg"), std::string::npos) << asOption.err;
}

TEST(TheCommandOnFileNames, quotesANameHoldingControlCharactersSoItsMessageStaysOneLine)
{
    const ScratchFolder folder;
    const ToolRun run = RunLumetrak({"two\nlines.m2ts", "bell\a.m2ts", "plain.m2ts"}, folder.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "lumetrak: \"two\\nlines.m2ts\": no such file\n"
                       "lumetrak: \"bell\\u0007.m2ts\": no such file\n"
                       "lumetrak: plain.m2ts: no such file\n");
    WriteStill(folder / "a\nb.jpg");
    // A still whose name holds a newline is written, and options after the folder operand are
    // still accepted. The header quotes the escaped name just as the message does.
    const ToolRun shown = RunLumetrak({".", "--frame", "0"}, folder.Path());
    EXPECT_EQ(HeadersOf(shown.out), std::vector<std::string>{"==> \"./a\\nb.jpg\" <=="});
}

// --- Frames by time -------------------------------------------------------------------------

TEST(TheCommandOnTimes, picksTheFramesItsTimesName)
{
    const ScratchFolder folder;
    const fs::path at25 = WriteClip(folder / "25p.m2ts");
    const fs::path at2997 = WriteClip(folder / "2997p.m2ts", 30000.0 / 1001.0, 4);
    struct Case {
        fs::path clip;
        std::vector<std::string> times;
        std::vector<int> frames;
    };
    // Each time picks the frame on show at that moment. At 25p, 3.239 s gives 80.975, so frame 80.
    // The timecode ;05 in second 3 gives 75+5 = 80. --to excludes a frame that starts exactly
    // there: 2 to 2.2 ends before frame 55. --every 2.5 gives 62.5 and 187.5, so frames 62 and
    // 187.
    const Case cases[] = {
        {at25, {"--time", "3.2"}, {80}},
        {at25, {"--time", "3.239"}, {80}},
        {at25, {"--time", "00:00:03.24"}, {81}},
        {at25, {"--time", "00:00:03;05"}, {80}},
        {at25, {"--time", "0:09.999"}, {249}},
        {at25, {"--from", "2", "--to", "2.2"}, {50, 51, 52, 53, 54}},
        {at25, {"--from", "00:00:09;22"}, {247, 248, 249}},
        {at25, {"--from", "1", "--to", "4", "--every", "1"}, {25, 50, 75}},
        {at25, {"--every", "2.5"}, {0, 62, 125, 187}},
        {at25, {"--to", "0.1"}, {0, 1, 2}},
        // 30000/1001 frames a second: frame 30 starts at 1.001 s, second 2 at frame 60.
        {at2997, {"--time", "1"}, {29}},
        {at2997, {"--time", "1.001"}, {30}},
        {at2997, {"--time", "00:00:01;00"}, {30}},
        {at2997, {"--time", "00:00:02;00"}, {60}},
        {at2997, {"--from", "1.9", "--to", "2.002"}, {56, 57, 58, 59}},
        {at2997, {"--every", "1", "--to", "3.5"}, {0, 29, 59, 89}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip.filename().string() + " " + testing::PrintToString(c.times));
        std::vector<std::string> arguments = c.times;
        // The time options come first and the clip comes last, with --json so FramesOf can read
        // each picked frame.
        arguments.insert(arguments.end(), {"--json", c.clip.string()});
        const ToolRun run = RunLumetrak(arguments);
        EXPECT_EQ(run.status, 0) << testing::PrintToString(run);
        EXPECT_EQ(FramesOf(run.out), c.frames);
    }
}

TEST(TheCommandOnTimes, printsTheOffsetATimecodeNamesAndRefusesTimesBeyondTheEnd)
{
    const ScratchFolder folder;
    const fs::path clip = WriteClip(folder / "2997p.m2ts", 30000.0 / 1001.0, 4);
    // The requested timecode is second 2, frame 17 of a 30-count second, so frame 77. The first
    // output line must echo it unchanged.
    const ToolRun run = RunLumetrak({"--time", "00:00:02;17", clip.string()});
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run);
    EXPECT_EQ(Lines(run.out).front(), "Offset:    @00:00:02;17");

    // 4.1 s at 29.97p is frame 122.88, so frame 122. The 4-second clip ends at frame 119, and the
    // message names both numbers.
    const ToolRun beyond = RunLumetrak({"--time", "4.1", clip.string()});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_EQ(beyond.err, "lumetrak: " + clip.string() + ": frame 122 is beyond the end of the clip (its last frame is 119)\n");
    // A --from later than --to leaves no frame, which is an error (status 1) rather than empty
    // output.
    const ToolRun empty = RunLumetrak({"--from", "3", "--to", "2", clip.string()});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "lumetrak: " + clip.string() + ": no frame starts between --from and --to\n");
}

// --- Subtitles ------------------------------------------------------------------------------

std::string Cue(int number, const std::string& from, const std::string& to, const std::string& text)
{
    // One subtitle block: the cue number, the timing line with its arrow, the text, and a blank
    // line, so a one-line text takes four lines.
    return std::to_string(number) + "\n" + from + " --> " + to + "\n" + text + "\n\n";
}

// An independent reader, ffmpeg where it is installed, reads the subtitle file without an error
// and finds every cue in it.
void ExpectFfmpegReads(const fs::path& subtitles, int cues)
{
    // The check is skipped with a note when ffmpeg is absent, and the calling test still passes on
    // its own checks.
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        std::cout << "ffmpeg is not installed: the subtitles are not read by it\n";
        return;
    }
    const ScratchFolder streams;
    // ffmpeg copies every stream as SRT to standard output, which goes to a file. At "-v error" it
    // prints only errors, so an empty error file means it found nothing wrong.
    const std::string command = "ffmpeg -nostdin -v error -i " + ShellWord(subtitles.string()) +
                                " -map 0 -c copy -f srt - >" + ShellWord((streams / "out").string()) + " 2>" +
                                ShellWord((streams / "err").string());
    const int result = std::system(command.c_str());
    // system returns -1 when no shell could run. Otherwise the wait status must show a normal exit
    // with code 0.
    EXPECT_TRUE(result != -1 && WIFEXITED(result) && WEXITSTATUS(result) == 0) << ReadText(streams / "err");
    EXPECT_EQ(ReadText(streams / "err"), "");
    const std::vector<std::string> read = Lines(ReadText(streams / "out"));
    // Each cue has exactly one timing line, so counting the lines that hold " --> " counts the
    // cues ffmpeg read back.
    EXPECT_EQ(std::count_if(read.begin(), read.end(), [](const std::string& line) { return line.find(" --> ") != std::string::npos; }),
              cues);
}

TEST(TheCommandOnSubtitles, givesOneCueForEachSecondOfATenSecondClip)
{
    const ScratchFolder folder;
    // 25000/1000 is 25 frames a second, so there are 250 frames and ten whole-second cues. With -o
    // naming a file, nothing goes to standard output.
    WriteXavcClip(folder / "clip.mp4", 25000, 1000, 10);
    const ToolRun run = RunLumetrak({"--srt", "-o", "clip.srt", "clip.mp4"}, folder.Path());
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run);
    EXPECT_EQ(run.out, "");
    std::string expected;
    for (int second = 0; second < 10; ++second) {
        const std::string from = "00:00:0" + std::to_string(second) + ",000";
        // The last cue ends at 10,000, the end of the clip. Each other cue ends where the next
        // second begins.
        const std::string to = second == 9 ? "00:00:10,000" : "00:00:0" + std::to_string(second + 1) + ",000";
        expected += Cue(second + 1, from, to, "2026-12-12  Sat 10:30:0" + std::to_string(second));
    }
    EXPECT_EQ(ReadText(folder / "clip.srt"), expected);
    ExpectFfmpegReads(folder / "clip.srt", 10);
}

TEST(TheCommandOnSubtitles, timesItsCuesByTheClipsFrameRateAndShowsTheLinesAsked)
{
    const ScratchFolder folder;
    // 3 s at 30000/1001 is 90 frames. Cue 2 begins at frame 30, which is 30*1001/30000 = 1.001 s,
    // and the last cue ends at frame 90, 3.003 s.
    const fs::path clip = WriteXavcClip(folder / "2997p.mp4", 30000, 1001, 3);
    // Without -o the subtitles go to standard output. The text lines appear in the order
    // --srt-lines lists them.
    const ToolRun run = RunLumetrak({"--srt", "--srt-lines", "camera,date,exposure", clip.string()});
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run);
    const std::string exposure = "1/50 F2.0 +6dB";
    EXPECT_EQ(run.out, Cue(1, "00:00:00,000", "00:00:01,001", "PXW-Z90\n2026-12-12  Sat 10:30:00\n" + exposure) +
                           Cue(2, "00:00:01,001", "00:00:02,002", "PXW-Z90\n2026-12-12  Sat 10:30:01\n" + exposure) +
                           Cue(3, "00:00:02,002", "00:00:03,003", "PXW-Z90\n2026-12-12  Sat 10:30:02\n" + exposure));
    // The subtitles are saved to a file only so that ffmpeg can read them.
    WriteText(folder / "2997p.srt", run.out);
    ExpectFfmpegReads(folder / "2997p.srt", 3);
}

TEST(TheCommandOnSubtitles, writesNameDotSrtIntoAnOutputFolderForEachClipButNoneForStills)
{
    const ScratchFolder folder;
    fs::create_directories(folder / "card" / "day2");
    // 2-second and 3-second 25p clips give one cue per second, each four lines, hence the 2*4 and
    // 3*4 line counts below.
    WriteClip(folder / "card" / "a.m2ts", 25.0, 2);
    WriteClip(folder / "card" / "day2" / "b.MTS", 25.0, 3);
    WriteStill(folder / "card" / "photo.jpg");
    // With -r and an output folder, each clip's relative folder is mirrored beneath it. Each
    // clip's extension, including upper-case .MTS, is replaced by .srt.
    const ToolRun run = RunLumetrak({"--srt", "-r", "-o", "subtitles", "card"}, folder.Path());
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run);
    EXPECT_EQ(run.out, "");
    // The still gets a message but no file, and that message alone does not make the status 1.
    EXPECT_EQ(run.err, "lumetrak: card/photo.jpg: a still has no timeline: no subtitles\n");
    EXPECT_EQ(Lines(ReadText(folder / "subtitles" / "a.srt")).size(), 2u * 4u);
    EXPECT_EQ(Lines(ReadText(folder / "subtitles" / "day2" / "b.srt")).size(), 3u * 4u);
    EXPECT_FALSE(fs::exists(folder / "subtitles" / "photo.srt"));

    // Beside the clips themselves, as players look for them; never over a clip.
    const ToolRun beside = RunLumetrak({"--srt", "-o", "card", "card"}, folder.Path());
    EXPECT_EQ(beside.status, 0) << testing::PrintToString(beside);
    EXPECT_TRUE(fs::exists(folder / "card" / "a.srt"));
    const std::string clipBytes = ReadText(folder / "card" / "a.m2ts");
    // The -o path here is the clip itself. The run is refused with status 1, and the clip's bytes
    // are compared before and after to show they were left untouched.
    const ToolRun over = RunLumetrak({"--srt", "-o", "card/a.m2ts", "card/a.m2ts"}, folder.Path());
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(over.err, "lumetrak: card/a.m2ts: no subtitles written: card/a.m2ts is the clip itself\n");
    EXPECT_EQ(ReadText(folder / "card" / "a.m2ts"), clipBytes);
}

// A clip remuxed into bare 188-byte packets is found in the folder walk and gives the subtitles
// of the camcorder's file it came from; one cut short says which packets it lost.
TEST(TheCommandOnRemuxedStreams, readsBarePacketsAsTheCamcordersOwn)
{
    const ScratchFolder folder;
    fs::create_directories(folder / "card");
    const fs::path original = WriteClip(folder / "original.m2ts", 25.0, 3);
    const std::string bytes = ReadText(original);
    const std::vector<std::uint8_t> bare =
        fixtures::BareTransportStream(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0x0101);
    fixtures::WriteFile(folder / "card" / "remuxed.ts", bare);
    // Seven bytes lost behind the 40th packet, inside the first I picture.
    std::vector<std::uint8_t> cut = bare;
    // The cut starts 188*40 = 7520 bytes in. Every later packet then begins seven bytes early, off
    // the 188-byte grid the reader expects.
    cut.erase(cut.begin() + 188 * 40, cut.begin() + 188 * 40 + 7);
    fixtures::WriteFile(folder / "cut.ts", cut);

    // The camcorder file's subtitles go to standard output and serve as the reference the remuxed
    // copy must equal byte for byte.
    const ToolRun camcorders = RunLumetrak({"--srt", "original.m2ts"}, folder.Path());
    const ToolRun remuxed = RunLumetrak({"--srt", "-r", "-o", "subtitles", "card"}, folder.Path());
    EXPECT_EQ(remuxed.status, 0) << testing::PrintToString(remuxed);
    // The .ts file inside card is found by the recursive walk, and its subtitles are written under
    // subtitles with the same base name.
    EXPECT_EQ(ReadText(folder / "subtitles" / "remuxed.srt"), camcorders.out);
    EXPECT_EQ(Lines(camcorders.out).size(), 3u * 4u);

    const ToolRun cutRun = RunLumetrak({"cut.ts"}, folder.Path());
    EXPECT_EQ(cutRun.status, 1);
    EXPECT_EQ(cutRun.err, "lumetrak: cut.ts: not a recognised clip: no sync byte where a 188-byte transport packet should begin\n");
}

// --- Progress -------------------------------------------------------------------------------

// Runs lumetrak with its standard error on a pseudo-terminal and its standard output in a file:
// what the terminal received, and the output.
struct TerminalRun {
    // Every byte the child wrote to its standard error, as read from the terminal's master side.
    std::string terminal;
    std::string out;
    // Stays -1 if no terminal could be opened, if the child was ended by a signal, or if it did
    // not exit normally.
    int status = -1;
};

TerminalRun RunOnTerminal(const std::vector<std::string>& arguments, const fs::path& workingFolder)
{
    TerminalRun run;
    // grantpt and unlockpt must succeed before the slave side can be opened. O_NOCTTY keeps the
    // terminal from becoming the test process's controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return run;
    // The slave's name is copied into a string before the fork, so the child uses a copy of its
    // own.
    const std::string slaveName = ptsname(master);
    const fs::path outFile = workingFolder / "stdout.txt";
    const pid_t child = fork();
    if (child == 0) {
        // In the child, standard error becomes the terminal while standard output goes to a file.
        // The tool thus sees a terminal only on the stream where progress belongs.
        const int slave = open(slaveName.c_str(), O_RDWR);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (slave < 0 || out < 0 || chdir(workingFolder.c_str()) != 0)
            _exit(127);
        dup2(slave, STDERR_FILENO);
        dup2(out, STDOUT_FILENO);
        // execv takes non-const pointers. The strings live in the child's own memory until execv
        // replaces it, and the list ends with a null entry.
        std::vector<char*> argv{const_cast<char*>(LUMETRAK_CLI)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(LUMETRAK_CLI, argv.data());
        _exit(127);
    }
    // Read until the child has gone and the terminal has nothing more to give.
    char buffer[4096];
    // The loop reads until read returns zero or an error, which happens once no process holds the
    // slave side open. Reading before waitpid keeps the child from blocking on a full terminal
    // buffer.
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        run.terminal.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    // Only a normal exit yields a status; a signal leaves -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outFile);
    // The output file is removed after it is read, so the working folder holds only what the test
    // itself wrote.
    fs::remove(outFile);
    return run;
}

TEST(TheCommandsProgress, showsALineOnATerminalForManyFilesAndWipesIt)
{
    const ScratchFolder folder;
    fs::create_directory(folder / "stills");
    // The sixty names run from still_100 to still_159, so name order and number order agree.
    for (int i = 0; i < 60; ++i)
        WriteStill(folder / "stills" / ("still_" + std::to_string(100 + i) + ".jpg"));
    const TerminalRun onTerminal = RunOnTerminal({"stills"}, folder.Path());
    EXPECT_EQ(onTerminal.status, 0);
    // A prefix test: the terminal's first bytes must be a carriage return and the counter for file
    // 1 of 60.
    EXPECT_EQ(onTerminal.terminal.rfind("\rlumetrak: file 1 of 60", 0), 0u) << onTerminal.terminal;
    // Wiped at the end: the last thing written is blanks over the line, the cursor back at its start.
    const std::size_t lastLine = onTerminal.terminal.rfind("lumetrak: file ");
    ASSERT_NE(lastLine, std::string::npos);
    // Takes the text after the first carriage return that follows the last progress text. It must
    // be a carriage return, at least one blank and a closing carriage return, with nothing else.
    const std::string wiped = onTerminal.terminal.substr(onTerminal.terminal.find('\r', lastLine) + 1);
    EXPECT_TRUE(wiped.size() >= 3 && wiped.front() == '\r' && wiped.back() == '\r' &&
                wiped.find_first_not_of(' ', 1) == wiped.size() - 1)
        << testing::PrintToString(wiped);

    // With standard error redirected instead of on a terminal, no progress is written. Standard
    // output must match the terminal run byte for byte.
    const ToolRun redirected = RunLumetrak({"stills"}, folder.Path());
    EXPECT_EQ(redirected.status, 0);
    EXPECT_EQ(redirected.err, "");
    EXPECT_EQ(onTerminal.out, redirected.out);
}

TEST(TheCommandsProgress, showsNoLineForAFewFilesOnATerminal)
{
    const ScratchFolder folder;
    WriteStill(folder / "still.jpg");
    // A single file is too few for a progress line, so the terminal must receive nothing at all.
    const TerminalRun onTerminal = RunOnTerminal({"--frames", "0:3", "still.jpg"}, folder.Path());
    EXPECT_EQ(onTerminal.status, 0);
    EXPECT_EQ(onTerminal.terminal, "");
}

// --- Damaged and unusual files, and texts that would forge output ---------------------------

TEST(TheCommandOnUnusualFiles, namesTheRealReasonEachIsRefused)
{
    const ScratchFolder folder;
    // A JPEG whose first segment is a quantisation table, or Photoshop's APP13, as editors write them.
    std::string quantisationFirst("\xFF\xD8\xFF\xDB\x00\x43\x00", 7);
    quantisationFirst += std::string(64, '\x10') + std::string("\xFF\xD9", 2);
    WriteText(folder / "edited.jpg", quantisationFirst);
    std::string photoshopFirst("\xFF\xD8\xFF\xED\x00\x10Photoshop 3.0\x00", 20);
    WriteText(folder / "photoshop.jpg", photoshopFirst + std::string("\xFF\xD9", 2));
    // A one-byte and a three-byte file are both below the 4-byte minimum, whatever their bytes
    // are.
    WriteText(folder / "one.m2ts", "G");
    WriteText(folder / "three.m2ts", std::string("\x47\x40\x00", 3));
    // Transport packets, but only tables and audio: no packet on the video PID.
    fixtures::ClipDescription audioOnly;
    // The clip holds 40 packets, none of them on the video PID.
    audioOnly.leadingPackets = 40;
    fixtures::WriteFile(folder / "audio_only.m2ts", fixtures::BuildTransportStream(audioOnly));
    struct Case {
        std::string file;
        std::string message;
    };
    std::vector<Case> cases = {
        {"edited.jpg", "not a recognised still: a JPEG file without an Exif block holding a recording date"},
        {"photoshop.jpg", "not a recognised still: a JPEG file without an Exif block holding a recording date"},
        {"one.m2ts", "not a recognised clip: the file is too short to be a clip (fewer than 4 bytes)"},
        {"three.m2ts", "not a recognised clip: the file is too short to be a clip (fewer than 4 bytes)"},
        {"audio_only.m2ts", "not a recognised clip: a transport stream without a video stream (no packet on the video PID)"},
    };
    // Given as an absolute path, so it is read from anywhere. The case is added only where this
    // /proc file exists.
    if (fs::exists("/proc/self/status"))
        cases.push_back({"/proc/self/status", "not a recognised clip: the file tells no size, as the files in /proc do, "
                                              "so it is no clip file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ToolRun run = RunLumetrak({c.file}, folder.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        // Each refusal exits 1 with no output, and gives exactly one message line naming the file
        // as it was given.
        EXPECT_EQ(run.err, "lumetrak: " + c.file + ": " + c.message + "\n");
    }
}

TEST(TheCommandOnForgingTexts, printsOneLinePerFieldWithControlCharactersEscaped)
{
    const ScratchFolder folder;
    // The model holds a newline followed by text in the shape of another field's line, plus escape
    // and bell characters. Printed raw, it would add a line to the output.
    const std::string model = "DSC\nGPS:       N0 0' 0.00\"\x1B[2J\x1B]0;owned\a";
    WriteStill(folder / "forged.jpg", model);
    const ToolRun run = RunLumetrak({"forged.jpg"}, folder.Path());
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run);
    // One file prints no header, so the first label is Date. Exactly four labels show that the
    // newline in the model did not start a new line.
    EXPECT_EQ(Labels(Lines(run.out)), (std::vector<std::string>{"Date:", "Settings:", "Exposure:", "Camera:"}));
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
    EXPECT_NE(run.out.find("Camera:    DSC\\nGPS:       N0 0' 0.00\"\\u001b[2J\\u001b]0;owned\\u0007"),
              std::string::npos)
        << run.out;

    // JSON shows the line as the dialog does, and the model as the file has it among the values.
    const ToolRun asJson = RunLumetrak({"--json", "forged.jpg"}, folder.Path());
    const auto objects = JsonLines(asJson.out);
    ASSERT_EQ(objects.size(), 1u) << asJson.out;
    // The camera text is escaped as in the printed line. Among the values, the model keeps its raw
    // characters, which JSON's own encoding carries intact.
    EXPECT_EQ(objects[0]["camera"].get<std::string>().rfind("DSC\\nGPS:       N0 0' 0.00\"\\u001b[2J", 0), 0u) << asJson.out;
    EXPECT_EQ(objects[0]["values"]["model"], model) << asJson.out;
}

}  // namespace
}  // namespace lumetrak
