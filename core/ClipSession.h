#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ByteReader.h"

namespace lumetrak {

// Detection reads the file's first four bytes and goes on from behind them after every reader
// that refused the file.
inline constexpr std::int64_t kBehindFileMagic = 4;

// Why the last detection did not recognise the clip, for the user's message.
enum class ClipRefusal {
    None,
    CannotOpen,
    NoVideo,
    Empty,
    TooShort,  // 1 to 3 bytes: not even the first four bytes every kind is told by
    NoSyncByte,  // a block that should begin a camcorder's transport packet does not
    NoSyncByteInBarePackets,  // the same in a stream of bare 188-byte packets
    BareStreamWithoutRecordingData,  // bare 188-byte packets whose first pictures carry no recording data
    NoIPicture,
    NoPPicture,  // an I picture without recording data and no P picture after it
    NoVideoPackets,  // transport packets to the end of the file, none of them on the video PID
    NotXavc,  // "XAVC" brand but not the box layout of an XAVC clip
    Mp4WithoutRecordingData,  // an MP4 file with neither XAVC tables, an Exif block nor H.264 pictures with recording data
    QuickTimeWithoutRecordingData,  // the same of a QuickTime file
    Mp4TrackDamaged,  // an MP4 file whose H.264 track's sample tables cannot be read
    QuickTimeTrackDamaged,  // the same of a QuickTime file
    MatroskaWithoutRecordingData,  // a Matroska file without an H.264 track whose pictures carry it
    MatroskaTrackDamaged,  // a Matroska file whose H.264 track's elements cannot be laid out
    MatroskaDamaged,  // an EBML header that is cut short or damaged, or names no Matroska document
    JpegWithoutExif,  // a JPEG file without an Exif block that holds a recording date
    Unreadable,  // reading failed on the way (out of memory, a failing source)
};

// The clip file read through one cursor, and the flags that say what the file was recognised as.
struct ClipSession {
    explicit ClipSession(ClipSource& source) : reader(source) {}

    ByteReader reader;
    bool formatRecognised = false;
    bool scanFailed = false;
    bool hasVideo = true;
    ClipRefusal refusal = ClipRefusal::None;
};

}  // namespace lumetrak
