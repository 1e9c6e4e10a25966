#include "core/ClipSource.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace lumetrak {

namespace {

// The file access the clip file needs: open read-only, length of a regular file, a read at an
// offset. POSIX has positional reads; the Windows C runtime seeks and reads, which costs one more
// call per read, a call per block behind the buffered source.
#ifdef _WIN32

int OpenReadOnly(const std::filesystem::path& path)
{
    return _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

void CloseFile(int descriptor) { _close(descriptor); }

std::optional<FileStamp> RegularFileStamp(int descriptor)
{
    struct _stati64 status {};
    if (_fstati64(descriptor, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)
        return std::nullopt;
    return FileStamp{status.st_size, static_cast<std::int64_t>(status.st_mtime)};
}

// The Windows C runtime reads ahead on its own.
void AdviseSequential(int, std::int64_t) {}

// _read counts in a signed int.
constexpr std::size_t kLargestRead = std::numeric_limits<int>::max();

std::int64_t ReadSomeAt(int descriptor, std::int64_t offset, std::uint8_t* destination, std::size_t count)
{
    if (_lseeki64(descriptor, offset, SEEK_SET) != offset)
        return -1;
    return _read(descriptor, destination, static_cast<unsigned>(std::min(count, kLargestRead)));
}

#else

int OpenReadOnly(const std::filesystem::path& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

void CloseFile(int descriptor) { close(descriptor); }

std::optional<FileStamp> RegularFileStamp(int descriptor)
{
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileStamp{status.st_size, static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

void AdviseSequential(int descriptor, std::int64_t size)
{
    posix_fadvise(descriptor, 0, static_cast<off_t>(size), POSIX_FADV_SEQUENTIAL);
}

// pread counts in a signed size_t.
constexpr std::size_t kLargestRead = std::numeric_limits<ssize_t>::max();

std::int64_t ReadSomeAt(int descriptor, std::int64_t offset, std::uint8_t* destination, std::size_t count)
{
    return pread(descriptor, destination, std::min(count, kLargestRead), static_cast<off_t>(offset));
}

#endif

}  // namespace

FileClipSource::FileClipSource(std::filesystem::path path) : path_(std::move(path)) {}

bool FileClipSource::Open()
{
    Close();
    descriptor_ = OpenReadOnly(path_);
    if (descriptor_ < 0)
        return false;
    const std::optional<FileStamp> stamp = RegularFileStamp(descriptor_);
    if (!stamp) {
        Close();
        return false;
    }
    size_ = stamp->size;
    modified_ = stamp->modified;
    return true;
}

void FileClipSource::Close()
{
    if (descriptor_ >= 0)
        CloseFile(descriptor_);
    descriptor_ = -1;
    size_ = 0;
    modified_ = 0;
}

void FileClipSource::ExpectSequentialReading()
{
    if (IsOpen())
        AdviseSequential(descriptor_, size_);
}

bool FileClipSource::IsOpen() const { return descriptor_ >= 0; }

std::int64_t FileClipSource::Size() const { return size_; }

// The system may move less than asked in one read (a count over its limit): the read goes on until
// the bytes asked for are there, the file ends or the system fails.
std::size_t FileClipSource::ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count)
{
    const std::size_t wanted = IsOpen() ? BytesHeld(size_, offset, count) : 0;
    std::size_t got = 0;
    while (got < wanted) {
        const auto at = offset + static_cast<std::int64_t>(got);
        const std::int64_t read = ReadSomeAt(descriptor_, at, destination + got, wanted - got);
        if (read <= 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    return got;
}

MemoryClipSource::MemoryClipSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

void MemoryClipSource::Rewrite(std::vector<std::uint8_t> bytes)
{
    bytes_ = std::move(bytes);
    ++generation_;
}

bool MemoryClipSource::Open()
{
    open_ = true;
    return true;
}

void MemoryClipSource::Close() { open_ = false; }

bool MemoryClipSource::IsOpen() const { return open_; }

std::int64_t MemoryClipSource::Size() const { return static_cast<std::int64_t>(bytes_.size()); }

std::size_t MemoryClipSource::ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count)
{
    const std::size_t got = open_ ? BytesHeld(Size(), offset, count) : 0;
    if (got > 0)
        std::memcpy(destination, bytes_.data() + offset, got);
    return got;
}

}  // namespace lumetrak
