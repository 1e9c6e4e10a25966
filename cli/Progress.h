#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace lumetrak::cli {

// A progress line on standard error for work expected to take more than a second (many files,
// or many frames of one clip), redrawn in place and wiped when done. Only on a terminal: a
// redirected standard error gets none.
class Progress {
public:
    Progress(std::FILE* out, std::FILE* errors);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void AtFile(std::size_t index, std::size_t count);
    // The frames of the current file: about expectedCount of them up to lastFrame, where these
    // are known.
    void StartFrames(std::optional<std::int64_t> expectedCount, std::optional<std::int64_t> lastFrame);
    void AtFrame(std::int32_t frame);
    // Wipes the line, before anything else is written to the terminal: a message, or output
    // when standard output is the terminal too.
    void Wipe();
    void BeforeOutput();

private:
    void Draw(bool now);

    std::FILE* out_;
    std::FILE* errors_;
    bool onTerminal_;
    bool outOnTerminal_;
    bool manyFiles_ = false;
    bool manyFrames_ = false;
    std::string files_;
    std::optional<std::int64_t> lastFrame_;
    std::int32_t frame_ = 0;
    std::size_t drawnLength_ = 0;
    std::chrono::steady_clock::time_point drawnAt_;
};

// Whether the stream is an interactive terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

}  // namespace lumetrak::cli
