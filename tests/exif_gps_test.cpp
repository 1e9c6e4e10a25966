// The GPS position a still's GPS IFD is read into, in either byte order: the hemispheres' letters,
// degrees, minutes and seconds as the file writes them, altitude, direction and the area's name.
// The text made of a position is the still composer's test.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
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

// The reference letters sit at indexes 0 and 2, which the last test relies on when it overwrites
// them. The default arguments give the Tokyo position, so a case can pass only the latitude it
// wants to vary.
std::vector<ExifEntry> Position(const Triplet& latitude = kTokyoLatitude, const Triplet& longitude = kTokyoLongitude)
{
    return {AsciiEntry(exif::kGpsLatitudeRef, "N"), RationalsEntry(exif::kGpsLatitude, latitude),
            AsciiEntry(exif::kGpsLongitudeRef, "E"), RationalsEntry(exif::kGpsLongitude, longitude)};
}

// Takes the entries by value, so the caller's vector is left untouched, and appends the extra tags
// after the four position entries.
std::vector<ExifEntry> With(std::vector<ExifEntry> entries, const std::vector<ExifEntry>& more)
{
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

// Every still gets the same IFD0 date, so cases differ only in the GPS IFD. The expectation on
// recognised checks that no GPS content, however broken, stops the still as a whole from being
// read.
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

// The position read, which a case expects to be there.
GpsPosition PositionRead(std::vector<ExifEntry> gpsIfd, bool bigEndian = false)
{
    // When no position was read, value_or hands back a default GpsPosition. A case with a missing
    // position then fails the expectation below but still runs its own checks instead of throwing.
    const std::optional<GpsPosition> position = ReadGps(std::move(gpsIfd), bigEndian).still.gps;
    EXPECT_TRUE(position.has_value());
    return position.value_or(GpsPosition{});
}

// The angle a triplet is read into: each fraction as written.
GpsAngle AngleRead(char reference, const Triplet& triplet)
{
    // Copies each numerator and denominator as they stand, with no reduction, so 1234/100 stays
    // 1234/100 rather than 617/50. The triplet must hold at least three pairs.
    const auto part = [&triplet](std::size_t i) { return Rational{triplet[i].first, triplet[i].second}; };
    return GpsAngle{reference, part(0), part(1), part(2)};
}

// false and true select little-endian and big-endian stills, which each trace names by their TIFF
// byte-order marks, II and MM.
constexpr bool kByteOrders[] = {false, true};
const char* ByteOrderName(bool bigEndian) { return bigEndian ? "MM" : "II"; }

// "UNICODE" 00 and the name in 16-bit little-endian characters.
ExifEntry UnicodeArea(const std::u16string& name, std::size_t nameBytes)
{
    // The eight-byte character code that opens a Unicode Exif text, placed before the name's own
    // bytes.
    std::vector<std::uint8_t> bytes = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};
    for (const char16_t c : name) {
        // Low byte first, whatever the file's byte order. Both little- and big-endian stills get
        // the same bytes, and the test expects the same name from each.
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // Cuts or zero-pads the name to nameBytes after the prefix. Tokyo at 10 bytes fits exactly;
    // Tok at 10 bytes is 6 bytes followed by two zero characters; Tokyo at 9 bytes loses the high
    // byte of its last o.
    bytes.resize(8 + nameBytes, 0);
    ExifEntry area = UndefinedEntry(exif::kGpsAreaInformation, bytes);
    return area;
}

TEST(GpsIfd, readsLatitudeLongitudeAltitudeAndDirectionInEitherByteOrder)
{
    GpsPosition expected;
    expected.latitude = AngleRead('N', kTokyoLatitude);
    expected.longitude = AngleRead('E', kTokyoLongitude);
    // An altitude reference of 0 reads as above sea level, which is the false here.
    expected.altitude = GpsAltitude{Rational{40, 1}, false};
    expected.direction = Rational{123, 1};
    expected.directionReference = 'T';
    // Each pass builds a new still from identical entries, so both byte orders must give the same
    // position and the same text.
    for (const bool bigEndian : kByteOrders) {
        SCOPED_TRACE(ByteOrderName(bigEndian));
        const StillReading reading = ReadGps(With(Position(), {ShortEntry(exif::kGpsAltitudeRef, 0), RationalEntry(exif::kGpsAltitude, 40, 1),
                                                               AsciiEntry(exif::kGpsImgDirectionRef, "T"),
                                                               RationalEntry(exif::kGpsImgDirection, 123, 1)}),
                                             bigEndian);
        EXPECT_TRUE(reading.still.gps == expected);
        // The composer's tables test the text; this, that the position reaches the GPS box.
        EXPECT_EQ(reading.lines.gps, L"N35\u00B0 40' 12.34\", E139\u00B0 45' 6.78\" +40m ->T123\u00B0 ");
        // gpsShown is expected to be set once a position has been read.
        EXPECT_TRUE(reading.lines.gpsShown);
    }
}

TEST(GpsIfd, readsTheReceiversTimeStampWithItsDateWhereTheFileHoldsOne)
{
    const Triplet time = {{14, 1}, {58, 1}, {2450, 100}};
    // The base stamp has no date. A time stamp without a GpsDateStamp entry carries none, as the
    // second check expects.
    const GpsTimeStamp stamp{Rational{14, 1}, Rational{58, 1}, Rational{2450, 100}, std::nullopt};
    for (const bool bigEndian : kByteOrders) {
        SCOPED_TRACE(ByteOrderName(bigEndian));
        GpsTimeStamp dated = stamp;
        // The date is kept exactly as the file writes it, colons included.
        dated.date = "2002:07:13";
        EXPECT_EQ(PositionRead(With(Position(), {RationalsEntry(exif::kGpsTimeStamp, time), AsciiEntry(exif::kGpsDateStamp, "2002:07:13")}),
                               bigEndian)
                      .timeStamp,
                  dated);
        EXPECT_EQ(PositionRead(With(Position(), {RationalsEntry(exif::kGpsTimeStamp, time)}), bigEndian).timeStamp, stamp);
        // A date alone times nothing; a time stamp beyond the end of the file is none.
        EXPECT_FALSE(PositionRead(With(Position(), {AsciiEntry(exif::kGpsDateStamp, "2002:07:13")}), bigEndian).timeStamp.has_value());
        // Three rationals at an offset past the file's end make the stamp unreadable. The position
        // around it is still expected, because PositionRead requires one.
        EXPECT_FALSE(PositionRead(With(Position(), {RawEntry(exif::kGpsTimeStamp, tiff::kRational, 3, 0xFFFFFF00)}), bigEndian)
                         .timeStamp.has_value());
    }
}

TEST(GpsIfd, needsBothLatitudeAndLongitude)
{
    // The altitude here shows that an altitude cannot stand in for the missing longitude.
    const std::vector<ExifEntry> latitudeOnly = {AsciiEntry(exif::kGpsLatitudeRef, "N"), RationalsEntry(exif::kGpsLatitude, kTokyoLatitude),
                                                 RationalEntry(exif::kGpsAltitude, 40, 1)};
    const std::vector<ExifEntry> longitudeOnly = {AsciiEntry(exif::kGpsLongitudeRef, "E"), RationalsEntry(exif::kGpsLongitude, kTokyoLongitude)};
    // Both angle tags are present, but the latitude's three rationals lie beyond the file, so no
    // latitude can be read.
    const std::vector<ExifEntry> latitudePastTheEnd = {RawEntry(exif::kGpsLatitude, tiff::kRational, 3, 0xFFFFFF00),
                                                       RationalsEntry(exif::kGpsLongitude, kTokyoLongitude)};
    for (const bool bigEndian : kByteOrders) {
        SCOPED_TRACE(ByteOrderName(bigEndian));
        // Each broken IFD must leave gps empty, while ReadGps still expects the still to be
        // recognised.
        for (const auto& gpsIfd : {latitudeOnly, longitudeOnly, latitudePastTheEnd})
            EXPECT_FALSE(ReadGps(gpsIfd, bigEndian).still.gps.has_value());
    }
}

TEST(GpsIfd, readsTheAltitudeAndWhetherItLiesBelowTheSea)
{
    // The reference may come as a SHORT or as a single UNDEFINED byte, and 1 marks below sea level
    // in either form. An absent reference reads as above sea level, and a zero denominator is kept
    // as 405/0 rather than dropping the altitude.
    const struct {
        const char* what;
        std::vector<ExifEntry> entries;
        std::optional<GpsAltitude> altitude;
    } cases[] = {
        {"below sea level", {ShortEntry(exif::kGpsAltitudeRef, 1), RationalEntry(exif::kGpsAltitude, 405, 10)},
         GpsAltitude{Rational{405, 10}, true}},
        {"below sea level, as a byte", {UndefinedEntry(exif::kGpsAltitudeRef, {1}), RationalEntry(exif::kGpsAltitude, 405, 10)},
         GpsAltitude{Rational{405, 10}, true}},
        {"above sea level", {ShortEntry(exif::kGpsAltitudeRef, 0), RationalEntry(exif::kGpsAltitude, 405, 10)},
         GpsAltitude{Rational{405, 10}, false}},
        {"no reference", {RationalEntry(exif::kGpsAltitude, 405, 10)}, GpsAltitude{Rational{405, 10}, false}},
        {"no denominator", {RationalEntry(exif::kGpsAltitude, 405, 0)}, GpsAltitude{Rational{405, 0}, false}},
        {"no altitude", {ShortEntry(exif::kGpsAltitudeRef, 1)}, std::nullopt},
    };
    // A reference with no altitude entry yields no altitude.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PositionRead(With(Position(), c.entries)).altitude, c.altitude);
    }
}

