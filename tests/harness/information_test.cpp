// What the editor reads from the registered information object and from filter instances: the
// texts it lists the filter under, the codes, and which interfaces each object answers.
#include "FailingAllocations.h"
#include "HostTest.h"

namespace host {
namespace {

using TextSlot = const wchar_t* (*PlugInInfoTable::*)(ICtsPlugInInfo*);

struct TextCase {
    const char* name;
    TextSlot slot;
    std::wstring text;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class PlugInTexts : public HostTest, public testing::WithParamInterface<TextCase> {};

ICtsPlugInInfo* InformationOf(ICtsPlugInRenderer* instance)
{
    void* info = nullptr;
    EXPECT_EQ(QueryOf(instance, kIidPlugInInfo, &info), S_OK);
    if (info)
        ReleaseOf(static_cast<ICtsPlugInInfo*>(info));  // the instance's own reference keeps it
    return static_cast<ICtsPlugInInfo*>(info);
}

TEST_P(PlugInTexts, SameOnInformationObjectAndInstanceAndStable)
{
    const TextCase& c = GetParam();
    ICtsPlugInInfo* info = Start();
    ASSERT_NE(info, nullptr);
    const wchar_t* first = (info->table->*c.slot)(info);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::wstring(first), c.text) << Utf8(first);

