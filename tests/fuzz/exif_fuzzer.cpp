// The Exif reader over an Exif block: the bytes start on the 16-bit length of the block's APP1
// segment (a JPEG file from its fifth byte on), or of an APP0 segment before it. The TIFF walk,
// IFD0, the Exif IFD, the two makers' maker notes and the GPS IFD are read, as a still's and as
// an MP4 clip's block, and the lines composed.
#include <cstddef>
#include <cstdint>

#include "FuzzedFile.h"
#include "exif/ExifReader.h"
#include "present/DisplayComposer.h"

namespace {

using namespace lumetrak;

void ReadBlock(const std::uint8_t* data, std::size_t size, bool app0First, bool inMp4Clip)
{
    fuzz::FuzzedFile file(data, size);
    RecordingData record;
    if (!ReadExif(file.session.reader, app0First, ExifContext{HostFrameSize{1920, 1080}, inMp4Clip}, record.still))
        return;
    DisplayLines lines;
    ComposeDisplay(record, inMp4Clip ? ClipKind::Mp4WithExif : ClipKind::Still, lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadBlock(data, size, false, false);
    ReadBlock(data, size, true, true);
    return 0;
}
