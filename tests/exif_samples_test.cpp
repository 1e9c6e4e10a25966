// Real stills (Sony.jpg, Panasonic.jpg, GPS.jpg: camera files from the ExifTool test images, their
// picture data stripped; see the samples folder's README) read through a clip on the file, as the
// dialog reads them; and the same files cut short or damaged.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "SaneLines.h"
#include "reading/Clip.h"
#include "core/ClipSource.h"
#include "fixtures/ExifBuilder.h"
#include "fixtures/TransportStreamBuilder.h"

namespace lumetrak {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = LUMETRAK_SAMPLES_DIR;

struct StillLines {
    const char* sample;
    const wchar_t* date;
    const wchar_t* settings;
    const wchar_t* exposure;
    const wchar_t* camera;
    const wchar_t* gps;
};

const StillLines kSampleLines[] = {
    {"Sony.jpg", L"2003-12-18  Thu  13:51:33", L"WBauto AutoExp 0.0EV", L"1/250 F7.1 ISO64", L"DSC-F828   3264x2448", L""},
    {"Panasonic.jpg", L"2004-08-28  Sat  15:55:46", L"WBauto AutoExp 0.0EV StyOn ", L"1/400 F4.0 ISO80 35mm",
     L"DMC-FZ3  fw100   2016x1512", L""},
    // FNumber 0x40060000/0x64000000 (0.64) shows as F1.0; the position's minutes carry fractions
    // (5938/100 and 5485/100), shown as seconds.
    {"GPS.jpg", L"2002-07-13  Sat  15:58:28", L" ShutPrio -0.7EV", L" F1.0", L"FinePixS1Pro   2400x1600",
     L"N54\u00B0 59' 22.80\", W1\u00B0 54' 51.00\""},
};

class StillSamples : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::is_directory(kSamples))
            GTEST_SKIP() << "no samples folder at " << kSamples;
    }

    static std::vector<std::uint8_t> SampleBytes(const std::string& name)
    {
        return fixtures::ReadFile(kSamples / name);
    }
};

TEST_F(StillSamples, showTheLinesTheirExifBlocksHold)
{
    for (const StillLines& expected : kSampleLines) {
        SCOPED_TRACE(expected.sample);
        FileClipSource source(kSamples / expected.sample);
        auto opened = Clip::Open(source, HostFacts{});
        auto* clip = std::get_if<std::unique_ptr<Clip>>(&opened);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ((*clip)->Kind(), ClipKind::Still);
        const DisplayLines lines = (*clip)->StillLines();
        EXPECT_EQ(lines.date, expected.date);
        EXPECT_EQ(lines.settings, expected.settings);
        EXPECT_EQ(lines.exposure, expected.exposure);
        // The camera line ends with the four blanks in front of an empty bitrate text.
        EXPECT_EQ(lines.camera, std::wstring(expected.camera) + L"    ");
        EXPECT_EQ(lines.gps, expected.gps);
        EXPECT_EQ(lines.gpsShown, *expected.gps != L'\0');
    }
}

TEST_F(StillSamples, markThePictureSizeWhenTheHostFrameHasAnotherShape)
{
    const std::vector<std::uint8_t> sony = SampleBytes("Sony.jpg");
    EXPECT_EQ(fixtures::OpenStill(sony, 1920, 1080).Camera(), L"DSC-F828   3264x2448 (!)");
    EXPECT_EQ(fixtures::OpenStill(sony, 1440, 1080).Camera(), L"DSC-F828   3264x2448");
}

// Every APP1 length here lies at byte 4: a cut before the segment's end refuses the still.
TEST_F(StillSamples, cutShortInsideTheirExifBlockAreRefused)
{
    for (const StillLines& sample : kSampleLines) {
        SCOPED_TRACE(sample.sample);
        const std::vector<std::uint8_t> whole = SampleBytes(sample.sample);
        ASSERT_GT(whole.size(), 6u);
        const std::size_t exifEnd = 4 + ((std::size_t{whole[4]} << 8) | whole[5]);
        for (std::size_t length = 0; length < exifEnd; length += 7) {
            std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_FALSE(fixtures::OpenStill(std::move(cut)).recognised) << "cut at " << length;
        }
    }
}

TEST_F(StillSamples, surviveAnyOfTheirBytesTurnedToGarbage)
{
    for (const StillLines& sample : kSampleLines) {
        const std::vector<std::uint8_t> whole = SampleBytes(sample.sample);
        for (std::size_t at = 4; at < whole.size(); ++at) {
            std::vector<std::uint8_t> bytes = whole;
            bytes[at] ^= 0xFF;
            const fixtures::StillReading reading = fixtures::OpenStill(std::move(bytes));
            if (reading.recognised) {
                EXPECT_TRUE(SaneLines(reading.lines)) << sample.sample << ", byte " << at << " inverted";
            }
        }
    }
}

}  // namespace
}  // namespace lumetrak
