#include "mp4/XavcFrameRecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace lumetrak {

namespace {

constexpr std::size_t kRecordBytesRead = 240;
// Bytes of a chunk's records read at once: a camera's GOP of records takes a few KiB; a chunk
// no camera writes is read in pieces of this size.
constexpr std::size_t kMostRecordBytesRead = 64 * 1024;
constexpr std::size_t kLayoutByte = 5;
constexpr std::size_t kLayoutVariantByte = 7;
constexpr std::uint8_t kLayoutAdVariant = 0x37;
constexpr std::uint8_t kLayoutWithPictureProfile = 0xC9;

// Where each field lies in a record, by the layout byte.
struct RecordLayout {
    std::uint8_t layoutByte;
    std::size_t aperture;  // 16 bits
    std::size_t exposureMode;
    std::size_t shutter;  // 16 bits, the denominator itself
    std::size_t gain;  // 16 bits, decibels x 100
    std::size_t whiteBalanceFirst;
    std::size_t whiteBalanceSecond;
    std::size_t stabiliser;
    std::size_t dateTime;  // 7 BCD bytes: year high, year low, month, day, hour, minute, second
};

constexpr std::array<RecordLayout, 6> kLayouts{{
    {0xA7, 32, 71, 89, 95, 107, 162, 152, 168},
    {0xAD, 52, 97, 115, 121, 133, 188, 178, 194},
    {0xB5, 52, 91, 109, 115, 133, 196, 178, 202},
    {0xBB, 52, 97, 115, 121, 139, 202, 184, 208},
    {0xC9, 52, 91, 109, 115, 133, 216, 198, 222},
    {0xCF, 52, 97, 115, 121, 139, 222, 204, 228},
}};
constexpr RecordLayout kOtherLayout{0x00, 32, 77, 95, 101, 113, 168, 158, 174};

const RecordLayout& LayoutOf(std::span<const std::uint8_t> record)
{
    const std::uint8_t layoutByte = record[kLayoutByte];
    // 0xAD is its own layout only with the variant byte the cameras write beside it.
    if (layoutByte == 0xAD && record[kLayoutVariantByte] != kLayoutAdVariant)
        return kOtherLayout;
    for (const RecordLayout& layout : kLayouts) {
        if (layout.layoutByte == layoutByte)
            return layout;
    }
    return kOtherLayout;
}

int U16(std::span<const std::uint8_t> record, std::size_t at) { return record[at] * 256 + record[at + 1]; }

std::uint8_t ExposureModeCode(std::uint8_t code)
{
    switch (code) {
    case 1: return static_cast<std::uint8_t>(ExposureMode::Manual);
    case 4: return static_cast<std::uint8_t>(ExposureMode::AperturePriority);
    case 5: return static_cast<std::uint8_t>(ExposureMode::ShutterPriority);
    default: return static_cast<std::uint8_t>(ExposureMode::Auto);
    }
}

WhiteBalance WhiteBalanceOfRecordBytes(std::uint8_t first, std::uint8_t second)
{
    if (first == 1)
        return WhiteBalance::Auto;
    if (first == 3)
        return WhiteBalance::Manual;
    switch (second) {
    case 1: return WhiteBalance::Indoor;
    case 4: return WhiteBalance::Outdoor;
    case 6: return WhiteBalance::ColourTemperature;
    default: return WhiteBalance::Unknown;
    }
}

// The stabiliser byte: 0 on, 1 off; any other value says nothing.
std::optional<bool> StabiliserOf(std::uint8_t code)
{
    if (code > 1)
        return std::nullopt;
    return code == 0;
}

void Decode(std::span<const std::uint8_t> record, CamcorderRecording& out)
{
    const RecordLayout& layout = LayoutOf(record);
    // The aperture value counts exposure steps of 1/4096 down from 65536: F = sqrt(2^steps).
    const double steps = (65536.0 - U16(record, layout.aperture)) / 4096.0;
    out.aperture.fNumberHundredths = static_cast<std::uint32_t>(std::trunc(std::sqrt(std::pow(2.0, steps)) * 100.0));
    out.exposureModeCode = ExposureModeCode(record[layout.exposureMode]);
    // The camera writes the shutter's denominator itself.
    if (const int denominator = U16(record, layout.shutter); denominator > 0)
        out.exposureTime = Rational{1, static_cast<std::uint32_t>(denominator)};
    out.gainDb = U16(record, layout.gain) / 100;
    out.whiteBalance = WhiteBalanceOfRecordBytes(record[layout.whiteBalanceFirst], record[layout.whiteBalanceSecond]);
    out.stabiliserOn = StabiliserOf(record[layout.stabiliser]);
    const std::size_t d = layout.dateTime;
    out.recorded = BcdDateTime{static_cast<std::uint16_t>(record[d] * 256 + record[d + 1]), record[d + 2], record[d + 3],
                               record[d + 4], record[d + 5], record[d + 6]};
    out.pictureProfile = layout.layoutByte == kLayoutWithPictureProfile;
    out.cameraPack = true;
}

// Where the chunk's records begin; nothing when the table in the file does not hold its offset.
std::optional<std::int64_t> ChunkOffset(ByteReader& stream, const XavcTables& tables, std::uint32_t chunk)
{
    const std::int64_t entry = tables.xavcChunkOffsetTable + 4 * static_cast<std::int64_t>(chunk);
    if (chunk >= tables.xavcChunkCount || !stream.Holds(entry, 4))
        return std::nullopt;
    stream.Seek(entry);
    return stream.ReadU32BE();
}

// Records of one chunk read together: as many as keep the bytes read within the bound, at least
// one. Each is read kRecordBytesRead long, whatever the record size says.
std::uint32_t RecordsPerRead(std::uint32_t recordSize)
{
    const std::size_t stride = std::max<std::size_t>(recordSize, kRecordBytesRead);
    return static_cast<std::uint32_t>(std::max<std::size_t>(1, kMostRecordBytesRead / stride));
}

// The bytes of `count` records of a chunk from its `first` on, read in one piece as far as the
// file holds them; none when the chunk has no offset.
std::span<const std::uint8_t> ReadRecords(ByteReader& stream, const XavcTables& tables, std::optional<std::int64_t> chunkOffset,
                                          std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& bytes)
{
    if (!chunkOffset)
        return {};
    // Both factors are below 2^32, the chunk offset too: the sum stays below 2^64.
    const std::uint64_t start = static_cast<std::uint64_t>(*chunkOffset) + std::uint64_t{first} * tables.xavcRecordSize;
    const auto size = static_cast<std::uint64_t>(stream.Size());
    if (start >= size)
        return {};
    const std::size_t span = std::size_t{count - 1} * tables.xavcRecordSize + kRecordBytesRead;
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(span, size - start)));
    stream.Seek(static_cast<std::int64_t>(start));
    return std::span<const std::uint8_t>(bytes).first(stream.ReadOnce(bytes.data(), bytes.size()));
}

