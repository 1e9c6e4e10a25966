#include "dialog/Win32FileSource.h"

#include <algorithm>
#include <limits>

namespace {

// One ReadFile moves at most this much: its count is 32 bits.
constexpr std::size_t kLargestRead = std::numeric_limits<DWORD>::max();

}  // namespace

bool Win32FileSource::Open()
{
    Close();
    file_ = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_, &size)) {
        Close();
        return false;
    }
    size_ = size.QuadPart;
    return true;
}

void Win32FileSource::Close()
{
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    size_ = 0;
}

std::size_t Win32FileSource::ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count)
{
    const std::size_t held = IsOpen() ? lumetrak::BytesHeld(size_, offset, count) : 0;
    if (held == 0)
        return 0;
    const auto wanted = static_cast<DWORD>(std::min(held, kLargestRead));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD got = 0;
    if (!ReadFile(file_, destination, wanted, &got, &at))
        return 0;
    return got;
}