    ICtsPlugInRenderer* instance = NewInstance();
    ASSERT_NE(instance, nullptr);
    ICtsPlugInInfo* instanceInfo = InformationOf(instance);
    ASSERT_NE(instanceInfo, nullptr);
    EXPECT_EQ(Utf8((instanceInfo->table->*c.slot)(instanceInfo)), Utf8(c.text.c_str()));
    EXPECT_EQ(Utf8((info->table->*c.slot)(info)), Utf8(c.text.c_str())) << "asked a second time";
    Drop(instance);
    // The editor may keep the pointer for as long as the plug-in stays loaded.
    EXPECT_EQ(Utf8(first), Utf8(c.text.c_str())) << "after an instance came and went";
}

// The texts loaded from the plug-in's string table; the fixed name needs no memory.
const TextCase kLoadedTexts[] = {
    {"DisplayName", &PlugInInfoTable::GetDisplayName, L"Lumetrak in ORVEN"},
    {"GroupPath", &PlugInInfoTable::GetGroupPath, L"\\"},
    {"Description", &PlugInInfoTable::GetDescription, L"VideoFilter Lumetrak Plug-in"},
    {"Vendor", &PlugInInfoTable::GetVendor, L"ulKoppa"},
};

std::vector<TextCase> AllTexts()
{
    std::vector<TextCase> texts = {{"Name", &PlugInInfoTable::GetName, L"Lumetrak in ORVEN"}};
    texts.insert(texts.end(), std::begin(kLoadedTexts), std::end(kLoadedTexts));
    return texts;
}

std::string TextName(const testing::TestParamInfo<TextCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Texts, PlugInTexts, testing::ValuesIn(AllTexts()), TextName);

// Memory runs out inside the plug-in the first time the editor asks for a text: the editor gets
// an empty text, not an exception, and the text itself once memory is there again.
class TextUnderAllocationFailure : public HostTest, public testing::WithParamInterface<TextCase> {};

TEST_P(TextUnderAllocationFailure, IsEmptyAndReadsInFullOnceMemoryIsBack)
{
    const TextCase& c = GetParam();
    ICtsPlugInInfo* info = Start();
    ASSERT_NE(info, nullptr);
    const wchar_t* starved = nullptr;
    {
        FailingAllocations failing(module);
        ASSERT_GT(failing.Patched(), 0u) << "the plug-in imports no allocation function";
        starved = (info->table->*c.slot)(info);
    }
    ASSERT_NE(starved, nullptr);
    EXPECT_EQ(Utf8(starved), "");
    EXPECT_EQ(Utf8((info->table->*c.slot)(info)), Utf8(c.text.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Texts, TextUnderAllocationFailure, testing::ValuesIn(kLoadedTexts), TextName);

class PlugInCodes : public HostTest {};

TEST_F(PlugInCodes, KindVersionTypeAndExtraData)
{
    ICtsPlugInInfo* info = Start();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->table->GetKind(info), 1);
    EXPECT_EQ(info->table->GetVersion(info), 0x10000);
    EXPECT_EQ(info->table->GetTypeCode(info), 44);
    uint64_t extra = 0xFEEDFACECAFEBEEFull;
    EXPECT_EQ(info->table->GetExtraData(info, &extra), S_OK);
    EXPECT_EQ(extra, 0u);
    EXPECT_EQ(info->table->GetExtraData(info, nullptr), E_POINTER);
}

// --- The interface table

struct InterfaceCase {
    const char* name;
    GUID iid;
    bool onInformation;  // answered by the information object (instance flag 0)
    bool onInstance;     // answered by filter instances (instance flag 1)

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const InterfaceCase& c, std::ostream* os) { *os << c.name; }
};

constexpr GUID kIidStranger = {0x3F2504E0, 0x4F89, 0x11D3, {0x9A, 0x0C, 0x03, 0x05, 0xE8, 0x2C, 0x33, 0x01}};

class PlugInInterfaces : public HostTest, public testing::WithParamInterface<InterfaceCase> {
protected:
    // Asks through one interface; an answer must be the expected pointer, a refusal a null one.
    template <class I>
    void ExpectAnswer(I* through, bool answered, void* expected, ULONG countLeft)
    {
        const InterfaceCase& c = GetParam();
        void* out = reinterpret_cast<void*>(0x1);
        const HRESULT status = QueryOf(through, c.iid, &out);
        if (!answered) {
            EXPECT_EQ(status, E_NOINTERFACE);
            EXPECT_EQ(out, nullptr);
            return;
        }
        EXPECT_EQ(status, S_OK);
        EXPECT_EQ(out, expected);
        if (out) {
            EXPECT_EQ(ReleaseOf(static_cast<Unknown*>(out)), countLeft) << "the answer carried one reference";
        }
    }
};

// The interface pointer a query of this identifier must hand out.
void* Expected(const GUID& iid, ICtsPlugInInfo* info, ICtsPlugInRenderer* renderer, ICtsPlugInVideoFilter* filter)
{
    if (iid == kIidPlugInRenderer)
        return renderer;
    if (iid == kIidPlugInVideoFilter)
        return filter;
    return info;
}

TEST_P(PlugInInterfaces, InformationObject)
{
    ICtsPlugInInfo* info = Start();
    ASSERT_NE(info, nullptr);
    // The registry holds the one reference left after each answer is released.
    ExpectAnswer(info, GetParam().onInformation, info, 1);
}

TEST_P(PlugInInterfaces, InstanceThroughEachOfItsInterfaces)
{
    ICtsPlugInRenderer* instance = NewInstance();
    ASSERT_NE(instance, nullptr);
    void* info = nullptr;
    ASSERT_EQ(QueryOf(instance, kIidPlugInInfo, &info), S_OK);
    ReleaseOf(static_cast<Unknown*>(info));
    ICtsPlugInVideoFilter* filter = VideoFilterOf(instance);
    ASSERT_NE(filter, nullptr);
    void* expected = Expected(GetParam().iid, static_cast<ICtsPlugInInfo*>(info), instance, filter);
    const bool answered = GetParam().onInstance;
    ExpectAnswer(static_cast<ICtsPlugInInfo*>(info), answered, expected, 1);
    ExpectAnswer(instance, answered, expected, 1);
    ExpectAnswer(filter, answered, expected, 1);
}

TEST_P(PlugInInterfaces, NullOutLocation)
{
    ICtsPlugInInfo* info = Start();
    ASSERT_NE(info, nullptr);
    ICtsPlugInRenderer* instance = NewInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(QueryOf(info, GetParam().iid, nullptr), E_POINTER);
    EXPECT_EQ(QueryOf(instance, GetParam().iid, nullptr), E_POINTER);
}

INSTANTIATE_TEST_SUITE_P(Identifiers, PlugInInterfaces,
                         testing::Values(InterfaceCase{"Unknown", kIidUnknown, true, true},
                                         InterfaceCase{"PlugInObject", kIidPlugInObject, true, true},
                                         InterfaceCase{"Information", kIidPlugInInfo, true, true},
                                         InterfaceCase{"Renderer", kIidPlugInRenderer, false, true},
                                         InterfaceCase{"VideoFilter", kIidPlugInVideoFilter, false, true},
                                         InterfaceCase{"HostClipInfo", kIidHostClipInfo, false, false},
                                         InterfaceCase{"Stranger", kIidStranger, false, false}),
                         [](const testing::TestParamInfo<InterfaceCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace host
