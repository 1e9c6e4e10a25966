// H.264 tracks laid out in the ways muxers and cameras lay them out beside ffmpeg's remux, built
// in code: 64-bit chunk offsets, compact sample sizes, chunks of any length, the movie before its
// media, QuickTime files with and without a file type box, an edit list that starts the track
// later, negative composition offsets, short NAL lengths; Matroska files of simple blocks or
// block groups, clusters of known or unknown size, another track's blocks between the pictures. Then the same track damaged, table by
// table: each file is refused with the message that names it, or reads every frame without
// a fault.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "SaneLines.h"
#include "fixtures/ClipUnderTest.h"
#include "fixtures/MatroskaBuilder.h"
#include "fixtures/Mp4TrackBuilder.h"
#include "fixtures/ScratchFolder.h"

namespace lumetrak {
namespace {

using fixtures::BuiltMatroska;
using fixtures::BuiltMp4;
using fixtures::ClipUnderTest;
using fixtures::MatroskaTrackDescription;
using fixtures::Mp4TrackDescription;
using fixtures::PictureType;
using fixtures::TrackSample;

constexpr int kGops = 2;
constexpr int kPictures = fixtures::kCamcorderGopPictures * kGops;

// The camera's clock a second on for every picture: a frame's date line tells which picture it
// shows. No GPS, so that a picture fits an 8-bit size.
fixtures::SonyLikeValues ValuesOfPicture(int displayIndex)
{
    fixtures::SonyLikeValues values;
    values.gps.reset();
    fixtures::AdvanceSeconds(values, displayIndex);
    return values;
}

std::string ClockTextOf(int displayIndex) { return fixtures::ClockText(ValuesOfPicture(displayIndex)); }

Mp4TrackDescription CamcorderTrack(int delayPictures = 2)
{
    return fixtures::CamcorderTrack(kGops, delayPictures, [](int displayIndex) { return fixtures::SonyLikeEntries(ValuesOfPicture(displayIndex)); });
}

// The picture a frame shows: the latest anchor displayed by its time (the B pictures carry no
// recording data).
int ShownPicture(int displayIndex)
{
    const int gopStart = displayIndex / fixtures::kCamcorderGopPictures * fixtures::kCamcorderGopPictures;
    int shown = gopStart;
    for (const int anchor : {0, 3, 5}) {
        if (gopStart + anchor <= displayIndex)
            shown = gopStart + anchor;
    }
    return shown;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

struct Layout {
    std::string name;
    std::function<void(Mp4TrackDescription&)> change;
    int firstDisplayed = 0;  // the picture the edit list starts the track with

    friend void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }
};

class AnH264TrackLaidOut : public testing::TestWithParam<Layout> {};

// Every frame of a track whose first displayed picture is the one given shows the latest I or P
// picture displayed by its time, with its GOP's bitrate; the scan gives every I and P picture in
// display order, those before the start too.
void ExpectEveryFrameShowsItsPicture(const ClipUnderTest& under, int first)
{
    ASSERT_NE(under.clip, nullptr) << static_cast<int>(under.refusal);
    EXPECT_EQ(under.clip->Kind(), ClipKind::H264Track);
    EXPECT_DOUBLE_EQ(under.clip->FrameRate(), 25.0);
    EXPECT_EQ(under.clip->LastFrame(), kPictures - 1 - first);
    for (int frame = 0; frame < kPictures - first; ++frame) {
        SCOPED_TRACE(frame);
        const FrameLines lines = under.clip->LinesOfFrame(frame, true);
        ASSERT_EQ(lines.outcome, FrameLines::Outcome::Shown);
        EXPECT_NE(Narrow(lines.lines.date).find(ClockTextOf(ShownPicture(frame + first))), std::string::npos)
            << Narrow(lines.lines.date);
        EXPECT_NE(Narrow(lines.lines.camera).find(" 6f/GOP  25.00fps"), std::string::npos) << Narrow(lines.lines.camera);
    }
    std::vector<double> times;
    ClipRefusal refusal = ClipRefusal::None;
    ASSERT_TRUE(under.clip->ScanRecordingData([&](const ScannedLines& picture) { times.push_back(picture.time); }, refusal));
    const std::vector<int> anchors{0, 3, 5, 6, 9, 11};
    ASSERT_EQ(times.size(), anchors.size());
    for (std::size_t i = 0; i < anchors.size(); ++i)
        EXPECT_NEAR(times[i], (anchors[i] - first) / 25.0, 1e-9) << i;
}

TEST_P(AnH264TrackLaidOut, showsThePictureDisplayedAtEveryFrame)
{
    Mp4TrackDescription description = CamcorderTrack();
    GetParam().change(description);
    ExpectEveryFrameShowsItsPicture(ClipUnderTest(fixtures::BuildMp4Track(description).bytes), GetParam().firstDisplayed);
}

const std::vector<Layout> kLayouts{
    {"stsz_and_stco_in_chunks_of_4", [](Mp4TrackDescription&) {}},
    {"co64", [](Mp4TrackDescription& d) { d.largeChunkOffsets = true; }},
    {"stz2_of_8_bits", [](Mp4TrackDescription& d) { d.compactSizeBits = 8; }},
    {"stz2_of_16_bits", [](Mp4TrackDescription& d) { d.compactSizeBits = 16; }},
    {"one_chunk", [](Mp4TrackDescription& d) { d.samplesPerChunk = kPictures; }},
    {"chunks_of_5_the_last_shorter", [](Mp4TrackDescription& d) { d.samplesPerChunk = 5; }},
    {"a_chunk_a_sample", [](Mp4TrackDescription& d) { d.samplesPerChunk = 1; }},
    {"movie_before_its_media", [](Mp4TrackDescription& d) { d.movieFirst = true; }},
    {"quicktime_brand", [](Mp4TrackDescription& d) { d.quickTimeBrand = true; }},
    {"quicktime_without_file_type_box", [](Mp4TrackDescription& d) { d.fileTypeBox = false; }},
    {"quicktime_without_file_type_box_movie_first", [](Mp4TrackDescription& d) {
         d.fileTypeBox = false;
         d.movieFirst = true;
     }},
    {"ctts_version_1_negative_without_edit", [](Mp4TrackDescription& d) {
         d = CamcorderTrack(0);
         d.compositionVersion1 = true;
         d.editMediaTime.reset();
     }},
    {"no_edit_list", [](Mp4TrackDescription& d) { d.editMediaTime.reset(); }},
    {"an_empty_edit_first", [](Mp4TrackDescription& d) { d.emptyEditFirst = true; }},
    {"elst_version_1", [](Mp4TrackDescription& d) { d.editVersion1 = true; }},
    {"nal_lengths_of_2_bytes", [](Mp4TrackDescription& d) { d.nalLengthBytes = 2; }},
    {"nal_lengths_of_1_byte", [](Mp4TrackDescription& d) { d.nalLengthBytes = 1; }},
    {"avc3_entry", [](Mp4TrackDescription& d) { d.sampleEntry = "avc3"; }},
    {"edit_starting_two_pictures_later", [](Mp4TrackDescription& d) { d.editMediaTime = 4 * std::int64_t{fixtures::kCamcorderFrameTicks}; }, 2},
};

INSTANTIATE_TEST_SUITE_P(Layouts, AnH264TrackLaidOut, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) { return info.param.name; });

// --- Damaged tracks ---------------------------------------------------------------------------

// A damage done to the built file, and what must come of it: the refusal, or frames read.
struct Damage {
    std::string name;
    std::function<void(Mp4TrackDescription&)> describe;
    std::function<void(BuiltMp4&)> damage;
    std::optional<ClipRefusal> refusal;  // nothing: the clip is read

