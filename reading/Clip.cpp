#include "reading/Clip.h"

#include <algorithm>
#include <array>

#include "exif/ExifReader.h"
#include "mp4/ExifLocators.h"
#include "mp4/FourCc.h"
#include "mp4/XavcReader.h"
#include "present/DisplayComposer.h"
#include "mkv/MatroskaPictureTrack.h"
#include "tracks/H264TrackReader.h"
#include "tracks/Mp4PictureTrack.h"
#include "ts/PacketLayoutDetection.h"
#include "ts/TransportStreamReader.h"

namespace lumetrak {

namespace {

constexpr std::uint32_t kJpegApp0 = 0xFFD8FFE0;
constexpr std::uint32_t kJpegApp1 = 0xFFD8FFE1;
// Start of image and the first segment's marker: FF D8 FF, then the marker's code.
constexpr std::uint32_t kJpegStart = 0xFFD8FF;
constexpr std::uint32_t kFtypBox28 = 0x0000001C;
constexpr std::uint32_t kFtypBox24 = 0x00000018;
constexpr std::uint32_t kFtyp = 0x66747970;  // "ftyp"
constexpr std::uint32_t kXavcBrand = 0x58415643;  // "XAVC"

// The files an H.264 track is looked for in, named as their users know them.
enum class MovieFile { Mp4, QuickTime, Matroska };

// An EBML header's ID: the first bytes of every Matroska file.
constexpr std::uint32_t kEbmlMagic = 0x1A45DFA3;

// An MP4 file begins with its file type box; a QuickTime file with that box naming the QuickTime
// brand, or with one of the boxes QuickTime files were written with before there was one.
std::optional<MovieFile> MovieFileOf(ByteReader& reader)
{
    reader.Seek(kBehindFileMagic);
    const std::optional<std::uint32_t> firstBox = reader.ReadU32BE();
    if (firstBox == kFtyp)
        return reader.ReadU32BE() == FourCc("qt  ") ? MovieFile::QuickTime : MovieFile::Mp4;
    constexpr std::array<std::uint32_t, 5> kQuickTimeFirstBoxes{FourCc("moov"), FourCc("mdat"), FourCc("wide"),
                                                                 FourCc("free"), FourCc("skip")};
    if (firstBox && std::find(kQuickTimeFirstBoxes.begin(), kQuickTimeFirstBoxes.end(), *firstBox) != kQuickTimeFirstBoxes.end())
        return MovieFile::QuickTime;
    return std::nullopt;
}

ClipRefusal RefusalOf(MovieFile file, TrackProblem problem)
{
    if (file == MovieFile::Matroska)
        return problem == TrackProblem::DamagedTables ? ClipRefusal::MatroskaTrackDamaged : ClipRefusal::MatroskaWithoutRecordingData;
    const bool quickTime = file == MovieFile::QuickTime;
    if (problem == TrackProblem::DamagedTables)
        return quickTime ? ClipRefusal::QuickTimeTrackDamaged : ClipRefusal::Mp4TrackDamaged;
    return quickTime ? ClipRefusal::QuickTimeWithoutRecordingData : ClipRefusal::Mp4WithoutRecordingData;
}

ScannedLines Scanned(double time, const RecordingData& record, ClipKind kind)
{
    ScannedLines scanned{time, {}, ValuesOf(record, kind)};
    ComposeDisplay(record, kind, scanned.lines);
    return scanned;
}

}  // namespace

// The readers of one clip and what they keep from one refresh to the next.
struct Clip::Readers {
    Readers(ClipSource& source, const HostFacts& facts)
        : facts(facts), session(source), stream(session), xavc(session.reader), h264(session.reader)
    {
        session.hasVideo = facts.hasVideo;
    }

