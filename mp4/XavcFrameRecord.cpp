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

}  // namespace

void DecodeXavcFrameRecord(ByteReader& stream, const XavcTables& tables, CamcorderRecording& recording)
{
    recording = CamcorderRecording{};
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
    Decode(bytes, recording);
}

}  // namespace lumetrak
