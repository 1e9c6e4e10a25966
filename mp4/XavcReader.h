#pragma once

namespace lumetrak {

class Clip;

// Loads the sample tables of an XAVC clip along the box path the camera writes, and the camera
// model from the XML text at the end of the file; success shows as the clip being recognised.
void ReadXavcTables(Clip& clip);

}  // namespace lumetrak
