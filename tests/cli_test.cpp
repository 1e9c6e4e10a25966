// The lumetrak command as a user meets it: run as a separate program on real and built clips,
// judged by what it prints on standard output and standard error and by how it exits.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "fixtures/ExifBuilder.h"
#include "fixtures/ScratchFolder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "fixtures/XavcBuilder.h"

namespace lumetrak {
namespace {

namespace fs = std::filesystem;
using namespace command_run;
using fixtures::CamcorderClip;
using fixtures::CamcorderClipOptions;
using fixtures::SonyLikeValues;

// The samples folder is fixed when the test binary is built. The tests on real samples skip
// themselves when this path is not a directory, so a checkout without the samples still passes the
// built-clip tests.
const fs::path kSamples = LUMETRAK_SAMPLES_DIR;

// Frame 0 of the Sony sample, and of every built clip: the fixture's entries default to the
// sample's first picture.
const std::string kSonyFrameZero =
    "Offset:    @00:00:00;00\n"
    "Date:      2014-05-03  Sat 14:22:05 \n"
    "Settings:  StyOn  WBauto  AutoExp\n"
    "Exposure:  1/1000 F2.8 +0dB 40mm\n"
    "Camera:    HDR-CX550VE    \n"
    "GPS:       N35\u00B0 39' 31.00\", E139\u00B0 44' 44.00\"  +25m\n";

// --- Real samples --------------------------------------------------------------------------

class OnTheRealSamples : public testing::Test {
protected:
    // GTEST_SKIP in SetUp stops the test before its body runs and reports it as skipped, not
    // failed.
    void SetUp() override
    {
        if (!fs::is_directory(kSamples))
            GTEST_SKIP() << "no samples folder at " << kSamples;
    }

