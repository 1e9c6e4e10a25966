/*
 * Implements the editor the plug-in talks to: each host object is a HostObject whose first member
 * points at a constant slot table, so the interface pointer the plug-in gets is the HostObject's
 * own address. A slot function casts that pointer back, checks liveness through Use, and logs the
 * call through Record or, when a test may steer it, through Enter. Enter returns the Behaviour set
 * for the operation after any delay or callback, and the slot shapes its answer from it, with Hand
 * doing so for calls that hand out objects. The Host owns every object in one deque under one
 * mutex, and Unsettled compares each object's count with its settledRefs.
 */
#include "Host.h"

#include <cstdio>
#include <cstring>

namespace host {
namespace {

// The table pointer is HostObject's first member, so the interface pointer and the object share
// one address and a plain cast recovers it.
HostObject* Self(void* object)
{
    return static_cast<HostObject*>(object);
}

// Every slot starts here: a call on an object whose last reference is gone is the plug-in's fault.
HostObject* Use(void* object)
{
    HostObject* self = Self(object);
    // The fault is only recorded and the call goes on; the host keeps every object until it is
    // destroyed, so a late call still finds live memory.
    if (self->refs.load() <= 0)
        self->host->Fault("call on " + self->name + " after its last Release");
    return self;
}

std::string Hex(uint64_t value)
{
    char text[24];
    // Lowercase hex with no prefix: 255 gives "ff". Sixteen digits and the terminator fit in 24
    // bytes.
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// What a call from the wrong renderer or cookie adds to its log line, so that it fails a comparison.
std::string Caller(Host* host, ICtsPlugInRenderer* renderer, uint64_t cookie)
{
    // A matching pair adds nothing, so the logged line equals the bare operation text a test
    // compares against.
    if (host->IsExpected(renderer, cookie))
        return {};
    // A renderer at address 0x1000 with cookie 7 adds " from renderer 1000 cookie 7".
    return " from renderer " + Hex(reinterpret_cast<uintptr_t>(renderer)) + " cookie " + Hex(cookie);
}

// Hands an object out, or not, as the behaviour says.
HRESULT Hand(const Behaviour& behaviour, HostObject* object, void** out)
{
    *out = nullptr;
    // The out location is cleared first, so each reply leaves it defined.
    if (behaviour.reply == Reply::Refuse)
        return behaviour.refusal;
    if (behaviour.reply == Reply::NullObject)
        return S_OK;
    // A served object gains a reference the caller must release before Unsettled reports it
    // settled.
    ++object->refs;
    *out = object;
    // The served status can be any success code set through Served, such as S_FALSE.
    return behaviour.served;
}

bool Answers(const HostObject* self, const GUID& iid)
{
    // The provider answers only IUnknown. Other objects also answer their own interface, found by
    // name; a data blob and the plain-table objects have names InterfaceName never returns, so
    // they answer only IUnknown.
    return iid == kIidUnknown || (self->name != "IHostServiceProvider" && InterfaceName(iid) == self->name);
}

template <class I>
HRESULT QueryInterface(I* object, const GUID* iid, void** out)
{
    HostObject* self = Use(object);
    // The call is logged before its arguments are checked, so a call with a null argument still
    // shows in the log.
    self->host->Record("QueryInterface " + self->name + " " + (iid ? InterfaceName(*iid) : "null"));
    if (!iid || !out)
        return E_POINTER;
    *out = nullptr;
    if (!Answers(self, *iid))
        return E_NOINTERFACE;
    // The same object is returned for every interface it answers, so all of them share one count.
    ++self->refs;
    *out = self;
    return S_OK;
}

template <class I>
ULONG AddRef(I* object)
{
    // A call on a released object is faulted by Use but still counts up.
    return static_cast<ULONG>(++Use(object)->refs);
}

template <class I>
ULONG Release(I* object)
{
    // Self rather than Use: an over-release is reported once as "released once too often", not
    // also as a call after the last Release.
    HostObject* self = Self(object);
    const long left = --self->refs;
    if (left < 0)
        self->host->Fault(self->name + " released once too often");
    // A negative count wraps in the cast: -1 comes back as 4294967295.
    return static_cast<ULONG>(left);
}

template <class I>
constexpr UnknownSlots<I> kUnknown = {&QueryInterface<I>, &AddRef<I>, &Release<I>};

template <int N>
HRESULT Unexpected(void* object)
{
    HostObject* self = Use(object);
    self->host->Record(self->name + " unexpected slot " + std::to_string(N));
    return E_NOTIMPL;
}

// --- IHostServiceProvider

HRESULT GetService(IHostServiceProvider* object, ICtsPlugInRenderer* renderer, uint64_t cookie, const GUID* iid,
                   void** out)
{
    HostObject* self = Use(object);
    const std::string operation = "GetService " + (iid ? InterfaceName(*iid) : "null");
    // The behaviour is looked up under the operation without the caller suffix, so Set("GetService
    // IHostClipInfo", ...) applies whoever calls, while the log keeps the suffix.
    const Behaviour behaviour = self->host->Enter(operation, operation + Caller(self->host, renderer, cookie));
    // Any delay or callback has already run by the time null arguments are rejected.
    if (!iid || !out)
        return E_POINTER;
    HostObject* service = self->host->Service(*iid);
    // An interface the host has no service for answers E_NOINTERFACE whatever behaviour is set.
    if (!service) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    return Hand(behaviour, service, out);
}

HRESULT CreateBlob(IHostServiceProvider* object, IHostDataBlob** out)
{
    HostObject* self = Use(object);
    const Behaviour behaviour = self->host->Enter("CreateBlob", "CreateBlob");
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (behaviour.reply == Reply::Refuse)
        return behaviour.refusal;
    if (behaviour.reply == Reply::NullObject)
        return S_OK;
    // Handed over: its one reference belongs to the caller, so a finished test leaves it at 0.
    *out = reinterpret_cast<IHostDataBlob*>(self->host->NewBlob({}, 0));
    return behaviour.served;
}

constexpr HostServiceProviderTable kProviderTable = {kUnknown<IHostServiceProvider>, &GetService, &Unexpected<4>,
                                                     &CreateBlob};

// --- IHostDataBlob

void* Allocate(IHostDataBlob* object, uint32_t byteCount, uint32_t flags)
{
    HostObject* self = Use(object);
    const Behaviour behaviour =
        self->host->Enter("Allocate", "Allocate " + std::to_string(byteCount) + " " + std::to_string(flags));
    // Refuse and NullObject both answer null here; the refusal status has nowhere to go.
    if (behaviour.reply != Reply::Serve)
        return nullptr;
    // Filled with a pattern, so that bytes the plug-in leaves unwritten show.
    self->bytes.assign(byteCount, 0xCD);
    // A blob made by MakeBlob with nullData answers its data once the plug-in has allocated into
    // it.
    self->nullData = false;
    return self->bytes.data();
}

uint32_t GetSize(IHostDataBlob* object)
{
    HostObject* self = Use(object);
    self->host->Record("GetSize");
    // 0 for a blob that was never given bytes.
    return static_cast<uint32_t>(self->bytes.size());
}

void* GetData(IHostDataBlob* object)
{
    HostObject* self = Use(object);
    self->host->Record("GetData");
    return self->nullData ? nullptr : self->bytes.data();
}

constexpr HostDataBlobTable kBlobTable = {kUnknown<IHostDataBlob>, &Allocate, &Unexpected<4>, &GetSize, &GetData};

// --- IHostPlugInRegistry

HRESULT Register(IHostPlugInRegistry* object, ICtsPlugInInfo* info)
{
    HostObject* self = Use(object);
    const Behaviour behaviour = self->host->Enter("Register", "Register");
    // A null information object is faulted even when the test set a refusal.
    if (!info) {
        self->host->Fault("Register without an information object");
        return E_POINTER;
    }
    // NullObject counts as a refusal here and returns the refusal status, E_FAIL by default.
    if (behaviour.reply != Reply::Serve)
        return behaviour.refusal;
    // The editor keeps what it registers.
    info->table->unknown.AddRef(info);
    self->host->Keep(info);
    return behaviour.served;
}

constexpr HostPlugInRegistryTable kRegistryTable = {kUnknown<IHostPlugInRegistry>, &Register};

// --- IHostSettingsSite

HRESULT NotifyChanged(IHostSettingsSite* object, uint64_t cookie, ICtsPlugInRenderer* renderer)
{
    HostObject* self = Use(object);
    // The behaviour's reply is ignored and S_OK always returned, but a set delay or callback still
    // runs.
    self->host->Enter("NotifyChanged", "NotifyChanged" + Caller(self->host, renderer, cookie));
    return S_OK;
}

HRESULT EndSettings(IHostSettingsSite* object, ICtsPlugInRenderer* renderer, int32_t ok)
{
    HostObject* self = Use(object);
    std::string logged = "EndSettings " + std::to_string(ok);
    // The call carries no cookie, so only the renderer is compared.
    if (!self->host->IsExpectedRenderer(renderer))
        logged += " from renderer " + Hex(reinterpret_cast<uintptr_t>(renderer));
    self->host->Enter("EndSettings", logged);
    return S_OK;
}

constexpr HostSettingsSiteTable kSettingsSiteTable = {kUnknown<IHostSettingsSite>, &NotifyChanged, &Unexpected<4>,
                                                      &EndSettings};

// --- IHostClipInfo

HRESULT Prepare(IHostClipInfo* object)
{
    HostObject* self = Use(object);
    self->host->Record("Prepare");
    return S_OK;
}

int32_t HasVideo(IHostClipInfo* object)
{
    HostObject* self = Use(object);
    self->host->Record("HasVideo");
    // Answers whatever the test put in Facts() before the call; 1 by default.
    return self->host->Facts().hasVideo;
}

HRESULT GetClipTiming(IHostClipInfo* object, int64_t* unused1, RatePair* rate, int32_t* firstFrame, int32_t* lastFrame,
                      int64_t* unused5)
{
    HostObject* self = Use(object);
    self->host->Record("GetClipTiming");
    // All five are required; the two the host does not fill with facts get -1.
    if (!unused1 || !rate || !firstFrame || !lastFrame || !unused5) {
        self->host->Fault("GetClipTiming without all five out locations");
        return E_POINTER;
    }
    const ClipFacts& facts = self->host->Facts();
    *unused1 = -1;
    *rate = facts.clipRate;
    *firstFrame = facts.firstFrame;
    *lastFrame = facts.lastFrame;
    *unused5 = -1;
    return S_OK;
}

constexpr HostClipInfoTable kClipInfoTable = {kUnknown<IHostClipInfo>,
                                              &Prepare,
                                              {&Unexpected<4>, &Unexpected<5>, &Unexpected<6>},
                                              &HasVideo,
                                              {&Unexpected<8>, &Unexpected<9>, &Unexpected<10>, &Unexpected<11>,
                                               &Unexpected<12>, &Unexpected<13>, &Unexpected<14>},
                                              &GetClipTiming};

// --- IHostPosition

HRESULT SetPosition(IHostPosition* object, int32_t mode, int32_t offset, int32_t flag)
{
    HostObject* self = Use(object);
    self->host->Enter("SetPosition", "SetPosition " + std::to_string(mode) + " " + std::to_string(offset) + " " +
                                         std::to_string(flag));
    return S_OK;
}

constexpr HostPositionTable kPositionTable = {
    kUnknown<IHostPosition>,
    {&Unexpected<3>, &Unexpected<4>, &Unexpected<5>, &Unexpected<6>, &Unexpected<7>},
    &SetPosition};

// --- IHostTimelineAccess

// A null object here means a null format with the companion still handed out.
HRESULT GetFormat(IHostTimelineAccess* object, IHostTimelineFormat** format, Unknown** companion)
{
    HostObject* self = Use(object);
    const Behaviour behaviour = self->host->Enter("GetFormat", "GetFormat");
    if (!format || !companion) {
        self->host->Fault("GetFormat without both out locations");
        return E_POINTER;
    }
    *format = nullptr;
    *companion = nullptr;
    if (behaviour.reply == Reply::Refuse)
        return behaviour.refusal;
    // The companion goes out with a default Behaviour, so it is handed with a reference unless the
    // call is refused. With NullObject the format stays null while the companion is still handed
    // out and the served status returned.
    Hand({}, self->host->Companion(), reinterpret_cast<void**>(companion));
    if (behaviour.reply == Reply::Serve)
        Hand({}, self->host->TimelineFormat(), reinterpret_cast<void**>(format));
    return behaviour.served;
}

constexpr HostTimelineAccessTable kTimelineAccessTable = {
    kUnknown<IHostTimelineAccess>, {&Unexpected<3>, &Unexpected<4>, &Unexpected<5>}, &GetFormat};

// --- IHostTimelineFormat

FrameSize* GetFrameSize(IHostTimelineFormat* object, FrameSize* result)
{
    HostObject* self = Use(object);
    self->host->Record("GetFrameSize");
    if (!result) {
        self->host->Fault("GetFrameSize without a result location");
        return nullptr;
    }
    *result = self->host->Facts().frameSize;
    return result;
}

HRESULT GetFrameRate(IHostTimelineFormat* object, RatePair* out)
{
    HostObject* self = Use(object);
    self->host->Record("GetFrameRate");
    if (!out) {
        self->host->Fault("GetFrameRate without an out location");
        return E_POINTER;
    }
    *out = self->host->Facts().timelineRate;
    return S_OK;
}

constexpr HostTimelineFormatTable kTimelineFormatTable = {
    kUnknown<IHostTimelineFormat>,
    &Unexpected<3>,
    &GetFrameSize,
    {&Unexpected<5>, &Unexpected<6>, &Unexpected<7>, &Unexpected<8>},
    &GetFrameRate};

// --- IHostRenderSource

HRESULT RenderSource(IHostRenderSource* object, uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e,
                     uintptr_t f)
{
    HostObject* self = Use(object);
    const std::string logged =
        "RenderSource " + Hex(a) + " " + Hex(b) + " " + Hex(c) + " " + Hex(d) + " " + Hex(e) + " " + Hex(f);
    const Behaviour behaviour = self->host->Enter("RenderSource", logged);
    // No object is handed out, so the reply picks only the status.
    return behaviour.reply == Reply::Serve ? behaviour.served : behaviour.refusal;
}

constexpr HostRenderSourceTable kRenderSourceTable = {
    kUnknown<IHostRenderSource>, {&Unexpected<3>, &Unexpected<4>}, &RenderSource};

// The companion and the render job share this table and answer only IUnknown.
constexpr UnknownTable kPlainTable = {kUnknown<Unknown>};

std::string GuidText(const GUID& iid)
{
    char text[40];
    // Braced uppercase form, 38 characters plus the terminator in 40 bytes.
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", iid.Data1, iid.Data2,
                  iid.Data3, iid.Data4[0], iid.Data4[1], iid.Data4[2], iid.Data4[3], iid.Data4[4], iid.Data4[5],
                  iid.Data4[6], iid.Data4[7]);
    return text;
}

}  // namespace

// Each factory changes one field of a default Behaviour, so Delayed(500) still serves with S_OK
// after waiting 500 ms.
Behaviour Served(HRESULT status)
{
    Behaviour behaviour;
    behaviour.served = status;
    return behaviour;
}

Behaviour Refused(HRESULT status)
{
    Behaviour behaviour;
    behaviour.reply = Reply::Refuse;
    behaviour.refusal = status;
    return behaviour;
}

Behaviour NullObject()
{
    Behaviour behaviour;
    behaviour.reply = Reply::NullObject;
    return behaviour;
}

Behaviour Delayed(DWORD delayMs)
{
    Behaviour behaviour;
    behaviour.delayMs = delayMs;
    return behaviour;
}

Behaviour CallingBack(std::function<void()> during)
{
    Behaviour behaviour;
    behaviour.during = std::move(during);
    return behaviour;
}

std::string InterfaceName(const GUID& iid)
{
    // These names are also the keys of services_, so Service maps an identifier to an object
    // through its name.
    static const std::pair<const GUID*, const char*> kNames[] = {
        {&kIidUnknown, "IUnknown"},
        {&kIidHostPlugInRegistry, "IHostPlugInRegistry"},
        {&kIidHostSettingsSite, "IHostSettingsSite"},
        {&kIidHostClipInfo, "IHostClipInfo"},
        {&kIidHostPosition, "IHostPosition"},
        {&kIidHostTimelineAccess, "IHostTimelineAccess"},
        {&kIidHostRenderSource, "IHostRenderSource"},
        {&kIidPlugInInfo, "ICtsPlugInInfo"},
        {&kIidPlugInRenderer, "ICtsPlugInRenderer"},
        {&kIidPlugInVideoFilter, "ICtsPlugInVideoFilter"},
        {&kIidPlugInObject, "plug-in object"},
    };
    for (const auto& [known, name] : kNames) {
        if (*known == iid)
            return name;
    }
    // An unlisted identifier becomes its braced text, which matches no service, so GetService
    // answers E_NOINTERFACE for it.
    return GuidText(iid);
}

Host::Host()
{
    // The provider is not among the services, and the timeline format and companion are reached
    // only through GetFormat.
    provider_ = Make(&kProviderTable, "IHostServiceProvider");
    services_["IHostPlugInRegistry"] = Make(&kRegistryTable, "IHostPlugInRegistry");
    services_["IHostSettingsSite"] = Make(&kSettingsSiteTable, "IHostSettingsSite");
    services_["IHostClipInfo"] = Make(&kClipInfoTable, "IHostClipInfo");
    services_["IHostPosition"] = Make(&kPositionTable, "IHostPosition");
    services_["IHostTimelineAccess"] = Make(&kTimelineAccessTable, "IHostTimelineAccess");
    services_["IHostRenderSource"] = Make(&kRenderSourceTable, "IHostRenderSource");
    timelineFormat_ = Make(&kTimelineFormatTable, "IHostTimelineFormat");
    companion_ = Make(&kPlainTable, "timeline companion");
    renderJob_ = Make(&kPlainTable, "render job");
}

Host::~Host() = default;

HostObject* Host::Make(const void* table, std::string name, long settledRefs)
{
    // Each object sits behind its own unique_ptr, so its address stays fixed as more objects are
    // added.
    auto object = std::make_unique<HostObject>();
    object->table = table;
    object->host = this;
    object->name = std::move(name);
    object->settledRefs = settledRefs;
    std::lock_guard lock(mutex_);
    objects_.push_back(std::move(object));
    return objects_.back().get();
}

IHostServiceProvider* Host::Provider()
{
    return reinterpret_cast<IHostServiceProvider*>(provider_);
}

Unknown* Host::RenderJob()
{
    return reinterpret_cast<Unknown*>(renderJob_);
}

IHostDataBlob* Host::MakeBlob(std::vector<uint8_t> bytes, bool nullData)
{
    // settledRefs 1: the test keeps its own reference, so a finished test leaves the blob at 1.
    HostObject* blob = NewBlob(std::move(bytes), 1);
    blob->nullData = nullData;
    return reinterpret_cast<IHostDataBlob*>(blob);
}

HostObject* Host::NewBlob(std::vector<uint8_t> bytes, long settledRefs)
{
    HostObject* blob = Make(&kBlobTable, "IHostDataBlob", settledRefs);
    blob->bytes = std::move(bytes);
    return blob;
}

HostObject* Host::Service(const GUID& iid)
{
    // services_ is filled only in the constructor, so this lookup takes no lock.
    const auto found = services_.find(InterfaceName(iid));
    return found == services_.end() ? nullptr : found->second;
}

void Host::Set(const std::string& operation, Behaviour behaviour)
{
    std::lock_guard lock(mutex_);
    // A behaviour replaces any earlier one for the operation and applies to every later call until
    // replaced.
    behaviours_[operation] = std::move(behaviour);
}

void Host::Expect(ICtsPlugInRenderer* renderer, uint64_t cookie)
{
    std::lock_guard lock(mutex_);
    expectedRenderer_ = renderer;
    expectedCookie_ = cookie;
}

bool Host::IsExpected(ICtsPlugInRenderer* renderer, uint64_t cookie) const
{
    std::lock_guard lock(mutex_);
    return renderer == expectedRenderer_ && cookie == expectedCookie_;
}

bool Host::IsExpectedRenderer(ICtsPlugInRenderer* renderer) const
{
    std::lock_guard lock(mutex_);
    return renderer == expectedRenderer_;
}

Behaviour Host::Enter(const std::string& operation, const std::string& logged)
{
    Behaviour behaviour;
    {
        std::lock_guard lock(mutex_);
        // Logging and lookup share one lock, so the log keeps the order in which calls entered.
        calls_.push_back(logged);
        const auto found = behaviours_.find(operation);
        if (found != behaviours_.end())
            behaviour = found->second;
    }
    // The delay and the callback run with the lock released; the mutex is not recursive, so a
    // callback that leads back into a host slot would otherwise block forever.
    if (behaviour.delayMs)
        Sleep(behaviour.delayMs);
    if (behaviour.during)
        behaviour.during();
    return behaviour;
}

void Host::Record(const std::string& call)
{
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
}

void Host::Fault(const std::string& fault)
{
    std::lock_guard lock(mutex_);
    faults_.push_back(fault);
}

std::vector<std::string> Host::Calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

size_t Host::CountCalls(const std::string& call) const
{
    std::lock_guard lock(mutex_);
    size_t count = 0;
    // Only exact lines count: "NotifyChanged" does not count a line with a caller suffix.
    for (const std::string& logged : calls_)
        count += logged == call;
    return count;
}

void Host::ClearCalls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

std::vector<std::string> Host::Faults() const
{
    std::lock_guard lock(mutex_);
    return faults_;
}

std::vector<std::string> Host::Unsettled() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> unsettled;
    for (const auto& object : objects_) {
        const long refs = object->refs.load();
        // A handed-over blob the plug-in never released reports "IHostDataBlob holds 1 references,
        // 0 expected".
        if (refs != object->settledRefs)
            unsettled.push_back(object->name + " holds " + std::to_string(refs) + " references, " +
                                std::to_string(object->settledRefs) + " expected");
    }
    return unsettled;
}

long Host::References(const std::string& objectName) const
{
    std::lock_guard lock(mutex_);
    for (const auto& object : objects_) {
        // The first object with that name wins; blobs all share one name, so this reads the
        // earliest one. -1 when no object has the name.
        if (object->name == objectName)
            return object->refs.load();
    }
    return -1;
}

void Host::Keep(ICtsPlugInInfo* info)
{
    std::lock_guard lock(mutex_);
    registered_.push_back(info);
}

std::vector<ICtsPlugInInfo*> Host::Registered() const
{
    std::lock_guard lock(mutex_);
    return registered_;
}

std::vector<ULONG> Host::ReleaseRegistered()
{
    std::vector<ICtsPlugInInfo*> registered;
    {
        std::lock_guard lock(mutex_);
        // The list is taken out under the lock and released outside it, since Release runs plug-in
        // code that may call into the host.
        registered.swap(registered_);
    }
    std::vector<ULONG> lastCounts;
    for (ICtsPlugInInfo* info : registered)
        lastCounts.push_back(info->table->unknown.Release(info));
    return lastCounts;
}

}  // namespace host
