/*
 * Builds the test clips from fixture descriptions and writes each into one clip folder, made once
 * under the harness's output folder or else the temporary folder. Each public accessor keeps its
 * path in a function-local static, so a clip is built and written on the first call only, and
 * later calls answer the same path. The camcorder stream's bytes are built afresh for each of its
 * four variants, which differ in name, in folder, or by a remux afterwards. The MP4, QuickTime and
 * Matroska movies share one H.264 track description. Paths beyond 260 characters are created
 * through the "\\?\" form, while callers get the plain form back.
 */
#include "ClipFiles.h"

#include "HostTest.h"
#include "fixtures/ExifBuilder.h"
#include "fixtures/MatroskaBuilder.h"
#include "fixtures/Mp4TrackBuilder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "fixtures/XavcBuilder.h"

#include <windows.h>

#include <filesystem>

namespace host {
namespace {

using namespace lumetrak::fixtures;

std::wstring ClipFolder()
{
    // Made once per process. create_directories without an error code throws when the folder
    // cannot be made, and does nothing when it is already there.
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
    // The clock moves one second per 25 display indexes, so index 60 adds 2 seconds.
    AdvanceSeconds(values, displayIndex / kBuiltFramesPerSecond);
    // A frame of its own on every exposure line, so that a refresh at another frame shows.
    values.fNumberX100 = static_cast<std::uint16_t>(280 + 10 * (displayIndex % 40));
    return SonyLikeEntries(values);
}

// Where a remuxer for players puts the video of a stream it writes anew.
constexpr std::uint16_t kRemuxersVideoPid = 0x0101;

std::vector<std::uint8_t> CamcorderStreamBytes()
{
    CamcorderClipOptions options;
    options.frames = kBuiltFrames;
    options.framesPerSecond = kBuiltFramesPerSecond;
    options.recordingDataAt = RecordingDataAt::AllPictures;
    options.packetsPerPicture = 40;
    // entries takes the function itself, so each picture's recording data comes from
    // CamcorderEntries called with that picture's display index.
    options.entries = CamcorderEntries;
    ClipDescription clip = CamcorderClip(options);
    clip.adaptationField = true;
    clip.audioAfterPictures = true;
    return BuildTransportStream(clip);
}

std::uint8_t Bcd(int value)
{
    // Packs a value from 0 to 99 into two decimal digits, one per nibble: 17 gives 1 * 16 + 7 =
    // 23, that is 0x17.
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
        // Steps down by 0x400 every 50 frames: frames 0 to 49 give 0xE000, and frames 200 to 249
        // give 0xD000.
        values.apertureValue = static_cast<std::uint16_t>(0xE000 - 0x400 * (frame / 50));
        // The last byte is the seconds. Frame 249 gives Bcd(17 + 9), which is 0x26, so the clock
        // spans 10 seconds over the 250 frames.
        values.dateTime = {0x20, 0x26, 0x12, 0x12, 0x10, 0x31, Bcd(17 + frame / kBuiltFramesPerSecond)};
        return values;
    };
    // Every twelfth frame, starting with frame 0, is three times the size of the others.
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

// Folders of a card copied for a wedding's edit, under the clip folder: with it, more than 300
// characters, however short the build folder's path.
std::wstring LongFolder()
{
    return ClipFolder() + L"\\2024\\Tom & Jerry wedding\\Camera A - Sony FDR-AX53 - card 1 of 3, copied on the "
                          L"evening of the wedding\\PRIVATE\\AVCHD\\BDMV\\STREAM\\Ceremony, speeches and the "
                          L"first dance (keep until the edit is delivered)\\Raw footage of the main camera, as the camera "
                          L"wrote it\\Day one, from the church to the end of the evening";
}

// The "\\?\" form reaches past 260 characters, where the C runtime's file functions stop.
std::wstring LongForm(const std::wstring& path)
{
    return L"\\\\?\\" + path;
}

void CreateFolders(const std::wstring& folder)
{
    // Makes each ancestor in turn, shallowest first. The search starts at index 3, past a drive
    // root such as "C:\", which cannot be created. Failures, such as a folder that already exists,
    // are ignored.
    for (size_t end = folder.find(L'\\', 3); end != std::wstring::npos; end = folder.find(L'\\', end + 1))
        CreateDirectoryW(LongForm(folder.substr(0, end)).c_str(), nullptr);
    // The last folder has no backslash after it, so the loop never reaches it.
    CreateDirectoryW(LongForm(folder).c_str(), nullptr);
}

std::wstring WriteClipOnLongPath(const std::wstring& name, const std::vector<std::uint8_t>& bytes)
{
    CreateFolders(LongFolder());
    const std::wstring path = LongFolder() + L"\\" + name;
    // No sharing and CREATE_ALWAYS: an older file of the same name is truncated and rewritten.
    HANDLE file = CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // The caller gets the plain form; only the calls made here use the "\\?\" prefix.
    return path;
}

// The camcorder's pictures in a movie's H.264 track: GOPs of 6 with B pictures, recording data in
// the I and P pictures, as long as the stream.
Mp4TrackDescription MovieTrack()
{
    // Rounds up so the track covers every built frame. With a GOP of 6, (250 + 5) / 6 = 42 GOPs,
    // which is 252 pictures.
    constexpr int kGops = (kBuiltFrames + kCamcorderGopPictures - 1) / kCamcorderGopPictures;
    return CamcorderTrack(kGops, 2, CamcorderEntries);
}

}  // namespace

std::wstring WriteClip(const std::wstring& name, const std::vector<std::uint8_t>& bytes)
{
    // The clip folder is made before the first write, through ClipFolder's one-time setup.
    const std::filesystem::path path = std::filesystem::path(ClipFolder()) / name;
    WriteFile(path, bytes);
    return path.wstring();
}

const std::wstring& CamcorderStream()
{
    // Built and written on the first call only; every later call answers the same path.
    static const std::wstring path = WriteClip(L"camcorder.m2ts", CamcorderStreamBytes());
    return path;
}

const std::wstring& CamcorderStreamWithWideName()
{
    // The name is written with escapes, so the encoding of the source file has no effect on it.
    static const std::wstring path = WriteClip(L"Aufnahme \u00C4\u00DF \u65E5\u672C \u2603.m2ts", CamcorderStreamBytes());
    return path;
}

const std::wstring& CamcorderStreamOnLongPath()
{
    static const std::wstring path = WriteClipOnLongPath(L"00012.m2ts", CamcorderStreamBytes());
    return path;
}

const std::wstring& RemuxedStream()
{
    // The remux starts from freshly built camcorder bytes and is given kRemuxersVideoPid as its
    // PID.
    static const std::wstring path = WriteClip(L"remuxed.ts", BareTransportStream(CamcorderStreamBytes(), kRemuxersVideoPid));
    return path;
}

const std::wstring& Mp4Movie()
{
    static const std::wstring path = WriteClip(L"movie.mp4", BuildMp4Track(MovieTrack()).bytes);
    return path;
}

const std::wstring& QuickTimeMovie()
{
    static const std::wstring path = WriteClip(L"movie.mov", [] {
        Mp4TrackDescription track = MovieTrack();
        // The only difference from Mp4Movie is that the track is built without its file type box.
        track.fileTypeBox = false;
        return BuildMp4Track(track).bytes;
    }());
    return path;
}

const std::wstring& MatroskaMovie()
{
    static const std::wstring path = WriteClip(L"movie.mkv", [] {
        const Mp4TrackDescription pictures = MovieTrack();
        MatroskaTrackDescription track;
        // Only the samples and the timescale carry over. Matroska counts ticks at the MP4
        // timescale, so the pictures keep their times.
        track.samples = pictures.samples;
        track.ticksPerSecond = pictures.timescale;
        return BuildMatroskaTrack(track).bytes;
    }());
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
    // Never written to: no builder here uses this name.
    return (std::filesystem::path(ClipFolder()) / L"no such clip.m2ts").wstring();
}

std::wstring MissingClipOnLongPath()
{
    // The folders are made, so only the file itself is absent.
    CreateFolders(LongFolder());
    return LongFolder() + L"\\00013.m2ts";
}

std::wstring Sample(const std::wstring& name)
{
    // Empty when no samples folder is configured, or when the name is not a regular file there.
    // The error_code overload keeps a failed lookup from throwing.
    if (Paths().samples.empty())
        return {};
    const std::filesystem::path path = std::filesystem::path(Paths().samples) / name;
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path.wstring() : std::wstring();
}

}  // namespace host
