// Writes the first inputs of one fuzz target: what its reader reads, built by the fixture
// builders, and cut from the real camera samples when a samples folder is given.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ClipSession.h"
#include "core/ClipSource.h"
#include "fixtures/ExifBuilder.h"
#include "fixtures/Mp4ExifBuilder.h"
#include "fixtures/MatroskaBuilder.h"
#include "fixtures/Mp4TrackBuilder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "fixtures/XavcBuilder.h"
#include "mp4/XavcReader.h"
#include "ts/PacketScanner.h"
#include "ts/TransportPacket.h"

using namespace lumetrak::fixtures;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes of a sample kept as a seed: a few pictures of a stream (a fuzzing run takes as much of
// it as its longest input holds; the replays take all of it).
constexpr std::size_t kLongestSeed = 60000;
// Blocks of a picture kept from its PES start: its headers and SEI messages stand in these.
constexpr std::size_t kBlocksOfPicture = 8;
// Pictures of a sample kept for the SEI target.
constexpr int kSamplePictures = 6;
// A JPEG's Exif block starts behind its start-of-image marker and the first segment's marker.
constexpr std::size_t kBehindJpegMarkers = 4;

Bytes Part(const Bytes& bytes, std::size_t from, std::size_t count)
{
    const std::size_t start = std::min(from, bytes.size());
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                 bytes.begin() + static_cast<std::ptrdiff_t>(start + std::min(count, bytes.size() - start)));
}

std::optional<Bytes> ReadSample(const std::optional<fs::path>& samples, const char* name)
{
    if (!samples)
        return std::nullopt;
    Bytes bytes = ReadFile(*samples / name);
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

Bytes CamcorderStream(int frames, bool fieldCoded, std::optional<VideoCoding> coding = std::nullopt)
{
    CamcorderClipOptions options;
    options.frames = frames;
    options.fieldCoded = fieldCoded;
    options.coding = coding;
    options.entries = [](int) { return SonyLikeEntries({}); };
    return BuildTransportStream(CamcorderClip(options));
}

// 29.97p with a scaling list in its sequence parameter set.
VideoCoding ScaledCoding()
{
    VideoCoding coding = CodingAt(30000.0 / 1001, Scanning::Progressive);
    coding.scalingLists = true;
    return coding;
}

// A stream whose recording data stands behind other SEI messages and reaches past its first
// packet, and behind another encoder's user data.
Bytes StreamWithMessagesBeforeRecording()
{
    ClipDescription clip;
    Picture picture;
    picture.recording = SonyLikeEntries({});
    picture.messagesBeforeRecording = {BufferingPeriodMessage(), PictureTimingMessage()};
    picture.seiPadding = 120;
    picture.otherSeiFirst = true;
    clip.pictures = {picture};
    return BuildTransportStream(clip);
}

Bytes XavcClip(std::uint8_t layoutByte, int frames)
{
    XavcClipDescription xavc;
    xavc.frames = frames;
    xavc.gopLength = 3;
    xavc.record = [layoutByte](int) {
        XavcRecordValues values;
        values.layoutByte = layoutByte;
        return values;
    };
    return BuildXavcClip(xavc);
}

// Big-endian, behind an APP0 segment, with a Panasonic maker note and the GPS altitude, direction
// and area name.
ExifStill PanasonicStill()
{
    ExifStill still = SonyCameraStill();
    still.bigEndian = true;
    still.app0First = true;
    still.makerNote = PanasonicMakerNote({ShortEntry(exif::kPanasonicWhiteBalance, 2),
                                          ShortEntry(exif::kPanasonicImageStabilisation, 2),
                                          AsciiEntry(exif::kPanasonicLensType, "LUMIX G VARIO")});
    still.gpsIfd->push_back(UndefinedEntry(exif::kGpsAltitudeRef, {0}));
    still.gpsIfd->push_back(RationalEntry(exif::kGpsAltitude, 25, 1));
    still.gpsIfd->push_back(AsciiEntry(exif::kGpsImgDirectionRef, "T"));
    still.gpsIfd->push_back(RationalEntry(exif::kGpsImgDirection, 90, 1));
    still.gpsIfd->push_back(UndefinedEntry(exif::kGpsAreaInformation, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'T', 'o', 'k', 'y', 'o'}));
    return still;
}