// Hands on `count` records read together, numbering their frames on; a record the bytes do not
// hold whole is handed on empty, as its frame decoded alone is.
void HandOnRecords(std::span<const std::uint8_t> held, std::uint32_t recordSize, std::uint32_t count, std::uint32_t& frame,
                   const std::function<void(std::uint32_t frame, CamcorderRecording& recording)>& onFrame)
{
    for (std::uint32_t record = 0; record < count; ++record) {
        const std::size_t at = std::size_t{record} * recordSize;
        CamcorderRecording recording;
        if (at + kRecordBytesRead <= held.size())
            Decode(held.subspan(at, kRecordBytesRead), recording);
        onFrame(frame++, recording);
    }
}

}  // namespace

void DecodeXavcFrameRecord(ByteReader& stream, const XavcTables& tables, CamcorderRecording& recording)
{
    recording = CamcorderRecording{};
    const std::optional<std::int64_t> chunkOffset = ChunkOffset(stream, tables, tables.xavcChunkIndex);
    if (!chunkOffset)
        return;
    stream.Seek(*chunkOffset + static_cast<std::int64_t>(tables.xavcSampleInChunk) * tables.xavcRecordSize);
    std::array<std::uint8_t, kRecordBytesRead> bytes{};
    // A record the file does not hold whole is not decoded.
    if (stream.Read(bytes.data(), bytes.size()) < bytes.size())
        return;
    Decode(bytes, recording);
}

void ScanXavcFrameRecords(ByteReader& stream, const XavcTables& tables, std::uint32_t frames,
                          const std::function<void(std::uint32_t frame, CamcorderRecording& recording)>& onFrame)
{
    if (tables.xavcSamplesPerChunk == 0)
        return;
    const std::uint32_t perRead = RecordsPerRead(tables.xavcRecordSize);
    std::vector<std::uint8_t> bytes;
    std::uint32_t frame = 0;
    for (std::uint32_t chunk = 0; chunk < tables.xavcChunkCount && frame < frames; ++chunk) {
        const std::optional<std::int64_t> chunkOffset = ChunkOffset(stream, tables, chunk);
        const std::uint32_t records = std::min(tables.xavcSamplesPerChunk, frames - frame);
        for (std::uint32_t first = 0; first < records;) {
            const std::uint32_t count = std::min(perRead, records - first);
            HandOnRecords(ReadRecords(stream, tables, chunkOffset, first, count, bytes), tables.xavcRecordSize, count, frame, onFrame);
            first += count;
        }
    }
}

}  // namespace lumetrak
