#include "BenchClips.h"

#include "fixtures/ExifBuilder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "fixtures/XavcBuilder.h"

namespace lumetrak::bench {

namespace {

constexpr int kFramesPerSecond = 25;
constexpr int kGop = 12;

std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10) * 16 + value % 10); }

WrittenClip Written(const std::filesystem::path& path, std::int32_t frames)
{
    return WrittenClip{path, frames, std::filesystem::file_size(path)};
}

}  // namespace

WrittenClip WriteCamcorderStream(const std::filesystem::path& path, std::uint64_t approximateBytes)
{
    fixtures::CamcorderClipOptions options;
    options.framesPerSecond = kFramesPerSecond;
    options.gopLength = kGop;
    options.bPictures = 2;
    options.packetsPerPicture = 650;
    options.iPictureSizeFactor = 2;
    constexpr int kAudioPackets = 6;
    const std::uint64_t packetsPerGop =
        kGop * (options.packetsPerPicture + kAudioPackets) + options.packetsPerPicture * (options.iPictureSizeFactor - 1);
    options.frames = static_cast<int>(approximateBytes / (packetsPerGop * fixtures::kPacketSize)) * kGop;
    options.entries = [](int displayIndex) {
        fixtures::SonyLikeValues values;
        fixtures::AdvanceSeconds(values, displayIndex / kFramesPerSecond);
        return fixtures::SonyLikeEntries(values);
    };
    fixtures::WriteCamcorderClip(path, options, [](fixtures::ClipDescription& clip) {
        clip.adaptationField = true;
        clip.audioAfterPictures = true;
        clip.audioPackets = kAudioPackets;
    });
    return Written(path, options.frames);
}

WrittenClip WriteLongXavcClip(const std::filesystem::path& path, int minutes)
{
    fixtures::XavcClipDescription clip;
    clip.frames = minutes * 60 * kFramesPerSecond;
    clip.gopLength = kGop;
    clip.videoInMdat = true;
    clip.videoSampleSize = [](int frame) { return frame % kGop == 0 ? 300000u : 70000u; };
    clip.record = [](int frame) {
        fixtures::XavcRecordValues values;
        values.layoutByte = 0xC9;
        const int second = frame / kFramesPerSecond;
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
    bytes.insert(bytes.end() - 2, kPictureBytes, 0x55);
    WriteFile(path, bytes);
    return Written(path, 1);
}

}  // namespace lumetrak::bench
