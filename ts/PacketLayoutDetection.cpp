/*
 * Decides from the sync bytes at the file's start whether it holds bare 188-byte packets or a
 * camcorder's 192-byte ones. For a bare stream it then finds the video PID in two steps: the
 * program association table gives the first program's map PID, and that map gives its first H.264
 * stream. Every read seeks the caller's ByteReader to a block offset, so the reader is left
 * wherever the last read ended. HoldsPacketsWithoutVideo walks every block of a chosen layout to
 * spot a file that has packets but no video.
 */
#include "ts/PacketLayoutDetection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "core/Limits.h"

namespace lumetrak {

namespace {

constexpr std::uint8_t kSyncByte = 0x47;
// Sync bytes looked at to take a layout: three packets in a row.
constexpr std::int64_t kPacketsInARow = 3;

constexpr std::uint16_t kProgramAssociationPid = 0x0000;
constexpr std::uint8_t kProgramAssociationTable = 0x00;
constexpr std::uint8_t kProgramMapTable = 0x02;
constexpr std::uint8_t kH264StreamType = 0x1B;
// A section's CRC closes it; it is no part of the entries.
constexpr std::size_t kCrcBytes = 4;

// Checks the sync byte of up to three blocks, fewer when BlocksIn finds fewer after the first
// block's offset. With none to check it fails, so a file too short for one block matches neither
// layout.
bool SyncBytesFollow(ByteReader& reader, const PacketLayout& layout)
{
    const std::int64_t packets = std::min(kPacketsInARow, layout.BlocksIn(reader.Size() - layout.firstBlockOffset));
    if (packets < 1)
        return false;
    for (std::int64_t index = 0; index < packets; ++index) {
        std::uint8_t sync = 0;
        reader.Seek(layout.BlockOffset(index));
        reader.Read(&sync, 1);
        if (sync != kSyncByte)
            return false;
    }
    return true;
}

// A table section that starts in the packet: where its first byte stands and where its entries
// end (before the CRC, within the packet). Indices beyond the packet read as 0xFF.
struct Section {
    std::size_t start = 0;
    std::size_t end = 0;
};

// Only a packet that starts a payload unit can hold the section; the pointer field at its payload
// start gives the bytes skipped before it. The 12-bit length counts from behind its own field.
// Example: payload at 4, pointer 0, length 13 gives start 5, end 21, and entries ending at 17.
std::optional<Section> SectionIn(const TransportPacket& packet, std::uint8_t tableId)
{
    if (!packet.HasSync() || !packet.PayloadUnitStart())
        return std::nullopt;
    const std::size_t pointer = packet.PayloadStart();
    const std::size_t start = pointer + 1 + packet.At(pointer);
    if (packet.At(start) != tableId)
        return std::nullopt;
    const std::size_t length = static_cast<std::size_t>((packet.At(start + 1) & 0x0F) << 8 | packet.At(start + 2));
    const std::size_t end = std::min(start + 3 + length, packet.Bytes().size());
    return Section{start, end > kCrcBytes ? end - kCrcBytes : 0};
}

std::uint16_t PidAt(const TransportPacket& packet, std::size_t index)
{
    return static_cast<std::uint16_t>((packet.At(index) & 0x1F) << 8 | packet.At(index + 1));
}

// The program map's PID of the first program the association table lists.
std::optional<std::uint16_t> ProgramMapPid(const TransportPacket& packet)
{
    const std::optional<Section> section = SectionIn(packet, kProgramAssociationTable);
    if (!section)
        return std::nullopt;
    // Association entries begin 8 bytes into the section, after the table id, length, stream id,
    // version and section numbers. Each entry is 4 bytes, a program number and a 13-bit PID;
    // program 0 is passed over.
    for (std::size_t entry = section->start + 8; entry + 4 <= section->end; entry += 4) {
        const int programNumber = packet.At(entry) << 8 | packet.At(entry + 1);
        if (programNumber != 0)
            return PidAt(packet, entry + 2);
    }
    return std::nullopt;
}

std::optional<std::uint16_t> H264Pid(const TransportPacket& packet)
{
    const std::optional<Section> section = SectionIn(packet, kProgramMapTable);
    if (!section)
        return std::nullopt;
    // The map's fixed header runs 12 bytes, and its program descriptors' length sits at bytes 10
    // and 11. Each stream entry is a type byte, a 13-bit PID and an info length whose descriptors
    // are stepped over.
    const std::size_t programInfoLength = static_cast<std::size_t>((packet.At(section->start + 10) & 0x0F) << 8 | packet.At(section->start + 11));
    for (std::size_t entry = section->start + 12 + programInfoLength; entry + 5 <= section->end;) {
        if (packet.At(entry) == kH264StreamType)
            return PidAt(packet, entry + 1);
        entry += 5 + static_cast<std::size_t>((packet.At(entry + 3) & 0x0F) << 8 | packet.At(entry + 4));
    }
    return std::nullopt;
}

std::optional<std::uint16_t> VideoPidOfProgramMap(ByteReader& reader, const PacketLayout& layout)
{
    std::array<std::uint8_t, limits::kPacketSize> block{};
    std::optional<std::uint16_t> programMapPid;
    // A lost sync byte ends the search with nothing. A map is only recognised in a packet read
    // after an association table that named its PID.
    const std::int64_t blocks = std::min(limits::kDetectionScanPackets, layout.BlocksIn(reader.Size()));
    for (std::int64_t index = 0; index < blocks; ++index) {
        reader.Seek(layout.BlockOffset(index));
        reader.Read(block.data(), static_cast<std::size_t>(layout.blockBytes));
        const TransportPacket packet = layout.Packet(block);
        if (!packet.HasSync())
            return std::nullopt;
        if (packet.Pid() == kProgramAssociationPid)
            programMapPid = ProgramMapPid(packet).value_or(programMapPid.value_or(kProgramAssociationPid));
        else if (programMapPid && packet.Pid() == *programMapPid)
            if (const auto pid = H264Pid(packet))
                return pid;
    }
    return std::nullopt;
}

}  // namespace

PacketLayout ReadPacketLayout(ByteReader& reader)
{
    if (SyncBytesFollow(reader, kCamcorderLayout) || !SyncBytesFollow(reader, kBareLayout))
        return kCamcorderLayout;
    PacketLayout layout = kBareLayout;
    layout.videoPid = VideoPidOfProgramMap(reader, layout).value_or(kVideoPid);
    return layout;
}

bool HoldsPacketsWithoutVideo(ByteReader& reader, const PacketLayout& layout)
{
    std::array<std::uint8_t, limits::kPacketSize> block{};
    bool anyPacket = false;
    // Returns false for an empty file and for any block that has lost its sync byte or lies on the
    // video PID.
    for (std::int64_t at = layout.BlockOffset(0); at < reader.Size(); at += layout.blockBytes) {
        reader.Seek(at);
        reader.Read(block.data(), static_cast<std::size_t>(layout.blockBytes));
        const TransportPacket packet = layout.Packet(block);
        if (!packet.HasSync() || packet.IsVideo())
            return false;
        anyPacket = true;
    }
    return anyPacket;
}

}  // namespace lumetrak
