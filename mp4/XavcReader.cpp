#include "mp4/XavcReader.h"

#include "core/Clip.h"

namespace lumetrak {

// XAVC clips are not read yet: the clip stays unrecognised.
void ReadXavcTables(Clip&) {}

}  // namespace lumetrak
