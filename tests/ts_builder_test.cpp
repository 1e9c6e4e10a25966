/*
 * Checks the transport-stream fixture builder. BuildClip turns a ClipDescription of pictures into
 * packet bytes plus one PictureLayout per picture, and CamcorderClip produces such descriptions in
 * decode order. The helpers at the top read the bytes back the way a reader would. Block takes a
 * packet from past its 4-byte prefix, AdaptationLength and DecodeTimestamp parse MPEG-TS and PES
 * header fields, and ElementaryStream stitches a picture's payload from its start and continuation
 * packets. Each test compares these decodings with the offsets and times the layout reports, so
 * the bytes and the layout must agree. The last test covers AdvanceSeconds on BCD calendar fields.
 */
#include "fixtures/TransportStreamBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace lumetrak::fixtures {
namespace {

using Bytes = std::vector<std::uint8_t>;

// PTS and DTS are 33-bit fields, so expected times are reduced modulo 2^33, the same way the
// stream wraps them.
constexpr std::uint64_t kTimestampModulus = std::uint64_t{1} << 33;

// The block the reader takes for packet k: that packet's 188 bytes, then the next packet's header.
std::span<const std::uint8_t> Block(const Bytes& file, std::size_t packet)
{
    // Adding 4 skips the packet's 4-byte prefix, so index 0 of the block is the sync byte.
    const std::size_t start = packet * kPacketSize + 4;
    // The file's last packet has no next header behind it, so min shortens its block to the bytes
    // that remain instead of running past the end.
    return std::span(file).subspan(start, std::min(kPacketSize, file.size() - start));
}

std::size_t AdaptationLength(std::span<const std::uint8_t> block)
{
    // Bit 0x20 of the TS header's fourth byte flags an adaptation field. The field's first byte
    // holds its own length, so the field takes length + 1 bytes, or 0 when absent. The builder's
    // PCR field has length 7, which gives the 8 the first test expects.
    return (block[3] & 0x20) ? block[4] + 1u : 0u;
}

std::uint64_t DecodeTimestamp(std::span<const std::uint8_t> at)
{
    // A PES timestamp is spread over five bytes: 3 bits in bits 3..1 of byte 0, 15 bits in bytes
    // 1-2 and 15 bits in bytes 3-4. The lowest bit of bytes 0, 2 and 4 is a marker, which the
    // shifts drop.
    const std::uint64_t high = (at[0] >> 1) & 0x07u;
    const std::uint64_t middle = (at[1] << 7) | (at[2] >> 1);
    const std::uint64_t low = (at[3] << 7) | (at[4] >> 1);
    // The three parts join into the 33-bit value, with high in bits 32..30, middle in bits 29..15
    // and low in bits 14..0.
    return (high << 30) | (middle << 15) | low;
}

std::uint64_t ExpectedTicks(double seconds)
{
    // Seconds become 90 kHz ticks, rounded to the nearest tick, so 1.12 s gives 100800. In the
    // wrap case, 95443.8 s gives 8589942000, which exceeds 2^33 = 8589934592 and wraps to 7408.
    return static_cast<std::uint64_t>(std::llround(seconds * 90000.0)) % kTimestampModulus;
}

// The picture's elementary stream put back together from its PES start and continuation packets.
Bytes ElementaryStream(const Bytes& file, const PictureLayout& picture)
{
    const auto first = Block(file, picture.firstPacket);
    const std::size_t a = AdaptationLength(first);
    // The PES header is 9 fixed bytes after the 4-byte TS header and the adaptation field. Its
    // header_data_length byte sits at 12 + a, and that many timestamp bytes follow it, so the
    // elementary stream starts at 4 + a + 9 + that length.
    const std::size_t esStart = 4 + a + 9 + first[12 + a];
    // The copy stops at 188, because bytes 188 and on belong to the next packet's prefix, which
    // Block also returns.
    Bytes es(first.begin() + static_cast<std::ptrdiff_t>(esStart), first.begin() + 188);
    for (std::size_t k = 1; k < picture.packets; ++k) {
        const auto block = Block(file, picture.firstPacket + k);
        // Continuation payload is taken from byte 4 on. That is right only because continuations
        // carry no adaptation field, as the first test checks.
        es.insert(es.end(), block.begin() + 4, block.begin() + 188);
    }
    return es;
}

bool Contains(const Bytes& haystack, const Bytes& needle)
{
    // std::search returns begin for an empty needle, so an empty needle counts as found in any
    // non-empty haystack.
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// NAL header bytes behind every start code of the stream; a 4-byte code counts as its last 3 bytes.
Bytes NalHeadersAfterStartCodes(const Bytes& es)
{
    Bytes headers;
    // The bound i + 3 < size keeps es[i + 3] in range. A 4-byte code 00 00 00 01 matches at its
    // second zero, so each start code yields exactly one header byte.
    for (std::size_t i = 0; i + 3 < es.size(); ++i) {
        if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1) {
            headers.push_back(es[i + 3]);
        }
    }
    return headers;
}

Picture PictureOf(PictureType type, double time, std::vector<RecordingEntry> recording = {})
{
    Picture picture;
    picture.type = type;
    picture.time = time;
    picture.recording = std::move(recording);
    return picture;
}

ClipDescription ThreePictures()
{
    ClipDescription clip;
    clip.pictures = {PictureOf(PictureType::I, 0.0, SonyLikeEntries({})), PictureOf(PictureType::P, 0.12),
                     PictureOf(PictureType::B, 0.04)};
    return clip;
}

TEST(TransportStreamBuilder, WritesWholePacketsWithTheSyncByteWhereTheReaderLooks)
{
    struct Case {
        const char* name;
        bool adaptationField;
        bool audio;
        int otherPidPackets;
        int leadingPackets;
        std::uint32_t seed;
    };
    const Case cases[] = {
        {"plain", false, false, 0, 2, 0},
        {"with PCR, audio and tables", true, true, 2, 3, 0x18},
        {"no leading tables", false, true, 1, 0, 0x1C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipDescription clip = ThreePictures();
        clip.adaptationField = c.adaptationField;
        clip.audioAfterPictures = c.audio;
        clip.otherPidPackets = c.otherPidPackets;
        clip.leadingPackets = c.leadingPackets;
        clip.arrivalHeaderSeed = c.seed;
        const BuiltClip built = BuildClip(clip);

        ASSERT_EQ(built.bytes.size() % kPacketSize, 0u);
        // The size is a whole number of packets (checked just above), so this division is exact.
        const std::size_t packets = built.bytes.size() / kPacketSize;
        // Each picture adds its own video packets, six audio packets when audio follows the
        // pictures, and otherPidPackets packets of another PID. The leadingPackets come before all
        // of them.
        std::size_t expected = static_cast<std::size_t>(c.leadingPackets);
        for (const PictureLayout& picture : built.pictures) {
            expected += picture.packets + (c.audio ? 6 : 0) + static_cast<std::size_t>(c.otherPidPackets);
        }
        EXPECT_EQ(packets, expected);
        // The first packet's prefix ends with the seed byte, which is 0 in the plain case.
        EXPECT_EQ(built.bytes[3], c.seed);
        for (std::size_t k = 0; k < packets; ++k) {
            // Every packet must have 0x47 at offset 4, which is where Block puts its index 0.
            ASSERT_EQ(built.bytes[k * kPacketSize + 4], 0x47) << "packet " << k;
        }
        // The first picture's PES starts right after the leading packets.
        EXPECT_EQ(built.pictures.front().firstPacket, static_cast<std::size_t>(c.leadingPackets));
        for (const PictureLayout& picture : built.pictures) {
            const auto start = Block(built.bytes, picture.firstPacket);
            EXPECT_EQ(start[1], 0x50);  // payload unit start, PID 0x1011
            EXPECT_EQ(start[2], 0x11);
            // With a PCR the adaptation field takes 8 bytes; without one it takes none.
            EXPECT_EQ(AdaptationLength(start), c.adaptationField ? 8u : 0u);
            for (std::size_t k = 1; k < picture.packets; ++k) {
                const auto continuation = Block(built.bytes, picture.firstPacket + k);
                // Continuations clear the payload-unit-start bit 0x40 but keep the same PID bytes.
                EXPECT_EQ(continuation[1], 0x10);
                EXPECT_EQ(continuation[2], 0x11);
                EXPECT_EQ(continuation[3] & 0x30, 0x10) << "continuations carry payload only";
            }
        }
    }
}

TEST(TransportStreamBuilder, PictureTimestampsDecodeBackAndTheDelimiterFollowsTheHeader)
{
    struct Case {
        const char* name;
        PictureType type;
        std::optional<bool> withDts;
        double baseTime;
        double time;
        bool adaptationField;
        std::uint8_t code;
    };
    // Cases vary the picture type, an explicit DTS choice, an adaptation field ahead of the PES
    // header, and a base time that pushes the PTS past 33 bits. The code field is the delimiter
    // byte expected for the type.
    const Case cases[] = {
        {"I picture", PictureType::I, std::nullopt, 1.0, 0.0, false, 0x10},
        {"P picture behind a PCR", PictureType::P, std::nullopt, 1.0, 0.12, true, 0x30},
        {"B picture, PTS only", PictureType::B, std::nullopt, 1.0, 0.04, false, 0x50},
        {"B picture with DTS", PictureType::B, true, 1.0, 0.04, true, 0x50},
        {"I picture, PTS only", PictureType::I, false, 1.0, 0.0, true, 0x10},
        {"29.97 frame/s time", PictureType::P, std::nullopt, 3600.5, 1001.0 / 30000.0, false, 0x30},
        {"timestamp past 33 bits wraps", PictureType::I, std::nullopt, 95443.7, 0.1, false, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipDescription clip;
        clip.baseTime = c.baseTime;
        clip.adaptationField = c.adaptationField;
        Picture picture = PictureOf(c.type, c.time);
        picture.withDts = c.withDts;
        clip.pictures = {picture};
        const BuiltClip built = BuildClip(clip);
        const PictureLayout& layout = built.pictures.front();
        const auto block = Block(built.bytes, layout.firstPacket);
        const std::size_t a = AdaptationLength(block);

        const bool dts = c.withDts.value_or(c.type != PictureType::B);
        // The PTS_DTS flags byte is 0xC0 for both timestamps and 0x80 for PTS only. The header
        // data length that follows is 10 or 5, five bytes per timestamp.
        EXPECT_EQ(block[11 + a], dts ? 0xC0 : 0x80);
        EXPECT_EQ(block[12 + a], dts ? 10 : 5);
        // The PTS starts at 13 + a, right after the header data length. In the 29.97 case, 3600.5
        // s plus 1001/30000 s gives 324045000 + 3003 = 324048003 ticks.
        EXPECT_EQ(DecodeTimestamp(block.subspan(13 + a)), ExpectedTicks(c.baseTime + c.time));
        EXPECT_EQ(layout.pts, ExpectedTicks(c.baseTime + c.time));
        if (dts) {
            // The DTS follows five bytes after the PTS. Its value is checked against what the
            // layout reports, not against a fixed time.
            EXPECT_EQ(DecodeTimestamp(block.subspan(18 + a)), layout.dts.value());
        }
        // This is 4 TS bytes, 9 PES bytes and 10 or 5 timestamp bytes, plus the adaptation field.
        const std::size_t esStart = (dts ? 23 : 18) + a;
        // delimiterOffset is an absolute file offset, so the expected value adds the packet's
        // start and its 4-byte prefix to the index within the block.
        EXPECT_EQ(layout.delimiterOffset, layout.firstPacket * kPacketSize + 4 + esStart);
        // An access unit delimiter: a 4-byte start code, NAL type 9, then a byte whose top three
        // bits give the picture type and whose next bit is the stop bit.
        const Bytes delimiter{0x00, 0x00, 0x00, 0x01, 0x09, c.code};
        EXPECT_TRUE(std::equal(delimiter.begin(), delimiter.end(), block.begin() + static_cast<std::ptrdiff_t>(esStart)));
    }
}

TEST(TransportStreamBuilder, DecodeTimesRiseInDecodeOrderAndNeverFollowPresentation)
{
    CamcorderClipOptions options;
    options.frames = 24;
    const ClipDescription clip = CamcorderClip(options);
    const BuiltClip built = BuildClip(clip);
    // previous starts at 0, so the first DTS must also be above zero.
    std::uint64_t previous = 0;
    for (std::size_t k = 0; k < built.pictures.size(); ++k) {
        const PictureLayout& picture = built.pictures[k];
        // Only B pictures lack a DTS. clip.pictures and built.pictures share the same index, since
        // the builder keeps the decode order.
        ASSERT_EQ(picture.dts.has_value(), clip.pictures[k].type != PictureType::B) << "picture " << k;
        if (picture.dts) {
            EXPECT_LE(*picture.dts, picture.pts);
            EXPECT_GT(*picture.dts, previous);
            previous = *picture.dts;
        }
    }
    // 3600 ticks is 0.04 s at 90 kHz, the frame interval of the frame-coded camcorder clips.
    EXPECT_EQ(*built.pictures.front().dts, built.pictures.front().pts - 3600) << "one frame of reordering delay";
}

TEST(TransportStreamBuilder, RecordingSeiIsLaidOutAsTheCameraWritesIt)
{
    struct Case {
        const char* name;
        bool emulationPrevention;
        bool expectEscapes;
    };
    // The same clip is built with and without emulation-prevention bytes in the SEI payload.
    const Case cases[] = {{"escaped", true, true}, {"raw", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipDescription clip = ThreePictures();
        clip.emulationPrevention = c.emulationPrevention;
        const BuiltClip built = BuildClip(clip);
        const PictureLayout& layout = built.pictures.front();
        const std::size_t entries = clip.pictures.front().recording.size();
        const Bytes es = ElementaryStream(built.bytes, layout);

        // Entry 0x14 holds four zero bytes, which the camera has to escape.
        EXPECT_EQ(Contains(es, {0x14, 0x00, 0x00, 0x03, 0x00, 0x00, 0x18}), c.expectEscapes);
        // Without escaping, the four zero bytes run straight into the next entry's tag.
        EXPECT_EQ(Contains(es, {0x14, 0x00, 0x00, 0x00, 0x00, 0x18}), !c.expectEscapes);

        // Delimiter, then the SEI start code directly: the size byte is 35 bytes into the block.
        ASSERT_TRUE(layout.recordingSizeOffset);
        EXPECT_EQ(*layout.recordingSizeOffset, layout.firstPacket * kPacketSize + 4 + 35);
        // The size byte counts the 16-byte UUID, the four 'MDPM' bytes, the entry count, and 5
        // bytes per entry (a tag and four data bytes). The same size is expected whether or not
        // the payload is escaped.
        const Bytes head{0x00, 0x00, 0x00, 0x01, 0x06, 0x05, static_cast<std::uint8_t>(16 + 4 + 1 + 5 * entries),
                         0x17, 0xEE, 0x8C, 0x60, 0xF8, 0x4D, 0x11, 0xD9, 0x8C, 0xD6, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66,
                         'M', 'D', 'P', 'M', static_cast<std::uint8_t>(entries)};
        // es starts at the delimiter, so the SEI start code must begin at index 6.
        EXPECT_TRUE(std::equal(head.begin(), head.end(), es.begin() + 6)) << "SEI right after the delimiter";
        // 0x80 is the RBSP stop bit with its alignment zeros; then a 4-byte start code and the
        // slice's NAL header byte 0x65 follow.
        EXPECT_TRUE(Contains(es, {'0', 'V', 'E', 0x00, 0x80, 0x00, 0x00, 0x01, 0x65}))
            << "last entry, trailing bits, then the slice";
    }
}

TEST(TransportStreamBuilder, ElementaryStreamHoldsOnlyTheNalUnitsWritten)
{
    struct Case {
        const char* name;
        std::size_t seiPadding;
        bool otherSeiFirst;
        bool recording;
        Bytes nalHeaders;
    };
    // Each case lists the NAL header bytes expected in order: 0x09 delimiter, 0x0C filler, 0x06
    // SEI and 0x65 slice. Three bytes of padding produce no NAL of their own, while 40 bytes
    // become a filler NAL.
    const Case cases[] = {
        {"delimiter and slice", 0, false, false, {0x09, 0x65}},
        {"recording data", 0, false, true, {0x09, 0x06, 0x65}},
        {"filler NAL before it", 40, false, true, {0x09, 0x0C, 0x06, 0x65}},
        {"short padding of zero bytes", 3, false, true, {0x09, 0x06, 0x65}},
        {"another SEI first", 0, true, true, {0x09, 0x06, 0x06, 0x65}},
        {"another SEI alone", 0, true, false, {0x09, 0x06, 0x65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipDescription clip;
        // Without recording entries no recording SEI is written; an SEI can then come only from
        // otherSeiFirst.
        Picture picture = PictureOf(PictureType::I, 0.0, c.recording ? SonyLikeEntries({}) : std::vector<RecordingEntry>{});
        picture.seiPadding = c.seiPadding;
        picture.otherSeiFirst = c.otherSeiFirst;
        // The picture's packet count is fixed at four in every case, and ElementaryStream reads
        // the layout's count back.
        picture.packets = 4;
        clip.pictures = {picture};
        const BuiltClip built = BuildClip(clip);
        EXPECT_EQ(NalHeadersAfterStartCodes(ElementaryStream(built.bytes, built.pictures.front())), c.nalHeaders);
        // recordingSizeOffset is set only when recording entries are written; another SEI alone
        // leaves it empty.
        EXPECT_EQ(built.pictures.front().recordingSizeOffset.has_value(), c.recording);
    }
}

TEST(TransportStreamBuilder, SeiPaddingPushesTheRecordingDataIntoTheNextVideoPacket)
{
    struct Case {
        const char* name;
        std::size_t seiPadding;
        std::size_t sizePacket;  // relative to the PES start packet
        std::size_t sizeIndex;   // in the reader's block
    };
    // Padding moves the size byte on from 35. 35 + 152 = 187 is the packet's last byte. 35 + 155 =
    // 190 lies 2 bytes into the next packet's payload, which starts at block index 4, giving 6. 35
    // + 200 = 235 gives 4 + 47 = 51.
    const Case cases[] = {
        {"whole header in the first packet", 0, 0, 35},
        {"size byte last in the packet, UUID in the next", 152, 0, 187},
        {"SEI start code split over the packets", 155, 1, 6},
        {"whole SEI in the next packet", 200, 1, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipDescription clip = ThreePictures();
        clip.pictures.front().seiPadding = c.seiPadding;
        const BuiltClip built = BuildClip(clip);
        const PictureLayout& layout = built.pictures.front();
        ASSERT_TRUE(layout.recordingSizeOffset);
        // This is the start of the block that holds the size byte, past that packet's 4-byte
        // prefix.
        const std::size_t blockStart = (layout.firstPacket + c.sizePacket) * kPacketSize + 4;
        EXPECT_EQ(*layout.recordingSizeOffset, blockStart + c.sizeIndex);
        // 176 is 16 + 4 + 1 + 5 × 31, the 31 entries of SonyLikeEntries({}).
        EXPECT_EQ(built.bytes[*layout.recordingSizeOffset], 176);

        const Bytes es = ElementaryStream(built.bytes, layout);
        const Bytes head{0x00, 0x00, 0x00, 0x01, 0x06, 0x05, 176, 0x17, 0xEE, 0x8C};
        const auto found = std::search(es.begin(), es.end(), head.begin(), head.end());
        ASSERT_NE(found, es.end());
        // In the joined stream the padding sits between the 6-byte delimiter and the SEI start
        // code, wherever the packet boundary falls.
        EXPECT_EQ(static_cast<std::size_t>(found - es.begin()), 6 + c.seiPadding);
    }
}

TEST(CamcorderClip, PutsPicturesInDecodeOrderWithTheirDisplayTimes)
{
    struct Case {
        const char* name;
        int frames;
        int gopLength;
        int bPictures;
        bool fieldCoded;
        std::string types;
        std::vector<int> displayIndices;
    };
    const Case cases[] = {
        {"IBBP, GOP 12", 14, 12, 2, false, "IPBBPBBPBBPBIP", {0, 3, 1, 2, 6, 4, 5, 9, 7, 8, 11, 10, 12, 13}},
        {"I and P only", 5, 4, 0, false, "IPPPI", {0, 1, 2, 3, 4}},
        {"fields of I/P frames", 3, 12, 0, true, "IPPPPP", {0, 1, 2, 3, 4, 5}},
        {"fields of IBBP frames", 4, 12, 2, true, "IPPPBBBB", {0, 1, 6, 7, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamcorderClipOptions options;
        options.frames = c.frames;
        options.gopLength = c.gopLength;
        options.bPictures = c.bPictures;
        options.fieldCoded = c.fieldCoded;
        const ClipDescription clip = CamcorderClip(options);
        std::string types;
        std::vector<int> displayIndices;
        // Display indices count 40 ms frames, or 20 ms fields when the clip is field coded.
        const double interval = c.fieldCoded ? 0.02 : 0.04;
        for (const Picture& picture : clip.pictures) {
            // Indexing "IPB" with the enum value relies on I, P and B being 0, 1 and 2.
            types += "IPB"[static_cast<int>(picture.type)];
            displayIndices.push_back(static_cast<int>(std::lround(picture.time / interval)));
        }
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(displayIndices, c.displayIndices);
    }
}

TEST(CamcorderClip, FieldCodedClipPutsTheFirstPTwentyMillisecondsAfterTheI)
{
    CamcorderClipOptions options;
    options.frames = 6;
    options.bPictures = 2;
    options.fieldCoded = true;
    const BuiltClip built = BuildClip(CamcorderClip(options));
    // The PTS is read at block index 13, which is right because no adaptation field is asked for.
    const auto pts = [&](std::size_t k) { return DecodeTimestamp(Block(built.bytes, built.pictures[k].firstPacket).subspan(13)); };
    const auto block = Block(built.bytes, built.pictures[1].firstPacket);
    EXPECT_EQ(block[11], 0xC0) << "the second field is a P picture with PTS and DTS";
    // Index 28 is 23 header bytes plus the delimiter's start code and NAL type, so it holds the
    // delimiter's picture-type byte, here P for the second field.
    EXPECT_EQ(block[28], 0x30);
    // The clip's first picture is timed at 1.0 s, which is 90000 ticks.
    EXPECT_EQ(pts(0), ExpectedTicks(1.0));
    // 1800 ticks is 20 ms at 90 kHz, one field later.
    EXPECT_EQ(pts(1) - pts(0), 1800u);
}

TEST(CamcorderClip, RecordingDataGoesToTheChosenPicturesWithTheirDisplayIndex)
{
    struct Case {
        RecordingDataAt where;
        std::string carriers;  // types of the pictures given entries
    };
    const Case cases[] = {
        {RecordingDataAt::IPictures, "I"},
        {RecordingDataAt::PPictures, "P"},
        {RecordingDataAt::IAndPPictures, "IP"},
        {RecordingDataAt::AllPictures, "IPB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carriers);
        CamcorderClipOptions options;
        options.frames = 12;
        options.recordingDataAt = c.where;
        // Each picture gets two entries. Entry 0x19 stores the display index in its fourth data
        // byte, so the test can tell which picture the entries went to.
        options.entries = [](int displayIndex) {
            return std::vector<RecordingEntry>{{0x19, {0x01, 0x00, 0x00, static_cast<std::uint8_t>(displayIndex)}},
                                               {0x18, {}}};
        };
        for (const Picture& picture : CamcorderClip(options).pictures) {
            const char type = "IPB"[static_cast<int>(picture.type)];
            SCOPED_TRACE(std::string(1, type));
            // Pictures whose type is not among the carriers must get no entries.
            if (c.carriers.find(type) == std::string::npos) {
                EXPECT_TRUE(picture.recording.empty());
                continue;
            }
            ASSERT_EQ(picture.recording.size(), 2u);
            // The display index worked out from the picture time at 40 ms per frame must equal the
            // byte the entries stored.
            EXPECT_EQ(picture.recording.front().data[3], std::lround(picture.time / 0.04));
        }
    }
}

TEST(AdvanceSeconds, CarriesThroughTheCalendarInBcd)
{
    struct Case {
        const char* name;
        std::uint16_t year;
        std::uint8_t month, day, hour, minute, second;
        int seconds;
        std::array<unsigned, 6> expected;
    };
    // All fields are BCD, so 0x59 means 59. Adding 1 s at 23:59:59 on 31 December carries through
    // every field into the next year. The 2100 case adds 86400 s on 28 February and lands on 1
    // March, since a century year not divisible by 400 has no leap day, while 2024 has one. A
    // negative count goes backwards over midnight.
    const Case cases[] = {
        {"within a minute", 0x2026, 0x12, 0x12, 0x10, 0x30, 0x00, 9, {0x2026, 0x12, 0x12, 0x10, 0x30, 0x09}},
        {"into the next year", 0x2026, 0x12, 0x31, 0x23, 0x59, 0x59, 1, {0x2027, 0x01, 0x01, 0x00, 0x00, 0x00}},
        {"onto a leap day", 0x2024, 0x02, 0x28, 0x23, 0x59, 0x30, 30, {0x2024, 0x02, 0x29, 0x00, 0x00, 0x00}},
        {"no leap day in 2100", 0x2100, 0x02, 0x28, 0x12, 0x00, 0x00, 86400, {0x2100, 0x03, 0x01, 0x12, 0x00, 0x00}},
        {"backwards over midnight", 0x2014, 0x05, 0x03, 0x00, 0x00, 0x05, -6, {0x2014, 0x05, 0x02, 0x23, 0x59, 0x59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SonyLikeValues values;
        values.yearBcd = c.year;
        values.monthBcd = c.month;
        values.dayBcd = c.day;
        values.hourBcd = c.hour;
        values.minuteBcd = c.minute;
        values.secondBcd = c.second;
        AdvanceSeconds(values, c.seconds);
        const std::array<unsigned, 6> actual{values.yearBcd, values.monthBcd, values.dayBcd,
                                             values.hourBcd, values.minuteBcd, values.secondBcd};
        EXPECT_EQ(actual, c.expected);
    }
}

}  // namespace
}  // namespace lumetrak::fixtures
