#include "mp4/ExifLocators.h"

#include "core/Clip.h"

namespace lumetrak {

// MP4 clips with Exif are not read yet: both locators refuse.
bool FindExifInUserData(Clip&, std::uint32_t) { return false; }
bool FindExifInUuid(Clip&, std::uint32_t) { return false; }

}  // namespace lumetrak
