// The H.264 track readers over any bytes: an MP4 or QuickTime movie's video track laid out from
// its sample tables, a Matroska file's from its clusters' blocks, then read as the reading interface reads it (its clock, the picture shown at
// the first, middle and last frames and beyond, each with its recording data and GOP bitrate,
// and the scan), every record composed; and the bytes as one sample of NAL units behind lengths
// of 1, 2 and 4 bytes: the walk to the recording-data SEI and to the first slice's coding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <variant>

#include "FuzzedFile.h"
#include "mkv/MatroskaPictureTrack.h"
#include "present/DisplayComposer.h"
#include "tracks/H264TrackReader.h"
#include "tracks/Mp4PictureTrack.h"
#include "tracks/SampleNalUnits.h"
#include "ts/RecordingMetadata.h"

namespace {

using namespace lumetrak;

void Show(const RecordingData& record)
{
    DisplayLines lines;
    ComposeDisplay(record, ClipKind::H264Track, lines);
}

void ReadTrack(ByteReader& reader, std::variant<PictureTrack, TrackProblem> read)
{
    PictureTrack* track = std::get_if<PictureTrack>(&read);
    if (!track)
        return;
    H264TrackReader h264(reader);
    h264.TakeTrack(std::move(*track));
    const H264TrackReader::Clock clock = h264.ReadClock(std::nullopt);
    const std::int32_t last = clock.lastFrame.value_or(0);
    const std::int32_t beyond = last < std::numeric_limits<std::int32_t>::max() ? last + 1 : last;
    for (const std::int32_t frame : {0, last / 2, last, beyond}) {
        if (!h264.PositionFrame(frame, clock.frameRate))
            continue;
        RecordingData record;
        record.ResetForFrame();
        h264.DecodeRecordingData(record);
        record.bitrate = h264.MeasureBitrate(clock.frameRate);
        Show(record);
    }
    h264.ScanRecordingData([](double, const RecordingData& record) { Show(record); });
}

void WalkSample(ByteReader& reader)
{
    const auto size = static_cast<std::uint32_t>(std::min<std::int64_t>(reader.Size(), std::numeric_limits<std::uint32_t>::max()));
    const CodedPicture whole{0, size, true, 0, 0};
    for (const int lengthBytes : {1, 2, 4}) {
        if (const auto message = FindSampleRecordingMessage(reader, whole, lengthBytes)) {
            RecordingData record;
            DecodeRecordingEntries(*message, 0.02, record.camcorder);
            Show(record);
        }
        ReadSampleCoding(reader, whole, lengthBytes, std::nullopt);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzedFile file(data, size);
    ReadTrack(file.session.reader, ReadMp4PictureTrack(file.session.reader));
    if (IsMatroska(file.session.reader))
        ReadTrack(file.session.reader, ReadMatroskaPictureTrack(file.session.reader));
    WalkSample(file.session.reader);
    return 0;
}