    friend void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.name; }
};

void Nothing(Mp4TrackDescription&) {}
void Untouched(BuiltMp4&) {}

// A byte of a box, counted from its content: -4 is the first of its type.
void PutByte(BuiltMp4& built, const std::string& box, std::ptrdiff_t offset, std::uint8_t byte)
{
    built.bytes.at(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(built.contentAt.at(box)) + offset)) = byte;
}

class ADamagedH264Track : public testing::TestWithParam<Damage> {};

// The file is refused with the refusal given, or read: every frame and the scan without a fault.
void ExpectRefusedOrRead(const ClipUnderTest& under, std::optional<ClipRefusal> refusal)
{
    if (refusal) {
        EXPECT_EQ(under.clip, nullptr);
        EXPECT_EQ(under.refusal, *refusal);
        return;
    }
    ASSERT_NE(under.clip, nullptr) << static_cast<int>(under.refusal);
    const std::int32_t last = under.clip->LastFrame().value_or(kPictures);
    for (std::int32_t frame = 0; frame <= last + 1; ++frame) {
        const FrameLines lines = under.clip->LinesOfFrame(frame, true);
        EXPECT_NE(lines.outcome, FrameLines::Outcome::Refused) << frame;
    }
    ClipRefusal scanRefusal = ClipRefusal::None;
    EXPECT_TRUE(under.clip->ScanRecordingData([](const ScannedLines&) {}, scanRefusal));
}

