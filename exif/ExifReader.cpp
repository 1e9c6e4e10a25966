#include "exif/ExifReader.h"

#include "core/Clip.h"

namespace lumetrak {

// Stills are not read yet: every JPEG is refused and detection goes on.
bool ReadExif(Clip&, std::uint32_t) { return false; }

}  // namespace lumetrak
