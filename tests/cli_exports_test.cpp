// What people take from the command to other programs: the GPS track of a clip as GPX 1.1, read
// back by gpsbabel, and a table of the frames as CSV, read by Python's csv module; both readers
// are independent of the command's own writing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CommandRun.h"
#include "fixtures/ExifBuilder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "fixtures/XavcBuilder.h"

namespace lumetrak {
namespace {

namespace fs = std::filesystem;
using namespace command_run;
using nlohmann::json;

bool Installed(const std::string& program)
{
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// --- Clips and stills with positions --------------------------------------------------------

// Decimal degrees of a position as the camera writes it: degrees, minutes and hundredths of
// seconds, south and west negative.
double Degrees(const fixtures::GpsCoordinate& c)
{
    const double degrees = c.degrees + c.minutes / 60.0 + c.secondsX100 / 360000.0;
    return c.hemisphere == 'S' || c.hemisphere == 'W' ? -degrees : degrees;
}

// What a receiver gave in one second of a clip: a position (with its altitude, where the fix is
// three-dimensional), or nothing while it searched for satellites.
struct Fix {
    fixtures::GpsCoordinate latitude;
    fixtures::GpsCoordinate longitude;
    std::optional<int> altitude;  // metres; none: a two-dimensional fix
};

// A 25p camcorder clip of a second for each fix, every picture an I or a P picture with the
// recording data of its second: the clock at the Sony sample's 14:22:05 on 2014-05-03 plus the
// second, an hour east of Greenwich.
fs::path WriteTrackClip(const fs::path& path, const std::vector<std::optional<Fix>>& seconds,
                        const std::string& model = "HDR-CX550VE")
{
    fixtures::CamcorderClipOptions options;
    options.frames = static_cast<int>(seconds.size()) * 25;
    options.gopLength = 25;
    options.bPictures = 0;
    options.entries = [seconds, model](int displayIndex) {
        const int second = displayIndex / 25;
        fixtures::SonyLikeValues values;
        values.model = model;
        fixtures::AdvanceSeconds(values, second);
        const std::optional<Fix>& fix = seconds[static_cast<std::size_t>(second)];
        values.gps->status = fix ? 'A' : 'V';
        if (fix) {
            values.gps->latitude = fix->latitude;
            values.gps->longitude = fix->longitude;
            values.gps->measureMode = fix->altitude ? '3' : '2';
            values.gps->belowSeaLevel = fix->altitude.value_or(0) < 0;
            values.gps->altitudeMetres = static_cast<std::uint16_t>(std::abs(fix->altitude.value_or(0)));
        }
        return fixtures::SonyLikeEntries(values);
    };
    fixtures::WriteFile(path, fixtures::BuildTransportStream(fixtures::CamcorderClip(options)));
    return path;
}

// The UTC time of a second of a track clip: its clock less the hour of its time zone.
std::string UtcOfSecond(int second)
{
    const int minute = 22 + (5 + second) / 60;
    const int seconds = (5 + second) % 60;
    char text[32];
    std::snprintf(text, sizeof text, "2014-05-03T13:%02d:%02dZ", minute, seconds);
    return text;
}

const Fix kTokyo{{'N', 35, 39, 3089}, {'E', 139, 44, 4356}, 25};

fs::path WriteStillAt(const fs::path& path, const std::optional<Fix>& fix, const std::string& model = "DSC-HX20V")
{
    using namespace fixtures;
    ExifStill still;
    still.ifd0 = {AsciiEntry(exif::kModel, model), AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56")};
    if (fix) {
        const auto triplet = [](const GpsCoordinate& c) {
            return std::vector<std::pair<std::uint32_t, std::uint32_t>>{{c.degrees, 1}, {c.minutes, 1}, {c.secondsX100, 100}};
        };
        still.gpsIfd = std::vector<ExifEntry>{
            AsciiEntry(exif::kGpsLatitudeRef, std::string(1, fix->latitude.hemisphere)),
            RationalsEntry(exif::kGpsLatitude, triplet(fix->latitude)),
            AsciiEntry(exif::kGpsLongitudeRef, std::string(1, fix->longitude.hemisphere)),
            RationalsEntry(exif::kGpsLongitude, triplet(fix->longitude)),
            RationalsEntry(exif::kGpsTimeStamp, {{10, 1}, {34, 1}, {50, 1}}),
            AsciiEntry(exif::kGpsDateStamp, "2014:05:03"),
        };
    }
    WriteFile(path, BuildExifStill(still));
    return path;
}

// --- GPX as gpsbabel reads it ----------------------------------------------------------------

struct GpxPoint {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> elevation;
    std::string time;
};

struct GpxTrack {
    std::string name;
    std::vector<std::vector<GpxPoint>> segments;

    std::size_t Points() const
    {
        std::size_t points = 0;
        for (const auto& segment : segments)
            points += segment.size();
        return points;
    }
};

struct GpxWaypoint {
    std::string name;
    GpxPoint point;
};

struct GpxRead {
    std::vector<GpxWaypoint> waypoints;
    std::vector<GpxTrack> tracks;
};

std::string XmlUnescaped(std::string text)
{
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), character);
    }
    return text;
}

// gpsbabel reads the file as GPX and writes what it read as GPX of its own, an element to a line,
// which is read here line by line.
GpxRead ReadWithGpsbabel(const fs::path& gpx)
{
    const ScratchFolder folder;
    const ToolRun babel =
        RunShellCommand("gpsbabel -w -t -i gpx -f " + ShellWord(gpx.string()) + " -o gpx -F " + ShellWord((folder / "read.gpx").string()));
    EXPECT_EQ(babel.status, 0) << babel.err;
    EXPECT_EQ(babel.err, "");
    const std::regex pointStart(R"re(<(wpt|trkpt) lat="([-0-9.]+)" lon="([-0-9.]+)")re");
    const std::regex element(R"(<(name|ele|time)>(.*)</\1>)");
    GpxRead read;
    GpxPoint* point = nullptr;
    std::string* name = nullptr;
    bool inMetadata = false;
    for (const std::string& line : Lines(ReadText(folder / "read.gpx"))) {
        std::smatch match;
        if (line.find("<metadata>") != std::string::npos)
            inMetadata = true;
        if (line.find("</metadata>") != std::string::npos)
            inMetadata = false;
        if (inMetadata)
            continue;
        if (line.find("<trk>") != std::string::npos) {
            read.tracks.emplace_back();
            name = &read.tracks.back().name;
        } else if (line.find("<trkseg>") != std::string::npos) {
            read.tracks.back().segments.emplace_back();
        } else if (std::regex_search(line, match, pointStart)) {
            if (match[1] == "wpt") {
                read.waypoints.emplace_back();
                point = &read.waypoints.back().point;
                name = &read.waypoints.back().name;
            } else {
                read.tracks.back().segments.back().emplace_back();
                point = &read.tracks.back().segments.back().back();
            }
            point->latitude = std::stod(match[2]);
            point->longitude = std::stod(match[3]);
        } else if (std::regex_search(line, match, element)) {
            if (match[1] == "name" && name)
                *name = XmlUnescaped(match[2]);
            else if (match[1] == "ele" && point)
                point->elevation = std::stod(match[2]);
            else if (match[1] == "time" && point)
                point->time = match[2];
        }
    }
    return read;
}

// A point holds the fix to a millionth of a degree, its altitude and the UTC time of its second.
void ExpectPointOf(const GpxPoint& point, const Fix& fix, int second)
{
    EXPECT_NEAR(point.latitude, Degrees(fix.latitude), 1e-6);
    EXPECT_NEAR(point.longitude, Degrees(fix.longitude), 1e-6);
    EXPECT_EQ(point.elevation, fix.altitude ? std::optional<double>(*fix.altitude) : std::nullopt);
    EXPECT_EQ(point.time, UtcOfSecond(second));
}

class TheGpsTrack : public testing::Test {
protected:
    void SetUp() override
    {
        if (!Installed("gpsbabel"))
            GTEST_SKIP() << "gpsbabel is not installed: no GPX is read back";
    }