Bytes Mp4WithExif(ExifBox box)
{
    const Bytes jpeg = BuildExifStill(SonyCameraStill());
    Mp4ExifClip mp4;
    mp4.exifBlock = Bytes(jpeg.begin(), jpeg.end() - 2);
    mp4.box = box;
    return BuildMp4WithExif(mp4);
}

// A camcorder's H.264 pictures in an MP4 file: two GOPs with B pictures.
Bytes CamcorderMovie()
{
    return BuildMp4Track(CamcorderTrack(2, 2, [](int) { return SonyLikeEntries({}); })).bytes;
}

// The same pictures in a Matroska file, as the description changes it.
Bytes CamcorderMatroska(const std::function<void(MatroskaTrackDescription&)>& change = {})
{
    const Mp4TrackDescription pictures = CamcorderTrack(2, 2, [](int) { return SonyLikeEntries({}); });
    MatroskaTrackDescription track;
    track.samples = pictures.samples;
    track.ticksPerSecond = pictures.timescale;
    if (change)
        change(track);
    return BuildMatroskaTrack(track).bytes;
}

// The blocks of the stream's first pictures with a timestamp, each from its PES start on, as
// the scanner's buffer and the blocks behind it hold them.
std::vector<Bytes> PictureBlocks(const Bytes& stream, int pictures)
{
    lumetrak::MemoryClipSource source(stream);
    lumetrak::ClipSession session(source);
    session.reader.Open();
    session.reader.Seek(lumetrak::kCamcorderLayout.BlockOffset(0));
    lumetrak::PacketScanner scanner(session);
    std::vector<Bytes> blocks;
    while (static_cast<int>(blocks.size()) < pictures) {
        const std::optional<lumetrak::PictureStart> picture = scanner.NextPicture();
        if (!picture)
            break;
        const std::size_t start = static_cast<std::size_t>(lumetrak::kCamcorderLayout.BlockOffset(picture->blockIndex));
        blocks.push_back(Part(stream, start, kBlocksOfPicture * kPacketSize));
    }
    return blocks;
}

// A picture's elementary stream: its delimiter, an SEI NAL unit with the messages, a slice.
Bytes ElementaryStream(const std::vector<SeiMessage>& messages)
{
    Bytes stream = kAccessUnitDelimiter;
    const Bytes sei = SeiNalUnit(messages);
    stream.insert(stream.end(), sei.begin(), sei.end());
    stream.insert(stream.end(), kIdrSliceStart.begin(), kIdrSliceStart.end());
    return stream;
}

// The tables of an XAVC clip as the frame record target reads them behind the file: seven
// big-endian words.
Bytes WithTables(Bytes clip, std::uint32_t frame)
{
    lumetrak::MemoryClipSource source(clip);
    lumetrak::ClipSession session(source);
    session.reader.Open();
    lumetrak::XavcTables tables;
    std::string model;
    lumetrak::ReadXavcTables(session.reader, tables, model);
    for (const std::uint32_t word :
         {tables.xavcSamplesPerChunk, tables.xavcRecordSize, tables.xavcChunkCount,
          static_cast<std::uint32_t>(tables.xavcChunkOffsetTable), static_cast<std::uint32_t>(tables.xavcVideoSizeTable),
          tables.xavcFrameCount, frame}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            clip.push_back(static_cast<std::uint8_t>(word >> shift));
    }
    return clip;
}

using Seeds = std::map<std::string, Bytes>;
using SeedWriter = std::function<void(Seeds&, const std::optional<fs::path>&)>;

void AddSample(Seeds& seeds, const std::optional<fs::path>& samples, const char* name, std::size_t from = 0)
{
    if (const std::optional<Bytes> sample = ReadSample(samples, name))
        seeds[std::string("sample_") + name] = Part(*sample, from, kLongestSeed);
}

