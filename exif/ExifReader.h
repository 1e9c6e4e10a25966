#pragma once

namespace lumetrak {

class Clip;

// Reads the Exif block of a still into the clip's record: the date, settings, exposure and
// camera lines, and the GPS position. The read position stands on the 16-bit length of the
// block's APP1 segment, or of an APP0 segment before it when app0First is set (a JPEG file, from
// byte 4); an MP4 clip's locator enters on the length in front of "Exif" 00 00, with
// record.exifFromContainer set. True when the block holds a recording date. On refusal the
// record shows nothing and the read position stands behind the file's first four bytes again,
// so that detection can go on.
bool ReadExif(Clip& clip, bool app0First);

}  // namespace lumetrak
