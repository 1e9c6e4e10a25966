#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/ClipSession.h"
#include "ts/PacketScanner.h"
#include "ts/SequenceParameters.h"

namespace lumetrak {

// The stream's own clock: how far apart its pictures are and how they make frames. Frames are
// counted with it when the host gives no rate, the GOP's duration is reckoned with it, and the
// camera rules that depend on the picture rate test it, whatever rate the host gives.
struct StreamClock {
    double pictureInterval = 0.0;  // seconds from one timestamped picture to the next in display order
    bool fieldPictures = false;    // each timestamped picture is one field, two to a frame
    bool interlaced = false;       // frames are two fields, as field pictures or inside frame pictures

    double FrameInterval() const { return fieldPictures ? 2.0 * pictureInterval : pictureInterval; }
    double FrameRate() const { return 1.0 / FrameInterval(); }
    int PicturesPerFrame() const { return fieldPictures ? 2 : 1; }
    // The time between two of the sensor's exposures: in interlaced video the fields are
    // exposed one after the other, so 50i is exposed as often as 50p.
    double ExposureInterval() const { return interlaced ? FrameInterval() / 2.0 : FrameInterval(); }
    // A picture's time from the clip's start as the clock places it: the instant of the picture
    // grid its timestamp was rounded from, where it lies within that rounding of one; else the
    // timestamp's own. Muxers round to whole ticks, so a 59.94 picture stamped a tick early
    // would otherwise count as the frame before its own.
    double OnPictureGrid(double seconds, double rounding) const;
};

// The clip's first GOP as the clock reads it: from its first I picture up to the next GOP's.
struct FirstGop {
    std::vector<std::int64_t> presentationTicks;  // in decoding order, counted on across a wrap
    PictureCoding coding;                          // what the I picture's parameter sets and first slice say
    std::vector<PictureStart> pictures = {};       // the same pictures' starts
};

// Reads the pictures of the clip's first GOP, every packet of them: enough pictures for every
// picture type to have stood beside another in display order, and bounded both in pictures and
// in bytes (an I picture of several MiB does not exhaust the bytes). Puts the cursor back.
FirstGop ReadFirstGop(ClipSession& session, PacketScanner& scanner);

// The clock the first GOP shows; nothing when neither its timestamps nor its parameter sets
// tell one.
std::optional<StreamClock> MeasureStreamClock(const FirstGop& gop);

// The ticks pictures are timed in: how many make a second, and within how many two times are
// taken for one (the muxer rounds each to a whole tick).
struct TickScale {
    double ticksPerSecond = 0.0;
    double roundingTicks = 0.0;

    bool WithinRounding(double a, double b) const { return std::fabs(a - b) <= roundingTicks; }
};

// The clock of the first GOP's pictures, whatever their ticks: their presentation times (in
// decoding order) beside what the first picture's parameter sets and first slice say. The
// transport stream's and a container track's are measured alike.
std::optional<StreamClock> MeasurePictureClock(const std::vector<std::int64_t>& presentationTicks, const PictureCoding& coding,
                                               const TickScale& scale);

// The latest presentation timestamp of the clip, counted on from the reference across a wrap:
// read back from the end over the pictures decoded after its last I or P picture, which all
// pictures decoded before it are displayed before. Nothing when no picture is found there.
std::optional<std::int64_t> LastPictureTicks(ClipSession& session, const PacketLayout& layout, std::int64_t referenceTicks);

// The latest of the timestamps, counted on from the reference across a wrap of the counter.
std::optional<std::int64_t> LatestTicks(const std::vector<std::int64_t>& ticks, std::int64_t referenceTicks);

}  // namespace lumetrak
