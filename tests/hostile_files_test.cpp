// Files that fuzzing found the readers mishandling, each the smallest that shows it, read as the
// dialog and the command's one-pass scan read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "SaneLines.h"
#include "fixtures/ClipUnderTest.h"
#include "fixtures/HostileFiles.h"
#include "fixtures/XavcBuilder.h"

namespace lumetrak {
namespace {

using fixtures::BuildXavcClip;
using fixtures::ClipUnderTest;
using fixtures::DamagedClip;
using fixtures::XavcClipDescription;

using Bytes = std::vector<std::uint8_t>;

constexpr int kXavcFrames = 3;

// A count word of an XAVC clip's table, set to what the file claims: the word lies a distance
// behind the type of the box's given occurrence (the video track's tables come first).
struct ClaimedCount {
    const char* box;
    int occurrence;
    std::size_t distance;
    std::uint32_t value;
};
constexpr ClaimedCount kVideoFrames{"stsz", 0, 12, 0};
constexpr ClaimedCount kRecordChunks{"stco", 1, 8, 0};

ClaimedCount Claiming(ClaimedCount count, std::uint32_t value)
{
    count.value = value;
    return count;
}

void Claim(Bytes& bytes, const ClaimedCount& count)
{
    auto at = bytes.begin();
    for (int found = 0; found <= count.occurrence; ++found) {
        at = std::search(at + (found == 0 ? 0 : 1), bytes.end(), count.box, count.box + 4);
        ASSERT_NE(at, bytes.end()) << count.box;
    }
    const auto word = static_cast<std::size_t>(at - bytes.begin()) + count.distance;
    for (std::size_t i = 0; i < 4; ++i)
        bytes.at(word + i) = static_cast<std::uint8_t>(count.value >> (24 - 8 * i));
}

struct ClaimCase {
    std::string name;
    std::vector<ClaimedCount> claims;
};

void PrintTo(const ClaimCase& c, std::ostream* out) { *out << c.name; }

class AnXavcClipWhoseTablesClaimMoreThanTheyHold : public testing::TestWithParam<ClaimCase> {};

// The frame count once reached the largest 32-bit frame number, and the one-pass scan counted
// past it; with the chunk count claiming as much, it read billions of records out of the boxes
// behind the table. The tables count only the entries their boxes hold.
TEST_P(AnXavcClipWhoseTablesClaimMoreThanTheyHold, endsWithTheFramesItsTablesHold)
{
    XavcClipDescription description;
    description.frames = kXavcFrames;
    description.gopLength = kXavcFrames;
    Bytes bytes = BuildXavcClip(description);
    for (const ClaimedCount& claim : GetParam().claims)
        ASSERT_NO_FATAL_FAILURE(Claim(bytes, claim));
    ClipUnderTest opened(bytes);
    ASSERT_TRUE(opened.clip);
    EXPECT_EQ(opened.clip->LastFrame(), kXavcFrames - 1);
    std::vector<double> times;
    ClipRefusal refusal = ClipRefusal::None;
    ASSERT_TRUE(opened.clip->ScanRecordingData([&times](const ScannedLines& lines) { times.push_back(lines.time); },
                                               refusal));
    EXPECT_EQ(times, (std::vector<double>{0.0, 0.04, 0.08}));
}

INSTANTIATE_TEST_SUITE_P(Counts, AnXavcClipWhoseTablesClaimMoreThanTheyHold,
    testing::Values(
        ClaimCase{"framesUpToTheLargestFrameNumber", {Claiming(kVideoFrames, 0x80000000)}},
        ClaimCase{"allOnesFramesAndChunks", {Claiming(kVideoFrames, 0xFFFFFFFF), Claiming(kRecordChunks, 0xFFFFFFFF)}}),
    [](const testing::TestParamInfo<ClaimCase>& info) { return info.param.name; });

// --- Damaged clips of every kind

class ADamagedClip : public testing::TestWithParam<DamagedClip> {};

// Opened or refused; when opened, its first, middle and last frames and one beyond it are
// shown or not reached, and a scan of the whole clip reads it or says why not.
TEST_P(ADamagedClip, isReadOrRefusedWithSaneLines)
{
    ClipUnderTest opened(GetParam().bytes);
    if (!opened.clip) {
        EXPECT_NE(opened.refusal, ClipRefusal::None);
        return;
    }
    EXPECT_TRUE(SaneLines(opened.clip->StillLines()));
    const std::int32_t last = opened.clip->LastFrame().value_or(fixtures::kDamagedClipFrames - 1);
    for (const std::int32_t frame : {0, last / 2, last, last + 1}) {
        const FrameLines shown = opened.clip->LinesOfFrame(frame, true);
        EXPECT_EQ(shown.outcome == FrameLines::Outcome::Refused, shown.refusal != ClipRefusal::None) << frame;
        EXPECT_TRUE(SaneLines(shown.lines));
    }
    ClipRefusal refusal = ClipRefusal::None;
    const bool scanned = opened.clip->ScanRecordingData([](const ScannedLines& lines) { EXPECT_TRUE(SaneLines(lines.lines)); }, refusal);
    EXPECT_EQ(scanned, refusal == ClipRefusal::None);
}

INSTANTIATE_TEST_SUITE_P(Files, ADamagedClip, testing::ValuesIn(fixtures::DamagedClips()),
                         [](const testing::TestParamInfo<DamagedClip>& info) { return info.param.name; });

}  // namespace
}  // namespace lumetrak
