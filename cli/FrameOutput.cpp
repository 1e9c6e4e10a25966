/*
 * Turns a frame's shown lines and recording values into the command's outputs: a labelled text
 * block, a JSON line, the field lists the CSV table also builds on, and SubRip cues. LineFields
 * and ValueFields give every output the same keys in one fixed order. SubRipWriter holds each cue
 * back until the next frame is added or Finish is called, because a cue's end is only known then.
 */
#include "cli/FrameOutput.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "cli/Utf8.h"
#include "present/NarrowText.h"
#include "present/ControlCharacters.h"
#include "present/Timecode.h"

namespace lumetrak::cli {

namespace {

// A file name as printed: UTF-8, control characters escaped. The lines come escaped already.
std::string Shown(std::wstring_view text)
{
    return ToUtf8(EscapeControlCharacters(text));
}

std::string Line(const char* label, std::wstring_view text)
{
    return label + ToUtf8(text) + "\n";
}

// A cue's line: blanks at its end dropped, as a player would not show them.
std::string CueText(std::wstring_view text)
{
    std::string shown = ToUtf8(text);
    // When the line is all blanks, find_last_not_of gives npos, npos + 1 wraps to 0, and the whole
    // line is erased, so Add drops it.
    shown.erase(shown.find_last_not_of(' ') + 1);
    return shown;
}

// hh:mm:ss,mmm
std::string CueTime(std::int64_t milliseconds)
{
    return ToUtf8(MillisecondClockText(static_cast<double>(milliseconds) / 1000.0, L','));
}

std::wstring JsonNumber(double value)
{
    char text[32];
    // With no format given, to_chars writes the shortest figures that read back as the same
    // double, so 2.8 comes out as "2.8".
    const auto result = std::to_chars(text, text + sizeof text, value);
    return WidenUpToZero(std::string_view(text, static_cast<std::size_t>(result.ptr - text)));
}

template <typename T, typename Form>
std::optional<std::wstring> FormOf(const std::optional<T>& value, Form form)
{
    if (!value)
        return std::nullopt;
    return form(*value);
}

// A text field is written as a JSON string; a number field, true and false included, goes out as
// its own characters.
RecordField Text(std::string_view key, std::optional<std::wstring> value)
{
    return RecordField{key, std::move(value), true};
}

RecordField Number(std::string_view key, std::optional<std::wstring> value)
{
    return RecordField{key, std::move(value), false};
}

std::string JsonMembers(const std::vector<RecordField>& fields)
{
    std::string members;
    for (const RecordField& field : fields) {
        if (!members.empty())
            members += ", ";
        members += '"';
        members += field.key;
        members += "\": ";
        if (!field.value)
            members += "null";
        else
            members += field.isText ? JsonString(*field.value) : ToUtf8(*field.value);
    }
    return members;
}

std::wstring_view TextOf(const DisplayLines& lines, CueLine line)
{
    switch (line) {
    case CueLine::Date: return lines.date;
    case CueLine::Settings: return lines.settings;
    case CueLine::Exposure: return lines.exposure;
    case CueLine::Camera: return lines.camera;
    // A GPS line that is not to be shown gives an empty text, which Add leaves out of the cue.
    case CueLine::Gps: return lines.gpsShown ? lines.gps : std::wstring_view();
    }
    return {};
}

}  // namespace

std::string ShownName(const std::string& name)
{
    const std::wstring wide = FromUtf8(name);
    // A name without control characters is returned as the very bytes given, not re-encoded.
    if (!HasControlCharacters(wide))
        return name;
    std::string quoted(1, '"');
    quoted += Shown(wide);
    quoted += '"';
    return quoted;
}

std::string TextBlock(const ShownFrame& shown)
{
    const DisplayLines& lines = shown.lines;
    std::string block;
    // A scanned picture's own time takes the place of the offset, so the two are never both
    // printed.
    if (shown.time)
        block += "Time:      " + ToUtf8(MillisecondClockText(*shown.time, L'.')) + "\n";
    else if (shown.offset)
        block += Line("Offset:    ", *shown.offset);
    block += Line("Date:      ", lines.date);
    block += Line("Settings:  ", lines.settings);
    block += Line("Exposure:  ", lines.exposure);
    block += Line("Camera:    ", lines.camera);
    if (lines.gpsShown)
        block += Line("GPS:       ", lines.gps);
    return block;
}

std::vector<RecordField> LineFields(const std::string& file, const ShownFrame& shown, bool withTime)
{
    const DisplayLines& lines = shown.lines;
    std::vector<RecordField> fields{
        Text("file", FromUtf8(file)),
        Number("frame", FormOf(shown.frame, [](std::int32_t frame) { return std::to_wstring(frame); })),
        Text("offset", shown.offset),
        Text("date", lines.date),
        Text("settings", lines.settings),
        Text("exposure", lines.exposure),
        Text("camera", lines.camera),
        Text("gps", lines.gpsShown ? std::optional(lines.gps) : std::nullopt),
    };
    // This key order is the CSV column order: CsvHeader asks for these fields with an empty
    // ShownFrame, so its header lines up with the rows. Time comes last, and only with withTime.
    if (withTime)
        fields.push_back(Number("time", FormOf(shown.time, [](double time) { return MillisecondSecondsText(time); })));
    return fields;
}

std::vector<RecordField> ValueFields(const RecordingValues& v)
{
    const auto text = [](const std::string& s) { return WidenUpToZero(s); };
    const auto whole = [](int i) { return std::to_wstring(i); };
    // WhiteBalanceName gives an optional, so a setting without a name is null, like a missing one.
    // The stabiliser is a number field, so true and false go out bare, as JSON booleans.
    return {
        Text("recorded", FormOf(v.recorded, [&](const CalendarMoment& m) { return text(MomentText(m)); })),
        Text("utc_offset", FormOf(v.utcOffsetMinutes, [&](int m) { return text(UtcOffsetText(m)); })),
        Text("exposure_time", FormOf(v.exposureTime, [&](Rational r) { return text(ExposureTimeText(r)); })),
        Number("f_number", FormOf(v.fNumber, JsonNumber)),
        Number("gain_db", FormOf(v.gainDb, whole)),
        Number("iso", FormOf(v.iso, whole)),
        Number("focal_length_mm", FormOf(v.focalLengthMillimetres, whole)),
        Text("white_balance", v.whiteBalance ? FormOf(WhiteBalanceName(*v.whiteBalance), text) : std::nullopt),
        Number("stabiliser", FormOf(v.stabiliserOn, [](bool on) { return std::wstring(on ? L"true" : L"false"); })),
        Text("model", FormOf(v.model, text)),
        Number("latitude", FormOf(v.latitude, JsonNumber)),
        Number("longitude", FormOf(v.longitude, JsonNumber)),
        Number("altitude_m", FormOf(v.altitudeMetres, JsonNumber)),
    };
}

std::string JsonLine(const std::string& file, const ShownFrame& shown)
{
    std::string line = "{";
    // The time member appears only for a scanned picture, which has its own time; the recording
    // values nest under "values".
    line += JsonMembers(LineFields(file, shown, shown.time.has_value()));
    line += ", \"values\": {";
    line += JsonMembers(ValueFields(shown.values));
    return line + "}}\n";
}

SubRipWriter::SubRipWriter(std::vector<CueLine> lines, double frameRate, std::optional<std::int32_t> lastFrame)
    : lines_(std::move(lines)), frameRate_(frameRate), lastFrame_(lastFrame)
{
}

std::int64_t SubRipWriter::Milliseconds(std::int64_t frame) const
{
    // A frame starts at frame / rate seconds, rounded to the nearest millisecond: frame 30 at
    // 29.97 is 1001.001 ms, so 1001.
    return std::llround(static_cast<double>(frame) * 1000.0 / frameRate_);
}

void SubRipWriter::Add(std::int32_t frame, const DisplayLines& lines)
{
    // The previous cue ends where this frame starts, whether or not this frame gets a cue of its
    // own; a frame with nothing to show leaves a gap until the next cue.
    if (pending_)
        Write(*pending_, Milliseconds(frame));
    pending_.reset();
    std::string text;
    for (const CueLine line : lines_) {
        // An empty line would end the cue.
        const std::string shown = CueText(TextOf(lines, line));
        if (!shown.empty())
            text += shown + "\n";
    }
    if (!text.empty())
        pending_ = Cue{frame, text};
}

void SubRipWriter::Write(const Cue& cue, std::int64_t endMilliseconds)
{
    // Cues are numbered from 1 in the order written; the cue text already ends in a newline, so
    // the last "\n" makes the blank line that ends the cue.
    text_ += std::to_string(++written_) + "\n" + CueTime(Milliseconds(cue.frame)) + " --> " + CueTime(endMilliseconds) +
             "\n" + cue.text + "\n";
}

std::string SubRipWriter::Finish()
{
    if (pending_) {
        // The clip ends behind its last frame; where that is not known, a cue lasts a second.
        const std::int64_t start = Milliseconds(pending_->frame);
        // For example, a last frame of 299 at 25 frames a second ends the cue at 300 × 1000 / 25 =
        // 12000 ms.
        Write(*pending_, lastFrame_ ? Milliseconds(*lastFrame_ + std::int64_t{1}) : start + 1000);
        pending_.reset();
    }
    return std::move(text_);
}

}  // namespace lumetrak::cli
