#include "exif/GpsText.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "core/Limits.h"
#include "present/Labels.h"
#include "present/NumberText.h"

namespace lumetrak {

namespace {

namespace gps_tag {
constexpr std::uint16_t kLatitudeRef = 0x01;
constexpr std::uint16_t kLatitude = 0x02;
constexpr std::uint16_t kLongitudeRef = 0x03;
constexpr std::uint16_t kLongitude = 0x04;
constexpr std::uint16_t kAltitudeRef = 0x05;
constexpr std::uint16_t kAltitude = 0x06;
constexpr std::uint16_t kImgDirectionRef = 0x10;
constexpr std::uint16_t kImgDirection = 0x11;
constexpr std::uint16_t kAreaInformation = 0x1C;
}  // namespace gps_tag

constexpr std::wstring_view kCoordinateSeparator = L", ";
constexpr std::wstring_view kMetres = L"m";
constexpr std::string_view kUnicodeCode = "UNICODE";
constexpr std::size_t kCharacterCodeBytes = 8;
constexpr std::uint64_t kTripletBytes = 24;
constexpr std::uint8_t kBelowSeaLevel = 1;
constexpr double kSixty = 60.0;

// What the GPS IFD holds; offsets count from the TIFF header, 0 standing for none.
struct GpsTags {
    std::wstring latitudeRef;
    std::uint32_t latitude = 0;
    std::wstring longitudeRef;
    std::uint32_t longitude = 0;
    wchar_t altitudeSign = L'+';
    std::uint32_t altitude = 0;
    std::wstring directionRef;
    std::uint32_t direction = 0;
    std::uint32_t area = 0;
    std::uint32_t areaCount = 0;
};

// "N", "E", "T": the first byte of the value field, whatever the byte order; a zero byte is none.
std::wstring ReferenceText(const TiffEntry& entry)
{
    const std::uint8_t letter = entry.valueField[0];
    return letter == 0 ? std::wstring{} : std::wstring(1, static_cast<wchar_t>(letter));
}

void Keep(GpsTags& gps, const TiffEntry& entry)
{
    switch (entry.tag) {
    case gps_tag::kLatitudeRef: gps.latitudeRef = ReferenceText(entry); break;
    case gps_tag::kLatitude: gps.latitude = entry.value; break;
    case gps_tag::kLongitudeRef: gps.longitudeRef = ReferenceText(entry); break;
    case gps_tag::kLongitude: gps.longitude = entry.value; break;
    case gps_tag::kAltitudeRef:
        gps.altitudeSign = (entry.valueField[0] & 0x0F) == kBelowSeaLevel ? L'-' : L'+';
        break;
    case gps_tag::kAltitude: gps.altitude = entry.value; break;
    case gps_tag::kImgDirectionRef: gps.directionRef = ReferenceText(entry); break;
    case gps_tag::kImgDirection: gps.direction = entry.value; break;
    case gps_tag::kAreaInformation:
        gps.area = entry.value;
        gps.areaCount = entry.count;
        break;
    default: break;
    }
}

// A rational without a denominator counts as its numerator, as everywhere in the Exif reader.
std::uint32_t WholePart(Rational r) { return r.denominator == 0 ? r.numerator : r.numerator / r.denominator; }
double FractionPart(Rational r)
{
    return r.denominator == 0 ? 0.0 : static_cast<double>(r.numerator % r.denominator) / r.denominator;
}
double ValueOf(Rational r) { return r.denominator == 0 ? r.numerator : static_cast<double>(r.numerator) / r.denominator; }

// Degrees, minutes and seconds: "35° 40' 12.34"". A fraction of a degree or of a minute (54/1,
// 5938/100, 0/1 is 54° 59.38') is carried into the next unit, so that no part of the position is
// dropped; whole degrees and minutes show as they are stored.
std::optional<std::wstring> AngleText(TiffBlock& tiff, std::uint32_t offset)
{
    if (!tiff.Holds(offset, kTripletBytes))
        return std::nullopt;
    tiff.MoveTo(offset);
    const Rational degrees = tiff.ReadRationalHere();
    const Rational minutes = tiff.ReadRationalHere();
    const Rational seconds = tiff.ReadRationalHere();
    const double allMinutes = WholePart(minutes) + FractionPart(minutes) + kSixty * FractionPart(degrees);
    const double wholeMinutes = std::floor(allMinutes);
    const double allSeconds = ValueOf(seconds) + kSixty * (allMinutes - wholeMinutes);
    return DecimalText(WholePart(degrees)) + std::wstring(labels::kDegree)
        + DecimalText(static_cast<std::int64_t>(wholeMinutes)) + std::wstring(labels::kMinuteMark)
        + FixedText(allSeconds, 2) + std::wstring(labels::kSecondMark);
}

// Whole units of a single rational (metres, degrees); missing when the file does not hold it.
std::optional<std::wstring> WholeUnitsText(TiffBlock& tiff, std::uint32_t offset)
{
    const std::optional<Rational> value = tiff.RationalAt(offset);
    if (!value)
        return std::nullopt;
    return DecimalText(WholePart(*value));
}

std::wstring AltitudeText(TiffBlock& tiff, const GpsTags& gps)
{
    const std::optional<std::wstring> metres = WholeUnitsText(tiff, gps.altitude);
    if (!metres)
        return {};
    return std::wstring(labels::kBlank) + gps.altitudeSign + *metres + std::wstring(kMetres);
}

std::wstring DirectionText(TiffBlock& tiff, const GpsTags& gps)
{
    const std::optional<std::wstring> degrees = WholeUnitsText(tiff, gps.direction);
    if (!degrees)
        return {};
    return std::wstring(labels::kGpsDirectionPrefix) + gps.directionRef + *degrees + std::wstring(labels::kDegree);
}

// Little-endian 16-bit characters up to the first zero; an odd last byte is dropped.
std::wstring Utf16Text(const std::string& bytes)
{
    std::wstring text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i]);
        const auto high = static_cast<unsigned char>(bytes[i + 1]);
        const auto unit = static_cast<wchar_t>(low | (high << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

// The area's name when it is stored in UNICODE; names in any other character code add nothing.
std::wstring AreaText(TiffBlock& tiff, const GpsTags& gps)
{
    if (gps.area == 0)
        return {};
    const std::int64_t start = tiff.FilePosition(gps.area);
    const std::optional<std::string> code = tiff.BytesAt(start, kCharacterCodeBytes);
    if (!code || code->substr(0, code->find('\0')) != kUnicodeCode || gps.areaCount <= kCharacterCodeBytes)
        return {};
    const std::size_t nameBytes = std::min<std::size_t>(gps.areaCount - kCharacterCodeBytes, limits::kGpsAreaNameBytes);
    const std::optional<std::string> name = tiff.BytesAt(start + static_cast<std::int64_t>(kCharacterCodeBytes), nameBytes);
    if (!name)
        return {};
    return std::wstring(labels::kBlank) + Utf16Text(*name);
}

}  // namespace

void WriteGpsText(TiffBlock& tiff, std::uint32_t gpsIfdOffset, RecordingData& record)
{
    GpsTags gps;
    tiff.VisitIfd(gpsIfdOffset, [&gps](const TiffEntry& entry) { Keep(gps, entry); });
    if (gps.latitude == 0 || gps.longitude == 0)
        return;
    const std::optional<std::wstring> latitude = AngleText(tiff, gps.latitude);
    const std::optional<std::wstring> longitude = AngleText(tiff, gps.longitude);
    if (!latitude || !longitude)
        return;
    record.gpsText = gps.latitudeRef + *latitude + std::wstring(kCoordinateSeparator) + gps.longitudeRef + *longitude;
    record.gpsValid = true;
    record.gpsText += AltitudeText(tiff, gps);
    record.gpsText += DirectionText(tiff, gps);
    record.gpsText += AreaText(tiff, gps);
}

}  // namespace lumetrak
