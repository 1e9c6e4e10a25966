#pragma once

#include <cstdint>
#include <string>

namespace lumetrak {

// Bits of RecordingData::cameraFlags.
namespace camera_flag {
inline constexpr std::int32_t kMakerFamilyMask = 0x0F;
inline constexpr std::int32_t kMakerSony = 1;
inline constexpr std::int32_t kMakerPanasonic = 2;
inline constexpr std::int32_t kMakerCanon = 3;
inline constexpr std::int32_t kMakerJvc = 4;
inline constexpr std::int32_t kMakerFamilyPanasonicOrCanon = 0x02;  // the bit Panasonic and Canon share
inline constexpr std::int32_t kVariant = 0x10;
inline constexpr std::int32_t kVariantNibbleMask = 0xF0;
inline constexpr std::int32_t kFocalInMillimetres = 0x2000;
inline constexpr std::int32_t kGpsValid = 0x4000;
inline constexpr std::int32_t kFocusPresent = 0x8000;
}  // namespace camera_flag

// Without a rate from the host or the clip, frames are counted at the cameras' European rate.
inline constexpr double kDefaultFrameRate = 25.0;

// The host's frame size, which a still's picture size is compared with; 0 by 0 when not known.
struct HostFrameSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The GOP around the frame on display, as measured last: kept so that the next measurement at
// a P picture can start one GOP back.
struct BitrateMeasurement {
    std::int32_t gopPictureCount = 0;
    double videoBitrateKbps = 0.0;
    double gopDurationMs = 0.0;  // transport streams only
};

// The recording data of the frame on display, as the readers decoded it, and the text lines
// shown for it. Overwritten at every decode.
struct RecordingData {
    // Numeric part, written by the per-frame decoders.
    std::int32_t cameraPackCount = 0;
    std::int32_t recYear = 0;  // four BCD digits: 0x2014 is 2014
    std::uint8_t recMonth = 0;  // BCD
    std::uint8_t recDay = 0;
    std::uint8_t recHour = 0;
    std::uint8_t recMinute = 0;
    std::uint8_t recSecond = 0;
    std::int32_t whiteBalanceMode = 0;
    std::int32_t stySwitch = 0;
    std::int32_t exposureMode = 0;
    std::int32_t exposureBias = 0;
    std::int32_t xavcFlags = 0;  // bit 0: picture profile active
    std::int32_t shutterCode = 0;
    std::int32_t fNumberX100 = 0;  // above 0xFF00: iris closed
    std::int32_t gainDb = 0;
    std::int32_t focusInfo = 0;
    std::int32_t focalCode = 255;  // 255: no focal length
    std::int32_t cameraFlags = 0;

    // Text part.
    std::wstring dateTimeText;
    std::wstring settingsText;
    std::wstring exposureText;
    std::wstring modelText;
    std::wstring bitrateText;
    std::wstring gpsText;

    // Reset at the start of every frame decode.
    void ResetForFrame()
    {
        gpsText.clear();
        bitrateText.clear();
        cameraPackCount = 0;
        focalCode = 255;
        exposureBias = 0;
        cameraFlags = 0;
        xavcFlags = 0;
    }
};

}  // namespace lumetrak
