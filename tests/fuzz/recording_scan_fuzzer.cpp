// The one-pass scan over any bytes: the scanner's walk over every picture of a stream from its
// first block, without detection before it, each message walked and its lines composed; then
// the reading interface's scan of what it recognises (a stream after detection, an XAVC clip
// frame by frame, a movie's H.264 track picture by picture).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "FuzzedFile.h"
#include "present/DisplayComposer.h"
#include "reading/Clip.h"
#include "ts/PacketScanner.h"
#include "ts/RecordingMetadata.h"
#include "ts/RecordingScan.h"

namespace {

using namespace lumetrak;

void ScanPictures(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzedFile file(data, size);
    PacketScanner scanner(file.session);
    ScanRecordingPictures(file.session, scanner, [&scanner](const RecordingPicture& picture) {
        RecordingData record;
        DecodeRecordingEntries(picture.payload, scanner.Timing().pictureInterval, record.camcorder);
        DisplayLines lines;
        ComposeDisplay(record, ClipKind::TransportStream, lines);
    });
}

void ScanRecognisedClip(const std::uint8_t* data, std::size_t size)
{
    MemoryClipSource source(std::vector<std::uint8_t>(data, data + size));
    auto opened = Clip::Open(source, HostFacts{});
    auto* clip = std::get_if<std::unique_ptr<Clip>>(&opened);
    if (clip == nullptr)
        return;
    ClipRefusal refusal = ClipRefusal::None;
    (*clip)->ScanRecordingData([](const ScannedLines&) {}, refusal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ScanPictures(data, size);
    ScanRecognisedClip(data, size);
    return 0;
}