void ClipSeeds(Seeds& seeds, const std::optional<fs::path>& samples)
{
    CamcorderClipOptions options;
    options.frames = 30;
    options.entries = [](int) { return SonyLikeEntries({}); };
    seeds["stream.m2ts"] = BuildTransportStream(CamcorderClip(options));
    seeds["remuxed.ts"] = BareTransportStream(seeds["stream.m2ts"], 0x0101);
    XavcClipDescription xavc;
    xavc.frames = 24;
    seeds["xavc.mp4"] = BuildXavcClip(xavc);
    seeds["still.jpg"] = BuildExifStill(SonyCameraStill());
    seeds["udta.mp4"] = Mp4WithExif(ExifBox::UserData);
    seeds["uuid.mp4"] = Mp4WithExif(ExifBox::Uuid);
    seeds["h264_track.mp4"] = CamcorderMovie();
    seeds["h264_track.mkv"] = CamcorderMatroska();
    seeds["field_pictures_coded.m2ts"] = CamcorderStream(8, false, CodingAt(25, Scanning::FieldPictures));
    seeds["mbaff_coded.m2ts"] = CamcorderStream(8, false, CodingAt(30000.0 / 1001, Scanning::Mbaff));
    for (const char* name : {"sony_25p.m2ts", "panasonic_50p_ip.m2ts", "M2TS.mts", "Sony.jpg", "Panasonic.jpg", "GPS.jpg"})
        AddSample(seeds, samples, name);
}

void RecordingSeiSeeds(Seeds& seeds, const std::optional<fs::path>& samples)
{
    const std::vector<std::pair<std::string, Bytes>> streams = {
        {"stream", CamcorderStream(3, false)},
        {"stream_with_parameter_sets", CamcorderStream(3, false, ScaledCoding())},
        {"messages_before", StreamWithMessagesBeforeRecording()},
        {"sample_sony_25p", ReadSample(samples, "sony_25p.m2ts").value_or(Bytes{})},
        {"sample_panasonic_50p_ip", ReadSample(samples, "panasonic_50p_ip.m2ts").value_or(Bytes{})},
    };
    for (const auto& [name, stream] : streams) {
        const std::vector<Bytes> pictures = PictureBlocks(stream, kSamplePictures);
        for (std::size_t i = 0; i < pictures.size(); ++i)
            seeds[name + "_picture" + std::to_string(i)] = pictures[i];
    }
    seeds["es_recording"] = ElementaryStream({RecordingDataMessage(SonyLikeEntries({}))});
    seeds["es_messages_before"] = ElementaryStream(
        {BufferingPeriodMessage(), PictureTimingMessage(), OtherUserDataMessage(), RecordingDataMessage(SonyLikeEntries({}))});
}

void ExifSeeds(Seeds& seeds, const std::optional<fs::path>& samples)
{
    seeds["sony_little_endian"] = Part(BuildExifStill(SonyCameraStill()), kBehindJpegMarkers, kLongestSeed);
    seeds["panasonic_big_endian_app0"] = Part(BuildExifStill(PanasonicStill()), kBehindJpegMarkers, kLongestSeed);
    for (const char* name : {"Sony.jpg", "Panasonic.jpg", "GPS.jpg"})
        AddSample(seeds, samples, name, kBehindJpegMarkers);
}

void Mp4Seeds(Seeds& seeds, const std::optional<fs::path>&)
{
    seeds["xavc.mp4"] = XavcClip(0xB5, 6);
    seeds["udta.mp4"] = Mp4WithExif(ExifBox::UserData);
    seeds["uuid.mp4"] = Mp4WithExif(ExifBox::Uuid);
}

void XavcRecordSeeds(Seeds& seeds, const std::optional<fs::path>&)
{
    // One clip per record layout the decoder knows, and one of none.
    for (const std::uint8_t layout : {0xA7, 0xAD, 0xB5, 0xBB, 0xC9, 0xCF, 0x00})
        seeds["layout_" + std::to_string(layout)] = WithTables(XavcClip(layout, 6), 4);
}