    ScratchFolder folder;
};

// Positions either side of the equator and of the antimeridian, where a sign or a wrap of the
// longitude would move a point around the world.
const std::vector<std::optional<Fix>> kAcrossTheLines = {
    Fix{{'N', 0, 0, 150}, {'E', 179, 59, 5950}, 12},
    Fix{{'N', 0, 0, 25}, {'E', 179, 59, 5999}, std::nullopt},
    Fix{{'S', 0, 0, 25}, {'W', 179, 59, 5999}, -3},
    Fix{{'S', 0, 0, 150}, {'W', 179, 59, 5800}, 0},
};

TEST_F(TheGpsTrack, holdsAPointForEveryPictureAtThePositionsTheClipWasWrittenWith)
{
    WriteTrackClip(folder / "clip.m2ts", kAcrossTheLines);
    const ToolRun run = RunLumetrak({"--gpx", "-o", "clip.gpx", "clip.m2ts"}, folder.Path());
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const GpxRead read = ReadWithGpsbabel(folder / "clip.gpx");
    EXPECT_TRUE(read.waypoints.empty());
    ASSERT_EQ(read.tracks.size(), 1u);
    EXPECT_EQ(read.tracks[0].name, "clip.m2ts");
    ASSERT_EQ(read.tracks[0].segments.size(), 1u);
    const std::vector<GpxPoint>& points = read.tracks[0].segments[0];
    ASSERT_EQ(points.size(), 100u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        const int second = static_cast<int>(i / 25);
        ExpectPointOf(points[i], *kAcrossTheLines[static_cast<std::size_t>(second)], second);
    }
}

TEST_F(TheGpsTrack, holdsAPointForTheFrameShownEverySecondWithEvery)
{
    WriteTrackClip(folder / "clip.m2ts", kAcrossTheLines);
    const ToolRun run = RunLumetrak({"--gpx", "--every", "1", "clip.m2ts"}, folder.Path());
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run);
    WriteText(folder / "every.gpx", run.out);
    const GpxRead read = ReadWithGpsbabel(folder / "every.gpx");
    ASSERT_EQ(read.tracks.size(), 1u);
    ASSERT_EQ(read.tracks[0].Points(), kAcrossTheLines.size());
    for (int second = 0; second < 4; ++second) {
        SCOPED_TRACE("second " + std::to_string(second));
        ExpectPointOf(read.tracks[0].segments[0][static_cast<std::size_t>(second)], *kAcrossTheLines[static_cast<std::size_t>(second)],
                      second);
    }
}

