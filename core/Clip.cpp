/*
 * Recognises a clip's container at its first opening, and from then on only reopens the file each
 * refresh. DetectFormat resets the record flags, opens the file and reads the first four bytes for
 * DispatchByMagic. If DispatchByMagic gives no answer, transport-stream detection runs, and after
 * that a refusal is chosen from those bytes. Every try that reads past the magic returns the
 * cursor to kBehindFileMagic before the next try. SeekToFrame and DecodeRecordingMetadata choose
 * the XAVC or the packet path by record.isXavc.
 */
#include "core/Clip.h"

#include <array>

#include "exif/ExifReader.h"
#include "framereader/RecordingMetadata.h"
#include "framereader/TransportStreamDetection.h"
#include "framereader/XavcFrameRecord.h"
#include "mp4/ExifLocators.h"
#include "mp4/XavcReader.h"

namespace lumetrak {

namespace {

constexpr std::uint32_t kJpegApp0 = 0xFFD8FFE0;
constexpr std::uint32_t kJpegApp1 = 0xFFD8FFE1;
constexpr std::uint32_t kFtypBox28 = 0x0000001C;
constexpr std::uint32_t kFtypBox24 = 0x00000018;
constexpr std::uint32_t kFtyp = 0x66747970;  // "ftyp"
constexpr std::uint32_t kXavcBrand = 0x58415643;  // "XAVC"

}  // namespace

bool Clip::OpenClip()
{
    if (!session.formatRecognised)
        return DetectFormat();
    if (session.scanFailed)
        return false;
    // A clip read as a still or from a container's Exif block, or a file already open, returns
    // true without opening anything.
    if (record.exifFound || record.exifFromContainer || session.streamOpen)
        return true;
    return Reopen();
}

bool Clip::Reopen()
{
    if (!session.OpenFile()) {
        session.refusal = ClipRefusal::CannotOpen;
        return false;
    }
    // The size is taken again at every opening, since the file may change between refreshes.
    session.fileSize = session.clipStream.Size();
    return true;
}

bool Clip::DetectFormat()
{
    // Cleared first, so a failed detection leaves no flag or date from an earlier recognition.
    session.scanFailed = false;
    record.exifFound = false;
    record.exifFromContainer = false;
    record.isXavc = false;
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
    // An empty file is refused before any read.
    if (session.fileSize == 0) {
        session.refusal = ClipRefusal::Empty;
        return false;
    }
    session.MoveReadPosition(0);
    const std::uint32_t magic = session.clipStream.ReadU32BE();
    // The four-byte read moves the cursor on by four whatever the file held, so readPosition is
    // set to match.
    session.readPosition = kBehindFileMagic;
    // True with formatRecognised false is the XAVC-brand case: the file is refused as NotXavc and
    // no other reader is tried.
    if (DispatchByMagic(magic))
        return session.formatRecognised;
    if (DetectTransportStream(session, scanner))
        return true;
    // Not a transport stream either: say what the file is, as far as its first bytes tell.
    if (magic == kJpegApp0 || magic == kJpegApp1)
        session.refusal = ClipRefusal::JpegWithoutExif;
    else if (StartsWithFileTypeBox())
        session.refusal = ClipRefusal::Mp4WithoutRecordingData;
    return false;
}

bool Clip::StartsWithFileTypeBox()
{
    // Reads the four bytes after the first four, where a file type box carries its type whatever
    // its size.
    session.clipStream.Seek(kBehindFileMagic);
    return session.clipStream.ReadU32BE() == kFtyp;
}

// Hands the file to the reader its first bytes name. True when that reader had the last word:
// it accepted the file, or the file carries the XAVC brand, which is never tried as anything else.
bool Clip::DispatchByMagic(std::uint32_t magic)
{
    if (magic == kJpegApp0 || magic == kJpegApp1) {
        if (ReadExif(*this, magic == kJpegApp0))
            return true;
        ReturnBehindMagic();
    }
    // The reads go on from behind the magic: the next four bytes must be the box type and the four
    // after them the brand.
    if (magic == kFtypBox28 && session.clipStream.ReadU32BE() == kFtyp && session.clipStream.ReadU32BE() == kXavcBrand) {
        ReadXavcTables(*this);
        if (!session.formatRecognised)
            session.refusal = ClipRefusal::NotXavc;
        return true;
    }
    // Each test reads past the magic, so the cursor goes back before the next test.
    ReturnBehindMagic();
    if (magic == kFtypBox24 && session.clipStream.ReadU32BE() == kFtyp && FindExifInUserData(*this, magic))
        return true;
    ReturnBehindMagic();
    if (magic == kFtypBox28 && session.clipStream.ReadU32BE() == kFtyp && FindExifInUuid(*this, magic))
        return true;
    ReturnBehindMagic();
    return false;
}

void Clip::ReturnBehindMagic() { session.MoveReadPosition(kBehindFileMagic); }

bool Clip::SeekToFrame(std::int32_t frame)
{
    if (record.isXavc)
        return xavc.PositionFrame(frame);
    return seek.SeekToFrame(frame, clipFrameRate);
}

void Clip::DecodeRecordingMetadata()
{
    record.ResetForFrame();
    if (record.isXavc) {
        DecodeXavcFrameRecord(session.clipStream, xavc, record);
        return;
    }
    lumetrak::DecodeRecordingMetadata(scanner, record);
}

void Clip::EndRefresh()
{
    session.CloseFile();
    scanner.FreePacketBuffer();
}

}  // namespace lumetrak
