#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The clips the benchmark reads, written with the test fixtures' builders.
namespace lumetrak::bench {

struct WrittenClip {
    std::filesystem::path path;
    std::int32_t frames = 0;
    std::uint64_t bytes = 0;
    double framesPerSecond = 25.0;
    std::string shape;  // what the video is: as a camera's menu names it, its bitrate and pictures
};

// A camcorder transport stream of about the given size, as most AVCHD camcorders record: 1080/50i
// in field pictures at 24 Mbit/s, GOPs of 12 frames (I B B P), I pictures of about 700 KB, PCR
// fields and an audio PES after each picture, recording data in every I and P picture.
WrittenClip WriteCamcorderStream(const std::filesystem::path& path, std::uint64_t approximateBytes);

// An XAVC clip of the given minutes of 25 frames/s: a record per frame, the video (left a hole)
// between the GOPs' metadata chunks as a camera writes them, about 18 Mbit/s.
WrittenClip WriteLongXavcClip(const std::filesystem::path& path, int minutes);

// A JPEG still of a camera: the Exif block with date, exposure and GPS, then 4 MiB of picture.
WrittenClip WriteStill(const std::filesystem::path& path);

}  // namespace lumetrak::bench