TEST_F(TheGpsTrack, beginsASegmentWhereTheReceiverFindsItsFixAgain)
{
    WriteTrackClip(folder / "clip.m2ts", {kTokyo, kTokyo, std::nullopt, std::nullopt, kTokyo});
    const ToolRun run = RunLumetrak({"--gpx", "clip.m2ts"}, folder.Path());
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run);
    WriteText(folder / "clip.gpx", run.out);
    const GpxRead read = ReadWithGpsbabel(folder / "clip.gpx");
    ASSERT_EQ(read.tracks.size(), 1u);
    ASSERT_EQ(read.tracks[0].segments.size(), 2u);
    EXPECT_EQ(read.tracks[0].segments[0].size(), 50u);
    ASSERT_EQ(read.tracks[0].segments[1].size(), 25u);
    ExpectPointOf(read.tracks[0].segments[1][0], kTokyo, 4);
}

// A clip without a position is no failure: the document holds no point, and standard error says
// why.
TEST_F(TheGpsTrack, holdsNoPointForAClipWithoutPositionsAndSaysSo)
{
    WriteTrackClip(folder / "searching.m2ts", {std::nullopt, std::nullopt});
    fixtures::WriteFile(folder / "xavc.mp4", fixtures::BuildXavcClip({}));
    for (const char* clip : {"searching.m2ts", "xavc.mp4"}) {
        SCOPED_TRACE(clip);
        const ToolRun run = RunLumetrak({"--gpx", clip}, folder.Path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, std::string("lumetrak: ") + clip + ": no picture's recording data holds a GPS position: no track points\n");
        WriteText(folder / "empty.gpx", run.out);
        const GpxRead read = ReadWithGpsbabel(folder / "empty.gpx");
        EXPECT_TRUE(read.tracks.empty());
        EXPECT_TRUE(read.waypoints.empty());
    }
}

