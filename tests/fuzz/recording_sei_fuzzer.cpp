// The recording-data SEI search and the walk of its entries. The bytes are read twice: as the
// 192-byte blocks of a camcorder stream from a picture's PES start on (the scanner's buffer
// holds the first, the cursor stands on the next, as a scan leaves them), and as the start of a
// picture's elementary stream, whole and as a first part that asks for more. Every message found
// is walked and its lines composed; the parameter sets and the first slice header before it are
// read as the stream's clock reads them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzedFile.h"
#include "core/Limits.h"
#include "present/DisplayComposer.h"
#include "ts/PacketScanner.h"
#include "ts/RecordingMetadata.h"
#include "ts/RecordingSei.h"
#include "ts/SequenceParameters.h"

namespace {

using namespace lumetrak;

// A 50p stream's exposure interval, and a 25p stream's: some makers count the shutter in halves
// at the first.
constexpr double kShortPictureInterval = 0.02;
constexpr double kLongPictureInterval = 0.04;

void ShowRecordingData(std::span<const std::uint8_t> payload, double pictureInterval)
{
    RecordingData record;
    DecodeRecordingEntries(payload, pictureInterval, record.camcorder);
    DisplayLines lines;
    ComposeDisplay(record, ClipKind::TransportStream, lines);
}

void ReadFromPacketBuffer(const std::uint8_t* data, std::size_t size, double pictureInterval)
{
    fuzz::FuzzedFile file(data, size);
    PacketScanner scanner(file.session);
    const std::size_t held = std::min(size, limits::kPacketSize);
    std::vector<std::uint8_t> block(limits::kPacketSize, kMissingByte);
    std::copy_n(data, held, block.begin());
    scanner.HoldBlock(block);
    file.session.reader.Seek(static_cast<std::int64_t>(limits::kPacketSize));
    if (scanner.ReadRecordingData())
        ShowRecordingData(scanner.Search().recordingPayload, pictureInterval);
}

void SearchElementaryStream(std::span<const std::uint8_t> stream, double pictureInterval)
{
    ReadPictureCoding(stream);
    for (const bool complete : {false, true}) {
        const RecordingSeiSearch found = FindRecordingSei(stream, complete);
        if (found.outcome == RecordingSeiSearch::Outcome::Found)
            ShowRecordingData(found.payload, pictureInterval);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const double pictureInterval = size > 0 && (data[size - 1] & 1) != 0 ? kShortPictureInterval : kLongPictureInterval;
    ReadFromPacketBuffer(data, size, pictureInterval);
    SearchElementaryStream(std::span(data, size), pictureInterval);
    return 0;
}
