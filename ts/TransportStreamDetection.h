#pragma once

#include "core/ClipSession.h"
#include "ts/PacketScanner.h"

namespace lumetrak {

// Recognises a camcorder transport stream from its first I picture and the P picture after it:
// measures the picture interval, tells field from frame coding, and makes the first estimate
// of packets per picture. The read position must stand on the first packet.
bool DetectTransportStream(ClipSession& session, PacketScanner& scanner);

}  // namespace lumetrak
