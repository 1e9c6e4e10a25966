#include "mp4/XavcFrameRecord.h"

#include <array>
#include <cmath>
#include <span>

namespace lumetrak {

namespace {

constexpr std::size_t kRecordBytesRead = 240;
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

std::int32_t ExposureModeRow(std::uint8_t code)
{
    switch (code) {
    case 1: return 4;  // manual
    case 4: return 3;  // aperture priority
    case 5: return 2;  // shutter priority
    default: return 0;  // automatic
    }
}

std::int32_t WhiteBalanceRow(std::uint8_t first, std::uint8_t second)
{
    if (first == 1)
        return 1;
    if (first == 3)
        return 5;
    switch (second) {
    case 1: return 2;
    case 4: return 3;
    case 6: return 4;
    default: return 0;
    }
}

void Decode(std::span<const std::uint8_t> record, RecordingData& out)
{
    const RecordLayout& layout = LayoutOf(record);
    // The aperture value counts exposure steps of 1/4096 down from 65536: F = sqrt(2^steps).
    const double steps = (65536.0 - U16(record, layout.aperture)) / 4096.0;
    out.fNumberX100 = static_cast<std::int32_t>(std::trunc(std::sqrt(std::pow(2.0, steps)) * 100.0));
    out.exposureMode = ExposureModeRow(record[layout.exposureMode]);
    out.shutterCode = U16(record, layout.shutter);
    out.gainDb = U16(record, layout.gain) / 100;
    out.whiteBalanceMode = WhiteBalanceRow(record[layout.whiteBalanceFirst], record[layout.whiteBalanceSecond]);
    out.stySwitch = record[layout.stabiliser];
    const std::size_t d = layout.dateTime;
    out.recYear = record[d] * 256 + record[d + 1];
    out.recMonth = record[d + 2];
    out.recDay = record[d + 3];
    out.recHour = record[d + 4];
    out.recMinute = record[d + 5];
    out.recSecond = record[d + 6];
    if (layout.layoutByte == kLayoutWithPictureProfile)
        out.xavcFlags |= 1;
    out.cameraPackCount = 1;
}

}  // namespace

void DecodeXavcFrameRecord(ByteReader& stream, const XavcTables& tables, RecordingData& record)
{
    record.whiteBalanceMode = 0;
    if (tables.xavcChunkIndex >= tables.xavcChunkCount)
        return;
    stream.Seek(tables.xavcChunkOffsetTable + 4 * static_cast<std::int64_t>(tables.xavcChunkIndex));
    std::array<std::uint8_t, 4> offsetBytes{};
    // A chunk offset the table in the file does not hold is no offset.
    if (stream.Read(offsetBytes.data(), offsetBytes.size()) < offsetBytes.size())
        return;
    const std::int64_t chunkOffset =
        (std::int64_t{offsetBytes[0]} << 24) | (offsetBytes[1] << 16) | (offsetBytes[2] << 8) | offsetBytes[3];
    stream.Seek(chunkOffset + static_cast<std::int64_t>(tables.xavcSampleInChunk) * tables.xavcRecordSize);
    std::array<std::uint8_t, kRecordBytesRead> bytes{};
    // A record the file does not hold whole is not decoded.
    if (stream.Read(bytes.data(), bytes.size()) < bytes.size())
        return;
    Decode(bytes, record);
}

}  // namespace lumetrak
