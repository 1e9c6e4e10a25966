/*
 * Turns a row number read from a recording into its label from one of the header's fixed tables.
 * Each public lookup hands its table to one bounds-checked template, so any row outside the table
 * yields an empty view.
 */
#include "present/Labels.h"

#include <cstddef>

namespace lumetrak::labels {

namespace {

// Recorded bytes may hold any value; a row the table does not have shows nothing.
template <std::size_t RowCount>
std::wstring_view RowOf(const std::wstring_view (&table)[RowCount], std::int64_t row)
{
    // The row is signed and the table length is compared as a signed count, so a negative row such
    // as -1 and one past the end, such as 7 for the seven weekdays, both give the empty label.
    if (row < 0 || row >= static_cast<std::int64_t>(RowCount)) {
        return {};
    }
    return table[row];
}

}  // namespace

std::wstring_view Stabiliser(std::int64_t row)
{
    return RowOf(kStabiliser, row);
}

std::wstring_view WhiteBalanceTransportStream(std::int64_t row)
{
    return RowOf(kWhiteBalanceTransportStream, row);
}

std::wstring_view WhiteBalanceXavc(std::int64_t row)
{
    return RowOf(kWhiteBalanceXavc, row);
}

std::wstring_view VideoExposureMode(std::int64_t row)
{
    return RowOf(kVideoExposureMode, row);
}

std::wstring_view StillExposureProgram(std::int64_t row)
{
    return RowOf(kStillExposureProgram, row);
}

std::wstring_view ExifWhiteBalance(std::int64_t row)
{
    return RowOf(kExifWhiteBalance, row);
}

std::wstring_view StillMakerWhiteBalance(std::int64_t row)
{
    return RowOf(kStillMakerWhiteBalance, row);
}

std::wstring_view NoiseReductionStep(std::int64_t row)
{
    return RowOf(kNoiseReductionStep, row);
}

std::wstring_view GainControlStep(std::int64_t row)
{
    return RowOf(kGainControlStep, row);
}

std::wstring_view FocusMode(std::int64_t row)
{
    return RowOf(kFocusMode, row);
}

std::wstring_view Weekday(std::int64_t row)
{
    return RowOf(kWeekday, row);
}

}  // namespace lumetrak::labels
