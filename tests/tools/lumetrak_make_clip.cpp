// Writes a demo camcorder clip: 10 s of 25p video in GOPs of 12 (IBBP) with Sony-like recording
// data in every I and P picture, the clock starting at 2026-12-12 10:30:00.
#include "tests/fixtures/TransportStreamBuilder.h"

#include <exception>
#include <iostream>

namespace {

using namespace lumetrak::fixtures;

constexpr int kFrames = 250;
constexpr int kFramesPerSecond = 25;

std::vector<RecordingEntry> DemoEntries(int displayIndex)
{
    const int elapsed = displayIndex / kFramesPerSecond;
    SonyLikeValues values;
    values.yearBcd = 0x2026;
    values.monthBcd = 0x12;
    values.dayBcd = 0x12;
    values.hourBcd = 0x10;
    values.minuteBcd = 0x30;
    values.secondBcd = 0x00;
    AdvanceSeconds(values, elapsed);
    values.model = "HDR-CX550VE";
    SonyLikeGps gps;
    gps.utcTime = {9, 30, static_cast<std::uint8_t>(elapsed)};  // local time is UTC+1 (time-zone code 0x02)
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: lumetrak-make-clip OUT.m2ts\n";
        return 2;
    }
    try {
        WriteFile(argv[1], BuildTransportStream(DemoClip()));
    } catch (const std::exception& error) {
        std::cerr << "lumetrak-make-clip: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
