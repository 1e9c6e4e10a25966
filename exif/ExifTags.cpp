/*
 * Collects the Exif entries a still's lines need while the walk visits IFD0 and then the Exif IFD,
 * keeping one map per IFD keyed by tag. Keep is called once per entry in walk order; a later entry
 * for the same tag in the same map replaces the earlier one, and the two date tags share a single
 * key. Lookups try the Exif IFD's map before IFD0's, and the accessors turn a missing tag into 0,
 * an empty optional or a default size.
 */
#include "exif/ExifTags.h"

namespace lumetrak {

namespace {

// DateTime and DateTimeOriginal share one place: the one met last is the recording date.
constexpr std::uint16_t kDateSlot = exif_tag::kDateTime;
// Exposure programs run from 0 to 8; Keep drops any larger value, so an earlier in-range entry
// stays.
constexpr std::uint16_t kLastExposureProgram = 8;

// Any tag not listed here is dropped, apart from the two date tags, which Keep handles first.
bool IsKept(std::uint16_t tag)
{
    switch (tag) {
    case exif_tag::kModel:
    case exif_tag::kExposureTime:
    case exif_tag::kFNumber:
    case exif_tag::kExifIfdPointer:
    case exif_tag::kExposureProgram:
    case exif_tag::kGpsIfdPointer:
    case exif_tag::kIsoSpeedRatings:
    case exif_tag::kExposureBiasValue:
    case exif_tag::kFocalLength:
    case exif_tag::kMakerNote:
    case exif_tag::kPixelXDimension:
    case exif_tag::kPixelYDimension:
    case exif_tag::kWhiteBalance:
    case exif_tag::kDigitalZoomRatio:
    case exif_tag::kFocalLengthIn35mmFilm:
    case exif_tag::kGainControl:
        return true;
    default:
        return false;
    }
}

// Hands out a copy, so callers hold no pointer into the maps; a null pointer gives an empty
// optional.
std::optional<TiffEntry> Copied(const TiffEntry* entry)
{
    if (entry == nullptr)
        return std::nullopt;
    return *entry;
}

}  // namespace

void ExifTags::Keep(ExifDirectory directory, const TiffEntry& entry)
{
    Entries& entries = directory == ExifDirectory::Ifd0 ? ifd0_ : exifIfd_;
    // With DateTime in IFD0 and DateTimeOriginal in the Exif IFD, the lookup order makes
    // DateTimeOriginal the date; within one IFD, the date tag met later wins.
    if (entry.tag == exif_tag::kDateTime || entry.tag == exif_tag::kDateTimeOriginal) {
        entries[kDateSlot] = entry;
        return;
    }
    // The test reads the entry's in-place 16-bit value.
    if (entry.tag == exif_tag::kExposureProgram && entry.inPlaceU16 > kLastExposureProgram)
        return;
    if (IsKept(entry.tag))
        entries[entry.tag] = entry;
}

const TiffEntry* ExifTags::Find(std::uint16_t tag) const
{
    // The Exif IFD is searched first, so its entry wins over IFD0's.
    if (const auto found = exifIfd_.find(tag); found != exifIfd_.end())
        return &found->second;
    if (const auto found = ifd0_.find(tag); found != ifd0_.end())
        return &found->second;
    return nullptr;
}

std::uint32_t ExifTags::OffsetOf(std::uint16_t tag) const
{
    const TiffEntry* entry = Find(tag);
    return entry != nullptr ? entry->value : 0;
}

std::uint16_t ExifTags::ShortOf(std::uint16_t tag) const
{
    const TiffEntry* entry = Find(tag);
    return entry != nullptr ? entry->inPlaceU16 : 0;
}

// The picture size may be stored as SHORT or as LONG; a LONG is taken whole, so that a big-endian
// file does not lose it to the field's first two bytes.
std::uint32_t ExifTags::DimensionOf(std::uint16_t tag, std::uint32_t missing) const
{
    const TiffEntry* entry = Find(tag);
    if (entry == nullptr)
        return missing;
    // Any type other than LONG is read as its in-place 16 bits.
    return entry->type == tiff_type::kLong ? entry->value : entry->inPlaceU16;
}

std::uint32_t ExifTags::ExifIfdOffset() const
{
    // Only IFD0's map is read, so a pointer tag inside the Exif IFD itself is never followed.
    const auto found = ifd0_.find(exif_tag::kExifIfdPointer);
    return found != ifd0_.end() ? found->second.value : 0;
}

// Unlike the Exif IFD pointer, the GPS pointer may come from either IFD, the Exif IFD's winning.
std::uint32_t ExifTags::GpsIfdOffset() const { return OffsetOf(exif_tag::kGpsIfdPointer); }

std::optional<TiffEntry> ExifTags::Model() const { return Copied(Find(exif_tag::kModel)); }

std::optional<TiffEntry> ExifTags::DateTime() const { return Copied(Find(kDateSlot)); }

std::optional<TiffEntry> ExifTags::MakerNote() const { return Copied(Find(exif_tag::kMakerNote)); }

std::optional<std::uint16_t> ExifTags::WhiteBalance() const
{
    const TiffEntry* entry = Find(exif_tag::kWhiteBalance);
    if (entry == nullptr)
        return std::nullopt;
    return entry->inPlaceU16;
}

}  // namespace lumetrak
