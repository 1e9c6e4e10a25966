#include "ts/RecordingScan.h"

#include "core/Limits.h"

#include <algorithm>
#include <vector>

#include "ts/TransportPacket.h"

namespace lumetrak {

namespace {


struct HeldPicture {
    double time;
    std::vector<std::uint8_t> payload;
};

// Pictures waiting to be handed over in display order, the earliest last.
class DisplayOrder {
public:
    explicit DisplayOrder(const std::function<void(const RecordingPicture&)>& onPicture) : onPicture_(onPicture) {}

    void Hold(double time, std::vector<std::uint8_t> payload)
    {
        const auto place = std::upper_bound(held_.begin(), held_.end(), time,
                                            [](double t, const HeldPicture& picture) { return t > picture.time; });
        held_.insert(place, HeldPicture{time, std::move(payload)});
        while (held_.size() > limits::kMostHeldPictures)
            HandOverEarliest();
    }

    // Every picture displayed before the time can be handed over: later pictures are displayed
    // no earlier than they are decoded.
    void HandOverBefore(double decodingTime)
    {
        while (!held_.empty() && held_.back().time < decodingTime)
            HandOverEarliest();
    }

    void HandOverAll()
    {
        while (!held_.empty())
            HandOverEarliest();
    }

private:
    void HandOverEarliest()
    {
        const HeldPicture& earliest = held_.back();
        onPicture_(RecordingPicture{earliest.time, earliest.payload});
        held_.pop_back();
    }

    const std::function<void(const RecordingPicture&)>& onPicture_;
    std::vector<HeldPicture> held_;
};

}  // namespace

void ScanRecordingPictures(ClipSession& session, PacketScanner& scanner,
                           const std::function<void(const RecordingPicture&)>& onPicture)
{
    DisplayOrder order(onPicture);
    const double clipStart = scanner.Timing().clipStartTime;
    // The scan meets every picture in turn: the index it fills holds them all, appended in order.
    scanner.Index().ClearPictures();
    session.reader.ExpectSequentialReading();
    session.reader.Seek(scanner.Layout().BlockOffset(0));
    while (const auto picture = scanner.NextPicture()) {
        order.HandOverBefore(picture->decodingTime - clipStart);
        if (scanner.ReadRecordingData())
            order.Hold(picture->presentationTime - clipStart, scanner.TakeRecordingPayload());
    }
    order.HandOverAll();
}

}  // namespace lumetrak