TEST_P(ADamagedH264Track, isRefusedByNameOrReadWithoutFault)
{
    Mp4TrackDescription description = CamcorderTrack();
    GetParam().describe(description);
    BuiltMp4 built = fixtures::BuildMp4Track(description);
    GetParam().damage(built);
    ExpectRefusedOrRead(ClipUnderTest(built.bytes), GetParam().refusal);
}

constexpr std::uint32_t kAllOnes = 0xFFFFFFFF;

const std::vector<Damage> kDamages{
    // Counts beyond their boxes are taken as far as the boxes hold entries.
    {"stsz_count_beyond_its_box", Nothing, [](BuiltMp4& b) { b.PutWord("stsz", 8, kAllOnes); }, std::nullopt},
    {"stz2_count_beyond_its_box", [](Mp4TrackDescription& d) { d.compactSizeBits = 16; },
     [](BuiltMp4& b) { b.PutWord("stz2", 8, kAllOnes); }, std::nullopt},
    {"stco_count_beyond_its_box", Nothing, [](BuiltMp4& b) { b.PutWord("stco", 4, kAllOnes); }, std::nullopt},
    {"co64_count_beyond_its_box", [](Mp4TrackDescription& d) { d.largeChunkOffsets = true; },
     [](BuiltMp4& b) { b.PutWord("co64", 4, kAllOnes); }, std::nullopt},
    {"stsc_count_beyond_its_box", Nothing, [](BuiltMp4& b) { b.PutWord("stsc", 4, kAllOnes); }, std::nullopt},
    {"stts_count_beyond_its_box", Nothing, [](BuiltMp4& b) { b.PutWord("stts", 4, kAllOnes); }, std::nullopt},
    {"ctts_count_beyond_its_box", Nothing, [](BuiltMp4& b) { b.PutWord("ctts", 4, kAllOnes); }, std::nullopt},
    {"stss_count_beyond_its_box", Nothing, [](BuiltMp4& b) { b.PutWord("stss", 4, kAllOnes); }, std::nullopt},
    {"elst_count_beyond_its_box", Nothing, [](BuiltMp4& b) { b.PutWord("elst", 4, kAllOnes); }, std::nullopt},
    {"stts_run_of_every_sample_there_is", Nothing, [](BuiltMp4& b) { b.PutWord("stts", 8, kAllOnes); }, std::nullopt},
    {"stsc_all_samples_in_one_chunk", Nothing, [](BuiltMp4& b) { b.PutWord("stsc", 12, kAllOnes); }, std::nullopt},
    // A file cut short keeps the pictures it holds.
    {"second_chunk_beyond_the_file", Nothing, [](BuiltMp4& b) { b.PutWord("stco", 12, 0x7FFFFFF0); }, std::nullopt},
    {"first_nal_length_beyond_its_sample", Nothing, [](BuiltMp4& b) { b.PutWord("mdat", 0, kAllOnes); }, std::nullopt},
    {"no_sync_sample", Nothing, [](BuiltMp4& b) { b.PutWord("stss", 4, 0); }, std::nullopt},
    {"sync_sample_numbers_beyond_the_track", Nothing, [](BuiltMp4& b) { b.PutWord("stss", 8, kAllOnes); }, std::nullopt},
    {"edit_beyond_the_track", Nothing, [](BuiltMp4& b) { b.PutWord("elst", 12, 0x7FFFFFFF); }, std::nullopt},
    {"edit_at_the_end_of_64_bits_after_pictures_before_0", [](Mp4TrackDescription& d) {
         d = CamcorderTrack(-1);
         d.compositionVersion1 = true;
         d.editVersion1 = true;
         d.editMediaTime = 0x7FFFFFFFFFFFFFFF;
     },
     Untouched, std::nullopt},
    {"no_durations", Nothing, [](BuiltMp4& b) { b.PutWord("stts", 12, 0); }, std::nullopt},
    {"sequence_parameter_set_of_junk", [](Mp4TrackDescription& d) { d.sequenceParameterSet = {0x67, 0xFF, 0xFF, 0xFF}; },
     Untouched, std::nullopt},
    // Tables that contradict themselves or the file.
    {"first_chunk_beyond_the_file", Nothing, [](BuiltMp4& b) { b.PutWord("stco", 8, 0x7FFFFFF0); }, ClipRefusal::Mp4TrackDamaged},
    {"co64_offset_beyond_63_bits", [](Mp4TrackDescription& d) { d.largeChunkOffsets = true; },
     [](BuiltMp4& b) { b.PutWord("co64", 8, kAllOnes); }, ClipRefusal::Mp4TrackDamaged},
    {"zero_timescale", Nothing, [](BuiltMp4& b) { b.PutWord("mdhd", 12, 0); }, ClipRefusal::Mp4TrackDamaged},
    {"a_sample_of_no_bytes", Nothing, [](BuiltMp4& b) { b.PutWord("stsz", 12, 0); }, ClipRefusal::Mp4TrackDamaged},
    {"a_sample_larger_than_the_file", Nothing, [](BuiltMp4& b) { b.PutWord("stsz", 16, 0x7FFFFFFF); }, ClipRefusal::Mp4TrackDamaged},
    {"one_size_for_all_larger_than_the_file", Nothing, [](BuiltMp4& b) { b.PutWord("stsz", 4, 0x10000000); },
     ClipRefusal::Mp4TrackDamaged},
    {"stz2_of_no_size_a_field_can_have", [](Mp4TrackDescription& d) { d.compactSizeBits = 8; },
     [](BuiltMp4& b) { PutByte(b, "stz2", 7, 12); }, ClipRefusal::Mp4TrackDamaged},
    {"stsc_starting_at_chunk_0", Nothing, [](BuiltMp4& b) { b.PutWord("stsc", 8, 0); }, ClipRefusal::Mp4TrackDamaged},
    {"stsc_starting_at_chunk_2", Nothing, [](BuiltMp4& b) { b.PutWord("stsc", 8, 2); }, ClipRefusal::Mp4TrackDamaged},
    {"stsc_empty", Nothing, [](BuiltMp4& b) { b.PutWord("stsc", 4, 0); }, ClipRefusal::Mp4TrackDamaged},
    {"nal_length_size_of_3_bytes", Nothing, [](BuiltMp4& b) { PutByte(b, "avcC", 4, 0xFE); }, ClipRefusal::Mp4TrackDamaged},
    {"avcC_missing", Nothing, [](BuiltMp4& b) { PutByte(b, "avcC", -4, 'x'); }, ClipRefusal::Mp4TrackDamaged},
    {"sample_table_without_sizes", Nothing, [](BuiltMp4& b) { PutByte(b, "stsz", -4, 'x'); }, ClipRefusal::Mp4TrackDamaged},
    {"quicktime_file_with_zero_timescale", [](Mp4TrackDescription& d) { d.fileTypeBox = false; },
     [](BuiltMp4& b) { b.PutWord("mdhd", 12, 0); }, ClipRefusal::QuickTimeTrackDamaged},
    // Movies that hold no camcorder's H.264 track.
    {"sound_track_only", Nothing, [](BuiltMp4& b) { PutByte(b, "hdlr", 8, 's'); }, ClipRefusal::Mp4WithoutRecordingData},
    {"hevc_pictures", [](Mp4TrackDescription& d) { d.sampleEntry = "hvc1"; }, Untouched,
     ClipRefusal::Mp4WithoutRecordingData},
    {"no_recording_data", [](Mp4TrackDescription& d) {
         for (TrackSample& sample : d.samples)
             sample.nalUnits = fixtures::CamcorderPictureUnits(PictureType::P, {});
     },
     Untouched, ClipRefusal::Mp4WithoutRecordingData},
    {"movie_box_cut_short", Nothing, [](BuiltMp4& b) { b.bytes.resize(b.contentAt.at("stbl")); },
     ClipRefusal::Mp4WithoutRecordingData},
    {"quicktime_movie_box_cut_short", [](Mp4TrackDescription& d) { d.quickTimeBrand = true; },
     [](BuiltMp4& b) { b.bytes.resize(b.contentAt.at("stbl")); }, ClipRefusal::QuickTimeWithoutRecordingData},
    {"quicktime_without_file_type_box_nor_movie", [](Mp4TrackDescription& d) { d.fileTypeBox = false; },
     [](BuiltMp4& b) { b.bytes.resize(b.contentAt.at("moov") - 8); }, ClipRefusal::QuickTimeWithoutRecordingData},
};