TEST_F(TheGpsTrack, makesAStillsPositionAWaypointAtItsGpsTime)
{
    const Fix southWest{{'S', 33, 51, 2442}, {'W', 70, 38, 5402}, std::nullopt};
    WriteStillAt(folder / "photo.jpg", southWest);
    WriteStillAt(folder / "indoors.jpg", std::nullopt);
    const ToolRun run = RunLumetrak({"--gpx", "photo.jpg", "indoors.jpg"}, folder.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "lumetrak: indoors.jpg: the still holds no GPS position: no waypoint\n");
    WriteText(folder / "photos.gpx", run.out);
    const GpxRead read = ReadWithGpsbabel(folder / "photos.gpx");
    EXPECT_TRUE(read.tracks.empty());
    ASSERT_EQ(read.waypoints.size(), 1u);
    EXPECT_EQ(read.waypoints[0].name, "photo.jpg");
    EXPECT_NEAR(read.waypoints[0].point.latitude, Degrees(southWest.latitude), 1e-6);
    EXPECT_NEAR(read.waypoints[0].point.longitude, Degrees(southWest.longitude), 1e-6);
    EXPECT_EQ(read.waypoints[0].point.time, "2014-05-03T10:34:50Z");
}

// The sample still's GPS time stamp holds no date: its waypoint is timed on the day of the
// camera's clock, an hour ahead in summer time, as ExifTool reads both.
TEST_F(TheGpsTrack, timesTheSampleStillByItsGpsTimeStamp)
{
    const fs::path still = fs::path(LUMETRAK_SAMPLES_DIR) / "GPS.jpg";
    if (!fs::exists(still) || !Installed("exiftool"))
        GTEST_SKIP() << "no sample GPS.jpg, or no exiftool";
    const ToolRun exiftool = RunShellCommand("exiftool -n -j -DateTimeOriginal -GPSTimeStamp -GPSLatitude -GPSLongitude " + ShellWord(still.string()));
    const json theirs = json::parse(exiftool.out)[0];
    const ToolRun run = RunLumetrak({"--gpx", "-o", (folder / "still.gpx").string(), still.string()});
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run);
    const GpxRead read = ReadWithGpsbabel(folder / "still.gpx");
    ASSERT_EQ(read.waypoints.size(), 1u);
    std::string day = theirs["DateTimeOriginal"].get<std::string>().substr(0, 10);
    day[4] = day[7] = '-';
    EXPECT_EQ(read.waypoints[0].point.time, day + "T" + theirs["GPSTimeStamp"].get<std::string>() + "Z");
    EXPECT_NEAR(read.waypoints[0].point.latitude, theirs["GPSLatitude"].get<double>(), 1e-6);
    EXPECT_NEAR(read.waypoints[0].point.longitude, theirs["GPSLongitude"].get<double>(), 1e-6);
}

class AFolderWithPositions : public TheGpsTrack {
protected:
    void SetUp() override
    {
        TheGpsTrack::SetUp();
        fs::create_directories(card / "day 2");
        WriteTrackClip(card / "a.m2ts", {kTokyo, kTokyo});
        WriteTrackClip(card / "c.m2ts", {std::nullopt});
        WriteTrackClip(card / "day 2" / "b.MTS", kAcrossTheLines);
        WriteStillAt(card / "photo.jpg", kTokyo);
        WriteText(card / "notes.txt", "The route of the holiday.\n");
    }

    // A name as people give their folders: blanks and an ampersand, which XML escapes.
    const fs::path card = folder / "Holiday & Co";
};

TEST_F(AFolderWithPositions, getsNameDotGpxBesideEachFileThatHoldsAPosition)
{
    const ToolRun run = RunLumetrak({"--gpx", "-r", "-o", "Holiday & Co", "Holiday & Co"}, folder.Path());
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "lumetrak: Holiday & Co/c.m2ts: no picture's recording data holds a GPS position: no track points\n");
    EXPECT_FALSE(fs::exists(card / "c.gpx"));
    const GpxRead a = ReadWithGpsbabel(card / "a.gpx");
    ASSERT_EQ(a.tracks.size(), 1u);
    EXPECT_EQ(a.tracks[0].name, "Holiday & Co/a.m2ts");
    EXPECT_EQ(a.tracks[0].Points(), 50u);
    const GpxRead b = ReadWithGpsbabel(card / "day 2" / "b.gpx");
    ASSERT_EQ(b.tracks.size(), 1u);
    EXPECT_EQ(b.tracks[0].name, "Holiday & Co/day 2/b.MTS");
    EXPECT_EQ(b.tracks[0].Points(), 100u);
    const GpxRead photo = ReadWithGpsbabel(card / "photo.gpx");
    ASSERT_EQ(photo.waypoints.size(), 1u);
    EXPECT_EQ(photo.waypoints[0].name, "Holiday & Co/photo.jpg");
}

