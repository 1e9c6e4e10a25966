#pragma once

#include <string>

#include "present/RecordingValues.h"

namespace lumetrak::cli {

// A GPX 1.1 document of the positions files record: a waypoint for each still that holds one, a
// track for each clip, named after the file, with a segment for each stretch of pictures that
// hold one.
class GpxDocument {
public:
    // False when the still holds no position (no waypoint is added).
    bool AddWaypoint(const std::string& file, const RecordingValues& values);

    void StartTrack(const std::string& file);
    // The track's next picture: a point, or where the picture holds no position, the end of a
    // stretch.
    void AddPicture(const RecordingValues& values);
    // False when the track got no point: it is left out.
    bool EndTrack();

    // The whole document; the waypoints come before the tracks, as GPX orders them.
    std::string Text() const;

private:
    void EndSegment();

    std::string waypoints_;
    std::string tracks_;
    std::string track_;  // the track being added to: its name, its segments so far
    std::string segment_;  // the stretch being added to: its points
    bool trackHasPoints_ = false;
};

}  // namespace lumetrak::cli
