// The MP4 readers over a file: every box the walker hands over, a few levels down; the XAVC
// tables along the camera's box path, the video track's frame rate, and frames at the clip's
// start, middle and end with their records and GOP bitrates; the Exif block found in the
// movie's user data or in a 'uuid' box, read and composed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzedFile.h"
#include "exif/ExifReader.h"
#include "mp4/BoxWalker.h"
#include "mp4/ExifLocators.h"
#include "mp4/FourCc.h"
#include "mp4/XavcReader.h"
#include "present/DisplayComposer.h"

namespace {

using namespace lumetrak;

// Levels walked below the top: a camera's sample tables lie four levels down.
constexpr int kDeepestLevel = 5;
constexpr std::int64_t kUuidIdentifierBytes = 16;
// The Exif locators start behind the 'ftyp' box's size and type.
constexpr std::int64_t kBehindFileType = 8;

void WalkBoxes(ByteReader& reader, BoxWalker walker, int level)
{
    while (const std::optional<Box> box = walker.Next()) {
        if (level == kDeepestLevel)
            continue;
        const std::int64_t identifier = box->type == FourCc("uuid") ? kUuidIdentifierBytes : 0;
        WalkBoxes(reader, BoxWalker::ChildrenOf(reader, *box, identifier), level + 1);
    }
}

void Show(const RecordingData& record, ClipKind kind)
{
    DisplayLines lines;
    ComposeDisplay(record, kind, lines);
}

void ReadXavcClip(ByteReader& reader)
{
    XavcReader xavc(reader);
    RecordingData record;
    if (!xavc.ReadTables())
        return;
    const double trackRate = xavc.TrackFrameRate();
    const double frameRate = trackRate > 0.0 ? trackRate : kDefaultFrameRate;
    const std::int32_t last = xavc.LastFrame().value_or(0);
    // The first, middle and last frames, and one beyond the clip (its frame count).
    const auto beyond = static_cast<std::int32_t>(xavc.Tables().xavcFrameCount);
    for (const std::int32_t frame : {0, last / 2, last, beyond}) {
        if (!xavc.PositionFrame(frame))
            continue;
        record.ResetForFrame();
        xavc.DecodeFrameRecord(record.camcorder);
        record.bitrate = xavc.MeasureBitrate(frameRate);
        Show(record, ClipKind::Xavc);
    }
}

using ExifLocator = std::optional<ExifBlockStart> (*)(ByteReader&, std::uint32_t);

void ReadExifFound(ByteReader& reader, ExifLocator locate)
{
    reader.Seek(0);
    const std::optional<std::uint32_t> magic = reader.ReadU32BE();
    if (!magic)
        return;
    reader.Seek(kBehindFileType);
    const std::optional<ExifBlockStart> block = locate(reader, *magic);
    if (!block)
        return;
    reader.Seek(block->lengthPosition);
    RecordingData record;
    if (ReadExif(reader, block->app0First, ExifContext{HostFrameSize{1920, 1080}, true}, record.still))
        Show(record, ClipKind::Mp4WithExif);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzedFile file(data, size);
    ByteReader& reader = file.session.reader;
    WalkBoxes(reader, BoxWalker(reader, 0, reader.Size()), 0);
    ReadXavcClip(reader);
    ReadExifFound(reader, FindExifInUserData);
    ReadExifFound(reader, FindExifInUuid);
    return 0;
}
