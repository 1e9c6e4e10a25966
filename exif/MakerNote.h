#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/RecordingData.h"
#include "exif/TiffBlock.h"

namespace lumetrak {

// Adds what the still's maker note holds to the settings and camera lines, when the note is one
// of a maker whose notes are known; any other note changes nothing.
void ReadMakerNote(TiffBlock& tiff, const TiffEntry& makerNote, bool inMp4Clip, RecordingData& record);

// A known maker note: its IFD follows the 12 header bytes, in the byte order of the TIFF header.
struct MakerNoteScope {
    TiffBlock& tiff;
    std::int64_t ifdPosition;  // file position of the IFD behind the header
    std::int64_t end;  // file position where the maker note ends; no entry is read beyond it
    bool inMp4Clip;
    RecordingData& record;
};

// One reader for each maker, each in a file of its own.
void ReadSonyMakerNote(MakerNoteScope& note);
void ReadPanasonicMakerNote(MakerNoteScope& note);

// The maker's name for the white balance takes the place of the standard one, which is the first
// six characters of the settings line ("WBauto"); an empty name changes nothing.
void ReplaceWhiteBalance(std::wstring& settingsText, std::wstring_view makerName);

}  // namespace lumetrak
