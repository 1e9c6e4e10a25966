#pragma once

namespace lumetrak {

class Clip;

// Loads the sample tables of an XAVC clip; success shows as the clip being recognised.
void ReadXavcTables(Clip& clip);

}  // namespace lumetrak