INSTANTIATE_TEST_SUITE_P(Damages, ADamagedH264Track, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

// The command names a movie's container for what it is, and reads .mov and .m4v files of a folder.
TEST(TheCommandOnMovies, namesTheContainerAndWalksMovFilesOfAFolder)
{
    const fixtures::ScratchFolder folder;
    Mp4TrackDescription quickTime = CamcorderTrack();
    quickTime.quickTimeBrand = true;
    fixtures::WriteFile(folder / "a.mov", fixtures::BuildMp4Track(quickTime).bytes);
    fixtures::WriteFile(folder / "b.M4V", fixtures::BuildMp4Track(CamcorderTrack()).bytes);
    BuiltMp4 damaged = fixtures::BuildMp4Track(quickTime);
    damaged.PutWord("mdhd", 12, 0);
    fixtures::WriteFile(folder / "c.mov", damaged.bytes);
    fixtures::WriteFile(folder / "notes.txt", std::vector<std::uint8_t>{'n'});
    const command_run::ToolRun run = command_run::RunLumetrak({"--frame", "3", "."}, folder.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("==> ./a.mov <==\nOffset:    @00:00:00;03\nDate:      2014-05-03  Sat 14:22:08"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("==> ./b.M4V <==\nOffset:    @00:00:00;03"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "lumetrak: ./c.mov: not a recognised clip: a QuickTime file whose H.264 track has damaged sample tables\n");
}

// --- Matroska -------------------------------------------------------------------------------------

// The Matroska elements a damage is done to, by their IDs.
namespace element {
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kInfo = 0x1549A966;
constexpr std::uint32_t kTracks = 0x1654AE6B;
constexpr std::uint32_t kCluster = 0x1F43B675;
}  // namespace element

// The camcorder's pictures of the MP4 fixtures (closed GOPs of 6, decoded I0 P3 B1 B2 P5 B4,
// recording data in the I and P pictures) at 25 frames a second.
MatroskaTrackDescription CamcorderMatroskaTrack()
{
    const Mp4TrackDescription pictures = CamcorderTrack();
    MatroskaTrackDescription track;
    track.samples = pictures.samples;
    track.ticksPerSecond = pictures.timescale;
    return track;
}

struct MatroskaLayout {
    std::string name;
    std::function<void(MatroskaTrackDescription&)> change;

    friend void PrintTo(const MatroskaLayout& layout, std::ostream* os) { *os << layout.name; }
};

class AMatroskaTrackLaidOut : public testing::TestWithParam<MatroskaLayout> {};

TEST_P(AMatroskaTrackLaidOut, showsThePictureDisplayedAtEveryFrame)
{
    MatroskaTrackDescription description = CamcorderMatroskaTrack();
    GetParam().change(description);
    ExpectEveryFrameShowsItsPicture(ClipUnderTest(fixtures::BuildMatroskaTrack(description).bytes), 0);
}

const std::vector<MatroskaLayout> kMatroskaLayouts{
    {"simple_blocks_in_clusters_of_a_gop", [](MatroskaTrackDescription&) {}},
    {"block_groups", [](MatroskaTrackDescription& d) { d.blockGroups = true; }},
    {"clusters_of_unknown_size", [](MatroskaTrackDescription& d) { d.unknownClusterSizes = true; }},
    {"clusters_of_unknown_size_of_block_groups", [](MatroskaTrackDescription& d) {
         d.unknownClusterSizes = true;
         d.blockGroups = true;
     }},
    {"sound_blocks_between_the_pictures", [](MatroskaTrackDescription& d) { d.audioBlocks = true; }},
    {"one_cluster", [](MatroskaTrackDescription& d) { d.picturesPerCluster = kPictures; }},
    {"a_cluster_a_picture", [](MatroskaTrackDescription& d) { d.picturesPerCluster = 1; }},
    {"clusters_across_gops", [](MatroskaTrackDescription& d) { d.picturesPerCluster = 4; }},
    {"nal_lengths_of_2_bytes", [](MatroskaTrackDescription& d) { d.nalLengthBytes = 2; }},
    {"nal_lengths_of_1_byte", [](MatroskaTrackDescription& d) { d.nalLengthBytes = 1; }},
    {"timestamps_of_100_microseconds", [](MatroskaTrackDescription& d) { d.timestampScale = 100000; }},
    {"webm", [](MatroskaTrackDescription& d) { d.docType = "webm"; }},
};

INSTANTIATE_TEST_SUITE_P(Layouts, AMatroskaTrackLaidOut, testing::ValuesIn(kMatroskaLayouts),
                         [](const testing::TestParamInfo<MatroskaLayout>& info) { return info.param.name; });

// --- Damaged files ------------------------------------------------------------------------------

struct MatroskaDamage {
    std::string name;
    std::function<void(MatroskaTrackDescription&)> describe;
    std::function<void(BuiltMatroska&)> damage;
    std::optional<ClipRefusal> refusal;  // nothing: the clip is read

    friend void PrintTo(const MatroskaDamage& damage, std::ostream* os) { *os << damage.name; }
};

void AsDescribed(MatroskaTrackDescription&) {}
void Undamaged(BuiltMatroska&) {}

// The size of an element as the builder writes it: 01 then seven bytes behind its ID.
void PutSize(BuiltMatroska& built, std::uint32_t id, std::size_t idBytes, std::uint64_t size)
{
    const std::size_t at = built.elementAt.at(id) + idBytes;
    for (int i = 0; i < 7; ++i)
        built.bytes.at(at + 1 + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(size >> (48 - 8 * i));
}

class ADamagedMatroskaTrack : public testing::TestWithParam<MatroskaDamage> {};

TEST_P(ADamagedMatroskaTrack, isRefusedByNameOrReadWithoutFault)
{
    MatroskaTrackDescription description = CamcorderMatroskaTrack();
    GetParam().describe(description);
    BuiltMatroska built = fixtures::BuildMatroskaTrack(description);
    GetParam().damage(built);
    ExpectRefusedOrRead(ClipUnderTest(built.bytes), GetParam().refusal);
}

const std::vector<MatroskaDamage> kMatroskaDamages{
    // What a muxer may write that holds no camcorder's pictures.
    {"hevc_pictures", [](MatroskaTrackDescription& d) { d.codecId = "V_MPEGH/ISO/HEVC"; }, Undamaged,
     ClipRefusal::MatroskaWithoutRecordingData},
    {"no_recording_data", [](MatroskaTrackDescription& d) {
         for (fixtures::TrackSample& sample : d.samples)
             sample.nalUnits = fixtures::CamcorderPictureUnits(fixtures::PictureType::P, {});
     },
     Undamaged, ClipRefusal::MatroskaWithoutRecordingData},
    {"compressed_blocks", [](MatroskaTrackDescription& d) { d.contentEncoding = true; }, Undamaged,
     ClipRefusal::MatroskaTrackDamaged},
    {"nal_length_size_of_3_bytes", [](MatroskaTrackDescription& d) { d.nalLengthBytes = 3; }, Undamaged,
     ClipRefusal::MatroskaTrackDamaged},
    {"no_timestamp_unit_a_second_holds", [](MatroskaTrackDescription& d) { d.timestampScale = 300000; }, Undamaged,
     ClipRefusal::MatroskaTrackDamaged},
    {"timestamp_unit_of_0", [](MatroskaTrackDescription& d) { d.timestampScale = 0; }, Undamaged,
     ClipRefusal::MatroskaTrackDamaged},
    {"every_block_laced", AsDescribed,
     [](BuiltMatroska& b) {
         for (std::size_t at = 0; at + 16 < b.bytes.size(); ++at) {
             // A simple block's header behind its 8-byte size: track 1, two timestamp bytes, flags.
             if (b.bytes[at] == 0xA3 && b.bytes[at + 1] == 0x01 && b.bytes[at + 9] == 0x81)
                 b.bytes[at + 12] |= 0x06;
         }
     },
     ClipRefusal::MatroskaTrackDamaged},
    {"tracks_cut_from_the_segment", AsDescribed, [](BuiltMatroska& b) { b.bytes.at(b.elementAt.at(element::kTracks)) = 0xEC; },
     ClipRefusal::MatroskaWithoutRecordingData},
    {"segment_cut_short_in_its_tracks", AsDescribed, [](BuiltMatroska& b) { b.bytes.resize(b.elementAt.at(element::kTracks) + 20); },
     ClipRefusal::MatroskaWithoutRecordingData},
    // The walk reads what lies within each element and no further; an element whose size runs
    // past its parent ends with it.
    {"first_cluster_larger_than_the_segment", AsDescribed,
     [](BuiltMatroska& b) { PutSize(b, element::kCluster, 4, 0x00FFFFFFFFFFFF); }, std::nullopt},
    {"segment_larger_than_the_file", AsDescribed, [](BuiltMatroska& b) { PutSize(b, element::kSegment, 4, 0x00FFFFFFFFFFFF); },
     std::nullopt},
    {"information_of_no_size", AsDescribed, [](BuiltMatroska& b) { PutSize(b, element::kInfo, 4, 0); }, std::nullopt},
    {"ebml_ids_of_no_length", AsDescribed,
     [](BuiltMatroska& b) { std::fill(b.bytes.begin() + static_cast<std::ptrdiff_t>(b.elementAt.at(element::kCluster)),
                                      b.bytes.begin() + static_cast<std::ptrdiff_t>(b.elementAt.at(element::kCluster) + 2), 0x00); },
     ClipRefusal::MatroskaTrackDamaged},

};

INSTANTIATE_TEST_SUITE_P(Damages, ADamagedMatroskaTrack, testing::ValuesIn(kMatroskaDamages),
                         [](const testing::TestParamInfo<MatroskaDamage>& info) { return info.param.name; });

// EBML headers whose document type element is empty, cut or runs past the file, as fuzzing found
// them: named as a Matroska file, and read without handing a copy the null of an empty buffer.
struct DamagedEbmlHeader {
    std::string name;
    std::vector<std::uint8_t> bytes;

    friend void PrintTo(const DamagedEbmlHeader& header, std::ostream* os) { *os << header.name; }
};

class ADamagedEbmlHeader : public testing::TestWithParam<DamagedEbmlHeader> {};

TEST_P(ADamagedEbmlHeader, isRefusedAsAMatroskaFile)
{
    const ClipUnderTest under(GetParam().bytes);
    EXPECT_EQ(under.clip, nullptr);
    EXPECT_EQ(under.refusal, ClipRefusal::MatroskaDamaged);
}

const std::vector<DamagedEbmlHeader> kDamagedEbmlHeaders{
    {"doc_type_of_unknown_length", {0x1A, 0x45, 0xDF, 0xA3, 0x77, 0x69, 0x42, 0x82, 0xCA}},
    {"doc_type_empty", {0x1A, 0x45, 0xDF, 0xA3, 0x77, 0x69, 0x42, 0x82, 0x80, 0x00, 0x00, 0x00, 0xDA, 0x01, 0xCA}},
    {"doc_type_empty_header_cut",
     {0x1A, 0x45, 0xDF, 0xA3, 0x77, 0x24, 0x42, 0x82, 0x80, 0x00, 0x00, 0x00, 0x6D, 0x69, 0x6E, 0x66, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x7E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0xCA}},
    {"doc_type_empty_then_noise",
     {0x1A, 0x45, 0xDF, 0xA3, 0x77, 0x69, 0x42, 0x82, 0x80, 0x74, 0xF5, 0x9A, 0x3F, 0x03, 0x21, 0x00, 0x60, 0x00, 0x00,
      0x6F, 0x88, 0x6D, 0x60, 0x61, 0x72, 0x73, 0x67, 0x67, 0x67, 0x6B, 0x61, 0x3A, 0x64, 0x65, 0xDA, 0x17, 0xCA}},
    {"doc_type_past_the_file", {0x1A, 0x45, 0xDF, 0xA3, 0x77, 0x69, 0x42, 0x82, 0x73, 0xCA}},
    {"header_id_alone", {0x1A, 0x45, 0xDF, 0xA3}},
    {"doc_type_of_another_document", {0x1A, 0x45, 0xDF, 0xA3, 0x86, 0x42, 0x82, 0x83, 'a', 'b', 'c'}},
};

INSTANTIATE_TEST_SUITE_P(FuzzFindings, ADamagedEbmlHeader, testing::ValuesIn(kDamagedEbmlHeaders),
                         [](const testing::TestParamInfo<DamagedEbmlHeader>& info) { return info.param.name; });

// A recording cut short in its second cluster, its segment's size still that of the whole: the
// pictures the file holds are shown.
TEST(AMatroskaFileCutShort, showsThePicturesItHolds)
{
    MatroskaTrackDescription description = CamcorderMatroskaTrack();
    const BuiltMatroska whole = fixtures::BuildMatroskaTrack(description);
    std::vector<std::uint8_t> cut = whole.bytes;
    cut.resize(whole.bytes.size() * 3 / 4);
    ClipUnderTest under(cut);
    ASSERT_NE(under.clip, nullptr) << static_cast<int>(under.refusal);
    const FrameLines lines = under.clip->LinesOfFrame(3, false);
    ASSERT_EQ(lines.outcome, FrameLines::Outcome::Shown);
    EXPECT_NE(Narrow(lines.lines.date).find(ClockTextOf(3)), std::string::npos) << Narrow(lines.lines.date);
}

// Every length of the file, cut short: refused by name, or read with lines that make sense.
TEST(AMatroskaFileCutShort, isRefusedOrReadAtEveryLength)
{
    const std::vector<std::uint8_t> whole = fixtures::BuildMatroskaTrack(CamcorderMatroskaTrack()).bytes;
    for (std::size_t length = 0; length < whole.size(); length += 7) {
        SCOPED_TRACE(length);
        ClipUnderTest under(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        if (!under.clip) {
            EXPECT_NE(under.refusal, ClipRefusal::None);
            continue;
        }
        const FrameLines lines = under.clip->LinesOfFrame(kPictures / 2, true);
        EXPECT_EQ(lines.outcome == FrameLines::Outcome::Refused, lines.refusal != ClipRefusal::None);
        EXPECT_TRUE(SaneLines(lines.lines));
    }
}

// The command names the container and reads the .mkv files of a folder.
TEST(TheCommandOnMatroskaFiles, namesTheContainerAndWalksMkvFilesOfAFolder)
{
    const fixtures::ScratchFolder folder;
    fixtures::WriteFile(folder / "a.mkv", fixtures::BuildMatroskaTrack(CamcorderMatroskaTrack()).bytes);
    MatroskaTrackDescription compressed = CamcorderMatroskaTrack();
    compressed.contentEncoding = true;
    fixtures::WriteFile(folder / "b.MKV", fixtures::BuildMatroskaTrack(compressed).bytes);
    fixtures::WriteFile(folder / "c.mkv", kDamagedEbmlHeaders.front().bytes);
    const command_run::ToolRun run = command_run::RunLumetrak({"--frame", "3", "."}, folder.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("==> ./a.mkv <=="), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(ClockTextOf(3)), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "lumetrak: ./b.MKV: not a recognised clip: a Matroska file whose H.264 track has damaged elements\n"
                       "lumetrak: ./c.mkv: not a recognised clip: a Matroska file that is cut short or damaged (its EBML "
                       "header names no Matroska document)\n");
}

}  // namespace
}  // namespace lumetrak