void RecordingScanSeeds(Seeds& seeds, const std::optional<fs::path>& samples)
{
    seeds["stream.m2ts"] = CamcorderStream(12, false);
    seeds["field_coded.m2ts"] = CamcorderStream(6, true);
    seeds["xavc.mp4"] = XavcClip(0xB5, 6);
    seeds["h264_track.mp4"] = CamcorderMovie();
    seeds["h264_track.mkv"] = CamcorderMatroska();
    for (const char* name : {"sony_25p.m2ts", "panasonic_50p_ip.m2ts", "M2TS.mts"})
        AddSample(seeds, samples, name);
}

// Movies of a camcorder's H.264 track in each layout the readers know, and one picture's NAL
// units alone, each behind its 4-byte length.
void H264TrackSeeds(Seeds& seeds, const std::optional<fs::path>&)
{
    const auto entries = [](int) { return SonyLikeEntries({}); };
    const std::vector<std::pair<std::string, std::function<void(Mp4TrackDescription&)>>> layouts{
        {"track.mp4", [](Mp4TrackDescription&) {}},
        {"co64.mp4", [](Mp4TrackDescription& d) { d.largeChunkOffsets = true; }},
        {"stz2.mp4", [](Mp4TrackDescription& d) { d.compactSizeBits = 16; }},
        {"movie_first.mov", [](Mp4TrackDescription& d) { d.movieFirst = true; d.quickTimeBrand = true; }},
        {"without_file_type.mov", [](Mp4TrackDescription& d) { d.fileTypeBox = false; }},
        {"nal_lengths_2.mp4", [](Mp4TrackDescription& d) { d.nalLengthBytes = 2; d.samplesPerChunk = 1; }},
        {"sequence_parameters.mp4", [](Mp4TrackDescription& d) { d.sequenceParameterSet = {0x67, 0x64, 0x00, 0x28, 0xAC}; }},
    };
    for (const auto& [name, change] : layouts) {
        Mp4TrackDescription track = CamcorderTrack(2, 2, entries);
        change(track);
        seeds[name] = BuildMp4Track(track).bytes;
    }
    Mp4TrackDescription negative = CamcorderTrack(1, 0, entries);
    negative.compositionVersion1 = true;
    negative.editMediaTime.reset();
    seeds["negative_composition.mp4"] = BuildMp4Track(negative).bytes;
    seeds["track.mkv"] = CamcorderMatroska();
    seeds["block_groups_unknown_sizes.mkv"] = CamcorderMatroska([](MatroskaTrackDescription& d) {
        d.blockGroups = true;
        d.unknownClusterSizes = true;
        d.audioBlocks = true;
    });
    Bytes sample;
    for (const Bytes& unit : CamcorderPictureUnits(PictureType::I, SonyLikeEntries({}))) {
        for (int shift = 24; shift >= 0; shift -= 8)
            sample.push_back(static_cast<std::uint8_t>(unit.size() >> shift));
        sample.insert(sample.end(), unit.begin(), unit.end());
    }
    seeds["sample_units"] = sample;
}

const std::map<std::string, SeedWriter> kTargets = {
    {"clip", ClipSeeds},
    {"recording_sei", RecordingSeiSeeds},
    {"exif", ExifSeeds},
    {"mp4", Mp4Seeds},
    {"xavc_record", XavcRecordSeeds},
    {"recording_scan", RecordingScanSeeds},
    {"h264_track", H264TrackSeeds},
};

}  // namespace

int main(int argc, char** argv)
{
    const auto target = argc >= 3 && argc <= 4 ? kTargets.find(argv[1]) : kTargets.end();
    if (target == kTargets.end()) {
        std::cerr << "usage: lumetrak-fuzz-seeds TARGET FOLDER [SAMPLES_FOLDER]\n  TARGET:";
        for (const auto& [name, writer] : kTargets)
            std::cerr << ' ' << name;
        std::cerr << '\n';
        return 2;
    }
    const fs::path folder = argv[2];
    const std::optional<fs::path> samples = argc == 4 ? std::optional<fs::path>(argv[3]) : std::nullopt;
    fs::create_directories(folder);
    Seeds seeds;
    target->second(seeds, samples);
    for (const auto& [name, bytes] : seeds) {
        if (!bytes.empty())
            WriteFile(folder / name, bytes);
    }
    return 0;
}
