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
    shown.erase(shown.find_last_not_of(' ') + 1);
    return shown;
}

// hh:mm:ss,mmm
std::string CueTime(std::int64_t milliseconds)
{
    return ToUtf8(MillisecondClockText(static_cast<double>(milliseconds) / 1000.0, L','));
}

std::string JsonNumber(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

template <typename T, typename Write>
std::string JsonOr(const std::optional<T>& value, Write write)
{
    return value ? write(*value) : std::string("null");
}

// The values the frame's recording data stands for, null where the clip holds none.
std::string ValuesObject(const RecordingValues& v)
{
    const auto text = [](const std::string& s) { return JsonString(WidenUpToZero(s)); };
    const auto number = [](double d) { return JsonNumber(d); };
    const auto whole = [](int i) { return std::to_string(i); };
    const auto whiteBalance = [](WhiteBalance w) {
        const std::optional<std::string> name = WhiteBalanceName(w);
        return name ? "\"" + *name + "\"" : std::string("null");
    };
    return "{\"recorded\": " + JsonOr(v.recorded, [&](const CalendarMoment& m) { return text(MomentText(m)); }) +
           ", \"utc_offset\": " + JsonOr(v.utcOffsetMinutes, [&](int m) { return text(UtcOffsetText(m)); }) +
           ", \"exposure_time\": " + JsonOr(v.exposureTime, [&](Rational r) { return text(ExposureTimeText(r)); }) +
           ", \"f_number\": " + JsonOr(v.fNumber, number) + ", \"gain_db\": " + JsonOr(v.gainDb, whole) +
           ", \"iso\": " + JsonOr(v.iso, whole) + ", \"focal_length_mm\": " + JsonOr(v.focalLengthMillimetres, whole) +
           ", \"white_balance\": " + JsonOr(v.whiteBalance, whiteBalance) +
           ", \"stabiliser\": " + JsonOr(v.stabiliserOn, [](bool on) { return std::string(on ? "true" : "false"); }) +
           ", \"model\": " + JsonOr(v.model, text) + ", \"latitude\": " + JsonOr(v.latitude, number) +
           ", \"longitude\": " + JsonOr(v.longitude, number) + ", \"altitude_m\": " + JsonOr(v.altitudeMetres, number) + "}";
}

std::wstring_view TextOf(const DisplayLines& lines, CueLine line)
{
    switch (line) {
    case CueLine::Date: return lines.date;
    case CueLine::Settings: return lines.settings;
    case CueLine::Exposure: return lines.exposure;
    case CueLine::Camera: return lines.camera;
    case CueLine::Gps: return lines.gpsShown ? lines.gps : std::wstring_view();
    }
    return {};
}

}  // namespace

std::string ShownName(const std::string& name)
{
    const std::wstring wide = FromUtf8(name);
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

std::string JsonLine(const std::string& file, const ShownFrame& shown)
{
    const DisplayLines& lines = shown.lines;
    return "{\"file\": " + JsonString(FromUtf8(file)) +
           ", \"frame\": " + (shown.frame ? std::to_string(*shown.frame) : std::string("null")) +
           ", \"offset\": " + (shown.offset ? JsonString(*shown.offset) : std::string("null")) +
           ", \"date\": " + JsonString(lines.date) + ", \"settings\": " + JsonString(lines.settings) +
           ", \"exposure\": " + JsonString(lines.exposure) + ", \"camera\": " + JsonString(lines.camera) +
           ", \"gps\": " + (lines.gpsShown ? JsonString(lines.gps) : std::string("null")) +
           (shown.time ? ", \"time\": " + ToUtf8(MillisecondSecondsText(*shown.time)) : std::string()) + ", \"values\": " + ValuesObject(shown.values) +
           "}\n";
}

SubRipWriter::SubRipWriter(std::vector<CueLine> lines, double frameRate, std::optional<std::int32_t> lastFrame)
    : lines_(std::move(lines)), frameRate_(frameRate), lastFrame_(lastFrame)
{
}

std::int64_t SubRipWriter::Milliseconds(std::int64_t frame) const
{
    return std::llround(static_cast<double>(frame) * 1000.0 / frameRate_);
}

void SubRipWriter::Add(std::int32_t frame, const DisplayLines& lines)
{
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
    text_ += std::to_string(++written_) + "\n" + CueTime(Milliseconds(cue.frame)) + " --> " + CueTime(endMilliseconds) +
             "\n" + cue.text + "\n";
}

std::string SubRipWriter::Finish()
{
    if (pending_) {
        // The clip ends behind its last frame; where that is not known, a cue lasts a second.
        const std::int64_t start = Milliseconds(pending_->frame);
        Write(*pending_, lastFrame_ ? Milliseconds(*lastFrame_ + std::int64_t{1}) : start + 1000);
        pending_.reset();
    }
    return std::move(text_);
}

}  // namespace lumetrak::cli
