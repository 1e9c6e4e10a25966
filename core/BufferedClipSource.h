#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ClipSource.h"

namespace lumetrak {

// A clip file read through a few aligned blocks held in memory, the least recently used one
// refilled. The readers ask for 192-byte packets and small boxes, stepping on and back by a few
// packets: one read of the file per block serves them all. Reads return exactly what the file
// returns. The blocks are dropped at every opening and closing, since the file may change
// between refreshes.
class BufferedClipSource final : public ClipSource {
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    // 1 MiB: a slider refresh at camcorder bitrates walks back and forth over about that much
    // (the landing, the stretches looked back over for an anchor, the walk on to the frame's
    // picture, the return to it); fewer blocks read the same stretch from the file again.
    static constexpr std::size_t kBlockCount = 16;
    // A pass over the whole clip reads it in blocks this large, few system calls for the bytes,
    // through two blocks only: what was read is not read again.
    static constexpr std::size_t kSequentialBlockSize = 1024 * 1024;
    static constexpr std::size_t kSequentialBlockCount = 2;

    // The file must outlive this source; it is opened, read and closed through it only.
    explicit BufferedClipSource(ClipSource& file) : file_(file) {}

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return file_.IsOpen(); }
    std::int64_t Size() const override { return file_.Size(); }
    std::size_t ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count) override;
    std::int64_t ModificationStamp() const override { return file_.ModificationStamp(); }
    // Until the source is closed, reads in large blocks, and tells the file so.
    void ExpectSequentialReading() override;
    std::size_t ReadOnceAt(std::int64_t offset, std::uint8_t* destination, std::size_t count) override;

private:
    struct Block {
        std::int64_t start = -1;  // file offset of the first byte; -1 while the block holds nothing
        std::size_t held = 0;  // bytes the file gave, fewer than a block at its end
        std::uint64_t lastUse = 0;
        std::vector<std::uint8_t> bytes;  // a block's worth once first read; kept when forgotten

        void Forget()
        {
            start = -1;
            held = 0;
            lastUse = 0;
        }
    };

    // The block that starts at this offset, read from the file unless held; none when the file
    // gave no byte there.
    const Block* BlockAt(std::int64_t start);
    void DropBlocks();
    void ReadInBlocksOf(std::size_t size, std::size_t count);

    ClipSource& file_;
    std::array<Block, kBlockCount> blocks_;
    std::uint64_t uses_ = 0;
    std::size_t lastBlock_ = 0;  // the block the last read came from
    std::size_t blockSize_ = kBlockSize;
    std::size_t blocksUsed_ = kBlockCount;  // the first of the blocks, fewer in a pass over the clip
};

}  // namespace lumetrak