TEST_F(AFolderWithPositions, getsOneFileForTheWholeFolderWithAGpxName)
{
    const ToolRun toFile = RunLumetrak({"--gpx", "-r", "-o", "trip & more.gpx", "Holiday & Co"}, folder.Path());
    EXPECT_EQ(toFile.status, 0) << testing::PrintToString(toFile);
    EXPECT_EQ(toFile.out, "");
    const GpxRead read = ReadWithGpsbabel(folder / "trip & more.gpx");
    ASSERT_EQ(read.tracks.size(), 2u);
    EXPECT_EQ(read.tracks[0].name, "Holiday & Co/a.m2ts");
    EXPECT_EQ(read.tracks[1].name, "Holiday & Co/day 2/b.MTS");
    ExpectPointOf(read.tracks[1].segments[0][99], *kAcrossTheLines[3], 3);
    ASSERT_EQ(read.waypoints.size(), 1u);
    EXPECT_EQ(read.waypoints[0].name, "Holiday & Co/photo.jpg");
    // The same document to standard output, and to a name whose extension is in capitals.
    const ToolRun toOutput = RunLumetrak({"--gpx", "-r", "Holiday & Co"}, folder.Path());
    EXPECT_EQ(toOutput.out, ReadText(folder / "trip & more.gpx"));
    const ToolRun capitals = RunLumetrak({"--gpx", "-r", "-o", "TRIP.GPX", "Holiday & Co"}, folder.Path());
    EXPECT_EQ(capitals.status, 0) << testing::PrintToString(capitals);
    EXPECT_EQ(ReadText(folder / "TRIP.GPX"), toOutput.out);
}

TEST_F(TheGpsTrack, isNeverWrittenOverAClip)
{
    const fs::path clip = WriteTrackClip(folder / "clip.m2ts", {kTokyo});
    const std::string bytes = ReadText(clip);
    const ToolRun run = RunLumetrak({"--gpx", "-o", "clip.m2ts", "clip.m2ts"}, folder.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "lumetrak: clip.m2ts: no GPS track written: clip.m2ts is the clip itself\n");
    EXPECT_EQ(ReadText(clip), bytes);
}

// --- CSV as Python's csv module reads it -----------------------------------------------------