    bool OpenClip();
    bool Reopen();
    bool DetectFormat();
    ClipRefusal RefusalBeforeReading(std::optional<std::uint32_t> magic);
    bool DispatchByMagic(std::uint32_t magic);
    bool ReadExifInMp4(const std::optional<ExifBlockStart>& block);
    void ReadH264Track(MovieFile file);
    void ReturnBehindMagic() { session.reader.Seek(kBehindFileMagic); }
    void Recognise(ClipKind recognised);
    void LearnTiming();
    bool SeekToFrame(std::int32_t frame);
    void DecodeRecordingMetadata();
    void MeasureBitrate();
    void ScanXavcFrames(const std::function<void(const ScannedLines&)>& onPicture);
    void EndRefresh();
    bool ShowsOneSet() const { return kind && ShowsOneSetOfLines(*kind); }

    const HostFacts facts;
    ClipSession session;
    TransportStreamReader stream;
    XavcReader xavc;
    H264TrackReader h264;
    RecordingData record;
    std::optional<ClipKind> kind;
    double frameRate = kDefaultFrameRate;
    std::optional<std::int32_t> lastFrame;
    // What the dialog's controls show: a frame without GPS text keeps the earlier one.
    DisplayLines shown;
};

// The first call (and the first after a lost sync) recognises the container; later calls only
// reopen the file.
bool Clip::Readers::OpenClip()
{
    if (!session.formatRecognised)
        return DetectFormat();
    if (session.scanFailed)
        return false;
    if (ShowsOneSet() || session.reader.IsOpen())
        return true;
    return Reopen();
}

bool Clip::Readers::Reopen()
{
    if (session.reader.Open())
        return true;
    session.refusal = ClipRefusal::CannotOpen;
    return false;
}

bool Clip::Readers::DetectFormat()
{
    session.scanFailed = false;
    kind.reset();
    record.still = StillRecording{};
    session.refusal = ClipRefusal::None;
    if (!session.hasVideo) {
        session.refusal = ClipRefusal::NoVideo;
        return false;
    }
    if (!Reopen())
        return false;
    record.camcorder = CamcorderRecording{};
    session.reader.Seek(0);
    const std::optional<std::uint32_t> firstWord = session.reader.ReadU32BE();
    session.refusal = RefusalBeforeReading(firstWord);
    if (session.refusal != ClipRefusal::None)
        return false;
    const std::uint32_t magic = *firstWord;
    if (DispatchByMagic(magic))
        return session.formatRecognised;
    const PacketLayout layout = ReadPacketLayout(session.reader);
    if (HoldsPacketsWithoutVideo(session.reader, layout)) {
        session.refusal = ClipRefusal::NoVideoPackets;
        return false;
    }
    if (stream.Detect(layout)) {
        Recognise(ClipKind::TransportStream);
        return true;
    }
    // Not a transport stream either: say what the file is, as far as its first bytes tell. Exif
    // is looked for in a first APP0 or APP1 segment only: a JPEG with another first is without.
    if (magic >> 8 == kJpegStart)
        session.refusal = ClipRefusal::JpegWithoutExif;
    return false;
}

// What the file's size says it cannot be, before a reader reads it.
ClipRefusal Clip::Readers::RefusalBeforeReading(std::optional<std::uint32_t> magic)
{
    if (session.reader.Size() == 0)
        return ClipRefusal::Empty;
    if (!magic)
        return ClipRefusal::TooShort;
    return ClipRefusal::None;
}

// Hands the file to the reader its first bytes name. True when that reader had the last word:
// it accepted the file, or the file carries the XAVC brand or an EBML header, which are never tried
// as anything else, or the file is a movie, which is never a transport stream.
bool Clip::Readers::DispatchByMagic(std::uint32_t magic)
{
    ByteReader& reader = session.reader;
    if (magic == kEbmlMagic) {
        // Whatever stops its reading, a file with an EBML header is never anything else.
        if (IsMatroska(reader))
            ReadH264Track(MovieFile::Matroska);
        else
            session.refusal = ClipRefusal::MatroskaDamaged;
        return true;
    }
    if (magic == kJpegApp0 || magic == kJpegApp1) {
        if (ReadExif(reader, magic == kJpegApp0, ExifContext{facts.frameSize, false}, record.still)) {
            Recognise(ClipKind::Still);
            return true;
        }
        ReturnBehindMagic();
    }
    if (magic == kFtypBox28 && reader.ReadU32BE() == kFtyp && reader.ReadU32BE() == kXavcBrand) {
        if (xavc.ReadTables())
            Recognise(ClipKind::Xavc);
        else
            session.refusal = ClipRefusal::NotXavc;
        return true;
    }
    ReturnBehindMagic();
    if (magic == kFtypBox24 && reader.ReadU32BE() == kFtyp && ReadExifInMp4(FindExifInUserData(reader, magic)))
        return true;
    ReturnBehindMagic();
    if (magic == kFtypBox28 && reader.ReadU32BE() == kFtyp && ReadExifInMp4(FindExifInUuid(reader, magic)))
        return true;
    const std::optional<MovieFile> movie = MovieFileOf(reader);
    ReturnBehindMagic();
    if (!movie)
        return false;
    ReadH264Track(*movie);
    return true;
}

bool Clip::Readers::ReadExifInMp4(const std::optional<ExifBlockStart>& block)
{
    if (!block)
        return false;
    session.reader.Seek(block->lengthPosition);
    if (!ReadExif(session.reader, block->app0First, ExifContext{facts.frameSize, true}, record.still))
        return false;
    Recognise(ClipKind::Mp4WithExif);
    return true;
}

// A movie that is neither XAVC nor carries Exif: a camcorder's H.264 pictures, remuxed from its
// transport stream or recorded so.
void Clip::Readers::ReadH264Track(MovieFile file)
{
    std::variant<PictureTrack, TrackProblem> track =
        file == MovieFile::Matroska ? ReadMatroskaPictureTrack(session.reader) : ReadMp4PictureTrack(session.reader);
    if (const TrackProblem* problem = std::get_if<TrackProblem>(&track)) {
        session.refusal = RefusalOf(file, *problem);
        return;
    }
    if (!h264.TakeTrack(std::move(std::get<PictureTrack>(track)))) {
        session.refusal = RefusalOf(file, TrackProblem::NoH264Track);
        return;
    }
    Recognise(ClipKind::H264Track);
}

void Clip::Readers::Recognise(ClipKind recognised)
{
    kind = recognised;
    session.formatRecognised = true;
}

// What a host knows of the clip: its frame rate and its last frame. Read while the file is open
// at detection.
void Clip::Readers::LearnTiming()
{
    if (kind == ClipKind::Xavc) {
        const double trackRate = xavc.TrackFrameRate();
        frameRate = facts.frameRate.value_or(trackRate > 0.0 ? trackRate : kDefaultFrameRate);
        lastFrame = xavc.LastFrame();
    } else if (kind == ClipKind::TransportStream) {
        const TransportStreamReader::Clock clock = stream.ReadClock(facts.frameRate);
        frameRate = clock.frameRate;
        lastFrame = clock.lastFrame;
    } else if (kind == ClipKind::H264Track) {
        const H264TrackReader::Clock clock = h264.ReadClock(facts.frameRate);
        frameRate = clock.frameRate;
        lastFrame = clock.lastFrame;
    }
}

bool Clip::Readers::SeekToFrame(std::int32_t frame)
{
    if (kind == ClipKind::Xavc)
        return xavc.PositionFrame(frame);
    if (kind == ClipKind::H264Track)
        return h264.PositionFrame(frame, frameRate);
    return stream.SeekToFrame(frame, frameRate);
}

void Clip::Readers::DecodeRecordingMetadata()
{
    record.ResetForFrame();
    if (kind == ClipKind::Xavc)
        xavc.DecodeFrameRecord(record.camcorder);
    else if (kind == ClipKind::H264Track)
        h264.DecodeRecordingData(record);
    else
        stream.DecodeRecordingMetadata(record);
}

void Clip::Readers::MeasureBitrate()
{
    if (kind == ClipKind::Xavc)
        record.bitrate = xavc.MeasureBitrate(frameRate);
    else if (kind == ClipKind::H264Track)
        record.bitrate = h264.MeasureBitrate(frameRate);
    else
        record.bitrate = stream.MeasureBitrate(frameRate);
}

void Clip::Readers::ScanXavcFrames(const std::function<void(const ScannedLines&)>& onPicture)
{
    xavc.ScanFrameRecords([&](std::int32_t frame, const CamcorderRecording& recording) {
        RecordingData frameRecord;
        frameRecord.camcorder = recording;
        onPicture(Scanned(static_cast<double>(frame) / frameRate, frameRecord, ClipKind::Xavc));
    });
}

// Closes the file and frees the packet buffer: nothing is held between refreshes.
void Clip::Readers::EndRefresh()
{
    session.reader.Close();
    stream.EndRefresh();
}

Clip::Clip(std::unique_ptr<Readers> readers) : readers_(std::move(readers)) {}

Clip::~Clip() = default;

std::variant<std::unique_ptr<Clip>, ClipRefusal> Clip::Open(ClipSource& source, const HostFacts& facts)
{
    try {
        auto readers = std::make_unique<Readers>(source, facts);
        const bool recognised = readers->OpenClip();
        if (recognised)
            readers->LearnTiming();
        readers->EndRefresh();
        if (!recognised)
            return readers->session.refusal;
        return std::unique_ptr<Clip>(new Clip(std::move(readers)));
    } catch (...) {
        return ClipRefusal::Unreadable;
    }
}

ClipKind Clip::Kind() const
{
    return readers_->kind.value_or(ClipKind::TransportStream);
}

double Clip::FrameRate() const
{
    return readers_->frameRate;
}

std::optional<std::int32_t> Clip::LastFrame() const
{
    return readers_->lastFrame;
}

DisplayLines Clip::StillLines() const
{
    DisplayLines lines;
    if (readers_->ShowsOneSet())
        ComposeDisplay(readers_->record, *readers_->kind, lines);
    return lines;
}

RecordingValues Clip::StillValues() const
{
    if (!readers_->ShowsOneSet())
        return {};
    return ValuesOf(readers_->record, *readers_->kind);
}

FrameLines Clip::LinesOfFrame(std::int32_t frame, bool withBitrate)
{
    Readers& readers = *readers_;
    FrameLines result;
    try {
        if (!readers.OpenClip()) {
            result.refusal = readers.session.refusal;
        } else if (readers.ShowsOneSet()) {
            result.outcome = FrameLines::Outcome::Shown;
            readers.shown = StillLines();
            result.values = StillValues();
        } else if (!readers.SeekToFrame(frame)) {
            result.outcome = FrameLines::Outcome::NotReached;
        } else {
            readers.DecodeRecordingMetadata();
            if (withBitrate)
                readers.MeasureBitrate();
            ComposeDisplay(readers.record, *readers.kind, readers.shown);
            result.values = ValuesOf(readers.record, *readers.kind);
            result.outcome = FrameLines::Outcome::Shown;
        }
    } catch (...) {
        result = FrameLines{};
        result.refusal = ClipRefusal::Unreadable;
    }
    readers.EndRefresh();
    result.lines = readers.shown;
    return result;
}

bool Clip::ScanRecordingData(const std::function<void(const ScannedLines&)>& onPicture, ClipRefusal& refusal)
{
    Readers& readers = *readers_;
    bool read = true;
    try {
        if (!readers.OpenClip()) {
            refusal = readers.session.refusal;
            read = false;
        } else if (readers.kind == ClipKind::TransportStream) {
            readers.stream.ScanRecordingData([&](double time, const RecordingData& record) {
                onPicture(Scanned(time, record, ClipKind::TransportStream));
            });
        } else if (readers.kind == ClipKind::Xavc) {
            readers.ScanXavcFrames(onPicture);
        } else if (readers.kind == ClipKind::H264Track) {
            readers.h264.ScanRecordingData([&](double time, const RecordingData& record) {
                onPicture(Scanned(time, record, ClipKind::H264Track));
            });
        }
    } catch (...) {
        refusal = ClipRefusal::Unreadable;
        read = false;
    }
    readers.EndRefresh();
    return read;
}

}  // namespace lumetrak
