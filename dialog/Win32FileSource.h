#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "core/ClipSource.h"

// The clip file as the dialog reads it: through the Win32 file API, read-only, and sharing
// reading, writing and deleting with everyone else, so that the editor's own handles on the same
// file never conflict with ours. A path too long for the system's plain form is opened in its
// long form. Reads name their offset and go to the system as they are: the dialog reads through
// a BufferedClipSource in front.
class Win32FileSource final : public lumetrak::ClipSource {
public:
    explicit Win32FileSource(std::wstring path) : path_(std::move(path)) {}
    ~Win32FileSource() override { Close(); }
    Win32FileSource(const Win32FileSource&) = delete;
    Win32FileSource& operator=(const Win32FileSource&) = delete;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return file_ != INVALID_HANDLE_VALUE; }
    std::int64_t Size() const override { return size_; }
    std::size_t ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count) override;

private:
    std::wstring path_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::int64_t size_ = 0;
};
