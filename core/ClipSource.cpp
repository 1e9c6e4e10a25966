#include "core/ClipSource.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace lumetrak {

FileClipSource::FileClipSource(std::filesystem::path path) : path_(std::move(path)) {}

bool FileClipSource::Open()
{
    Close();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path_, error))
        return false;
    const auto size = std::filesystem::file_size(path_, error);
    if (error)
        return false;
    file_.open(path_, std::ios::binary | std::ios::in);
    if (!file_.is_open())
        return false;
    size_ = static_cast<std::int64_t>(size);
    return true;
}

void FileClipSource::Close()
{
    if (file_.is_open())
        file_.close();
    file_.clear();
    size_ = 0;
}

bool FileClipSource::IsOpen() const { return file_.is_open(); }

std::int64_t FileClipSource::Size() const { return size_; }

std::size_t FileClipSource::ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count)
{
    if (!file_.is_open() || offset < 0 || offset >= size_ || count == 0)
        return 0;
    const auto available = static_cast<std::uint64_t>(size_ - offset);
    const auto wanted = static_cast<std::streamsize>(std::min<std::uint64_t>(count, available));
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    file_.read(reinterpret_cast<char*>(destination), wanted);
    const auto got = file_.gcount();
    file_.clear();
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

MemoryClipSource::MemoryClipSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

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
    if (!open_ || offset < 0 || offset >= Size() || count == 0)
        return 0;
    const auto start = static_cast<std::size_t>(offset);
    const auto got = std::min(count, bytes_.size() - start);
    std::memcpy(destination, bytes_.data() + start, got);
    return got;
}

}  // namespace lumetrak
