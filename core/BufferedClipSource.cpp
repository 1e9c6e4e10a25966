/*
 * Serves reads from aligned blocks of blockSize_ bytes, each filled by one read of the wrapped
 * file. ReadAt first tries the block the last read came from. Failing that, it walks the range
 * block by block through BlockAt, which finds a held block or refills the least recently used one.
 * Open, Close and ExpectSequentialReading all go through ReadInBlocksOf, which forgets every block
 * and sets the block size and count. ReadOnceAt bypasses the blocks.
 */
#include "core/BufferedClipSource.h"

#include <algorithm>
#include <cstring>

namespace lumetrak {

bool BufferedClipSource::Open()
{
    ReadInBlocksOf(kBlockSize, kBlockCount);
    return file_.Open();
}

void BufferedClipSource::Close()
{
    ReadInBlocksOf(kBlockSize, kBlockCount);
    file_.Close();
}

void BufferedClipSource::ExpectSequentialReading()
{
    ReadInBlocksOf(kSequentialBlockSize, kSequentialBlockCount);
    file_.ExpectSequentialReading();
}

void BufferedClipSource::ReadInBlocksOf(std::size_t size, std::size_t count)
{
    DropBlocks();
    // Swapping with an empty vector releases the capacity; with an unchanged size, the buffers are
    // kept and reused by the resize in BlockAt.
    if (size != blockSize_) {
        // Blocks of the other size give their memory back.
        for (Block& block : blocks_)
            std::vector<std::uint8_t>().swap(block.bytes);
    }
    blockSize_ = size;
    blocksUsed_ = count;
    lastBlock_ = 0;
}

std::size_t BufferedClipSource::ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count)
{
    if (count == 0)
        return 0;
    // Most reads are the next packet of the block read last: served without looking further.
    const Block& last = blocks_[lastBlock_];
    const std::int64_t index = offset - last.start;
    // Index is compared with held - count rather than index + count with held, so the sum cannot
    // overflow.
    if (last.start >= 0 && index >= 0 && count <= last.held && static_cast<std::size_t>(index) <= last.held - count) {
        std::memcpy(destination, last.bytes.data() + index, count);
        return count;
    }
    const std::size_t wanted = IsOpen() ? BytesHeld(Size(), offset, count) : 0;
    std::size_t copied = 0;
    while (copied < wanted) {
        const std::int64_t at = offset + static_cast<std::int64_t>(copied);
        // Example: with 64 KiB blocks, offset 70000 lies in the block starting at 65536, at index
        // 4464.
        const std::int64_t start = at - at % static_cast<std::int64_t>(blockSize_);
        const Block* block = BlockAt(start);
        const auto index = static_cast<std::size_t>(at - start);
        // A short block (the end of the file or a short read) ends the loop, so the result counts
        // only the bytes before the first gap.
        if (block == nullptr || index >= block->held)
            break;
        const std::size_t length = std::min(wanted - copied, block->held - index);
        std::memcpy(destination + copied, block->bytes.data() + index, length);
        copied += length;
    }
    return copied;
}

std::size_t BufferedClipSource::ReadOnceAt(std::int64_t offset, std::uint8_t* destination, std::size_t count)
{
    if (count == 0)
        return 0;
    // No block is looked at or filled, so these bytes never displace the blocks that ReadAt
    // serves.
    return IsOpen() ? file_.ReadOnceAt(offset, destination, BytesHeld(Size(), offset, count)) : 0;
}

const BufferedClipSource::Block* BufferedClipSource::BlockAt(std::int64_t start)
{
    // The counter orders uses; the block with the smallest lastUse is the one refilled.
    ++uses_;
    const auto used = blocks_.begin() + static_cast<std::ptrdiff_t>(blocksUsed_);
    const auto held = std::find_if(blocks_.begin(), used, [start](const Block& block) { return block.start == start; });
    if (held != used) {
        held->lastUse = uses_;
        lastBlock_ = static_cast<std::size_t>(held - blocks_.begin());
        return &*held;
    }
    // Empty blocks were last used at 0 and are taken first.
    Block& block =
        *std::min_element(blocks_.begin(), used, [](const Block& a, const Block& b) { return a.lastUse < b.lastUse; });
    block.bytes.resize(blockSize_);
    block.held = file_.ReadAt(start, block.bytes.data(), BytesHeld(Size(), start, blockSize_));
    // Forgetting the block means a failed read leaves nothing to be found under this start later;
    // its buffer is kept.
    if (block.held == 0) {
        block.Forget();
        return nullptr;
    }
    block.start = start;
    block.lastUse = uses_;
    lastBlock_ = static_cast<std::size_t>(&block - blocks_.data());
    return &block;
}

void BufferedClipSource::DropBlocks()
{
    for (Block& block : blocks_)
        block.Forget();
}

}  // namespace lumetrak
