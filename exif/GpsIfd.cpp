/*
 * Reads a still's GPS IFD into a GpsPosition in two passes. VisitIfd first walks the IFD once, and
 * Keep stores each known tag's reference letter, offset or whole entry in a GpsTags. Then the
 * helpers read the values those offsets point to, each seeking before it reads, so their order
 * does not matter. A position needs whole latitude and longitude triplets. Altitude, direction,
 * area name and time stamp are each added only when they can be read.
 */
#include "exif/GpsIfd.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/Limits.h"

namespace lumetrak {

namespace {

namespace gps_tag {
// Tag numbers Keep acts on; entries with any other tag are skipped.
constexpr std::uint16_t kLatitudeRef = 0x01;
constexpr std::uint16_t kLatitude = 0x02;
constexpr std::uint16_t kLongitudeRef = 0x03;
constexpr std::uint16_t kLongitude = 0x04;
constexpr std::uint16_t kAltitudeRef = 0x05;
constexpr std::uint16_t kAltitude = 0x06;
constexpr std::uint16_t kTimeStamp = 0x07;
constexpr std::uint16_t kImgDirectionRef = 0x10;
constexpr std::uint16_t kImgDirection = 0x11;
constexpr std::uint16_t kAreaInformation = 0x1C;
constexpr std::uint16_t kDateStamp = 0x1D;
}  // namespace gps_tag

// An AreaInformation value opens with an 8-byte character code. Only a code that reads UNICODE up
// to its first zero byte yields a name.
constexpr std::string_view kUnicodeCode = "UNICODE";
constexpr std::size_t kCharacterCodeBytes = 8;
// Three RATIONALs of 8 bytes each.
constexpr std::uint64_t kTripletBytes = 24;
// Compared with the low four bits of the AltitudeRef value field.
constexpr std::uint8_t kBelowSeaLevel = 1;

// What the GPS IFD holds; offsets count from the TIFF header, 0 standing for none.
struct GpsTags {
    char latitudeRef = 0;
    std::uint32_t latitude = 0;
    char longitudeRef = 0;
    std::uint32_t longitude = 0;
    bool belowSeaLevel = false;
    std::uint32_t altitude = 0;
    char directionRef = 0;
    std::uint32_t direction = 0;
    std::uint32_t area = 0;
    // Byte count of the area value, including its 8-byte character code.
    std::uint32_t areaCount = 0;
    std::uint32_t timeStamp = 0;
    // Kept whole because ReadText needs the count and the value field: a date of up to four bytes
    // lies in the field itself.
    std::optional<TiffEntry> dateStamp;
};

// "N", "E", "T": the first byte of the value field, whatever the byte order.
char Reference(const TiffEntry& entry) { return static_cast<char>(entry.valueField[0]); }

// Entries are visited in IFD order, so a tag that appears twice keeps its last value.
void Keep(GpsTags& gps, const TiffEntry& entry)
{
    switch (entry.tag) {
    case gps_tag::kLatitudeRef: gps.latitudeRef = Reference(entry); break;
    case gps_tag::kLatitude: gps.latitude = entry.value; break;
    case gps_tag::kLongitudeRef: gps.longitudeRef = Reference(entry); break;
    case gps_tag::kLongitude: gps.longitude = entry.value; break;
    // Any other value, or no AltitudeRef entry at all, leaves the altitude above sea level.
    case gps_tag::kAltitudeRef: gps.belowSeaLevel = (entry.valueField[0] & 0x0F) == kBelowSeaLevel; break;
    case gps_tag::kAltitude: gps.altitude = entry.value; break;
    case gps_tag::kTimeStamp: gps.timeStamp = entry.value; break;
    case gps_tag::kDateStamp: gps.dateStamp = entry; break;
    case gps_tag::kImgDirectionRef: gps.directionRef = Reference(entry); break;
    case gps_tag::kImgDirection: gps.direction = entry.value; break;
    case gps_tag::kAreaInformation:
        gps.area = entry.value;
        gps.areaCount = entry.count;
        break;
    default: break;
    }
}

// Three RATIONALs in a row (degrees, minutes and seconds, or hours, minutes and seconds);
// missing when the file does not hold all three.
std::optional<std::array<Rational, 3>> TripletAt(TiffBlock& tiff, std::uint32_t offset)
{
    // The offset is 0 when the tag is absent. Holds checks all 24 bytes up front, so the three
    // ReadRationalHere calls never run short.
    if (offset == 0 || !tiff.Holds(offset, kTripletBytes))
        return std::nullopt;
    tiff.MoveTo(offset);
    std::array<Rational, 3> triplet;
    for (Rational& part : triplet)
        part = tiff.ReadRationalHere();
    return triplet;
}

// The reference letter is passed on as it is, and stays 0 when the IFD has no Ref tag.
std::optional<GpsAngle> AngleAt(TiffBlock& tiff, std::uint32_t offset, char reference)
{
    const auto triplet = TripletAt(tiff, offset);
    if (!triplet)
        return std::nullopt;
    return GpsAngle{reference, (*triplet)[0], (*triplet)[1], (*triplet)[2]};
}

// The receiver's time of day, with its date where the IFD holds one.
std::optional<GpsTimeStamp> TimeStampOf(TiffBlock& tiff, const GpsTags& gps)
{
    // Without a time there is no stamp, even when a DateStamp entry exists.
    const auto triplet = TripletAt(tiff, gps.timeStamp);
    if (!triplet)
        return std::nullopt;
    GpsTimeStamp stamp{(*triplet)[0], (*triplet)[1], (*triplet)[2], std::nullopt};
    if (gps.dateStamp)
        stamp.date = tiff.ReadText(*gps.dateStamp);
    return stamp;
}

// Little-endian 16-bit characters up to the first zero; an odd last byte is dropped.
std::u16string Utf16Text(const std::string& bytes)
{
    std::u16string text;
    // The test i + 1 < size stops before a lone last byte. For example, 5 bytes give at most two
    // units.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i]);
        const auto high = static_cast<unsigned char>(bytes[i + 1]);
        // Bytes 0x41 0x00 give the unit 0x0041.
        const auto unit = static_cast<char16_t>(low | (high << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

// The area's name when it is stored in UNICODE; names in any other character code are none.
std::u16string AreaName(TiffBlock& tiff, const GpsTags& gps)
{
    if (gps.area == 0)
        return {};
    const std::int64_t start = tiff.FilePosition(gps.area);
    const std::optional<std::string> code = tiff.BytesAt(start, kCharacterCodeBytes);
    // A count of 8 or less leaves no bytes for the name itself.
    if (!code || code->substr(0, code->find('\0')) != kUnicodeCode || gps.areaCount <= kCharacterCodeBytes)
        return {};
    // An areaCount of 20 gives 12 name bytes (six UTF-16 units), unless limits::kGpsAreaNameBytes
    // is smaller.
    const std::size_t nameBytes = std::min<std::size_t>(gps.areaCount - kCharacterCodeBytes, limits::kGpsAreaNameBytes);
    const std::optional<std::string> name = tiff.BytesAt(start + static_cast<std::int64_t>(kCharacterCodeBytes), nameBytes);
    return name ? Utf16Text(*name) : std::u16string();
}

}  // namespace

std::optional<GpsPosition> ReadGpsIfd(TiffBlock& tiff, std::uint32_t gpsIfdOffset)
{
    GpsTags gps;
    tiff.VisitIfd(gpsIfdOffset, [&gps](const TiffEntry& entry) { Keep(gps, entry); });
    // A zero offset means the tag was not in the IFD.
    if (gps.latitude == 0 || gps.longitude == 0)
        return std::nullopt;
    const std::optional<GpsAngle> latitude = AngleAt(tiff, gps.latitude, gps.latitudeRef);
    const std::optional<GpsAngle> longitude = AngleAt(tiff, gps.longitude, gps.longitudeRef);
    if (!latitude || !longitude)
        return std::nullopt;
    GpsPosition position;
    position.latitude = *latitude;
    position.longitude = *longitude;
    if (const std::optional<Rational> metres = tiff.RationalAt(gps.altitude))
        position.altitude = GpsAltitude{*metres, gps.belowSeaLevel};
    // The reference letter is copied even when the direction itself cannot be read.
    position.direction = tiff.RationalAt(gps.direction);
    position.directionReference = gps.directionRef;
    position.areaName = AreaName(tiff, gps);
    position.timeStamp = TimeStampOf(tiff, gps);
    return position;
}

}  // namespace lumetrak
