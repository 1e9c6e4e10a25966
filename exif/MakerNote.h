#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/RecordingData.h"
#include "exif/TiffBlock.h"

namespace lumetrak {

// Adds what the still's maker note holds to its values, when the note is one of a maker whose
// notes are known; any other note changes nothing.
void ReadMakerNote(TiffBlock& tiff, const TiffEntry& makerNote, StillRecording& still);

// A known maker note: its IFD follows the 12 header bytes, in the byte order of the TIFF header.
struct MakerNoteScope {
    TiffBlock& tiff;
    std::int64_t ifdPosition;  // file position of the IFD behind the header
    std::int64_t end;  // file position where the maker note ends; no entry is read beyond it
    StillRecording& still;
};

// One reader for each maker, each in a file of its own.
void ReadSonyMakerNote(MakerNoteScope& note);
void ReadPanasonicMakerNote(MakerNoteScope& note);

}  // namespace lumetrak