TEST(GpsIfd, keepsDegreesMinutesAndSecondsAsWrittenZeroDenominatorsIncluded)
{
    // Each angle is compared pair for pair. 75 seconds are not carried into a minute, 5938/100
    // minutes are not split into seconds, and zero denominators, even all-zero pairs, still give a
    // position.
    const struct {
        const char* what;
        Triplet latitude;
    } cases[] = {
        {"whole degrees and minutes", {{54, 1}, {59, 1}, {2280, 100}}},
        {"minutes with a fraction", {{54, 1}, {5938, 100}, {0, 1}}},
        {"degrees with a fraction", {{545, 10}, {0, 1}, {0, 1}}},
        {"seconds past a minute", {{35, 1}, {40, 1}, {75, 1}}},
        {"no denominators", {{35, 0}, {40, 0}, {12, 0}}},
        {"all zero", {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const bool bigEndian : kByteOrders) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << ByteOrderName(bigEndian) << ", " << c.what);
            // Only the latitude varies. The unchanged longitude checks that an odd latitude does
            // not disturb the reading of the entries after it.
            const GpsPosition position = PositionRead(Position(c.latitude), bigEndian);
            EXPECT_EQ(position.latitude, AngleRead('N', c.latitude));
            EXPECT_EQ(position.longitude, AngleRead('E', kTokyoLongitude));
        }
    }
}

