#include "exif/ExifReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/ClipSession.h"
#include "core/ExifSignature.h"
#include "exif/StillValues.h"
#include "exif/ExifTags.h"
#include "exif/GpsIfd.h"
#include "exif/MakerNote.h"
#include "exif/TiffBlock.h"

namespace lumetrak {

namespace {

constexpr std::uint16_t kApp1Marker = 0xFFE1;
constexpr std::uint16_t kLongestSegmentWithoutTiff = 8;
constexpr std::int64_t kLengthBytes = 2;
constexpr std::uint16_t kLittleEndianMark = 0x4949;  // "II"
constexpr std::uint16_t kBigEndianMark = 0x4D4D;  // "MM"
constexpr std::uint16_t kTiffMagic = 42;
constexpr std::uint32_t kMagicOffset = 2;

struct TiffHeader {
    std::int64_t position = 0;
    bool bigEndian = false;
    std::uint32_t ifd0Offset = 0;
};

// IFDs already walked: an IFD that points back at one of them ends the walk.
class WalkedIfds {
public:
    bool FirstVisit(std::uint32_t offset)
    {
        if (Walked(offset))
            return false;
        offsets_.push_back(offset);
        return true;
    }
    bool Walked(std::uint32_t offset) const { return std::find(offsets_.begin(), offsets_.end(), offset) != offsets_.end(); }

private:
    std::vector<std::uint32_t> offsets_;
};

std::uint16_t ReadJpegNumber(ByteReader& reader)
{
    std::uint8_t bytes[2];
    reader.Read(bytes, sizeof bytes);
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Position of the APP1 segment's length field, behind the one APP0 segment that may come first.
// A segment too short for a TIFF header, or longer than the file holds (a still cut short), has
// no usable Exif block.
std::optional<std::int64_t> FindApp1Segment(ByteReader& reader, bool app0First)
{
    std::int64_t segment = reader.Position();
    reader.Seek(segment);
    std::uint16_t length = ReadJpegNumber(reader);
    if (app0First) {
        const std::int64_t nextMarker = segment + length;
        reader.Seek(nextMarker);
        if (ReadJpegNumber(reader) != kApp1Marker)
            return std::nullopt;
        segment = nextMarker + kLengthBytes;
        length = ReadJpegNumber(reader);
    }
    if (length <= kLongestSegmentWithoutTiff || segment + length > reader.Size())
        return std::nullopt;
    return segment;
}

// "Exif" 00 00, a byte-order mark "II" or "MM", the magic 42 and the offset of IFD0.
std::optional<TiffHeader> ReadTiffHeader(ByteReader& reader, std::int64_t segment)
{
    std::array<std::uint8_t, kExifSignature.size()> signature{};
    reader.Seek(segment + kLengthBytes);
    reader.Read(signature.data(), signature.size());
    if (signature != kExifSignature)
        return std::nullopt;
    TiffHeader header;
    header.position = reader.Position();
    const std::uint16_t mark = ReadJpegNumber(reader);
    if (mark != kLittleEndianMark && mark != kBigEndianMark)
        return std::nullopt;
    header.bigEndian = mark == kBigEndianMark;
    TiffBlock tiff(reader, header.position, header.bigEndian);
    tiff.MoveTo(kMagicOffset);
    if (tiff.ReadU16() != kTiffMagic)
        return std::nullopt;
    const std::optional<std::uint32_t> ifd0Offset = tiff.ReadU32();
    if (!ifd0Offset)
        return std::nullopt;
    header.ifd0Offset = *ifd0Offset;
    return header;
}

// Keeps the entries of one IFD; false when the IFD was walked before or has no entries.
bool WalkIfd(TiffBlock& tiff, std::uint32_t offset, ExifDirectory directory, ExifTags& tags, WalkedIfds& walked)
{
    if (!walked.FirstVisit(offset))
        return false;
    const std::uint16_t entryCount =
        tiff.VisitIfd(offset, [&tags, directory](const TiffEntry& entry) { tags.Keep(directory, entry); });
    return entryCount != 0;
}

// IFD0, then the Exif IFD it points to, so that the Exif IFD's values win. An empty IFD0 ends
// the walk at once.
ExifTags WalkIfds(TiffBlock& tiff, std::uint32_t ifd0Offset, WalkedIfds& walked)
{
    ExifTags tags;
    if (!WalkIfd(tiff, ifd0Offset, ExifDirectory::Ifd0, tags, walked))
        return tags;
    if (const std::uint32_t exifIfd = tags.ExifIfdOffset(); exifIfd != 0)
        WalkIfd(tiff, exifIfd, ExifDirectory::ExifIfd, tags, walked);
    return tags;
}

bool ReadStill(ByteReader& reader, bool app0First, const ExifContext& context, StillRecording& still)
{
    const std::optional<std::int64_t> segment = FindApp1Segment(reader, app0First);
    if (!segment)
        return false;
    const std::optional<TiffHeader> header = ReadTiffHeader(reader, *segment);
    if (!header)
        return false;
    TiffBlock tiff(reader, header->position, header->bigEndian);
    WalkedIfds walked;
    const ExifTags tags = WalkIfds(tiff, header->ifd0Offset, walked);
    const std::optional<TiffEntry> date = tags.DateTime();
    if (!date)
        return false;
    // A date whose text the file does not hold is no recording date.
    std::optional<std::string> dateText = tiff.ReadText(*date);
    if (!dateText)
        return false;
    if (date->count == 0)
        return true;
    ReadStillValues(std::move(*dateText), tags, tiff, context, still);
    if (const std::optional<TiffEntry> makerNote = tags.MakerNote())
        ReadMakerNote(tiff, *makerNote, still);
    if (const std::uint32_t gpsIfd = tags.GpsIfdOffset(); gpsIfd != 0 && !walked.Walked(gpsIfd))
        still.gps = ReadGpsIfd(tiff, gpsIfd);
    return true;
}

}  // namespace

bool ReadExif(ByteReader& reader, bool app0First, const ExifContext& context, StillRecording& still)
{
    still = StillRecording{};
    const bool recognised = ReadStill(reader, app0First, context, still);
    // A refused block leaves no trace: nothing shown, and the cursor where detection goes on.
    if (!recognised) {
        still = StillRecording{};
        reader.Seek(kBehindFileMagic);
    }
    return recognised;
}

}  // namespace lumetrak
