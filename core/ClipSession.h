#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ClipStream.h"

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
    NoSyncByte,  // a block that should begin a transport packet does not
    NoIPicture,
    NoPPicture,  // an I picture but no P picture after it: too short to measure
    NotXavc,  // "XAVC" brand but not the box layout of an XAVC clip
    Mp4WithoutRecordingData,  // an MP4 file with neither XAVC tables nor an Exif block
    JpegWithoutExif,  // a JPEG file without an Exif block that holds a recording date
};

// The open clip file, its size and the read position every sequential reader keeps in step
// with the file, and the flags that say what the file was recognised as.
struct ClipSession {
    explicit ClipSession(ClipSource& source) : clipStream(source) {}

    // Opens (or reopens) the file; the caller closes it at the end of each refresh.
    bool OpenFile();
    void CloseFile();

    // Reads count bytes at readPosition (0xFF past the end) and moves readPosition on by count.
    std::size_t ReadNext(std::uint8_t* destination, std::size_t count);
    void MoveReadPosition(std::int64_t position);
    bool AtEnd() const { return readPosition >= fileSize; }

    ClipStream clipStream;
    // Positions are 64-bit so that clips of any size read correctly.
    std::int64_t fileSize = 0;
    std::int64_t readPosition = 0;
    bool streamOpen = false;
    bool formatRecognised = false;
    bool scanFailed = false;
    bool hasVideo = true;
    ClipRefusal refusal = ClipRefusal::None;
};

}  // namespace lumetrak
