#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "exif/TiffBlock.h"

namespace lumetrak {

// The Exif tags a still's lines are made of.
namespace exif_tag {
inline constexpr std::uint16_t kModel = 0x0110;
inline constexpr std::uint16_t kDateTime = 0x0132;
inline constexpr std::uint16_t kExposureTime = 0x829A;
inline constexpr std::uint16_t kFNumber = 0x829D;
inline constexpr std::uint16_t kExifIfdPointer = 0x8769;
inline constexpr std::uint16_t kExposureProgram = 0x8822;
inline constexpr std::uint16_t kGpsIfdPointer = 0x8825;
inline constexpr std::uint16_t kIsoSpeedRatings = 0x8827;
inline constexpr std::uint16_t kDateTimeOriginal = 0x9003;
inline constexpr std::uint16_t kExposureBiasValue = 0x9204;
inline constexpr std::uint16_t kFocalLength = 0x920A;
inline constexpr std::uint16_t kMakerNote = 0x927C;
inline constexpr std::uint16_t kPixelXDimension = 0xA002;
inline constexpr std::uint16_t kPixelYDimension = 0xA003;
inline constexpr std::uint16_t kWhiteBalance = 0xA403;
inline constexpr std::uint16_t kDigitalZoomRatio = 0xA404;
inline constexpr std::uint16_t kFocalLengthIn35mmFilm = 0xA405;
inline constexpr std::uint16_t kGainControl = 0xA407;
}  // namespace exif_tag

// The two IFDs the walk reads; the Exif IFD is read after IFD0, so its values win.
enum class ExifDirectory { Ifd0, ExifIfd };

// What the walk of IFD0 and the Exif IFD kept, each IFD apart. A tag met twice keeps the entry met
// last; a tag both IFDs hold is taken from the Exif IFD. Offsets count from the TIFF header; an
// offset of 0 stands for no value.
class ExifTags {
public:
    void Keep(ExifDirectory directory, const TiffEntry& entry);

    // IFD0's pointer to the Exif IFD; 0 when it has none.
    std::uint32_t ExifIfdOffset() const;
    std::uint32_t GpsIfdOffset() const;

    std::optional<TiffEntry> Model() const;
    // DateTimeOriginal or DateTime, whichever was met last.
    std::optional<TiffEntry> DateTime() const;
    std::optional<TiffEntry> MakerNote() const;

    std::uint32_t ExposureTimeOffset() const { return OffsetOf(exif_tag::kExposureTime); }
    std::uint32_t FNumberOffset() const { return OffsetOf(exif_tag::kFNumber); }
    std::uint32_t ExposureBiasOffset() const { return OffsetOf(exif_tag::kExposureBiasValue); }
    std::uint32_t FocalLengthOffset() const { return OffsetOf(exif_tag::kFocalLength); }
    std::uint32_t DigitalZoomRatioOffset() const { return OffsetOf(exif_tag::kDigitalZoomRatio); }

    // 16-bit values held in place; 0 when the tag is missing.
    std::uint16_t ExposureProgram() const { return ShortOf(exif_tag::kExposureProgram); }
    std::uint16_t IsoSpeed() const { return ShortOf(exif_tag::kIsoSpeedRatings); }
    std::uint16_t FocalLengthIn35mmFilm() const { return ShortOf(exif_tag::kFocalLengthIn35mmFilm); }
    std::uint16_t GainControl() const { return ShortOf(exif_tag::kGainControl); }
    // Present even when it holds 0 (automatic).
    std::optional<std::uint16_t> WhiteBalance() const;

    // The picture size; a still without it counts as 16 by 9.
    std::uint32_t ImageWidth() const { return DimensionOf(exif_tag::kPixelXDimension, 16); }
    std::uint32_t ImageHeight() const { return DimensionOf(exif_tag::kPixelYDimension, 9); }

private:
    using Entries = std::map<std::uint16_t, TiffEntry>;

    // The entry of the IFD read last that holds the tag.
    const TiffEntry* Find(std::uint16_t tag) const;
    std::uint32_t OffsetOf(std::uint16_t tag) const;
    std::uint16_t ShortOf(std::uint16_t tag) const;
    std::uint32_t DimensionOf(std::uint16_t tag, std::uint32_t missing) const;

    Entries ifd0_;
    Entries exifIfd_;
};

}  // namespace lumetrak
