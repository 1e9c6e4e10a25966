#include "mp4/XavcReader.h"

#include <array>
#include <string>

#include "core/Clip.h"
#include "core/NarrowText.h"
#include "mp4/FourCc.h"
#include "present/Labels.h"

namespace lumetrak {

namespace {

constexpr std::int64_t kMdatOffset = 176;
constexpr std::uint32_t kLargeSizeMark = 1;
// The camera's closing XML: the last 144 bytes of the file but its very last one.
constexpr std::int64_t kTrailerDistance = 144;
constexpr std::size_t kTrailerBytes = 143;
constexpr std::size_t kShortestModelName = 5;

// Walks the clip's boxes along the camera's fixed path: children are skipped by their size
// without looking at their type, and only the boxes on the path are checked.
class BoxPath {
public:
    explicit BoxPath(ClipStream& stream) : stream_(stream) {}

    // From the first child of a box, skips the given number of children and reads the type of
    // the next one; the stream then stands on that box's first child.
    bool ChildIs(int skippedChildren, std::uint32_t type)
    {
        for (int i = 1; i < skippedChildren; ++i)
            Forward(static_cast<std::int64_t>(stream_.ReadU32BE()) - 4);
        Forward(stream_.ReadU32BE());
        return TypeIs(type);
    }

    bool TypeIs(std::uint32_t type) { return stream_.ReadU32BE() == type; }
    void Forward(std::int64_t bytes) { stream_.Seek(stream_.Position() + bytes); }
    bool Inside(std::int64_t fileSize) const { return stream_.Position() >= 0 && stream_.Position() < fileSize; }

private:
    ClipStream& stream_;
};

std::wstring ModelNameFromTrailer(ClipSession& session)
{
    if (session.fileSize < kTrailerDistance)
        return {};
    std::array<std::uint8_t, kTrailerBytes> bytes{};
    session.clipStream.Seek(session.fileSize - kTrailerDistance);
    session.clipStream.Read(bytes.data(), bytes.size());
    const std::wstring text = WidenUpToZero(bytes);
    const std::size_t key = text.find(labels::kModelNameKey);
    // The key counts only behind the first character, and the name behind its opening quote.
    if (key == std::wstring::npos || key == 0)
        return {};
    const std::size_t start = key + labels::kModelNameKey.size() + 1;
    const std::size_t end = text.find(L'"', start);
    if (end == std::wstring::npos || start > text.size() || end < start + kShortestModelName)
        return {};
    return text.substr(start, end - start);
}

// The video track: its sample count and where its sample sizes are.
bool ReadVideoTrack(ClipSession& session, BoxPath& path, XavcTables& tables)
{
    if (!path.ChildIs(2, FourCc("mdia")) || !path.ChildIs(2, FourCc("minf")) || !path.ChildIs(2, FourCc("stbl")))
        return false;
    if (!path.ChildIs(4, FourCc("stsz")))
        return false;
    path.Forward(8);
    tables.xavcFrameCount = session.clipStream.ReadU32BE();
    tables.xavcVideoSizeTable = session.clipStream.Position();
    return true;
}

// The metadata track: records per chunk, the record size, and where the chunk offsets are.
bool ReadMetadataTrack(ClipSession& session, BoxPath& path, XavcTables& tables)
{
    ClipStream& stream = session.clipStream;
    if (!path.ChildIs(3, FourCc("mdia")) || !path.ChildIs(2, FourCc("minf")) || !path.ChildIs(2, FourCc("stbl")))
        return false;
    for (int i = 0; i < 2; ++i)
        path.Forward(static_cast<std::int64_t>(stream.ReadU32BE()) - 4);
    const std::int64_t stscStart = stream.Position();
    const std::uint32_t stscSize = stream.ReadU32BE();
    if (!path.TypeIs(FourCc("stsc")))
        return false;
    path.Forward(8);
    stream.ReadU32BE();
    tables.xavcSamplesPerChunk = stream.ReadU32BE();

    stream.Seek(stscStart + stscSize);
    stream.ReadU32BE();
    if (!path.TypeIs(FourCc("stsz")))
        return false;
    path.Forward(4);
    tables.xavcRecordSize = stream.ReadU32BE();
    stream.ReadU32BE();
    stream.ReadU32BE();
    // A constant record size leaves no table: the chunk offsets follow right behind.
    if (!path.TypeIs(FourCc("stco")))
        return false;
    path.Forward(4);
    tables.xavcChunkCount = stream.ReadU32BE();
    tables.xavcChunkOffsetTable = stream.Position();
    return true;
}

bool ReadMovie(ClipSession& session, XavcTables& tables)
{
    ClipStream& stream = session.clipStream;
    BoxPath path(stream);
    session.MoveReadPosition(kMdatOffset);
    if (stream.ReadU32BE() != kLargeSizeMark || !path.TypeIs(FourCc("mdat")))
        return false;
    // All 64 bits of the size: clips of 4 GiB and more put their movie box beyond 32 bits.
    const std::uint64_t mdatSize = stream.ReadU64BE();
    if (mdatSize >= static_cast<std::uint64_t>(session.fileSize))
        return false;
    const std::int64_t moov = kMdatOffset + static_cast<std::int64_t>(mdatSize);
    if (moov >= session.fileSize)
        return false;
    session.MoveReadPosition(moov);
    stream.ReadU32BE();
    if (!path.TypeIs(FourCc("moov")))
        return false;

    session.readPosition += 8 + stream.ReadU32BE();
    stream.Seek(session.readPosition);
    session.readPosition += stream.ReadU32BE();
    if (!path.TypeIs(FourCc("trak")) || !ReadVideoTrack(session, path, tables))
        return false;

    session.MoveReadPosition(session.readPosition);
    session.readPosition += stream.ReadU32BE();
    stream.Seek(session.readPosition);
    stream.ReadU32BE();
    return path.TypeIs(FourCc("trak")) && path.Inside(session.fileSize) && ReadMetadataTrack(session, path, tables);
}

}  // namespace

void ReadXavcTables(Clip& clip)
{
    clip.record.modelText.clear();
    if (!ReadMovie(clip.session, clip.xavc))
        return;
    clip.record.modelText = ModelNameFromTrailer(clip.session);
    clip.record.isXavc = true;
    clip.session.formatRecognised = true;
}

}  // namespace lumetrak
