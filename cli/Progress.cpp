#include "cli/Progress.h"

#include <algorithm>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace lumetrak::cli {

namespace {

// Work that may take a second or more: opening this many files, or refreshing this many frames.
constexpr std::size_t kManyFiles = 50;
constexpr std::int64_t kManyFrames = 2000;
// The line is redrawn at most this often.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

bool IsTerminal(std::FILE* stream)
{
#ifdef _WIN32
    // _isatty is true for the NUL device as well; only a console has a console mode.
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

Progress::Progress(std::FILE* out, std::FILE* errors)
    : out_(out), errors_(errors), onTerminal_(IsTerminal(errors)), outOnTerminal_(IsTerminal(out))
{
}

Progress::~Progress() { Wipe(); }

void Progress::AtFile(std::size_t index, std::size_t count)
{
    manyFiles_ = count > kManyFiles;
    manyFrames_ = false;
    files_ = manyFiles_ ? "file " + std::to_string(index + 1) + " of " + std::to_string(count) : "";
    Draw(index == 0);
}

void Progress::StartFrames(std::optional<std::int64_t> expectedCount, std::optional<std::int64_t> lastFrame)
{
    lastFrame_ = lastFrame;
    manyFrames_ = !expectedCount || *expectedCount > kManyFrames;
    frame_ = 0;
    Draw(true);
}

void Progress::AtFrame(std::int32_t frame)
{
    frame_ = frame;
    Draw(false);
}

void Progress::Draw(bool now)
{
    if (!onTerminal_ || !(manyFiles_ || manyFrames_))
        return;
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - drawnAt_ < kRedrawInterval)
        return;
    std::string line = "lumetrak: " + files_;
    if (manyFrames_) {
        line += (files_.empty() ? "" : ", ") + std::string("frame ") + std::to_string(frame_);
        if (lastFrame_)
            line += " of " + std::to_string(*lastFrame_);
    }
    // Blanks over what is left of a longer line drawn before.
    const std::size_t length = line.size();
    if (length < drawnLength_)
        line.append(drawnLength_ - length, ' ');
    std::fflush(out_);
    std::fprintf(errors_, "\r%s\r", line.c_str());
    std::fflush(errors_);
    drawnLength_ = std::max(drawnLength_, length);
    drawnAt_ = time;
}

void Progress::BeforeOutput()
{
    if (outOnTerminal_)
        Wipe();
}

void Progress::Wipe()
{
    if (drawnLength_ == 0)
        return;
    std::fprintf(errors_, "\r%s\r", std::string(drawnLength_, ' ').c_str());
    std::fflush(errors_);
    drawnLength_ = 0;
}

}  // namespace lumetrak::cli
