/*
 * Writes the benchmark's clips with the test fixtures' builders and describes each one as a
 * WrittenClip. The camcorder stream copies a named camera shape and sizes itself in whole GOPs
 * from a byte target. Its pictures get recording entries whose time follows their second. The XAVC
 * clip derives each frame's sample size and record from the frame's index, and the still pads an
 * Exif block with picture bytes. Written reads the file's size, so each writer calls it last.
 */
#include "BenchClips.h"

#include <algorithm>
#include <stdexcept>

#include "core/Limits.h"
#include "fixtures/CameraShapes.h"
#include "fixtures/ExifBuilder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "fixtures/XavcBuilder.h"

namespace lumetrak::bench {

namespace {

constexpr int kFramesPerSecond = 25;
constexpr int kGop = 12;

// Packs two decimal digits with the tens in the high nibble: Bcd(47) is 4 * 16 + 7 = 0x47. It is
// meaningful only for 0 to 99.
std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10) * 16 + value % 10); }

// Throws invalid_argument when no shape has the name. The reference points into the fixtures'
// list, so a caller copies the shape before changing it.
const fixtures::CameraShape& CameraShape(const std::string& name)
{
    const auto& shapes = fixtures::CameraShapes();
    const auto shape = std::find_if(shapes.begin(), shapes.end(), [&](const fixtures::CameraShape& s) { return s.name == name; });
    if (shape == shapes.end())
        throw std::invalid_argument("no camera shape " + name);
    return *shape;
}

// file_size reads the size from disk, so this must follow the write. framesPerSecond and shape
// keep their defaults unless the caller sets them.
WrittenClip Written(const std::filesystem::path& path, std::int32_t frames)
{
    WrittenClip written;
    written.path = path;
    written.frames = frames;
    written.bytes = std::filesystem::file_size(path);
    return written;
}

// What the stream's pictures are, as the camera's encoder makes them.
std::string PicturesText(const fixtures::CameraShape& shape, const fixtures::CamcorderClipOptions& options)
{
    // Integer division rounds each size down to whole kilobytes of 1000 bytes.
    const auto kb = [](int packets) { return std::to_string(packets * static_cast<int>(limits::kPacketSize) / 1000) + " KB"; };
    return shape.name + " at " + std::to_string(static_cast<int>(shape.megabitsPerSecond)) + " Mbit/s, GOPs of " +
           std::to_string(shape.gopLength) + " frames (I B B P), I pictures of " +
           kb(options.packetsPerPicture * options.iPictureSizeFactor) + " (" + std::to_string(options.iPictureSizeFactor) +
           " times a P picture of " + kb(options.packetsPerPicture) + ")";
}

}  // namespace

WrittenClip WriteCamcorderStream(const std::filesystem::path& path, std::uint64_t approximateBytes)
{
    // The I picture of a camcorder's GOP at 24 Mbit/s: about 700 KB, the P and B fields sharing
    // the rest of its 1.44 MB.
    fixtures::CameraShape shape = CameraShape("50i fields");
    shape.iPictureSizeFactor = 13;
    constexpr double kAudioBitsPerSecond = 0.3e6;  // an audio PES of 4 packets per field
    const double bytesPerSecond = (shape.megabitsPerSecond * 1e6 + kAudioBitsPerSecond) / 8.0;
    // Seconds of video, times frames per second, divided by the GOP length and truncated. At 24
    // Mbit/s the rate is (24e6 + 0.3e6) / 8 = 3.0375e6 bytes/s, so 60 000 000 bytes is about 19.75
    // s.
    const int gops = static_cast<int>(static_cast<double>(approximateBytes) / bytesPerSecond * shape.framesPerSecond / shape.gopLength);
    // At least one GOP, so a target smaller than one GOP still gets gopLength frames.
    fixtures::CamcorderClipOptions options = fixtures::CameraShapedClip(shape, std::max(1, gops) * shape.gopLength);
    const double picturesPerSecond = shape.PicturesPerSecond();
    // Each picture's values advance by its whole seconds, so all pictures within one second carry
    // the same time.
    options.entries = [picturesPerSecond](int displayIndex) {
        fixtures::SonyLikeValues values;
        fixtures::AdvanceSeconds(values, static_cast<int>(displayIndex / picturesPerSecond));
        return fixtures::SonyLikeEntries(values);
    };
    fixtures::WriteCamcorderClip(path, options, fixtures::AddCamcorderStreams);
    WrittenClip written = Written(path, options.frames);
    written.framesPerSecond = shape.framesPerSecond;
    written.shape = PicturesText(shape, options);
    return written;
}

WrittenClip WriteLongXavcClip(const std::filesystem::path& path, int minutes)
{
    fixtures::XavcClipDescription clip;
    clip.frames = minutes * 60 * kFramesPerSecond;
    clip.gopLength = kGop;
    clip.videoInMdat = true;
    // One 300000-byte sample per GOP of 12 and eleven of 70000 make 1 070 000 bytes per 12 frames,
    // about 17.8 Mbit/s at 25 frames/s.
    clip.videoSampleSize = [](int frame) { return frame % kGop == 0 ? 300000u : 70000u; };
    clip.record = [](int frame) {
        fixtures::XavcRecordValues values;
        values.layoutByte = 0xC9;
        const int second = frame / kFramesPerSecond;
        // Hours count on from 10: frame 93750 is second 3750, giving Bcd(11), Bcd(2) and Bcd(30).
        values.dateTime = {0x20, 0x26, 0x12, 0x12, Bcd(10 + second / 3600), Bcd(second / 60 % 60), Bcd(second % 60)};
        return values;
    };
    fixtures::WriteXavcClip(path, clip);
    return Written(path, clip.frames);
}

WrittenClip WriteStill(const std::filesystem::path& path)
{
    using namespace fixtures;
    ExifStill still;
    still.ifd0 = {AsciiEntry(exif::kModel, "DSC-HX20V"), AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56")};
    still.exifIfd = std::vector<ExifEntry>{
        RationalEntry(exif::kExposureTime, 10, 1250), RationalEntry(exif::kFNumber, 56, 10),
        ShortEntry(exif::kExposureProgram, 2),        ShortEntry(exif::kIsoSpeedRatings, 200),
        LongEntry(exif::kPixelXDimension, 4896),      LongEntry(exif::kPixelYDimension, 3672),
    };
    still.gpsIfd = std::vector<ExifEntry>{
        AsciiEntry(exif::kGpsLatitudeRef, "N"), RationalsEntry(exif::kGpsLatitude, {{35, 1}, {39, 1}, {3089, 100}}),
        AsciiEntry(exif::kGpsLongitudeRef, "E"), RationalsEntry(exif::kGpsLongitude, {{139, 1}, {44, 1}, {4356, 100}}),
    };
    std::vector<std::uint8_t> bytes = BuildExifStill(still);
    // The picture's coded bytes stand between the Exif block and the closing marker FF D9.
    constexpr std::size_t kPictureBytes = 4 << 20;
    // The filler goes before the last two bytes, the marker the built block is taken to end with.
    // 4 << 20 is 4 MiB.
    bytes.insert(bytes.end() - 2, kPictureBytes, 0x55);
    WriteFile(path, bytes);
    return Written(path, 1);
}

}  // namespace lumetrak::bench
