#pragma once

#include "core/ByteReader.h"
#include "ts/TransportPacket.h"

namespace lumetrak {

// How the file's packets are laid out, as the sync bytes at its start tell: bare 188-byte packets
// where they follow one another from the first byte and a camcorder's 192-byte packets do not;
// else a camcorder's, whose reading says what is wrong when those are missing too. A bare
// stream's video is on the PID its program map gives its first H.264 stream, looked for among
// its first packets; where none is found, on a camcorder's.
PacketLayout ReadPacketLayout(ByteReader& reader);

// Whole packets up to the end of the file, none of them on the video PID: detection would read
// them all and find no picture. Stops at the first video packet or lost sync byte.
bool HoldsPacketsWithoutVideo(ByteReader& reader, const PacketLayout& layout);

}  // namespace lumetrak
