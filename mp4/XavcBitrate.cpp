#include "mp4/XavcBitrate.h"

#include <algorithm>
#include <cstdint>

#include "core/Limits.h"

namespace lumetrak {

std::optional<BitrateMeasurement> MeasureXavcBitrate(ByteReader& reader, const XavcTables& tables, double clipFrameRate)
{
    if (tables.xavcCurrentFrame >= tables.xavcFrameCount || tables.xavcSamplesPerChunk == 0 ||
        tables.xavcSamplesPerChunk > limits::kMaxPicturesPerGop || !(clipFrameRate > 0.0))
        return std::nullopt;
    const std::int64_t firstOfGop =
        std::int64_t{tables.xavcSamplesPerChunk} * (tables.xavcCurrentFrame / tables.xavcSamplesPerChunk);
    // The last GOP may be cut short: what lies behind the clip's last size is no size.
    const std::int64_t picturesPerGop =
        std::min<std::int64_t>(tables.xavcSamplesPerChunk, std::int64_t{tables.xavcFrameCount} - firstOfGop);
    const std::int64_t tableStart = tables.xavcVideoSizeTable + 4 * firstOfGop;
    // Sizes the file does not hold are not summed as if they were there.
    if (!reader.Holds(tableStart, static_cast<std::uint64_t>(4 * picturesPerGop)))
        return std::nullopt;
    reader.Seek(tableStart);
    double bytes = 0.0;
    for (std::int64_t i = 0; i < picturesPerGop; ++i)
        bytes += reader.ReadU32BE().value_or(0);
    const double seconds = static_cast<double>(picturesPerGop) / clipFrameRate;
    BitrateMeasurement measurement;
    measurement.videoBitrateKbps = bytes * 8.0 / (seconds * 1000.0);
    measurement.gopPictureCount = static_cast<std::int32_t>(std::min<std::int64_t>(picturesPerGop, INT32_MAX));
    measurement.frameRate = clipFrameRate;
    return measurement;
}

}  // namespace lumetrak
