// A camera that counts its shutter in halves at 50 pictures a second, on a 50p clip with large I
// pictures (28 Mbit/s, GOPs of a second, an I picture twelve times a P picture: more than the
// first MiB of the clip holds beside the first P picture): the dialog shows the camera's shutter
// whatever frame rate the editor gives the clip, since the rule rests on the stream's own clock.
#include "ClipDialogTest.h"

#include "fixtures/CameraShapes.h"

namespace host {
namespace {

using namespace lumetrak::fixtures;

constexpr int kFrames = 150;  // 3 s at 50p

// Shutter code 112 of a Panasonic-like camera: 1/250 s at 25p, 1/500 s at 50p.
const std::wstring& FiftyPClip()
{
    static const std::wstring path = [] {
        const CameraShape shape{"50p, GOPs of a second", 50.0, Scanning::Progressive, 50, 28.0, 12};
        CamcorderClipOptions options = CameraShapedClip(shape, kFrames);
        options.recordingDataAt = RecordingDataAt::AllPictures;
        options.entries = [](int) {
            SonyLikeValues values;
            values.makerCode = 0x0103;
            values.makerModelCode = 0x0345;
            values.shutterCode = 112;
            return SonyLikeEntries(values);
        };
        return WriteClip(L"camcorder 50p.m2ts", BuildCameraClip(options));
    }();
    return path;
}

struct RateCase {
    const char* name;
    RatePair clipRate;
    int32_t lastFrame;

    friend void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }
};

class CameraShutter : public ClipDialogTest, public testing::WithParamInterface<RateCase> {};

TEST_P(CameraShutter, IsTheCamerasWhateverRateTheEditorGives)
{
    const RateCase& c = GetParam();
    host.Facts().clipRate = c.clipRate;
    host.Facts().firstFrame = 0;
    host.Facts().lastFrame = c.lastFrame;
    HWND dialog = OpenClip(FiftyPClip());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(LinesShown(dialog).exposure.substr(0, 6), "1/500 ") << LinesShown(dialog).exposure;
    DragSliderTo(dialog, c.lastFrame / 2);
    EXPECT_EQ(LinesShown(dialog).exposure.substr(0, 6), "1/500 ") << LinesShown(dialog).exposure;
}

INSTANTIATE_TEST_SUITE_P(EditorRates, CameraShutter,
                         testing::Values(RateCase{"Fifty", {50, 1}, kFrames - 1}, RateCase{"TwentyFive", {25, 1}, kFrames / 2 - 1},
                                         RateCase{"Ntsc", {30000, 1001}, kFrames * 3 / 5 - 1}),
                         [](const testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
