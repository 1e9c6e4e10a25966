// Feeds any bytes through what one open settings dialog does with a clip: detection, then a few
// slider refreshes (seek, decode, bitrate, compose), or the still's lines, read through the
// block cache the dialog and the command-line tool put in front of the file. Nothing may read
// outside what the bytes hold, divide by zero or loop for ever.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "core/BufferedClipSource.h"
#include "core/ClipSource.h"
#include "reading/Clip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lumetrak::MemoryClipSource file(std::vector<std::uint8_t>(data, data + size));
    lumetrak::BufferedClipSource blocks(file);
    lumetrak::HostFacts facts;
    facts.frameSize = lumetrak::HostFrameSize{1920, 1080};
    auto opened = lumetrak::Clip::Open(blocks, facts);
    auto* clip = std::get_if<std::unique_ptr<lumetrak::Clip>>(&opened);
    if (clip == nullptr)
        return 0;
    if (lumetrak::ShowsOneSetOfLines((*clip)->Kind())) {
        (*clip)->StillLines();
        return 0;
    }
    // Frames from the last bytes, as a user drags the slider back and forth.
    for (std::size_t i = 0; i < 4 && i < size; ++i)
        (*clip)->LinesOfFrame(data[size - 1 - i] * 3, true);
    return 0;
}
