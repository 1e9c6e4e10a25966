#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace lumetrak {

// How many of count bytes from offset a source of size bytes holds: none from outside it.
inline std::size_t BytesHeld(std::int64_t size, std::int64_t offset, std::size_t count)
{
    if (offset < 0 || offset >= size)
        return 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(count, static_cast<std::uint64_t>(size - offset)));
}

// What tells one state of a file from another: a clip rewritten, cut or grown between two
// refreshes shows a new stamp, and what was learnt of the old one is dropped.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modified = 0;  // in the system's own units; 0 where the source cannot tell

    bool operator==(const FileStamp&) const = default;
};

// Where a clip's bytes come from. The reader opens the source at every refresh and closes it
// afterwards; the client decides what the bytes are (a file, memory in tests).
class ClipSource {
public:
    virtual ~ClipSource() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Length in bytes; valid while open.
    virtual std::int64_t Size() const = 0;
    // Copies up to count bytes from offset; returns how many were there.
    virtual std::size_t ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count) = 0;
    // When the file was last written, as taken at opening; 0 where the source cannot tell (a
    // change of size still shows).
    virtual std::int64_t ModificationStamp() const { return 0; }
    // The clip is about to be read from start to end: the system may read ahead.
    virtual void ExpectSequentialReading() {}
    // The same for bytes a pass over the clip reads once, far from the bytes around them: a source
    // that keeps blocks to read again hands them over as the file gives them, no block around them.
    virtual std::size_t ReadOnceAt(std::int64_t offset, std::uint8_t* destination, std::size_t count)
    {
        return ReadAt(offset, destination, count);
    }
};

// A clip file, opened read-only; it is never written. Each read names its offset and goes to the
// system as it is: put a BufferedClipSource in front for the readers' many small reads.
class FileClipSource final : public ClipSource {
public:
    explicit FileClipSource(std::filesystem::path path);
    ~FileClipSource() override { Close(); }
    FileClipSource(const FileClipSource&) = delete;
    FileClipSource& operator=(const FileClipSource&) = delete;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override;
    std::int64_t Size() const override;
    std::size_t ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count) override;
    std::int64_t ModificationStamp() const override { return modified_; }
    void ExpectSequentialReading() override;

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
    std::int64_t size_ = 0;
    std::int64_t modified_ = 0;
};

// Bytes held in memory.
class MemoryClipSource final : public ClipSource {
public:
    explicit MemoryClipSource(std::vector<std::uint8_t> bytes);
    // Other bytes in place of the held ones, as a file written anew: the stamp moves on.
    void Rewrite(std::vector<std::uint8_t> bytes);
    bool Open() override;
    void Close() override;
    bool IsOpen() const override;
    std::int64_t Size() const override;
    std::size_t ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count) override;
    std::int64_t ModificationStamp() const override { return generation_; }

private:
    std::vector<std::uint8_t> bytes_;
    bool open_ = false;
    std::int64_t generation_ = 1;
};

}  // namespace lumetrak