TEST(GpsIfd, readsTheDirectionAndItsReference)
{
    // M is stored as the reference letter, and 2705/10 is kept as written rather than as 270.5.
    const GpsPosition magnetic =
        PositionRead(With(Position(), {AsciiEntry(exif::kGpsImgDirectionRef, "M"), RationalEntry(exif::kGpsImgDirection, 2705, 10)}));
    EXPECT_EQ(magnetic.direction, (Rational{2705, 10}));
    EXPECT_EQ(magnetic.directionReference, 'M');
    // With no reference entry the letter is 0, and a 0/0 direction is still kept rather than
    // treated as absent.
    const GpsPosition withoutReference = PositionRead(With(Position(), {RationalEntry(exif::kGpsImgDirection, 0, 0)}));
    EXPECT_EQ(withoutReference.direction, (Rational{0, 0}));
    EXPECT_EQ(withoutReference.directionReference, 0);
}

TEST(GpsIfd, readsTheAreaNameInUnicodeUpTo32Characters)
{
    const std::u16string fiftyLetters(50, u'A');
    // Fifty letters in 100 bytes read as only 32. Tok padded to 10 bytes stops at the first zero
    // character, and 9 bytes give four whole characters. An ASCII character code yields an empty
    // name. A count of 0xFFFFFFFF over 64 real bytes still yields Tokyo, while a count of 200 over
    // 10 bytes points past the file and yields nothing.
    const struct {
        const char* what;
        ExifEntry area;
        std::u16string name;
    } cases[] = {
        {"10 bytes", UnicodeArea(u"Tokyo", 10), u"Tokyo"},
        {"100 bytes", UnicodeArea(fiftyLetters, 100), std::u16string(32, u'A')},
        {"a zero character ends the name", UnicodeArea(u"Tok", 10), u"Tok"},
        {"an odd last byte is dropped", UnicodeArea(u"Tokyo", 9), u"Toky"},
        {"a letter beyond Latin", UnicodeArea(u"\u6771\u4EAC", 4), u"\u6771\u4EAC"},
        {"ASCII", UndefinedEntry(exif::kGpsAreaInformation, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'T', 'o', 'k', 'y', 'o'}), u""},
        {"a count of four billion",
         [] { ExifEntry area = UnicodeArea(u"Tokyo", 64); area.count = 0xFFFFFFFF; return area; }(), u"Tokyo"},
        {"a name past the end of the file",
         [] { ExifEntry area = UnicodeArea(u"Tokyo", 10); area.count = 200; return area; }(), u""},
    };
    // Both byte orders get the same low-byte-first name bytes, so the name's byte order does not
    // follow the file's.
    for (const bool bigEndian : kByteOrders) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << ByteOrderName(bigEndian) << ", " << c.what);
            EXPECT_TRUE(PositionRead(With(Position(), {c.area}), bigEndian).areaName == c.name);
        }
    }
}

// A one-letter ASCII reference and its terminator fit in the four-byte value field. The reader is
// expected to take the letter from that field's first byte, even in a big-endian file.
TEST(GpsIfd, takesTheReferenceLettersFromTheFirstByteOfTheValueFieldInABigEndianFile)
{
    std::vector<ExifEntry> gpsIfd = Position();
    // Overwrites the two references that Position places at indexes 0 and 2.
    gpsIfd[0] = AsciiEntry(exif::kGpsLatitudeRef, "S");
    gpsIfd[2] = AsciiEntry(exif::kGpsLongitudeRef, "W");
    GpsPosition position = PositionRead(gpsIfd, true);
    EXPECT_EQ(position.latitude.reference, 'S');
    EXPECT_EQ(position.longitude.reference, 'W');
    // Two UNDEFINED bytes with the letter second leave 0 in the first byte. The latitude reference
    // reads as 0 while the longitude keeps W, which shows no later byte is searched.
    gpsIfd[0] = UndefinedEntry(exif::kGpsLatitudeRef, {0, 'S'});
    position = PositionRead(gpsIfd, true);
    EXPECT_EQ(position.latitude.reference, 0);
    EXPECT_EQ(position.longitude.reference, 'W');
}

}  // namespace
}  // namespace lumetrak
