// Feeds any bytes through what one open settings dialog does with a clip: detection, then a few
// slider refreshes (seek, decode, bitrate, compose), or the still's lines. Nothing may read
// outside what the bytes hold, divide by zero or loop for ever.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "reading/Clip.h"
#include "core/ClipSource.h"
#include "ts/BitrateMeasurement.h"
#include "present/DisplayComposer.h"

namespace {

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lumetrak::MemoryClipSource source(std::vector<std::uint8_t>(data, data + size));
    lumetrak::Clip clip(source);
    clip.frameSize = lumetrak::HostFrameSize{1920, 1080};
    lumetrak::DisplayLines display;
    const bool recognised = clip.OpenClip();
    if (recognised && clip.IsStill())
        clip.ComposeDisplay(display);
    clip.EndRefresh();
    if (!recognised || clip.IsStill())
        return 0;
    // Frames from the last bytes, as a user drags the slider back and forth.
    for (std::size_t i = 0; i < 4 && i < size; ++i) {
        const std::int32_t frame = data[size - 1 - i] * 3;
        if (clip.OpenClip() && clip.SeekToFrame(frame)) {
            clip.DecodeRecordingMetadata();
            clip.MeasureBitrate();
            clip.ComposeDisplay(display);
        }
        clip.EndRefresh();
    }
    return 0;
}
