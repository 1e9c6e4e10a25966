// Writes a demo clip: 10 s of 25p video in GOPs of 12, the clock starting at 2026-12-12 10:31:17.
// By default a camcorder transport stream (IBBP, Sony-like recording data in every I and P
// picture); with --xavc an XAVC clip with its per-frame records.
#include "fixtures/TransportStreamBuilder.h"
#include "fixtures/XavcBuilder.h"

#include <exception>
#include <iostream>
#include <string>

namespace {

using namespace lumetrak::fixtures;

// 250 frames at 25 a second give the 10 s clip.
constexpr int kFrames = 250;
constexpr int kFramesPerSecond = 25;

std::vector<RecordingEntry> DemoEntries(int displayIndex)
{
    // Whole seconds since the first frame, so all 25 frames of a second share one recorded time.
    const int elapsed = displayIndex / kFramesPerSecond;
    SonyLikeValues values;
    values.yearBcd = 0x2026;
    values.monthBcd = 0x12;
    values.dayBcd = 0x12;
    values.hourBcd = 0x10;
    values.minuteBcd = 0x31;
    values.secondBcd = 0x17;
    AdvanceSeconds(values, elapsed);
    values.model = "HDR-CX550VE";
    SonyLikeGps gps;
    // GPS seconds are added directly rather than through AdvanceSeconds; with at most 9 s elapsed,
    // 17 + 9 = 26 stays inside the minute.
    gps.utcTime = {9, 31, static_cast<std::uint8_t>(17 + elapsed)};  // local time is UTC+1 (time-zone code 0x02)
    values.gps = gps;
    return SonyLikeEntries(values);
}

ClipDescription DemoClip()
{
    CamcorderClipOptions options;
    options.frames = kFrames;
    options.framesPerSecond = kFramesPerSecond;
    options.gopLength = 12;
    options.bPictures = 2;
    options.recordingDataAt = RecordingDataAt::IAndPPictures;
    options.packetsPerPicture = 60;
    options.iPictureSizeFactor = 3;
    options.entries = DemoEntries;
    ClipDescription clip = CamcorderClip(options);
    clip.adaptationField = true;
    clip.audioAfterPictures = true;
    clip.leadingPackets = 3;
    return clip;
}

// Two-digit binary-coded decimal: 26 becomes 0x26, that is 2·16 + 6.
std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10) * 16 + value % 10); }

XavcClipDescription DemoXavcClip()
{
    XavcClipDescription clip;
    clip.frames = kFrames;
    clip.gopLength = 12;
    clip.record = [](int frame) {
        XavcRecordValues values;
        values.layoutByte = 0xC9;
        values.exposureByte = 4;
        // The aperture value drops by 0x400 every 50 frames, that is every two seconds.
        values.apertureValue = static_cast<std::uint16_t>(0xE000 - 0x400 * (frame / 50));
        // Frame 249 gives second 17 + 9 = 26, well below 60.
        const int second = 17 + frame / kFramesPerSecond;
        values.dateTime = {0x20, 0x26, 0x12, 0x12, 0x10, 0x31, Bcd(second)};
        return values;
    };
    clip.videoSampleSize = [](int frame) { return frame % 12 == 0 ? 300000u : 100000u; };
    return clip;
}

}  // namespace

int main(int argc, char** argv)
{
    // --xavc counts only as the first of exactly two arguments; with one argument, that argument
    // is the output path.
    const bool xavc = argc == 3 && std::string(argv[1]) == "--xavc";
    if (argc != 2 && !xavc) {
        std::cerr << "usage: lumetrak-make-clip [--xavc] OUT\n";
        return 2;
    }
    try {
        const char* out = argv[argc - 1];
        WriteFile(out, xavc ? BuildXavcClip(DemoXavcClip()) : BuildTransportStream(DemoClip()));
    } catch (const std::exception& error) {
        std::cerr << "lumetrak-make-clip: " << error.what() << '\n';
        // Exit code 1 for a failed build or write, 2 for wrong usage.
        return 1;
    }
    return 0;
}
