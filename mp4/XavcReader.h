#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/ByteReader.h"
#include "core/RecordingData.h"
#include "mp4/XavcTables.h"

namespace lumetrak {

// Loads the sample tables of an XAVC clip along the box path the camera writes, and the camera
// model from the XML text at the end of the file. False when the file does not have the box
// layout of a camera's XAVC clip.
bool ReadXavcTables(ByteReader& reader, XavcTables& tables, std::string& model);

// An XAVC clip as its reader keeps it from one refresh to the next: its tables, the frame
// positioned, the GOP measured last.
class XavcReader {
public:
    explicit XavcReader(ByteReader& reader) : reader_(reader) {}

    // Recognises the clip by its tables and the model name at its end.
    bool ReadTables() { return ReadXavcTables(reader_, tables_, model_); }
    bool PositionFrame(std::int32_t frame) { return tables_.PositionFrame(frame); }
    // The recording record of the frame positioned, with the clip's model.
    void DecodeFrameRecord(CamcorderRecording& recording);
    // Every frame's record in frame order with the clip's model, as DecodeFrameRecord gives it,
    // each chunk's records read at once; ends at the first frame the chunks do not hold.
    void ScanFrameRecords(const std::function<void(std::int32_t frame, const CamcorderRecording& recording)>& onFrame);
    std::optional<BitrateMeasurement> MeasureBitrate(double clipFrameRate);

    // The frame rate of the clip's video track; 0 when its boxes do not say.
    double TrackFrameRate();
    // The last frame the tables hold; nothing for a clip without frames.
    std::optional<std::int32_t> LastFrame() const;
    const XavcTables& Tables() const { return tables_; }
    // The model name the clip ends with, as the file's bytes; empty when it has none.
    const std::string& Model() const { return model_; }

private:
    ByteReader& reader_;
    XavcTables tables_;
    std::string model_;
};

}  // namespace lumetrak
