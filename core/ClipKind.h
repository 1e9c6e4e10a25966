#pragma once

namespace lumetrak {

// What a recognised clip is: it decides how each frame is read and how its lines are made.
enum class ClipKind {
    TransportStream,  // a camcorder's 192-byte packets, recording data in every few pictures
    Xavc,  // an XAVC MP4 clip, one recording record per frame
    Still,  // a JPEG still with Exif: one set of lines, read once
    Mp4WithExif,  // an MP4 clip carrying one Exif block: shown like a still
    // A camcorder's H.264 pictures in a container's video track (MP4, QuickTime), remuxed from
    // its transport stream or recorded so: recording data in its pictures' SEI, as in the stream
    H264Track,
};

// The kinds whose lines are read once, from their Exif block, and never per frame.
constexpr bool ShowsOneSetOfLines(ClipKind kind)
{
    return kind == ClipKind::Still || kind == ClipKind::Mp4WithExif;
}

}  // namespace lumetrak
