#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "present/DisplayLines.h"
#include "present/RecordingValues.h"

namespace lumetrak::cli {

// The lines shown for a frame of a clip (with its number and offset) or for a still (neither).
struct ShownFrame {
    DisplayLines lines;
    RecordingValues values;
    std::optional<std::int32_t> frame;
    std::optional<std::wstring> offset;
    std::optional<double> time;  // a scanned picture's own time, seconds from the clip's start
};

// A file name as shown to a person: as it is, or quoted with its control characters escaped
// when it holds any (a newline would split its line).
std::string ShownName(const std::string& name);

// One block of labelled lines, texts from the file with their control characters escaped.
std::string TextBlock(const ShownFrame& shown);

// One field of a frame's record, as a JSON line and a CSV row give it: a text, a number or true
// or false as JSON writes it, or nothing (null; an empty cell).
struct RecordField {
    std::string_view key;
    std::optional<std::wstring> value;
    bool isText = false;
};

// The fields of a frame's line: file, frame, offset, its lines, and with withTime a scanned
// picture's time.
std::vector<RecordField> LineFields(const std::string& file, const ShownFrame& shown, bool withTime);
// The fields of what its recording data stands for.
std::vector<RecordField> ValueFields(const RecordingValues& values);

// One JSON object and its newline.
std::string JsonLine(const std::string& file, const ShownFrame& shown);

// SubRip subtitles of a clip, one cue per frame given: each cue lasts until the next one starts,
// the last one until the clip ends.
class SubRipWriter {
public:
    SubRipWriter(std::vector<CueLine> lines, double frameRate, std::optional<std::int32_t> lastFrame);
    void Add(std::int32_t frame, const DisplayLines& lines);
    // The whole subtitle file.
    std::string Finish();

private:
    struct Cue {
        std::int32_t frame;
        std::string text;
    };
    void Write(const Cue& cue, std::int64_t endMilliseconds);
    std::int64_t Milliseconds(std::int64_t frame) const;

    std::vector<CueLine> lines_;
    double frameRate_;
    std::optional<std::int32_t> lastFrame_;
    std::optional<Cue> pending_;
    int written_ = 0;
    std::string text_;
};

}  // namespace lumetrak::cli
