// How a transport stream's packets are laid out: a camcorder's 192-byte packets or the bare
// 188-byte packets of a stream remuxed for players, whose video may stand on any PID its program
// map names.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/ByteReader.h"
#include "core/ClipSource.h"
#include "fixtures/TransportStreamBuilder.h"
#include "reading/Clip.h"
#include "ts/PacketLayoutDetection.h"

namespace lumetrak {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kRemuxersVideoPid = 0x0101;
constexpr std::size_t kBarePacket = 188;

Bytes CamcorderStream()
{
    fixtures::CamcorderClipOptions options;
    options.frames = 30;
    options.entries = [](int displayIndex) {
        fixtures::SonyLikeValues values;
        values.gainCode = static_cast<std::uint8_t>(1 + displayIndex % 5);
        return fixtures::SonyLikeEntries(values);
    };
    return fixtures::BuildTransportStream(fixtures::CamcorderClip(options));
}

// Every bare packet on the PID has its payload's byte at the index set to the value.
Bytes WithPayloadByte(Bytes bare, std::uint16_t pid, std::size_t index, std::uint8_t value)
{
    for (std::size_t at = 0; at + kBarePacket <= bare.size(); at += kBarePacket) {
        if (((bare[at + 1] & 0x1F) << 8 | bare[at + 2]) == pid)
            bare[at + 4 + index] = value;
    }
    return bare;
}

PacketLayout LayoutOf(const Bytes& bytes)
{
    MemoryClipSource source(bytes);
    ByteReader reader(source);
    reader.Open();
    return ReadPacketLayout(reader);
}

struct LayoutCase {
    std::string name;
    std::function<Bytes()> bytes;
    std::int64_t blockBytes;
    std::uint16_t videoPid;
};

TEST(PacketLayout, isToldByTheSyncBytesAndTheVideoByTheProgramMap)
{
    const Bytes camcorder = CamcorderStream();
    const Bytes bare = fixtures::BareTransportStream(camcorder);
    const LayoutCase cases[] = {
        {"camcorder's packets", [&] { return camcorder; }, 192, 0x1011},
        {"bare packets", [&] { return bare; }, 188, 0x1011},
        {"bare, video moved", [&] { return fixtures::BareTransportStream(camcorder, kRemuxersVideoPid); }, 188, kRemuxersVideoPid},
        // An arrival header may begin with the sync byte's value.
        {"camcorder's, arrival header 0x47", [&] { Bytes b = camcorder; b[0] = 0x47; return b; }, 192, 0x1011},
        {"one bare packet", [&] { return Bytes(bare.begin(), bare.begin() + kBarePacket); }, 188, 0x1011},
        {"too short for a packet", [] { return Bytes{0x47, 0x40}; }, 192, 0x1011},
        // Damaged tables: the video is looked for on a camcorder's PID.
        {"no association table", [&] { return WithPayloadByte(bare, 0x0000, 1, 0x42); }, 188, 0x1011},
        {"pointer field beyond the packet", [&] { return WithPayloadByte(bare, 0x0000, 0, 0xFF); }, 188, 0x1011},
        {"program map's lengths beyond the packet",
         [&] { return WithPayloadByte(WithPayloadByte(bare, 0x0100, 2, 0xFF), 0x0100, 11, 0xFF); }, 188, 0x1011},
        {"section longer than the packet", [&] { return WithPayloadByte(bare, 0x0100, 2, 0xFF); }, 188, 0x1011},
    };
    for (const LayoutCase& c : cases) {
        const PacketLayout layout = LayoutOf(c.bytes());
        EXPECT_EQ(layout.blockBytes, c.blockBytes) << c.name;
        EXPECT_EQ(layout.firstBlockOffset, c.blockBytes == 192 ? 4 : 0) << c.name;
        EXPECT_EQ(layout.videoPid, c.videoPid) << c.name;
    }
}

std::unique_ptr<Clip> Opened(ClipSource& source)
{
    auto opened = Clip::Open(source, HostFacts{25.0, {}, true});
    if (!std::holds_alternative<std::unique_ptr<Clip>>(opened))
        return nullptr;
    return std::move(std::get<std::unique_ptr<Clip>>(opened));
}

// Without ffmpeg: the camcorder's stream made bare by hand reads frame for frame the same.
TEST(PacketLayout, bareStreamShowsEveryFrameAsTheCamcordersDoes)
{
    const Bytes camcorder = CamcorderStream();
    MemoryClipSource camcorderSource(camcorder);
    const Bytes bareBytes = fixtures::BareTransportStream(camcorder, kRemuxersVideoPid);
    MemoryClipSource bareSource(bareBytes);
    const std::unique_ptr<Clip> original = Opened(camcorderSource);
    const std::unique_ptr<Clip> bare = Opened(bareSource);
    ASSERT_NE(original, nullptr);
    ASSERT_NE(bare, nullptr);
    ASSERT_TRUE(original->LastFrame().has_value());
    ASSERT_EQ(bare->LastFrame(), original->LastFrame());
    for (std::int32_t frame = 0; frame <= original->LastFrame().value_or(-1); ++frame) {
        const FrameLines expected = original->LinesOfFrame(frame, true);
        const FrameLines shown = bare->LinesOfFrame(frame, true);
        ASSERT_EQ(shown.outcome, FrameLines::Outcome::Shown) << frame;
        EXPECT_EQ(shown.lines.exposure, expected.lines.exposure) << frame;
        EXPECT_EQ(shown.lines.camera, expected.lines.camera) << frame;
        EXPECT_EQ(shown.values, expected.values) << frame;
    }
}

// Bare packets are a camcorder clip only where the pictures carry the camera's recording data;
// the camcorder's own packets are its clip whatever its pictures carry.
TEST(PacketLayout, bareStreamIsAClipWhenItsPicturesCarryRecordingData)
{
    struct Case {
        const char* what;
        std::optional<fixtures::RecordingDataAt> recordingDataAt;  // nothing: no picture carries any
        bool bareIsAClip;
    };
    const Case cases[] = {
        {"in every I and P picture", fixtures::RecordingDataAt::IAndPPictures, true},
        {"in the P pictures only", fixtures::RecordingDataAt::PPictures, true},
        {"in no picture", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::CamcorderClipOptions options;
        options.frames = 30;
        if (c.recordingDataAt) {
            options.recordingDataAt = *c.recordingDataAt;
            options.entries = [](int) { return fixtures::SonyLikeEntries({}); };
        }
        const Bytes camcorder = fixtures::BuildTransportStream(fixtures::CamcorderClip(options));
        const Bytes bareBytes = fixtures::BareTransportStream(camcorder, kRemuxersVideoPid);
        MemoryClipSource camcorderSource(camcorder);
        MemoryClipSource bareSource(bareBytes);
        EXPECT_NE(Opened(camcorderSource), nullptr);
        auto opened = Clip::Open(bareSource, HostFacts{25.0, {}, true});
        EXPECT_EQ(std::holds_alternative<std::unique_ptr<Clip>>(opened), c.bareIsAClip);
        if (!c.bareIsAClip) {
            EXPECT_EQ(std::get<ClipRefusal>(opened), ClipRefusal::BareStreamWithoutRecordingData);
        }
    }
}

// A bare stream whose packets lose their rhythm is refused as a camcorder's is, not misread.
TEST(PacketLayout, bareStreamCutMidPacketStillReadsItsWholePackets)
{
    Bytes bare = fixtures::BareTransportStream(CamcorderStream());
    bare.resize(bare.size() - 100);
    MemoryClipSource source(bare);
    const std::unique_ptr<Clip> clip = Opened(source);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->LinesOfFrame(0, true).outcome, FrameLines::Outcome::Shown);
}

}  // namespace
}  // namespace lumetrak
