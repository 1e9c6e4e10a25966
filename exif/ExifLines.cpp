/*
 * Turns a still's Exif values into four display lines (date with weekday, exposure, settings and
 * camera) and stores them in a RecordingData. WriteExifLines is the sole entry point: it builds
 * each line from helpers that reach values through ExifTags accessors, and through TiffBlock reads
 * at the offsets those accessors give. A model whose trimmed name starts with the DSC-HX key, and
 * that records a focal length but no 35 mm equivalent, gets an estimated equivalent appended to
 * the exposure line. The camera line must therefore be written before that check, because the
 * check reads it.
 */
#include "exif/ExifLines.h"

#include <algorithm>
#include <cstddef>

#include "present/DisplayComposer.h"
#include "present/Labels.h"
#include "present/NumberText.h"

namespace lumetrak {

namespace {

constexpr std::wstring_view kTwoBlanks = L"  ";
constexpr std::wstring_view kPictureSizeGap = L"   ";
constexpr std::wstring_view kTimes = L"x";  // picture size and digital zoom
constexpr std::wstring_view kSeconds = L"s";
constexpr std::wstring_view kOver = L"/";
constexpr std::size_t kDatePartLength = 10;  // "2014:05:03"
constexpr std::uint16_t kFirstGainStep = 1;
constexpr std::uint16_t kLastGainStep = 4;
constexpr std::uint16_t kWhiteBalanceManual = 0x01;

// ---- Date line ----

// The decimal figures at the start of text[first, first + length); 0 when there is none.
int LeadingNumber(std::wstring_view text, std::size_t first, std::size_t length)
{
    // The bound keeps substr from throwing std::out_of_range on a short date text; a start at or
    // past the end gives 0, so "2014" yields month 0 and no weekday.
    return first < text.size() ? LeadingDecimal(text.substr(first), length).value_or(0) : 0;
}

// A month and day that name a day of the calendar ("0000:00:00" is a camera's unset clock).
bool IsCalendarDate(int month, int day) { return month >= 1 && month <= 12 && day >= 1 && day <= 31; }

std::wstring DateLine(std::wstring_view dateText)
{
    // Only the first ten characters count as the date. "2014:05:03" becomes "2014-05-03", while
    // the rest, e.g. " 12:34:56", is kept as the time part with its colons untouched.
    const std::size_t dateLength = std::min(dateText.size(), kDatePartLength);
    std::wstring datePart(dateText.substr(0, dateLength));
    std::replace(datePart.begin(), datePart.end(), L':', L'-');
    const std::wstring_view timePart = dateText.substr(dateLength);
    // The fields sit at the fixed positions 0, 5 and 8 of "2014-05-03".
    const int year = LeadingNumber(datePart, 0, 4);
    const int month = LeadingNumber(datePart, 5, 2);
    const int day = LeadingNumber(datePart, 8, 2);
    // An unset clock such as "0000:00:00 00:00:00" comes out as "0000-00-00 00:00:00", with no
    // weekday.
    if (!IsCalendarDate(month, day))
        return datePart + std::wstring(timePart);
    // The weekday goes between the date, with two blanks in front of it, and the time part.
    return datePart + std::wstring(kTwoBlanks) + std::wstring(labels::Weekday(WeekdayOfDate(year, month, day)))
        + std::wstring(labels::kBlank) + std::wstring(timePart);
}

// ---- Exposure line ----

std::wstring ShutterText(Rational exposureTime)
{
    const std::uint32_t n = exposureTime.numerator;
    const std::uint32_t d = exposureTime.denominator;
    // A time of at least 1/2 in form with a nonzero numerator; 10/2 is 5 seconds and is shown
    // whole with "s".
    if (n >= 1 && d >= 2) {
        const double seconds = static_cast<double>(n) / d;
        if (seconds > 1.0)
            return FixedText(seconds, 0) + std::wstring(kSeconds);
        // Integer division shows the time as one over a whole number: 1/250 gives 250, 10/1250
        // gives 125.
        const std::uint32_t fraction = d / n;
        // The quotient is 1 only for times above 1/2 and up to 1 second; 3/4 gives 1 and is shown
        // as "1s".
        if (fraction <= 1)
            return L"1" + std::wstring(kSeconds);
        return std::wstring(labels::kShutterPrefix) + DecimalText(fraction);
    }
    // With a denominator of 0 or 1 the numerator stands alone in whole seconds, so 30/1 gives
    // "30s".
    if (d <= 1)
        return FixedText(n, 0) + std::wstring(kSeconds);
    // Reached only with numerator 0 and a denominator of at least 2, giving e.g. "0/250".
    return FixedText(n, 0) + std::wstring(kOver) + DecimalText(d);
}

std::wstring ApertureText(TiffBlock& tiff, const ExifTags& tags)
{
    const std::optional<Rational> fNumber = tiff.RationalAt(tags.FNumberOffset());
    // Without a readable f-number the aperture is left out altogether, its leading blank included.
    if (!fNumber)
        return {};
    return std::wstring(labels::kBlank) + std::wstring(labels::kAperturePrefix) + FixedText(RationalValue(*fNumber), 1);
}

std::wstring SensitivityText(const ExifTags& tags)
{
    std::wstring text;
    // An ISO of 0 counts as missing, since ShortOf returns 0 for a missing tag.
    if (const std::uint16_t iso = tags.IsoSpeed(); iso != 0)
        text = std::wstring(labels::kIsoPrefix) + DecimalText(iso);
    // Only gain steps 1 to 4 get a label; 0 and larger values add nothing. A gain is shown even
    // when there is no ISO.
    if (const std::uint16_t gain = tags.GainControl(); gain >= kFirstGainStep && gain <= kLastGainStep)
        text += std::wstring(labels::kGainControlPrefix) + std::wstring(labels::GainControlStep(gain));
    return text;
}

// "x2.00" for a digital zoom beyond 1; empty otherwise.
std::wstring ZoomText(TiffBlock& tiff, const ExifTags& tags)
{
    const double ratio = tiff.ReadRational(tags.DigitalZoomRatioOffset());
    // The negated comparison also turns away a NaN; a ratio of 1.0 or 0 (no zoom used) gives no
    // text, while 2.5 gives "x2.50".
    if (!(ratio > 1.0))
        return {};
    return std::wstring(kTimes) + FixedText(ratio, 2);
}

std::wstring FocalLengthText(std::uint64_t millimetres, const std::wstring& zoomText)
{
    // The zoom text sits between the number and the millimetre suffix: 28 with "x2.00" becomes a
    // blank, "28x2.00", then the suffix.
    return std::wstring(labels::kBlank) + DecimalText(static_cast<std::int64_t>(millimetres)) + zoomText
        + std::wstring(labels::kMillimetres);
}

// ---- Estimated focal length of the DSC-HX models ----

struct SensorFactor {
    std::uint64_t numerator;
    std::uint64_t denominator;
};

// Each factor is applied to the lens's focal length as numerator over denominator; 810/144
// multiplies by about 5.6.
constexpr SensorFactor kDscHxFactor{810, 144};
constexpr SensorFactor kDscHx20VFactor{500, 89};
constexpr SensorFactor kDscHx50Factor{720, 129};
// A width-to-height ratio above 1.55 counts as wide: 16:9 (1.78) is wide, while 3:2 (1.5) and 4:3
// (1.33) are not.
constexpr float kWidePictureRatio = 1.55f;
constexpr double kWidePictureCrop = 1.0895;  // a 16:9 picture uses a wider part of the lens's view

// substr clamps to the model's length, so a name shorter than the key just compares unequal.
bool IsDscHx(std::wstring_view model) { return model.substr(0, labels::kModelKeyDscHx.size()) == labels::kModelKeyDscHx; }

SensorFactor DscHxFactor(std::wstring_view model)
{
    const std::size_t behindKey = labels::kModelKeyDscHx.size();
    SensorFactor factor = kDscHxFactor;
    // The size check makes the whole key take part in the comparison. A model matching neither key
    // keeps the default factor, and a match on the second key overrides the first.
    if (model.size() >= behindKey + labels::kModelKey20V.size()
        && model.substr(behindKey, labels::kModelKey20V.size()) == labels::kModelKey20V)
        factor = kDscHx20VFactor;
    if (model.size() >= behindKey + labels::kModelKey50.size()
        && model.substr(behindKey, labels::kModelKey50.size()) == labels::kModelKey50)
        factor = kDscHx50Factor;
    return factor;
}

bool IsWidePicture(const ExifTags& tags)
{
    // Height is 0 only when it is stored as 0, since a missing height reads as 9; a still with
    // neither dimension counts as 16:9 and so as wide.
    if (tags.ImageHeight() == 0)
        return false;
    return static_cast<float>(tags.ImageWidth()) / static_cast<float>(tags.ImageHeight()) > kWidePictureRatio;
}

// The 35 mm equivalent these models do not record, from the lens's focal length; missing when the
// focal length cannot be read or has no denominator.
std::optional<std::uint16_t> EstimatedFocalLength(TiffBlock& tiff, const ExifTags& tags, std::wstring_view model)
{
    const std::optional<Rational> focalLength = tiff.RationalAt(tags.FocalLengthOffset());
    // A zero denominator is turned away before it could reach the division.
    if (!focalLength || focalLength->denominator == 0)
        return std::nullopt;
    // Example: a focal length of 43/10 with the default factor gives (810×43)/(144×10) =
    // 34830/1440, truncated to 24; a wide picture then gives 24 × 1.0895 = 26.1, truncated to 26.
    const SensorFactor factor = DscHxFactor(model);
    // 64 bits: the products of 32-bit values with the factors cannot wrap.
    std::uint64_t millimetres = (factor.numerator * focalLength->numerator) / (factor.denominator * focalLength->denominator);
    if (IsWidePicture(tags))
        millimetres = static_cast<std::uint64_t>(static_cast<double>(millimetres) * kWidePictureCrop);
    return static_cast<std::uint16_t>(millimetres);
}

std::wstring ExposureLine(TiffBlock& tiff, const ExifTags& tags)
{
    std::wstring line;
    // Without a readable exposure time, the line begins with the aperture text and so with a
    // blank.
    if (const std::optional<Rational> exposureTime = tiff.RationalAt(tags.ExposureTimeOffset()))
        line = ShutterText(*exposureTime);
    line += ApertureText(tiff, tags);
    line += SensitivityText(tags);
    const std::wstring zoomText = ZoomText(tiff, tags);
    // The zoom text appears only together with a recorded 35 mm equivalent, never on its own.
    if (const std::uint16_t millimetres = tags.FocalLengthIn35mmFilm(); millimetres != 0)
        line += FocalLengthText(millimetres, zoomText);
    return line;
}

// ---- Settings line ----

std::wstring SettingsLine(TiffBlock& tiff, const ExifTags& tags)
{
    std::wstring line;
    if (const std::optional<std::uint16_t> whiteBalance = tags.WhiteBalance())
        line = labels::ExifWhiteBalance(*whiteBalance & kWhiteBalanceManual);
    // A program of 0 is skipped; Keep has already dropped any value above 8.
    if (const std::uint16_t program = tags.ExposureProgram(); program != 0)
        line += std::wstring(labels::kBlank) + std::wstring(labels::StillExposureProgram(program));
    const std::optional<SignedRational> bias = tiff.SignedRationalAt(tags.ExposureBiasOffset());
    // Any bias with a nonzero denominator is shown, even 0; -2/3 is written with one decimal,
    // followed by the suffix.
    if (bias && bias->denominator != 0) {
        const double steps = static_cast<double>(bias->numerator) / bias->denominator;
        line += std::wstring(labels::kBlank) + FixedText(steps, 1) + std::wstring(labels::kExposureValueSuffix);
    }
    return line;
}

// ---- Camera line ----

// "   4896x3672", with " (!)" when the host's frame has another shape.
std::wstring PictureSizeText(const ExifTags& tags, HostFrameSize frame)
{
    const std::int64_t width = tags.ImageWidth();
    const std::int64_t height = tags.ImageHeight();
    // Missing dimensions read as 16 and 9, so only a stored 0 leaves the size out; a still with
    // neither tag shows "16x9".
    if (width == 0 || height == 0)
        return {};
    std::wstring text = std::wstring(kPictureSizeGap) + DecimalText(width) + std::wstring(kTimes) + DecimalText(height);
    // Cross-multiplying compares the two shapes without a division, in 64 bits: a 1920x1080 frame
    // against 4896x3672 gives 7050240 against 5287680, a mismatch.
    if (static_cast<std::int64_t>(frame.width) * height != static_cast<std::int64_t>(frame.height) * width)
        text += labels::kFrameSizeMismatch;
    return text;
}

std::wstring CameraLine(TiffBlock& tiff, const ExifTags& tags, HostFrameSize frame, bool fromContainer)
{
    const std::optional<TiffEntry> model = tags.Model();
    // No model, or an empty one, leaves the whole camera line empty, picture size included.
    if (!model || model->count == 0)
        return {};
    const std::optional<std::wstring> name = tiff.ReadText(*model);
    if (!name)
        return {};
    // Outer blanks are trimmed, and IsDscHx later tests this trimmed name.
    std::wstring line = WithoutOuterBlanks(*name);
    // The picture size in a clip's Exif block is not the size of the clip's video.
    if (!fromContainer)
        line += PictureSizeText(tags, frame);
    return line;
}

}  // namespace

void WriteExifLines(std::wstring_view dateText, const ExifTags& tags, TiffBlock& tiff, const ExifContext& context,
                    RecordingData& record)
{
    record.dateTimeText = DateLine(dateText);
    record.exposureText = ExposureLine(tiff, tags);
    record.settingsText = SettingsLine(tiff, tags);
    record.modelText = CameraLine(tiff, tags, context.frame, context.inMp4Clip);
    // An estimate needs a focal-length offset, no recorded 35 mm equivalent, and a DSC-HX name in
    // the camera line written just above.
    if (tags.FocalLengthOffset() == 0 || tags.FocalLengthIn35mmFilm() != 0 || !IsDscHx(record.modelText))
        return;
    // The estimate takes the same format and zoom text as a recorded value; an estimate of 0 is
    // still appended.
    if (const std::optional<std::uint16_t> millimetres = EstimatedFocalLength(tiff, tags, record.modelText))
        record.exposureText += FocalLengthText(*millimetres, ZoomText(tiff, tags));
}

}  // namespace lumetrak