// The rows of a CSV text as Python's csv module reads them, strictly (a stray quote fails).
std::vector<std::vector<std::string>> ReadWithPythonCsv(const fs::path& table)
{
    const ToolRun python = RunShellCommand("python3 -c " +
                                    ShellWord("import csv, json, sys\n"
                                              "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                              "    print(json.dumps(list(csv.reader(f, strict=True))))\n") +
                                    " " + ShellWord(table.string()));
    EXPECT_EQ(python.status, 0) << python.err;
    const json rows = json::parse(python.out, nullptr, false);
    return rows.is_array() ? rows.get<std::vector<std::vector<std::string>>>() : std::vector<std::vector<std::string>>{};
}

// A JSON line's fields and values, flattened in the line's order: the columns a CSV row has.
std::vector<std::pair<std::string, nlohmann::ordered_json>> Columns(const nlohmann::ordered_json& line)
{
    std::vector<std::pair<std::string, nlohmann::ordered_json>> columns;
    for (const auto& [key, value] : line.items()) {
        if (key != "values")
            columns.emplace_back(key, value);
    }
    for (const auto& [key, value] : line["values"].items())
        columns.emplace_back(key, value);
    return columns;
}

// A cell holds a JSON text as it is, a number that reads as the same number, true or false, and
// nothing for null.
void ExpectCellHolds(const std::string& cell, const nlohmann::ordered_json& value)
{
    if (value.is_null())
        EXPECT_EQ(cell, "");
    else if (value.is_string())
        EXPECT_EQ(cell, value.get<std::string>());
    else if (value.is_boolean())
        EXPECT_EQ(cell, value.get<bool>() ? "true" : "false");
    else
        EXPECT_EQ(std::stod(cell), value.get<double>()) << cell;
}

class TheTable : public testing::Test {
protected:
    void SetUp() override
    {
        if (!Installed("python3"))
            GTEST_SKIP() << "python3 is not installed: no CSV is read back";
        fs::create_directories(card / "day 2");
        WriteTrackClip(card / "a.m2ts", {kTokyo, std::nullopt, kTokyo}, kCamcorderModel);
        WriteStillAt(card / "day 2" / "photo.jpg", kTokyo, kStillModel);
        fixtures::WriteFile(card / "day 2" / "xavc.mp4", fixtures::BuildXavcClip({}));
    }

    // Every row the CSV gives, each cell against the JSON line of the same frame.
    void ExpectTheTextsOfJson(const std::vector<std::string>& arguments, std::size_t expectedRows)
    {
        std::vector<std::string> asCsv = {"--csv"};
        std::vector<std::string> asJson = {"--json"};
        asCsv.insert(asCsv.end(), arguments.begin(), arguments.end());
        asJson.insert(asJson.end(), arguments.begin(), arguments.end());
        const ToolRun csv = RunLumetrak(asCsv, folder.Path());
        const ToolRun jsonRun = RunLumetrak(asJson, folder.Path());
        EXPECT_EQ(csv.status, jsonRun.status);
        EXPECT_EQ(csv.err, jsonRun.err);
        // Rows end in CR LF; a line break inside a cell stays as the file has it.
        EXPECT_EQ(csv.out.substr(csv.out.size() - 2), "\r\n");
        WriteText(folder / "table.csv", csv.out);
        const auto rows = ReadWithPythonCsv(folder / "table.csv");
        const std::vector<std::string> lines = Lines(jsonRun.out);
        ASSERT_EQ(lines.size(), expectedRows) << jsonRun.out;
        ASSERT_EQ(rows.size(), lines.size() + 1) << csv.out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i + 1));
            const auto columns = Columns(nlohmann::ordered_json::parse(lines[i]));
            ASSERT_EQ(rows[i + 1].size(), rows[0].size());
            ASSERT_EQ(rows[0].size(), columns.size());
            for (std::size_t c = 0; c < columns.size(); ++c) {
                SCOPED_TRACE(columns[c].first);
                EXPECT_EQ(rows[0][c], columns[c].first);
                ExpectCellHolds(rows[i + 1][c], columns[c].second);
            }
        }
    }

    // Models as a file may hold them: a separator, a quote and a line break.
    const std::string kCamcorderModel = "HDR,\"X\"\nV1";
    const std::string kStillModel = "DSC-HX20V, \"travel\"\nedition";
    ScratchFolder folder;
    const fs::path card = folder / "Holiday & Co";
};

TEST_F(TheTable, givesAnIndependentParserTheTextsOfJsonForEveryKindOfFile)
{
    ExpectTheTextsOfJson({"-r", "Holiday & Co"}, 3);
    // Seven frames of the camcorder clip, the still once, three of the 36 frames of the XAVC clip.
    ExpectTheTextsOfJson({"--frames", "0:74:12", "-r", "--bitrate", "Holiday & Co"}, 7 + 1 + 3);
    ExpectTheTextsOfJson({"--scan", "Holiday & Co/a.m2ts"}, 75);
    const ToolRun csv = RunLumetrak({"--csv", "Holiday & Co/day 2/photo.jpg"}, folder.Path());
    WriteText(folder / "still.csv", csv.out);
    const auto rows = ReadWithPythonCsv(folder / "still.csv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "Holiday & Co/day 2/photo.jpg");
    EXPECT_EQ(rows[1][rows[0].size() - 4], kStillModel);
}

// A text from the file may hold characters that drive a terminal: in a cell they are escaped as
// JSON writes them, save a line break and a tab, which a quoted cell holds as they are.
TEST_F(TheTable, escapesControlCharactersOtherThanLineBreaksAndTabs)
{
    WriteStillAt(folder / "forged.jpg", kTokyo, "DSC\x1B[2J\tnew\nline\a");
    const ToolRun csv = RunLumetrak({"--csv", "forged.jpg"}, folder.Path());
    ASSERT_EQ(csv.status, 0) << testing::PrintToString(csv);
    EXPECT_EQ(csv.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(csv.out.find('\a'), std::string::npos);
    WriteText(folder / "forged.csv", csv.out);
    const auto rows = ReadWithPythonCsv(folder / "forged.csv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][rows[0].size() - 4], "DSC\\u001b[2J\tnew\nline\\u0007");
}

}  // namespace
}  // namespace lumetrak
