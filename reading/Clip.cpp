#include "reading/Clip.h"

#include <array>

#include "exif/ExifReader.h"
#include "mp4/ExifLocators.h"
#include "mp4/XavcBitrate.h"
#include "mp4/XavcFrameRecord.h"
#include "mp4/XavcReader.h"
#include "present/DisplayComposer.h"
#include "ts/BitrateMeasurement.h"
#include "ts/RecordingMetadata.h"
#include "ts/TransportStreamDetection.h"

namespace lumetrak {

namespace {

constexpr std::uint32_t kJpegApp0 = 0xFFD8FFE0;
constexpr std::uint32_t kJpegApp1 = 0xFFD8FFE1;
constexpr std::uint32_t kFtypBox28 = 0x0000001C;
constexpr std::uint32_t kFtypBox24 = 0x00000018;
constexpr std::uint32_t kFtyp = 0x66747970;  // "ftyp"
constexpr std::uint32_t kXavcBrand = 0x58415643;  // "XAVC"
// A file too short for its first four bytes has no magic any reader knows.
constexpr std::uint32_t kMissingWord = 0xFFFFFFFF;

}  // namespace

bool Clip::OpenClip()
{
    if (!session.formatRecognised)
        return DetectFormat();
    if (session.scanFailed)
        return false;
    if (IsStill() || session.reader.IsOpen())
        return true;
    return Reopen();
}

bool Clip::Reopen()
{
    if (session.reader.Open())
        return true;
    session.refusal = ClipRefusal::CannotOpen;
    return false;
}

bool Clip::DetectFormat()
{
    session.scanFailed = false;
    kind_.reset();
    record.dateTimeText.clear();
    session.refusal = ClipRefusal::None;
    if (!session.hasVideo) {
        session.refusal = ClipRefusal::NoVideo;
        return false;
    }
    if (!Reopen())
        return false;

    scanner.ResetForDetection();
    record.recYear = 0;
    record.cameraFlags = 0;
    if (session.reader.Size() == 0) {
        session.refusal = ClipRefusal::Empty;
        return false;
    }
    session.reader.Seek(0);
    const std::uint32_t magic = session.reader.ReadU32BE().value_or(kMissingWord);
    if (DispatchByMagic(magic))
        return session.formatRecognised;
    if (DetectTransportStream(session, scanner)) {
        Recognise(ClipKind::TransportStream);
        return true;
    }
    // Not a transport stream either: say what the file is, as far as its first bytes tell.
    if (magic == kJpegApp0 || magic == kJpegApp1)
        session.refusal = ClipRefusal::JpegWithoutExif;
    else if (StartsWithFileTypeBox())
        session.refusal = ClipRefusal::Mp4WithoutRecordingData;
    return false;
}

bool Clip::StartsWithFileTypeBox()
{
    session.reader.Seek(kBehindFileMagic);
    return session.reader.ReadU32BE() == kFtyp;
}

// Hands the file to the reader its first bytes name. True when that reader had the last word:
// it accepted the file, or the file carries the XAVC brand, which is never tried as anything else.
bool Clip::DispatchByMagic(std::uint32_t magic)
{
    ByteReader& reader = session.reader;
    if (magic == kJpegApp0 || magic == kJpegApp1) {
        if (ReadExif(reader, magic == kJpegApp0, ExifContext{frameSize, false}, record)) {
            Recognise(ClipKind::Still);
            return true;
        }
        ReturnBehindMagic();
    }
    if (magic == kFtypBox28 && reader.ReadU32BE() == kFtyp && reader.ReadU32BE() == kXavcBrand) {
        if (ReadXavcTables(reader, xavc, record.modelText))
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
    ReturnBehindMagic();
    return false;
}

bool Clip::ReadExifInMp4(const std::optional<ExifBlockStart>& block)
{
    if (!block)
        return false;
    session.reader.Seek(block->lengthPosition);
    if (!ReadExif(session.reader, block->app0First, ExifContext{frameSize, true}, record))
        return false;
    Recognise(ClipKind::Mp4WithExif);
    return true;
}

void Clip::Recognise(ClipKind kind)
{
    kind_ = kind;
    session.formatRecognised = true;
}

void Clip::ReturnBehindMagic() { session.reader.Seek(kBehindFileMagic); }

bool Clip::SeekToFrame(std::int32_t frame)
{
    if (kind_ == ClipKind::Xavc)
        return xavc.PositionFrame(frame);
    return seek.SeekToFrame(frame, clipFrameRate);
}

void Clip::DecodeRecordingMetadata()
{
    record.ResetForFrame();
    if (kind_ == ClipKind::Xavc) {
        DecodeXavcFrameRecord(session.reader, xavc, record);
        return;
    }
    lumetrak::DecodeRecordingMetadata(scanner, record);
}

bool Clip::MeasureBitrate()
{
    if (kind_ == ClipKind::Xavc)
        return MeasureXavcBitrate(session.reader, xavc, bitrate, clipFrameRate, record.bitrateText);
    return MeasureGopBitrate(session.reader, scanner, bitrate, clipFrameRate, record.bitrateText);
}

void Clip::ComposeDisplay(DisplayLines& lines) const
{
    if (kind_)
        lumetrak::ComposeDisplay(record, *kind_, lines);
}

void Clip::EndRefresh()
{
    session.reader.Close();
    scanner.FreePacketBuffer();
}

}  // namespace lumetrak
