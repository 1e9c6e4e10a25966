#pragma once
// The editor as the plug-in sees it: a service provider and the services it hands out, each one a
// reference-counted object that records every call it receives. A test tells a service how to
// answer (serve, refuse, succeed with no object, wait first, call back into the plug-in) and reads
// back the ordered call log and the ledger of reference counts.
#include "HostContract.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host {

enum class Reply {
    Serve,       // success with the object
    Refuse,      // the refusal status, no object
    NullObject,  // success, but no object
};

struct Behaviour {
    Reply reply = Reply::Serve;
    HRESULT served = S_OK;         // status of a served call
    HRESULT refusal = E_FAIL;      // status of a refused call
    DWORD delayMs = 0;             // waits this long before answering
    std::function<void()> during;  // runs inside the call, after it is logged
};

Behaviour Served(HRESULT status);
Behaviour Refused(HRESULT status = E_FAIL);
Behaviour NullObject();
Behaviour Delayed(DWORD delayMs);
Behaviour CallingBack(std::function<void()> during);

// What the editor knows about the clip under the filter and about the timeline.
struct ClipFacts {
    int32_t hasVideo = 1;
    RatePair clipRate{25, 1};
    int32_t firstFrame = 100;
    int32_t lastFrame = 349;
    RatePair timelineRate{50, 1};
    FrameSize frameSize{1920, 1080};
};

class Host;

// Every host object: its interface pointer is its own address, so the table pointer comes first.
struct HostObject {
    const void* table;
    Host* host;
    std::string name;
    std::atomic<long> refs{1};
    long settledRefs = 1;        // the count a finished test leaves: 1 for the host's own, 0 when handed over
    std::vector<uint8_t> bytes;  // a data blob's contents
    bool nullData = false;       // a data blob whose GetData answers null
};

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    IHostServiceProvider* Provider();
    Unknown* RenderJob();
    // A stored parameter blob owned by the test; nullData makes GetData answer null.
    IHostDataBlob* MakeBlob(std::vector<uint8_t> bytes, bool nullData = false);
    ClipFacts& Facts() { return facts_; }

    // Operations are named as the call log names them: "GetService IHostClipInfo", "GetFormat",
    // "CreateBlob", "Allocate", "Register", "NotifyChanged", "EndSettings", "SetPosition",
    // "RenderSource".
    void Set(const std::string& operation, Behaviour behaviour);
    // The renderer and cookie the plug-in must pass back; calls from anything else say so in the log.
    void Expect(ICtsPlugInRenderer* renderer, uint64_t cookie);

    std::vector<std::string> Calls() const;
    size_t CountCalls(const std::string& call) const;
    void ClearCalls();
    // Misuse seen: a call on a released object, a release below zero.
    std::vector<std::string> Faults() const;
    // Objects whose reference count is not what a finished test leaves.
    std::vector<std::string> Unsettled() const;
    long References(const std::string& objectName) const;

    std::vector<ICtsPlugInInfo*> Registered() const;
    // Releases what the registry holds; returns the count each last Release answered.
    std::vector<ULONG> ReleaseRegistered();

    // Used by the objects' slot functions.
    Behaviour Enter(const std::string& operation, const std::string& logged);
    void Record(const std::string& call);
    void Fault(const std::string& fault);
    bool IsExpected(ICtsPlugInRenderer* renderer, uint64_t cookie) const;
    bool IsExpectedRenderer(ICtsPlugInRenderer* renderer) const;
    HostObject* Service(const GUID& iid);
    HostObject* NewBlob(std::vector<uint8_t> bytes, long settledRefs);
    HostObject* TimelineFormat() { return timelineFormat_; }
    HostObject* Companion() { return companion_; }
    void Keep(ICtsPlugInInfo* info);

private:
    HostObject* Make(const void* table, std::string name, long settledRefs = 1);

    mutable std::mutex mutex_;
    std::deque<std::unique_ptr<HostObject>> objects_;  // kept until the host goes: late calls are caught
    std::map<std::string, Behaviour> behaviours_;
    std::vector<std::string> calls_;
    std::vector<std::string> faults_;
    std::vector<ICtsPlugInInfo*> registered_;
    ICtsPlugInRenderer* expectedRenderer_ = nullptr;
    uint64_t expectedCookie_ = 0;
    ClipFacts facts_;
    HostObject* provider_ = nullptr;
    HostObject* timelineFormat_ = nullptr;
    HostObject* companion_ = nullptr;
    HostObject* renderJob_ = nullptr;
    std::map<std::string, HostObject*> services_;  // by interface name
};

std::string InterfaceName(const GUID& iid);

}  // namespace host
