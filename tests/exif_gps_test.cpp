// The GPS position text of a still and the mark that has the GPS box shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/RecordingData.h"
#include "fixtures/ExifBuilder.h"

namespace lumetrak {
namespace {

using namespace fixtures;

using Triplet = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

const Triplet kTokyoLatitude = {{35, 1}, {40, 1}, {1234, 100}};
const Triplet kTokyoLongitude = {{139, 1}, {45, 1}, {678, 100}};

std::vector<ExifEntry> Position(const Triplet& latitude = kTokyoLatitude, const Triplet& longitude = kTokyoLongitude)
{
    return {AsciiEntry(exif::kGpsLatitudeRef, "N"), RationalsEntry(exif::kGpsLatitude, latitude),
            AsciiEntry(exif::kGpsLongitudeRef, "E"), RationalsEntry(exif::kGpsLongitude, longitude)};
}

std::vector<ExifEntry> With(std::vector<ExifEntry> entries, const std::vector<ExifEntry>& more)
{
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

StillReading ReadGps(std::vector<ExifEntry> gpsIfd, bool bigEndian = false)
{
    ExifStill still;
    still.bigEndian = bigEndian;
    still.ifd0 = {AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56")};
    still.gpsIfd = std::move(gpsIfd);
    const StillReading reading = OpenStill(BuildExifStill(still));
    EXPECT_TRUE(reading.recognised);
    return reading;
}

// "UNICODE" 00 and the name in 16-bit little-endian characters.
ExifEntry UnicodeArea(const std::u16string& name, std::size_t nameBytes)
{
    std::vector<std::uint8_t> bytes = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};
    for (const char16_t c : name) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    bytes.resize(8 + nameBytes, 0);
    ExifEntry area = UndefinedEntry(exif::kGpsAreaInformation, bytes);
    return area;
}

TEST(GpsText, showsLatitudeLongitudeAltitudeAndDirectionInEitherByteOrder)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        const StillReading record = ReadGps(With(Position(), {ShortEntry(exif::kGpsAltitudeRef, 0), RationalEntry(exif::kGpsAltitude, 40, 1),
                                                              AsciiEntry(exif::kGpsImgDirectionRef, "T"),
                                                              RationalEntry(exif::kGpsImgDirection, 123, 1)}),
                                             bigEndian);
        EXPECT_EQ(record.lines.gps, L"N35\u00B0 40' 12.34\", E139\u00B0 45' 6.78\" +40m ->T123\u00B0 ");
        EXPECT_TRUE(record.lines.gpsShown);
    }
}

TEST(GpsText, needsBothLatitudeAndLongitude)
{
    const std::vector<ExifEntry> latitudeOnly = {AsciiEntry(exif::kGpsLatitudeRef, "N"), RationalsEntry(exif::kGpsLatitude, kTokyoLatitude),
                                                 RationalEntry(exif::kGpsAltitude, 40, 1)};
    const std::vector<ExifEntry> longitudeOnly = {AsciiEntry(exif::kGpsLongitudeRef, "E"), RationalsEntry(exif::kGpsLongitude, kTokyoLongitude)};
    const std::vector<ExifEntry> latitudePastTheEnd = {RawEntry(exif::kGpsLatitude, tiff::kRational, 3, 0xFFFFFF00),
                                                       RationalsEntry(exif::kGpsLongitude, kTokyoLongitude)};
    for (const auto& gpsIfd : {latitudeOnly, longitudeOnly, latitudePastTheEnd}) {
        const StillReading record = ReadGps(gpsIfd);
        EXPECT_EQ(record.lines.gps, L"");
        EXPECT_FALSE(record.lines.gpsShown);
    }
}

TEST(GpsText, altitudeHasItsSignAndWholeMetres)
{
    const struct {
        const char* what;
        std::vector<ExifEntry> entries;
        const wchar_t* altitude;
    } cases[] = {
        {"below sea level", {ShortEntry(exif::kGpsAltitudeRef, 1), RationalEntry(exif::kGpsAltitude, 405, 10)}, L" -40m"},
        {"below sea level, as a byte", {UndefinedEntry(exif::kGpsAltitudeRef, {1}), RationalEntry(exif::kGpsAltitude, 405, 10)}, L" -40m"},
        {"above sea level", {ShortEntry(exif::kGpsAltitudeRef, 0), RationalEntry(exif::kGpsAltitude, 405, 10)}, L" +40m"},
        {"no reference", {RationalEntry(exif::kGpsAltitude, 405, 10)}, L" +40m"},
        {"no denominator", {RationalEntry(exif::kGpsAltitude, 405, 0)}, L" +405m"},
        {"no altitude", {ShortEntry(exif::kGpsAltitudeRef, 1)}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadGps(With(Position(), c.entries)).lines.gps, L"N35\u00B0 40' 12.34\", E139\u00B0 45' 6.78\"" + std::wstring(c.altitude));
    }
}

TEST(GpsText, degreesAndMinutesKeepTheirFractionsAndSurviveZeroDenominators)
{
    const struct {
        const char* what;
        Triplet latitude;
        const wchar_t* text;
    } cases[] = {
        {"whole degrees and minutes", {{54, 1}, {59, 1}, {2280, 100}}, L"54\u00B0 59' 22.80\""},
        {"minutes with a fraction", {{54, 1}, {5938, 100}, {0, 1}}, L"54\u00B0 59' 22.80\""},
        {"degrees with a fraction", {{545, 10}, {0, 1}, {0, 1}}, L"54\u00B0 30' 0.00\""},
        {"seconds past a minute stay as stored", {{35, 1}, {40, 1}, {75, 1}}, L"35\u00B0 40' 75.00\""},
        {"no denominators", {{35, 0}, {40, 0}, {12, 0}}, L"35\u00B0 40' 12.00\""},
        {"all zero", {{0, 0}, {0, 0}, {0, 0}}, L"0\u00B0 0' 0.00\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadGps(Position(c.latitude)).lines.gps, L"N" + std::wstring(c.text) + L", E139\u00B0 45' 6.78\"");
    }
}

TEST(GpsText, directionHasItsReferenceAndWholeDegrees)
{
    EXPECT_EQ(ReadGps(With(Position(), {AsciiEntry(exif::kGpsImgDirectionRef, "M"), RationalEntry(exif::kGpsImgDirection, 2705, 10)})).lines.gps,
              L"N35\u00B0 40' 12.34\", E139\u00B0 45' 6.78\" ->M270\u00B0 ");
    EXPECT_EQ(ReadGps(With(Position(), {RationalEntry(exif::kGpsImgDirection, 0, 0)})).lines.gps,
              L"N35\u00B0 40' 12.34\", E139\u00B0 45' 6.78\" ->0\u00B0 ");
}

TEST(GpsText, areaNameInUnicodeIsAppendedUpTo32Characters)
{
    const std::wstring position = L"N35\u00B0 40' 12.34\", E139\u00B0 45' 6.78\"";
    const std::u16string fiftyLetters(50, u'A');
    const struct {
        const char* what;
        ExifEntry area;
        std::wstring text;
    } cases[] = {
        {"10 bytes", UnicodeArea(u"Tokyo", 10), L" Tokyo"},
        {"100 bytes", UnicodeArea(fiftyLetters, 100), L" " + std::wstring(32, L'A')},
        {"a zero character ends the name", UnicodeArea(u"Tok", 10), L" Tok"},
        {"an odd last byte is dropped", UnicodeArea(u"Tokyo", 9), L" Toky"},
        {"a letter beyond Latin", UnicodeArea(u"\u6771\u4EAC", 4), L" \u6771\u4EAC"},
        {"ASCII", UndefinedEntry(exif::kGpsAreaInformation, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'T', 'o', 'k', 'y', 'o'}), L""},
        {"a count of four billion",
         [] { ExifEntry area = UnicodeArea(u"Tokyo", 64); area.count = 0xFFFFFFFF; return area; }(), L" Tokyo"},
        {"a name past the end of the file",
         [] { ExifEntry area = UnicodeArea(u"Tokyo", 10); area.count = 200; return area; }(), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadGps(With(Position(), {c.area})).lines.gps, position + c.text);
    }
}

TEST(GpsText, referenceLettersComeFromTheFirstByteOfTheValueFieldInABigEndianFile)
{
    std::vector<ExifEntry> gpsIfd = Position();
    gpsIfd[0] = AsciiEntry(exif::kGpsLatitudeRef, "S");
    gpsIfd[2] = AsciiEntry(exif::kGpsLongitudeRef, "W");
    EXPECT_EQ(ReadGps(gpsIfd, true).lines.gps, L"S35\u00B0 40' 12.34\", W139\u00B0 45' 6.78\"");
    gpsIfd[0] = UndefinedEntry(exif::kGpsLatitudeRef, {0, 'S'});
    EXPECT_EQ(ReadGps(gpsIfd, true).lines.gps, L"35\u00B0 40' 12.34\", W139\u00B0 45' 6.78\"");
}

}  // namespace
}  // namespace lumetrak
