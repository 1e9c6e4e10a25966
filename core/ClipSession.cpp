/*
 * Keeps a read position of its own beside the stream's cursor, and a flag for whether the stream
 * is open. ReadNext seeks the stream to readPosition before every read, so other readers that
 * moved the cursor in between do not disturb it.
 */
#include "core/ClipSession.h"

namespace lumetrak {

bool ClipSession::OpenFile()
{
    if (!clipStream.Open())
        return false;
    streamOpen = true;
    return true;
}

void ClipSession::CloseFile()
{
    // Closes only an open stream, so a second CloseFile does nothing.
    if (streamOpen)
        clipStream.Close();
    streamOpen = false;
}

std::size_t ClipSession::ReadNext(std::uint8_t* destination, std::size_t count)
{
    clipStream.Seek(readPosition);
    const std::size_t got = clipStream.Read(destination, count);
    // Steps on by count, not by what the file gave, just as the cursor does.
    readPosition += static_cast<std::int64_t>(count);
    return got;
}

void ClipSession::MoveReadPosition(std::int64_t position)
{
    readPosition = position;
    clipStream.Seek(position);
}

}  // namespace lumetrak
