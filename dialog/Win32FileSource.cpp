#include "dialog/Win32FileSource.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace {

// One ReadFile moves at most this much: its count is 32 bits.
constexpr std::size_t kLargestRead = std::numeric_limits<DWORD>::max();
// The longest path the system takes without the "\\?\" form, its terminator left out.
constexpr std::size_t kLongestPlainPath = MAX_PATH - 1;
constexpr std::wstring_view kLongPathPrefix = LR"(\\?\)";
constexpr std::wstring_view kLongUncPrefix = LR"(\\?\UNC\)";
constexpr std::wstring_view kUncPrefix = LR"(\\)";
constexpr std::wstring_view kDevicePrefix = LR"(\\.\)";

// The path made absolute, with its separators and dots resolved as the system resolves them;
// the path as given when it cannot be.
std::wstring FullPath(const std::wstring& path)
{
    std::wstring full(path.size() + 1, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

// A path longer than the system takes as it is goes in the "\\?\" form, which takes any
// length but no relative parts: made absolute first.
std::wstring OpenablePath(const std::wstring& path)
{
    if (path.size() <= kLongestPlainPath || path.starts_with(kLongPathPrefix) || path.starts_with(kDevicePrefix))
        return path;
    const std::wstring full = FullPath(path);
    if (full.starts_with(kUncPrefix))
        return std::wstring(kLongUncPrefix) + full.substr(kUncPrefix.size());
    return std::wstring(kLongPathPrefix) + full;
}

}  // namespace

bool Win32FileSource::Open()
{
    Close();
    file_ = CreateFileW(OpenablePath(path_).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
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
