// Writes a small clip of each kind the readers know, as the fuzzer's first inputs.
#include <filesystem>
#include <iostream>

#include "fixtures/ExifBuilder.h"
#include "fixtures/Mp4ExifBuilder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "fixtures/XavcBuilder.h"

using namespace lumetrak::fixtures;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: write_seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    CamcorderClipOptions options;
    options.frames = 30;
    options.entries = [](int) { return SonyLikeEntries({}); };
    WriteFile(folder / "stream.m2ts", BuildTransportStream(CamcorderClip(options)));
    XavcClipDescription xavc;
    xavc.frames = 24;
    WriteFile(folder / "xavc.mp4", BuildXavcClip(xavc));
    ExifStill still;
    still.ifd0 = {AsciiEntry(exif::kModel, "DSC-HX20V"), AsciiEntry(exif::kDateTime, "2012:03:04 05:06:07")};
    still.exifIfd = std::vector<ExifEntry>{RationalEntry(exif::kExposureTime, 1, 250), RationalEntry(exif::kFNumber, 71, 10),
                                           ShortEntry(exif::kIsoSpeedRatings, 100), RationalEntry(exif::kFocalLength, 50, 10)};
    still.gpsIfd = std::vector<ExifEntry>{AsciiEntry(exif::kGpsLatitudeRef, "N"),
                                          RationalsEntry(exif::kGpsLatitude, {{54, 1}, {59, 1}, {228, 10}}),
                                          AsciiEntry(exif::kGpsLongitudeRef, "W"),
                                          RationalsEntry(exif::kGpsLongitude, {{1, 1}, {54, 1}, {51, 1}})};
    still.makerNote = SonyMakerNote({ShortEntry(exif::kSonyWhiteBalance, 5)});
    const std::vector<std::uint8_t> jpeg = BuildExifStill(still);
    WriteFile(folder / "still.jpg", jpeg);
    Mp4ExifClip mp4;
    mp4.exifBlock = std::vector<std::uint8_t>(jpeg.begin(), jpeg.end() - 2);
    WriteFile(folder / "udta.mp4", BuildMp4WithExif(mp4));
    mp4.box = ExifBox::Uuid;
    WriteFile(folder / "uuid.mp4", BuildMp4WithExif(mp4));
    return 0;
}