    // Tests pass the joined path as a string, so the command sees the full path and repeats it in
    // any message it prints.
    static fs::path Sample(const std::string& name) { return kSamples / name; }
};

// Each sample runs twice, once with no option and once with --frame 0, and both runs must print
// the same golden text. This shows that frame 0 is the default. Standard error must stay empty and
// the exit status must be 0.
TEST_F(OnTheRealSamples, theCommandPrintsFrameZeroAsTheDialogShowsIt)
{
    struct Golden {
        std::string sample;
        std::string text;
    };
    // The goldens differ in shape as well as in values. The Panasonic clip prints an empty Camera
    // line and a southern, western position. M2TS.mts prints no GPS line at all, and its Settings
    // line ends with two spaces where the white-balance part is empty. Every line ends with a
    // newline, and no blank line follows a single block.
    const Golden goldens[] = {
        {"sony_25p.m2ts", kSonyFrameZero},
        {"panasonic_50p_ip.m2ts",
         "Offset:    @00:00:00;00\n"
         "Date:      2015-02-28  Sat 18:30:00 \n"
         "Settings:  StyOn  WBcloD  ManuExp(-1)\n"
         "Exposure:  1/500 F3.5 +6dB 35mm\n"
         "Camera:    \n"
         "GPS:       S33\u00B0 51' 24.00\", W70\u00B0 38' 54.00\"  +571m\n"},
        // One I picture and no P picture; the recording data is the second message of its SEI.
        {"M2TS.mts",
         "Offset:    @00:00:00;00\n"
         "Date:      2008-12-31  Wed 23:16:24 \n"
         "Settings:  StyOff WBunkn  \n"
         "Exposure:  1/25 F2.4 +9dB \n"
         "Camera:    \n"},
    };
    for (const Golden& golden : goldens) {
        SCOPED_TRACE(golden.sample);
        // The braced pair is an initializer_list of two argument vectors. Its temporaries live
        // until the inner loop ends.
        for (const auto& arguments : {std::vector<std::string>{Sample(golden.sample).string()},
                                      std::vector<std::string>{"--frame", "0", Sample(golden.sample).string()}}) {
            const ToolRun run = RunLumetrak(arguments);
            // On a wrong status, the message prints the whole captured run, so stdout and stderr
            // show up in the failure.
            EXPECT_EQ(run.status, 0) << testing::PrintToString(run);
            EXPECT_EQ(run.out, golden.text);
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST_F(OnTheRealSamples, theJsonFormOfFrameZeroIsOneLineWithEveryKey)
{
    // The second argument lets the bare file name resolve against the samples folder. The "file"
    // key then repeats the name exactly as it was typed, not an absolute path.
    const ToolRun run = RunLumetrak({"--json", "sony_25p.m2ts"}, kSamples);
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run);
    // The text keys copy the dialog lines verbatim, trailing spaces included. The quote marks of
    // the GPS seconds are escaped as \". "values" carries parsed data: a UTC offset that the text
    // form never shows, null for the ISO that is not recorded, and latitude and longitude as
    // decimal degrees rather than degree-minute-second text.
    EXPECT_EQ(run.out,
              "{\"file\": \"sony_25p.m2ts\", \"frame\": 0, \"offset\": \"@00:00:00;00\", "
              "\"date\": \"2014-05-03  Sat 14:22:05 \", \"settings\": \"StyOn  WBauto  AutoExp\", "
              "\"exposure\": \"1/1000 F2.8 +0dB 40mm\", \"camera\": \"HDR-CX550VE    \", "
              "\"gps\": \"N35\u00B0 39' 31.00\\\", E139\u00B0 44' 44.00\\\"  +25m\", "
              "\"values\": {\"recorded\": \"2014-05-03T14:22:05\", \"utc_offset\": \"+01:00\", \"exposure_time\": \"1/1000\", "
              "\"f_number\": 2.8, \"gain_db\": 0, \"iso\": null, \"focal_length_mm\": 40, \"white_balance\": \"auto\", "
              "\"stabiliser\": true, \"model\": \"HDR-CX550VE\", \"latitude\": 35.65858055555555, "
              "\"longitude\": 139.74543333333332, \"altitude_m\": 25}}\n");
    EXPECT_EQ(run.err, "");
}

// A frame past the end exits with 1, prints nothing on stdout, and writes one line naming the
// clip, the asked frame and the clip's last frame.
TEST_F(OnTheRealSamples, aFrameAfterTheLastIsRefusedWithTheClipsLastFrame)
{
    struct Case {
        std::string sample;
        std::vector<std::string> rate;  // none: the stream's own
        std::string beyond;
        std::string lastFrame;
    };
    // The last frame depends on the counting rate. The Sony sample's 100 pictures at 25p last 4 s,
    // so at --rate 50 they make 200 frames, the last being 199. A far-off frame such as 100000
    // still names 99.
    const Case cases[] = {
        {"sony_25p.m2ts", {}, "100", "99"},
        {"panasonic_50p_ip.m2ts", {}, "100", "99"},
        {"sony_25p.m2ts", {"--rate", "50"}, "200", "199"},  // 100 pictures of 25p last 4 s
        {"sony_25p.m2ts", {}, "100000", "99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample + " frame " + c.beyond);
        const std::string clip = Sample(c.sample).string();
        // The rate options go first, then --frame and the clip path, so each case runs as one
        // command line.
        std::vector<std::string> arguments = c.rate;
        arguments.insert(arguments.end(), {"--frame", c.beyond, clip});
        const ToolRun run = RunLumetrak(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "lumetrak: " + clip + ": frame " + c.beyond +
                               " is beyond the end of the clip (its last frame is " + c.lastFrame + ")\n");
    }
}

// --- Built clips ---------------------------------------------------------------------------

constexpr int kFrames = 250;

// The defaults give a frame-coded 25p clip with 2 B pictures and 12-picture GOPs that carries GPS.
// Tests override single fields with designated initializers, for example {.withGps = false}.
struct ClipShape {
    double framesPerSecond = 25.0;
    bool fieldCoded = false;
    int bPictures = 2;
    int gopLength = 12;
    bool withGps = true;
};

// kFrames frames of a camcorder clip whose clock starts at the Sony sample's
// first picture and runs with the pictures.
CamcorderClipOptions CamcorderOptions(const ClipShape& shape)
{
    // Each built clip gets kFrames pictures (fields when field-coded) whose camera data follows
    // the Sony sample's clock from its first picture.
    CamcorderClipOptions options;
    options.frames = kFrames;
    options.framesPerSecond = shape.framesPerSecond;
    options.fieldCoded = shape.fieldCoded;
    options.bPictures = shape.bPictures;
    options.gopLength = shape.gopLength;
    // The reader passes over 25 to 150 packets after a picture it does not want; pictures of
    // the size cameras write keep it from passing over whole GOPs.
    options.packetsPerPicture = 60;
    options.iPictureSizeFactor = 3;
    // Field-coded clips carry two pictures per frame, so the clock must count pictures at twice
    // the frame rate. For a 25-frame field-coded clip that is 50 pictures a second, and display
    // index 75 falls at 1.5 s.
    const double picturesPerSecond = shape.fieldCoded ? 2.0 * shape.framesPerSecond : shape.framesPerSecond;
    // The lambda captures the rate and the GPS flag by value, because it outlives this function
    // inside the returned options. It builds the camera entries for each picture from its display
    // index.
    options.entries = [picturesPerSecond, withGps = shape.withGps](int displayIndex) {
        SonyLikeValues values;
        // The cast truncates, so the recorded clock moves in whole seconds. At 25 pictures/s,
        // index 49 gives 1.96 s and stays at 0 s advanced, while index 50 advances by 1 s.
        fixtures::AdvanceSeconds(values, static_cast<int>(displayIndex / picturesPerSecond));
        if (!withGps)
            values.gps.reset();
        return fixtures::SonyLikeEntries(values);
    };
    return options;
}

// Building and writing happen in one step, and the path comes back so a test can create a clip and
// name it in a single line.
fs::path WriteClip(const fs::path& path, const ClipShape& shape = {})
{
    fixtures::WriteFile(path, fixtures::BuildTransportStream(CamcorderClip(CamcorderOptions(shape))));
    return path;
}

// This gathers what follows each "Offset:" label in the order printed, so a test can check which
// frames a run printed without comparing whole blocks.
std::vector<std::string> OffsetsOf(const std::string& out)
{
    std::vector<std::string> offsets;
    for (const std::string& line : Lines(out)) {
        // rfind with position 0 is a starts-with test. The label "Offset:" plus four spaces is 11
        // characters, so substr(11) keeps only the offset, e.g. "@00:00:02;00".
        if (line.rfind("Offset:    ", 0) == 0)
            offsets.push_back(line.substr(11));
    }
    return offsets;
}

// Each test gets its own scratch folder, so clips written under the same name in different tests
// do not meet.
class OnBuiltClips : public testing::Test {
protected:
    ScratchFolder folder;
};

// The range 0:100:50 picks frames 0, 50 and 100. At 25 frames a second these fall at 0, 2 and 4 s.
TEST_F(OnBuiltClips, aFrameRangePrintsOneBlockPerFrameWithABlankLineBetween)
{
    const fs::path clip = WriteClip(folder / "clip.m2ts");
    const ToolRun run = RunLumetrak({"--frames", "0:100:50", clip.string()});
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run);
    EXPECT_EQ(run.err, "");
    const auto blocks = Blocks(run.out);
    ASSERT_EQ(blocks.size(), 3u) << run.out;
    const std::vector<std::string> labels{"Offset:", "Date:", "Settings:", "Exposure:", "Camera:", "GPS:"};
    for (const auto& block : blocks)
        EXPECT_EQ(Labels(block), labels);
    // Frame 0 of a built clip must match the Sony golden byte for byte, and the extra character
    // compared is the newline of the blank line that separates it from the next block.
    EXPECT_EQ(run.out.substr(0, kSonyFrameZero.size() + 1), kSonyFrameZero + "\n");
    EXPECT_EQ(OffsetsOf(run.out), (std::vector<std::string>{"@00:00:00;00", "@00:00:02;00", "@00:00:04;00"}));
    // The output ends with exactly one newline: the last block is not followed by a blank line.
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_NE(run.out.substr(run.out.size() - 2), "\n\n") << "no blank line after the last block";
}

TEST_F(OnBuiltClips, aRangeStepsFromTheFirstFrameAndStopsAtOrBeforeTheLast)
{
    const fs::path clip = WriteClip(folder / "clip.m2ts");
    struct Case {
        std::string range;
        std::vector<std::string> offsets;
    };
    // Both ends of a range are included, and the step defaults to 1. "24:100:37" gives 24, 61 and
    // 98, and stops because 135 exceeds 100. At 25 fps those are @00:00:00;24, 2 s plus 11 frames
    // and 3 s plus 23 frames. "240:249:9" gives 240 (9 s + 15) and 249 (9 s + 24).
    const Case cases[] = {
        {"3:3", {"@00:00:00;03"}},
        {"0:2", {"@00:00:00;00", "@00:00:00;01", "@00:00:00;02"}},
        {"24:100:37", {"@00:00:00;24", "@00:00:02;11", "@00:00:03;23"}},
        {"240:249:9", {"@00:00:09;15", "@00:00:09;24"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const ToolRun run = RunLumetrak({"--frames", c.range, clip.string()});
        EXPECT_EQ(run.status, 0) << testing::PrintToString(run);
        EXPECT_EQ(OffsetsOf(run.out), c.offsets);
        const ToolRun json = RunLumetrak({"--json", "--frames", c.range, clip.string()});
        EXPECT_EQ(json.status, 0) << testing::PrintToString(json);
        EXPECT_EQ(Lines(json.out).size(), c.offsets.size()) << json.out;
    }
}

TEST_F(OnBuiltClips, theRateOptionTurnsFrameNumbersIntoOtherOffsets)
{
    const fs::path clip = WriteClip(folder / "clip.m2ts");
    struct Case {
        std::string rate;
        std::string frames;
        std::vector<std::string> offsets;
    };
    // --rate changes only how frame numbers map to time, not which clip is read. At 50 frames/s,
    // frame 100 lies at 2 s, and frame 49 is still within the first second, so it shows as ;49. At
    // 29.97 fps, frame 60 lands on 2 s.
    const Case cases[] = {
        {"25", "0:100:50", {"@00:00:00;00", "@00:00:02;00", "@00:00:04;00"}},
        {"50", "0:100:50", {"@00:00:00;00", "@00:00:01;00", "@00:00:02;00"}},
        {"50", "49:49", {"@00:00:00;49"}},
        // 30 frames at 29.97 frame/s take 1.001 s: a whole second, no frame left over.
        {"30000/1001", "29:30", {"@00:00:00;29", "@00:00:01;00"}},
        {"29.97", "60:60", {"@00:00:02;00"}},
        {"24000/1001", "23:24", {"@00:00:00;23", "@00:00:01;00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("--rate " + c.rate + " --frames " + c.frames);
        const ToolRun run = RunLumetrak({"--rate", c.rate, "--frames", c.frames, clip.string()});
        EXPECT_EQ(run.status, 0) << testing::PrintToString(run);
        EXPECT_EQ(OffsetsOf(run.out), c.offsets);
    }
}

TEST_F(OnBuiltClips, withoutARateTheClipIsCountedInItsOwnFrames)
{
    struct Case {
        std::string name;
        ClipShape shape;
        std::string offsetOfFrame30;
    };
    // Frame 30 at 25 frames/s is 1 s plus 5 frames. At 50p it is 30 frames into the first second,
    // whether or not B pictures reorder the stream. The field-coded clip counts frames rather than
    // fields, so it matches the 25p clip.
    const Case cases[] = {
        {"a 25p clip", {.framesPerSecond = 25}, "@00:00:01;05"},
        {"a 50p clip of I and P pictures", {.framesPerSecond = 50, .bPictures = 0, .gopLength = 24}, "@00:00:00;30"},
        {"a 50p clip with B pictures", {.framesPerSecond = 50, .gopLength = 24}, "@00:00:00;30"},
        // Fields 20 ms apart, two to a frame: still 25 frames a second.
        {"a field-coded 25-frame clip", {.framesPerSecond = 25, .fieldCoded = true}, "@00:00:01;05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes to the same clip.m2ts, replacing the previous shape's file before the
        // runs.
        const fs::path clip = WriteClip(folder / "clip.m2ts", c.shape);
        const ToolRun run = RunLumetrak({"--frame", "30", clip.string()});
        EXPECT_EQ(run.status, 0) << testing::PrintToString(run);
        EXPECT_EQ(OffsetsOf(run.out), std::vector<std::string>{c.offsetOfFrame30});

        // The clip holds kFrames frames at its own rate, whatever its pictures are.
        const std::string last = std::to_string(kFrames - 1);
        // Frame kFrames is the first frame past the end. The error message must name kFrames - 1
        // as the last frame, for every shape of clip.
        const std::string beyond = std::to_string(kFrames);
        EXPECT_EQ(RunLumetrak({"--frame", last, clip.string()}).status, 0);
        const ToolRun past = RunLumetrak({"--frame", beyond, clip.string()});
        EXPECT_EQ(past.status, 1);
        EXPECT_EQ(past.err, "lumetrak: " + clip.string() + ": frame " + beyond +
                                " is beyond the end of the clip (its last frame is " + last + ")\n");
    }
}

// Dropping GPS removes the whole GPS line from every block, not just its value.
TEST_F(OnBuiltClips, aClipWithoutGpsShowsNoGpsLineAndJsonSaysNull)
{
    const fs::path clip = WriteClip(folder / "no_gps.m2ts", {.withGps = false});
    const ToolRun run = RunLumetrak({"--frames", "0:100:50", clip.string()});
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run);
    for (const auto& block : Blocks(run.out))
        EXPECT_EQ(Labels(block), (std::vector<std::string>{"Offset:", "Date:", "Settings:", "Exposure:", "Camera:"}));
    // The word GPS must not appear anywhere in the output, including as an empty line or a label.
    EXPECT_EQ(run.out.find("GPS"), std::string::npos) << run.out;

    // The JSON keeps the "gps" key, with null, and sets latitude, longitude and altitude to null.
    // All other keys match the sample with GPS.
    const ToolRun json = RunLumetrak({"--json", "no_gps.m2ts"}, folder.Path());
    ASSERT_EQ(json.status, 0) << testing::PrintToString(json);
    EXPECT_EQ(json.out,
              "{\"file\": \"no_gps.m2ts\", \"frame\": 0, \"offset\": \"@00:00:00;00\", "
              "\"date\": \"2014-05-03  Sat 14:22:05 \", \"settings\": \"StyOn  WBauto  AutoExp\", "
              "\"exposure\": \"1/1000 F2.8 +0dB 40mm\", \"camera\": \"HDR-CX550VE    \", \"gps\": null, "
              "\"values\": {\"recorded\": \"2014-05-03T14:22:05\", \"utc_offset\": \"+01:00\", \"exposure_time\": \"1/1000\", "
              "\"f_number\": 2.8, \"gain_db\": 0, \"iso\": null, \"focal_length_mm\": 40, \"white_balance\": \"auto\", "
              "\"stabiliser\": true, \"model\": \"HDR-CX550VE\", \"latitude\": null, \"longitude\": null, \"altitude_m\": null}}\n");
}

TEST_F(OnBuiltClips, jsonGivesOneObjectPerFrameInOrder)
{
    const fs::path clip = WriteClip(folder / "clip.m2ts");
    const ToolRun run = RunLumetrak({"--json", "--frames", "10:130:60", clip.string()});
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    const std::string frames[] = {"10", "70", "130"};
    // Frames 10, 70 and 130 at 25 fps lie at 0 s + 10, 2 s + 20 and 5 s + 5.
    const std::string offsets[] = {"@00:00:00;10", "@00:00:02;20", "@00:00:05;05"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string head = "{\"file\": \"" + clip.string() + "\", \"frame\": " + frames[i] + ", \"offset\": \"" +
                                 offsets[i] + "\", \"date\": \"2014-05-03  Sat 14:22:";
        // The prefix stops at the minutes of the date, because the recorded second moves with the
        // frame. Frame 130 falls 5 s in, at 14:22:10. The "file" key repeats the full path as
        // given.
        EXPECT_EQ(lines[i].rfind(head, 0), 0u) << lines[i];
        EXPECT_EQ(lines[i].back(), '}');
    }
}

TEST_F(OnBuiltClips, jsonWritesTheFileNameAsAValidStringWhateverItsCharacters)
{
    struct Case {
        std::string name;
        std::string inJson;
    };
    // Quotes, backslashes and tabs must be escaped in the output. Accented and CJK characters pass
    // through as UTF-8.
    const Case cases[] = {
        {"Fr\u00E9d\u00E9ric's \"best\" clip \u65E5\u672C.m2ts", "Fr\u00E9d\u00E9ric's \\\"best\\\" clip \u65E5\u672C.m2ts"},
        {"back\\slash\ttab.m2ts", "back\\\\slash\\ttab.m2ts"},
        // A byte that is not UTF-8 (Linux file names are bytes) becomes the replacement character.
        {"latin1 \xE9t\xE9.m2ts", "latin1 \uFFFDt\uFFFD.m2ts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inJson);
        WriteClip(folder / c.name);
        // The run passes the bare name from inside the folder, so the command receives the raw
        // bytes of the name unchanged.
        const ToolRun run = RunLumetrak({"--json", c.name}, folder.Path());
        EXPECT_EQ(run.status, 0) << testing::PrintToString(run);
        EXPECT_EQ(run.out.rfind("{\"file\": \"" + c.inJson + "\", \"frame\": 0, ", 0), 0u) << run.out;
    }
}

// Only pieces of the message are checked, but it must still be one line with nothing on stdout and
// exit status 1.
TEST_F(OnBuiltClips, aFrameFarBeyondTheEndIsRefusedByNumber)
{
    const fs::path clip = WriteClip(folder / "clip.m2ts");
    const ToolRun run = RunLumetrak({"--frame", "100000", clip.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find("frame 100000"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("beyond the end of the clip"), std::string::npos) << run.err;
}

TEST_F(OnBuiltClips, aRangeRunningOffTheEndEndsAtTheLastFrameAndOneStartingBeyondItIsRefused)
{
    const fs::path clip = WriteClip(folder / "clip.m2ts");
    struct Case {
        std::string range;
        std::vector<std::string> offsets;  // none: refused
    };
    // A range running past the end is cut at frame 249 rather than refused. "230:400:10" gives 230
    // and 240 (9 s + 5, 9 s + 15), because 250 is past the end. An empty end runs to the last
    // frame. "0::100" gives 0, 100 and 200, at 0, 4 and 8 s. Only a start beyond the last frame,
    // as in "250:", is refused.
    const Case cases[] = {
        {"230:400:10", {"@00:00:09;05", "@00:00:09;15"}},
        {"245:", {"@00:00:09;20", "@00:00:09;21", "@00:00:09;22", "@00:00:09;23", "@00:00:09;24"}},
        {"0::100", {"@00:00:00;00", "@00:00:04;00", "@00:00:08;00"}},
        {"249:100000", {"@00:00:09;24"}},
        {"250:", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const ToolRun run = RunLumetrak({"--frames", c.range, clip.string()});
        // Offsets are compared even for the refused range, where the expected list is empty, so a
        // refusal must print no block at all.
        EXPECT_EQ(OffsetsOf(run.out), c.offsets);
        if (c.offsets.empty()) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "lumetrak: " + clip.string() + ": frame 250 is beyond the end of the clip (its last frame is 249)\n");
        } else {
            EXPECT_EQ(run.status, 0) << testing::PrintToString(run);
            EXPECT_EQ(run.err, "");
        }
    }
}

// --- Files that are not clips --------------------------------------------------------------

TEST(TheCommandOnFilesThatAreNotClips, saysWhyOnOneLineNamingTheFile)
{
    // Each file in this folder fails in its own way: unreadable as a clip, a JPEG without usable
    // Exif, an MP4 without camera data, or an XAVC file that is cut short.
    const ScratchFolder folder;
    WriteText(folder / "empty.m2ts", "");
    WriteText(folder / "notes.txt", "Holiday 2014: the clips are on the camera, not here.\n");
    // Forty lines of about 77 characters come to over 3000 bytes, far more than a few 188-byte
    // transport packets, so the text file spans many packet-sized pieces.
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "A line of a text file that is long enough to fill several transport packets.\n";
    WriteText(folder / "long_notes.txt", longText);
    // A JFIF still: start of image, an APP0 segment, end of image. No Exif anywhere.
    WriteText(folder / "photo.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                                                "\xFF\xD9",
                                                22));
    // The JFIF bytes are written with their count, 22, because they contain zero bytes. Their APP0
    // length, 0x0010, counts the two length bytes and the 14 bytes after them. The empty folder
    // made here is the "folder without clips" case.
    fs::create_directory(folder / "clips");
    fixtures::ExifStill still;
    still.ifd0 = {fixtures::AsciiEntry(fixtures::exif::kModel, "DSC-F828"),
                  fixtures::AsciiEntry(fixtures::exif::kDateTime, "2003:12:18 13:51:33")};
    std::vector<std::uint8_t> truncated = fixtures::BuildExifStill(still);
    // A well-formed Exif still loses its second half, so its Exif block is cut off inside the
    // file.
    truncated.resize(truncated.size() / 2);
    fixtures::WriteFile(folder / "truncated.jpg", truncated);
    // The literal is split after \x00 because a following "E" would be read as another hex digit
    // of the escape. The APP1 length 0x0100 is 256: two length bytes, the six bytes of "Exif" plus
    // two zeros, and 248 more.
    std::string garbage("\xFF\xD8\xFF\xE1\x01\x00" "Exif\0\0", 12);
    // The 250 bytes after the header follow (i * 73 + 11) & 0xFF: 11, 84, 157 and so on. This is
    // more than the 248 the segment declares, so the segment lies entirely inside the file and
    // only its content is wrong.
    for (int i = 0; i < 250; ++i)
        garbage.push_back(static_cast<char>((i * 73 + 11) & 0xFF));
    WriteText(folder / "garbage.jpg", garbage);
    // An MP4 file as ffmpeg writes one: an 'ftyp' of 32 bytes, brand "isom", and no camera data.
    std::string plain("\0\0\0\x20" "ftypisom\0\0\x02\0" "isomiso2avc1mp41" "\0\0\0\x08" "free", 40);
    // The ftyp box is 0x20 = 32 bytes: size, type, major brand, a four-byte version and four
    // compatible brands. The free box is 8 bytes, and this moov box of 16 bytes holds only an
    // empty 8-byte mvhd header. The string splits keep \x20 and \x08 from swallowing the letters
    // that follow.
    plain += std::string("\0\0\0\x10" "moov" "\0\0\0\x08" "mvhd", 16);
    WriteText(folder / "phone.mp4", plain);
    std::vector<std::uint8_t> xavc = fixtures::BuildXavcClip({});
    // A complete default XAVC clip loses its last 700 bytes.
    xavc.resize(xavc.size() - 700);
    fixtures::WriteFile(folder / "cut.mp4", xavc);

    struct Case {
        std::string description;
        std::string file;
        std::string reason;
    };
    // Reasons are matched as substrings, so each can be the start of a longer explanation.
    const Case cases[] = {
        {"a missing file", "no_such_clip.m2ts", "no such file"},
        {"a folder without clips", "clips", "no clip or still in the folder"},
        {"an empty file", "empty.m2ts", "not a recognised clip: the file is empty"},
        {"a short text file", "notes.txt", "not a recognised clip"},
        {"a longer text file", "long_notes.txt", "not a recognised clip"},
        {"a JPEG without Exif", "photo.jpg", "a JPEG file without an Exif block"},
        {"a truncated JPEG", "truncated.jpg", "a JPEG file without an Exif block"},
        {"a JPEG whose Exif is garbage", "garbage.jpg", "a JPEG file without an Exif block"},
        {"an MP4 file without camera data", "phone.mp4", "an MP4 file without camera recording data"},
        {"an XAVC clip cut off in its movie box", "cut.mp4", "the XAVC file does not have the box layout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const std::string file = (folder / c.file).string();
        // The text form and the JSON form must refuse each file the same way. JSON output never
        // turns an error into a line on stdout.
        for (const auto& arguments : {std::vector<std::string>{file}, std::vector<std::string>{"--json", file}}) {
            const ToolRun run = RunLumetrak(arguments);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(IsOneLine(run.err)) << run.err;
            // Every refusal begins with the command name and the path as given, followed by a
            // colon and a space.
            EXPECT_EQ(run.err.rfind("lumetrak: " + file + ": ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        }
    }
}

// At 25 fps a 12-picture GOP lasts 0.48 s. Its 12 × 600 packets carry 184 payload bytes each
// beyond the 4-byte header of a 188-byte packet, so 10,598,400 bits every 0.48 s gives 22,080
// kbit/s.
TEST_F(OnBuiltClips, withBitrateTheCameraLineEndsWithTheGopMeasurement)
{
    // GOPs of 12 pictures of 600 video packets each: 22080 kbit/s.
    CamcorderClipOptions options = CamcorderOptions({});
    options.packetsPerPicture = 600;
    options.iPictureSizeFactor = 1;
    const fs::path stream = folder / "steady.m2ts";
    fixtures::WriteFile(stream, fixtures::BuildTransportStream(CamcorderClip(options)));
    fixtures::XavcClipDescription xavc;
    // Every XAVC video sample is 50,000 bytes, and at the 25.00 fps the clip reports that is
    // 50,000 × 8 × 25 = 10,000,000 bit/s, printed as 10'000kbps.
    xavc.videoSampleSize = [](int) { return 50000u; };
    const fs::path mp4 = folder / "xavc.mp4";
    fixtures::WriteFile(mp4, fixtures::BuildXavcClip(xavc));

    const ToolRun onStream = RunLumetrak({"--bitrate", "--frame", "0", stream.string()});
    ASSERT_EQ(onStream.status, 0) << testing::PrintToString(onStream);
    // --bitrate appends the rate with an apostrophe thousands separator, the pictures per GOP and
    // the frame rate to the Camera line, after the model's padding.
    EXPECT_NE(onStream.out.find("Camera:    HDR-CX550VE    22'080kbps 12f/GOP  25.00fps\n"), std::string::npos)
        << onStream.out;
    const ToolRun onXavc = RunLumetrak({"--bitrate", "--frames", "0:24:12", mp4.string()});
    ASSERT_EQ(onXavc.status, 0) << testing::PrintToString(onXavc);
    EXPECT_EQ(Blocks(onXavc.out).size(), 3u);
    // Each of the three blocks printed for frames 0, 12 and 24 carries the measurement; the search
    // only requires one of them to match.
    EXPECT_NE(onXavc.out.find("Camera:    PXW-Z90    10'000kbps 12f/GOP  25.00fps\n"), std::string::npos) << onXavc.out;
    // Without --bitrate, the Camera line stops after the model and its four padding spaces.
    const ToolRun without = RunLumetrak({"--frame", "0", mp4.string()});
    EXPECT_NE(without.out.find("Camera:    PXW-Z90    \n"), std::string::npos) << without.out;
}

TEST_F(OnBuiltClips, anXavcClipIsCountedInItsVideoTracksFramesAndEndsWithItsLastFrame)
{
    fixtures::XavcClipDescription xavc;
    xavc.frames = 120;
    // Samples 1001 ticks long on a 60000 timescale make about 59.94 frames a second. Frame 60
    // shows as @00:00:01;00 and frame 119 as @00:00:01;59. The 120 samples give a last frame of
    // 119.
    xavc.timescale = 60000;
    xavc.sampleDelta = 1001;
    const fs::path mp4 = folder / "xavc.mp4";
    fixtures::WriteFile(mp4, fixtures::BuildXavcClip(xavc));
    const ToolRun run = RunLumetrak({"--frames", "60:119:59", mp4.string()});
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run);
    EXPECT_EQ(OffsetsOf(run.out), (std::vector<std::string>{"@00:00:01;00", "@00:00:01;59"}));
    const ToolRun beyond = RunLumetrak({"--frame", "120", mp4.string()});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_NE(beyond.err.find("frame 120 is beyond the end of the clip (its last frame is 119)"), std::string::npos)
        << beyond.err;
}

// --- The command line ----------------------------------------------------------------------

TEST(TheCommandLine, badUsageEndsWithStatusTwoAndAHint)
{
    // Usage errors exit with 2, separate from the 1 used for files that cannot be read. They print
    // nothing on stdout and end with a hint to run lumetrak --help.
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Messages are found as substrings, so "-o goes with --srt" is also satisfied by the longer
    // "-o goes with --srt and --gpx". An option given last with no value is refused just like a
    // bad value. "1e999" overflows a double and is refused as a time.
    const Case cases[] = {
        {{}, "no FILE or FOLDER given"},
        {{"--json"}, "no FILE or FOLDER given"},
        {{"--bogus", "clip.m2ts"}, "unknown option --bogus"},
        {{"-x", "clip.m2ts"}, "unknown option -x"},
        {{"--frame", "abc", "clip.m2ts"}, "--frame needs a frame number"},
        {{"--frame", "-1", "clip.m2ts"}, "--frame needs a frame number"},
        {{"--frame", "1.5", "clip.m2ts"}, "--frame needs a frame number"},
        {{"--frame", "99999999999", "clip.m2ts"}, "--frame needs a frame number"},
        {{"clip.m2ts", "--frame"}, "--frame needs a frame number"},
        {{"--frames", "5:2", "clip.m2ts"}, "--frames needs A:B"},
        {{"--frames", "5", "clip.m2ts"}, "--frames needs A:B"},
        {{"--frames", "0:9:0", "clip.m2ts"}, "--frames needs A:B"},
        {{"--frames", "0:9:1:2", "clip.m2ts"}, "--frames needs A:B"},
        {{"--rate", "0", "clip.m2ts"}, "--rate needs a positive frame rate"},
        {{"--rate", "-25", "clip.m2ts"}, "--rate needs a positive frame rate"},
        {{"--rate", "1/0", "clip.m2ts"}, "--rate needs a positive frame rate"},
        {{"--rate", "fast", "clip.m2ts"}, "--rate needs a positive frame rate"},
        {{"--rate", "inf", "clip.m2ts"}, "--rate needs a positive frame rate"},
        {{"--frames", "-1:", "clip.m2ts"}, "--frames needs A:B"},
        {{"--json=yes", "clip.m2ts"}, "--json takes no value"},
        {{"--time", "soon", "clip.m2ts"}, "--time needs a time"},
        {{"--time", "-3", "clip.m2ts"}, "--time needs a time"},
        {{"--time", "00:61:00", "clip.m2ts"}, "--time needs a time"},
        {{"--time", "00:00:01.5;03", "clip.m2ts"}, "--time needs a time"},
        {{"--time", "01:00;03", "clip.m2ts"}, "--time needs a time"},
        {{"--from", "clip.m2ts"}, "--from needs a time"},
        {{"--to", "1e999", "clip.m2ts"}, "--to needs a time"},
        {{"--every", "0", "clip.m2ts"}, "--every needs a positive duration"},
        {{"--every", "00:00:01;00", "clip.m2ts"}, "--every needs a positive duration"},
        {{"--frame", "3", "--time", "2", "clip.m2ts"}, "--time cannot be combined with --frame"},
        {{"--from", "1", "--frames", "0:9", "clip.m2ts"}, "--frames cannot be combined with --from"},
        {{"--json", "--srt", "clip.m2ts"}, "--json and --srt exclude each other"},
        {{"--srt", "--every", "2", "clip.m2ts"}, "--srt covers the whole clip"},
        {{"--srt-lines", "date", "clip.m2ts"}, "--srt-lines goes with --srt"},
        {{"--srt", "--srt-lines", "date,weather", "clip.m2ts"}, "--srt-lines needs names from date"},
        {{"--srt", "--srt-lines", "", "clip.m2ts"}, "--srt-lines needs names from date"},
        {{"-o", "out.srt", "clip.m2ts"}, "-o goes with --srt"},
        {{"--csv", "-o", "table.csv", "clip.m2ts"}, "-o goes with --srt and --gpx"},
        {{"--csv", "--gpx", "clip.m2ts"}, "--csv and --gpx exclude each other"},
        {{"--gpx", "--json", "clip.m2ts"}, "--gpx and --json exclude each other"},
        {{"--gpx", "--frame", "3", "clip.m2ts"}, "--gpx covers every picture of the clip"},
        {{"--gpx", "--scan", "clip.m2ts"}, "--gpx covers every picture of the clip"},
        {{"--gpx", "--from", "1", "--to", "2", "clip.m2ts"}, "--gpx takes --from and --to only with --every"},
        {{"--gpx", "--bitrate", "clip.m2ts"}, "--gpx writes positions: it takes no --bitrate"},
        {{"--srt", "-o"}, "-o needs the name of a file or a folder"},
        {{"--srt", "a.m2ts", "b.m2ts"}, "--srt for several files or a folder needs -o FOLDER"},
        {{"--frame-size", "1920", "clip.m2ts"}, "--frame-size needs WIDTHxHEIGHT"},
        {{"--frame-size", "0x1080", "clip.m2ts"}, "--frame-size needs WIDTHxHEIGHT"},
        {{"--frame-size", "1920x-1", "clip.m2ts"}, "--frame-size needs WIDTHxHEIGHT"},
    };
    // None of these runs need clip.m2ts to exist: each is refused for its arguments alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ToolRun run = RunLumetrak(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("lumetrak: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("lumetrak --help"), std::string::npos) << run.err;
    }
}

TEST(TheCommandLine, helpExplainsEveryOption)
{
    const ToolRun run = RunLumetrak({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: lumetrak", 0), 0u) << run.out;
    // "--srt " carries a trailing space so that it cannot match inside "--srt-lines". The help
    // must also hold an "Examples:" section.
    for (const char* option : {"FILE|FOLDER...", "--recursive", "--frame N", "--frames A:B[:STEP]", "--time T",
                               "--from T1", "--to T2", "--every T", "--rate R", "--bitrate", "--frame-size WxH",
                               "--json", "--csv", "--srt ", "--srt-lines LIST", "--gpx", "--output PATH", "--help", "--version",
                               "Examples:"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

TEST(TheCommandLine, versionPrintsTheNameAndANumber)
{
    const ToolRun run = RunLumetrak({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The version is the command name followed by two or three dot-separated numbers and one
    // newline, nothing more.
    EXPECT_TRUE(std::regex_match(run.out, std::regex("lumetrak [0-9]+\\.[0-9]+(\\.[0-9]+)?\n"))) << run.out;
}

// --- The clip is only read ------------------------------------------------------------------

TEST(TheCommand, neverWritesToTheClipAndReadsAReadOnlyOne)
{
    // The clip is made read-only before the runs. Its bytes and modification time are recorded,
    // and the file is compared against them after each run, including the one that fails.
    const ScratchFolder folder;
    const fs::path clip = WriteClip(folder / "clip.m2ts");
    fs::permissions(clip, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string bytes = ReadText(clip);
    const auto modified = fs::last_write_time(clip);

    struct Run {
        std::vector<std::string> arguments;
        int status;
    };
    // At --rate 50 the 250 pictures of the 25p clip count as 500 frames, so 400:499:33 is valid
    // and prints 400, 433, 466 and 499. Frame 100000 exits with 1 and must leave the file
    // untouched too.
    const Run runs[] = {
        {{clip.string()}, 0},
        {{"--frames", "0:249:31", clip.string()}, 0},
        {{"--json", "--rate", "50", "--frames", "400:499:33", clip.string()}, 0},
        {{"--frame", "100000", clip.string()}, 1},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(testing::PrintToString(r.arguments));
        const ToolRun run = RunLumetrak(r.arguments);
        EXPECT_EQ(run.status, r.status) << testing::PrintToString(run);
        EXPECT_EQ(ReadText(clip), bytes);
        EXPECT_EQ(fs::last_write_time(clip), modified);
    }
    // After all the runs, the read-only clip still prints the Sony golden for frame 0.
    EXPECT_EQ(RunLumetrak({clip.string()}).out, kSonyFrameZero);
    // Masking with perms::all compares only the permission bits, so the clip must still be
    // readable by all and writable by none.
    EXPECT_EQ(fs::status(clip).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace
}  // namespace lumetrak
