#include "ClipFiles.h"

#include "HostTest.h"
#include "fixtures/ExifBuilder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "fixtures/XavcBuilder.h"

#include <filesystem>

namespace host {
namespace {

using namespace lumetrak::fixtures;

std::wstring ClipFolder()
{
    static const std::wstring folder = [] {
        std::filesystem::path root = Paths().output;
        if (root.empty())
            root = std::filesystem::temp_directory_path();
        const std::filesystem::path clips = root / L"clips";
        std::filesystem::create_directories(clips);
        return clips.wstring();
    }();
    return folder;
}

std::vector<RecordingEntry> CamcorderEntries(int displayIndex)
{
    SonyLikeValues values;
    values.yearBcd = 0x2026;
    values.monthBcd = 0x12;
    values.dayBcd = 0x12;
    values.hourBcd = 0x10;
    values.minuteBcd = 0x31;
    values.secondBcd = 0x17;
    AdvanceSeconds(values, displayIndex / kBuiltFramesPerSecond);
    // A frame of its own on every exposure line, so that a refresh at another frame shows.
    values.fNumberX100 = static_cast<std::uint16_t>(280 + 10 * (displayIndex % 40));
    return SonyLikeEntries(values);
}

std::vector<std::uint8_t> CamcorderStreamBytes()
{
    CamcorderClipOptions options;
    options.frames = kBuiltFrames;
    options.framesPerSecond = kBuiltFramesPerSecond;
    options.recordingDataAt = RecordingDataAt::AllPictures;
    options.packetsPerPicture = 40;
    options.entries = CamcorderEntries;
    ClipDescription clip = CamcorderClip(options);
    clip.adaptationField = true;
    clip.audioAfterPictures = true;
    return BuildTransportStream(clip);
}

std::uint8_t Bcd(int value)
{
    return static_cast<std::uint8_t>((value / 10) * 16 + value % 10);
}

std::vector<std::uint8_t> XavcClipBytes()
{
    XavcClipDescription clip;
    clip.frames = kBuiltFrames;
    clip.record = [](int frame) {
        XavcRecordValues values;
        values.layoutByte = 0xC9;
        values.exposureByte = 4;
        values.apertureValue = static_cast<std::uint16_t>(0xE000 - 0x400 * (frame / 50));
        values.dateTime = {0x20, 0x26, 0x12, 0x12, 0x10, 0x31, Bcd(17 + frame / kBuiltFramesPerSecond)};
        return values;
    };
    clip.videoSampleSize = [](int frame) { return frame % 12 == 0 ? 300000u : 100000u; };
    return BuildXavcClip(clip);
}

std::vector<std::uint8_t> ExifStillBytes()
{
    ExifStill still;
    still.ifd0 = {AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56"), AsciiEntry(exif::kModel, "DSC-HX20V")};
    still.exifIfd = {
        RationalEntry(exif::kExposureTime, 1, 125),    ShortEntry(exif::kExposureProgram, 2),
        RationalEntry(exif::kFNumber, 56, 10),         ShortEntry(exif::kIsoSpeedRatings, 200),
        ShortEntry(exif::kPixelXDimension, 4896),      ShortEntry(exif::kPixelYDimension, 3672),
        ShortEntry(exif::kWhiteBalance, 0),            ShortEntry(exif::kFocalLengthIn35mmFilm, 28),
        SignedRationalEntry(exif::kExposureBiasValue, 3, 10),
    };
    still.gpsIfd = {AsciiEntry(exif::kGpsLatitudeRef, "N"),
                    RationalsEntry(exif::kGpsLatitude, {{35, 1}, {40, 1}, {1234, 100}}),
                    AsciiEntry(exif::kGpsLongitudeRef, "E"),
                    RationalsEntry(exif::kGpsLongitude, {{139, 1}, {45, 1}, {678, 100}})};
    return BuildExifStill(still);
}

}  // namespace

std::wstring WriteClip(const std::wstring& name, const std::vector<std::uint8_t>& bytes)
{
    const std::filesystem::path path = std::filesystem::path(ClipFolder()) / name;
    WriteFile(path, bytes);
    return path.wstring();
}

const std::wstring& CamcorderStream()
{
    static const std::wstring path = WriteClip(L"camcorder.m2ts", CamcorderStreamBytes());
    return path;
}

const std::wstring& CamcorderStreamWithWideName()
{
    static const std::wstring path = WriteClip(L"Aufnahme \u00C4\u00DF \u65E5\u672C \u2603.m2ts", CamcorderStreamBytes());
    return path;
}

const std::wstring& XavcClip()
{
    static const std::wstring path = WriteClip(L"xavc.mp4", XavcClipBytes());
    return path;
}

const std::wstring& BuiltStill()
{
    static const std::wstring path = WriteClip(L"still.jpg", ExifStillBytes());
    return path;
}

std::wstring MissingClip()
{
    return (std::filesystem::path(ClipFolder()) / L"no such clip.m2ts").wstring();
}

std::wstring Sample(const std::wstring& name)
{
    if (Paths().samples.empty())
        return {};
    const std::filesystem::path path = std::filesystem::path(Paths().samples) / name;
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path.wstring() : std::wstring();
}

}  // namespace host
