#pragma once

#include <string>

#include "core/ByteReader.h"
#include "mp4/XavcTables.h"

namespace lumetrak {

// Loads the sample tables of an XAVC clip along the box path the camera writes, and the camera
// model from the XML text at the end of the file. False when the file does not have the box
// layout of a camera's XAVC clip.
bool ReadXavcTables(ByteReader& reader, XavcTables& tables, std::wstring& modelText);

}  // namespace lumetrak
