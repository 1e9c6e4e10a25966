// The filter's one stored parameter: what CreateInstance takes from the blob the editor stored,
// and the 8 bytes SaveParameter writes back into a new blob.
#include "HostTest.h"

#include <optional>

namespace host {
namespace {

struct StoredBlobCase {
    const char* name;
    std::optional<std::vector<uint8_t>> blob;  // none: a new instance without a stored blob
    bool nullData;
    HRESULT status;
    uint32_t parameter;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const StoredBlobCase& c, std::ostream* os) { *os << c.name; }
};

class RestoredParameter : public HostTest, public testing::WithParamInterface<StoredBlobCase> {};

TEST_P(RestoredParameter, SavedAsItsFirstFourBytes)
{
    const StoredBlobCase& c = GetParam();
    IHostDataBlob* blob = c.blob ? host.MakeBlob(*c.blob, c.nullData) : nullptr;
    ICtsPlugInRenderer* instance = NewInstance(blob);
    EXPECT_EQ(lastCreateStatus, c.status);
    // An instance is handed out even when its parameter could not be read.
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(StoredParameter(instance), c.parameter);
}

using Bytes = std::vector<uint8_t>;

INSTANTIATE_TEST_SUITE_P(
    Blobs, RestoredParameter,
    testing::Values(StoredBlobCase{"NoBlob", std::nullopt, false, S_OK, 0x10000},
                    StoredBlobCase{"StoredOne", Bytes{0x01, 0x00, 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE}, false, S_OK, 1},
                    StoredBlobCase{"FourBytes", Bytes{0x2A, 0x00, 0x00, 0x80}, false, S_OK, 0x8000002A},
                    // Too short to hold a parameter: the new instance keeps the default one.
                    StoredBlobCase{"ThreeBytes", Bytes{0x01, 0x00, 0x00}, false, E_OUTOFMEMORY, 0x10000},
                    StoredBlobCase{"NullData", Bytes(8, 0x01), true, E_OUTOFMEMORY, 0x10000}),
    [](const testing::TestParamInfo<StoredBlobCase>& info) { return std::string(info.param.name); });

struct SaveCase {
    const char* name;
    std::string operation;
    Behaviour behaviour;
    std::optional<HRESULT> status;  // none: any failure
    std::vector<std::string> calls;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
};

class SaveParameterHost : public HostTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveParameterHost, FailsCleanlyWhenTheHostGivesNoMemory)
{
    const SaveCase& c = GetParam();
    ICtsPlugInRenderer* instance = NewInstance();
    ASSERT_NE(instance, nullptr);
    host.Set(c.operation, c.behaviour);
    host.ClearCalls();
    IHostDataBlob* blob = nullptr;
    const HRESULT status = instance->table->SaveParameter(instance, &blob);
    if (c.status)
        EXPECT_EQ(status, *c.status);
    else
        EXPECT_LT(status, 0);
    EXPECT_EQ(host.Calls(), c.calls);
    // A blob the plug-in could not fill is released by it, not handed out: the ledger shows a leak.
    EXPECT_EQ(blob, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, SaveParameterHost,
    testing::Values(SaveCase{"BlobRefused", "CreateBlob", Refused(E_ACCESSDENIED), E_ACCESSDENIED, {"CreateBlob"}},
                    SaveCase{"BlobNull", "CreateBlob", NullObject(), std::nullopt, {"CreateBlob"}},
                    SaveCase{"NoMemory", "Allocate", NullObject(), E_OUTOFMEMORY, {"CreateBlob", "Allocate 8 0"}}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

class SaveParameterCalls : public HostTest {};

TEST_F(SaveParameterCalls, OneBlobOfEightBytes)
{
    ICtsPlugInRenderer* instance = NewInstance();
    ASSERT_NE(instance, nullptr);
    host.ClearCalls();
    EXPECT_EQ(StoredParameter(instance), 0x10000u);
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"CreateBlob", "Allocate 8 0"}));
}

}  // namespace
}  // namespace host
