// The XAVC frame record decoder and the GOP bitrate over tables the bytes give, so that they may
// point anywhere in the file or beyond it: the input's last 28 bytes are seven big-endian words
// (records per chunk, record size, chunk count, where the chunk offsets and where the video
// sample sizes are, the frame count, the frame), and the file is the whole input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzedFile.h"
#include "core/RecordingData.h"
#include "mp4/XavcBitrate.h"
#include "mp4/XavcFrameRecord.h"
#include "present/DisplayComposer.h"

namespace {

using namespace lumetrak;

constexpr std::int64_t kTableWords = 7;

std::uint32_t NextWord(ByteReader& reader)
{
    return reader.ReadU32BE().value_or(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzedFile file(data, size);
    ByteReader& reader = file.session.reader;
    reader.Seek(reader.Size() - 4 * kTableWords);
    XavcTables tables;
    tables.xavcSamplesPerChunk = NextWord(reader);
    tables.xavcRecordSize = NextWord(reader);
    tables.xavcChunkCount = NextWord(reader);
    tables.xavcChunkOffsetTable = NextWord(reader);
    tables.xavcVideoSizeTable = NextWord(reader);
    tables.xavcFrameCount = NextWord(reader);
    const auto frame = static_cast<std::int32_t>(NextWord(reader));
    if (!tables.PositionFrame(frame))
        return 0;
    RecordingData record;
    DecodeXavcFrameRecord(reader, tables, record.camcorder);
    record.bitrate = MeasureXavcBitrate(reader, tables, kDefaultFrameRate);
    DisplayLines lines;
    ComposeDisplay(record, ClipKind::Xavc, lines);
    return 0;
}
