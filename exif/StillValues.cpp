#include "exif/StillValues.h"

#include <optional>
#include <string_view>

namespace lumetrak {

namespace {

// ---- Estimated focal length of the DSC-HX models ----

struct SensorFactor {
    std::uint64_t numerator;
    std::uint64_t denominator;
};

constexpr std::string_view kDscHx = "DSC-HX";  // first six characters
constexpr std::string_view kDscHx20V = "20V";  // the three after them
constexpr std::string_view kDscHx50 = "50";  // the two after those
constexpr SensorFactor kDscHxFactor{810, 144};
constexpr SensorFactor kDscHx20VFactor{500, 89};
constexpr SensorFactor kDscHx50Factor{720, 129};
constexpr float kWidePictureRatio = 1.55f;
constexpr double kWidePictureCrop = 1.0895;  // a 16:9 picture uses a wider part of the lens's view

bool IsDscHx(std::string_view model) { return model.substr(0, kDscHx.size()) == kDscHx; }

SensorFactor DscHxFactor(std::string_view model)
{
    const std::string_view rest = model.substr(kDscHx.size());
    if (rest.substr(0, kDscHx50.size()) == kDscHx50)
        return kDscHx50Factor;
    if (rest.substr(0, kDscHx20V.size()) == kDscHx20V)
        return kDscHx20VFactor;
    return kDscHxFactor;
}

bool IsWidePicture(const ExifTags& tags)
{
    if (tags.ImageHeight() == 0)
        return false;
    return static_cast<float>(tags.ImageWidth()) / static_cast<float>(tags.ImageHeight()) > kWidePictureRatio;
}

// The 35 mm equivalent these models do not record, from the lens's focal length; missing when the
// focal length cannot be read or has no denominator.
std::optional<std::uint16_t> EstimatedFocalLength(TiffBlock& tiff, const ExifTags& tags, std::string_view model)
{
    const std::optional<Rational> focalLength = tiff.RationalAt(tags.FocalLengthOffset());
    if (!focalLength || focalLength->denominator == 0)
        return std::nullopt;
    const SensorFactor factor = DscHxFactor(model);
    // 64 bits: the products of 32-bit values with the factors cannot wrap.
    std::uint64_t millimetres = (factor.numerator * focalLength->numerator) / (factor.denominator * focalLength->denominator);
    if (IsWidePicture(tags))
        millimetres = static_cast<std::uint64_t>(static_cast<double>(millimetres) * kWidePictureCrop);
    return static_cast<std::uint16_t>(millimetres);
}

std::optional<std::uint16_t> FocalLength35mm(TiffBlock& tiff, const ExifTags& tags, const std::optional<std::string>& model)
{
    if (const std::uint16_t recorded = tags.FocalLengthIn35mmFilm(); recorded != 0)
        return recorded;
    if (tags.FocalLengthOffset() == 0 || !model || !IsDscHx(*model))
        return std::nullopt;
    return EstimatedFocalLength(tiff, tags, *model);
}

// The model's text without the blanks cameras pad it with; missing when the file holds none.
std::optional<std::string> ModelOf(TiffBlock& tiff, const ExifTags& tags)
{
    const std::optional<TiffEntry> model = tags.Model();
    if (!model || model->count == 0)
        return std::nullopt;
    const std::optional<std::string> text = tiff.ReadText(*model);
    if (!text)
        return std::nullopt;
    return WithoutOuterBlanks(*text);
}

}  // namespace

void ReadStillValues(std::string recorded, const ExifTags& tags, TiffBlock& tiff, const ExifContext& context,
                     StillRecording& still)
{
    still.recorded = std::move(recorded);
    still.exposureTime = tiff.RationalAt(tags.ExposureTimeOffset());
    still.fNumber = tiff.RationalAt(tags.FNumberOffset());
    still.isoSpeed = tags.IsoSpeed();
    still.gainControl = tags.GainControl();
    still.digitalZoom = tiff.RationalAt(tags.DigitalZoomRatioOffset());
    still.whiteBalanceCode = tags.WhiteBalance();
    still.exposureProgram = tags.ExposureProgram();
    still.exposureBias = tiff.SignedRationalAt(tags.ExposureBiasOffset());
    still.model = ModelOf(tiff, tags);
    still.focalLength35mm = FocalLength35mm(tiff, tags, still.model);
    // The picture size in a clip's Exif block is not the size of the clip's video.
    const PictureSize size{tags.ImageWidth(), tags.ImageHeight()};
    if (context.inMp4Clip || size.width == 0 || size.height == 0)
        return;
    still.pictureSize = size;
    const HostFrameSize frame = context.frame;
    still.otherShapeThanHostFrame =
        static_cast<std::int64_t>(frame.width) * size.height != static_cast<std::int64_t>(frame.height) * size.width;
}

}  // namespace lumetrak
