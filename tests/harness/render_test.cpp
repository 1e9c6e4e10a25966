// The render path as the editor drives it, from any of its threads: a render context per job, one
// Render per frame that hands the request on to the host's render source, and the context's
// once-only fetch of that source.
#include "HostTest.h"

#include <cstdio>
#include <thread>

namespace host {
namespace {

// Seven values whose high and low halves both differ, so a swapped or cut value shows.
constexpr uintptr_t Value(int i)
{
    return (uintptr_t{0xA0u + i} << 40) | (0x10u + i);
}

std::string Hex(uintptr_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// The render source receives values 1, 3, 2, 3 and 6, then the constant 3.
const std::string kRenderSourceCall = "RenderSource " + Hex(Value(1)) + " " + Hex(Value(3)) + " " + Hex(Value(2)) +
                                      " " + Hex(Value(3)) + " " + Hex(Value(6)) + " 3";
const std::string kSourceFetch = "GetService IHostRenderSource";

class RenderTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        instance = NewInstance();
        ASSERT_NE(instance, nullptr);
        filter = VideoFilterOf(instance);
        ASSERT_NE(filter, nullptr);
        host.ClearCalls();
    }

    void* NewContext(Unknown* job)
    {
        void* context = nullptr;
        EXPECT_EQ(filter->table->CreateRenderContext(filter, job, 0x5A5A, &context), S_OK);
        return context;
    }

    HRESULT RenderFrame(void* context)
    {
        return filter->table->Render(filter, Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7),
                                     context);
    }

    ICtsPlugInRenderer* instance = nullptr;
    ICtsPlugInVideoFilter* filter = nullptr;
};

class RenderStatus : public RenderTest, public testing::WithParamInterface<HRESULT> {};

TEST_P(RenderStatus, PassesTheValuesOnAndAnswersWhatTheSourceAnswered)
{
    host.Set("RenderSource", Served(GetParam()));
    void* context = NewContext(host.RenderJob());
    ASSERT_NE(context, nullptr);

    EXPECT_EQ(RenderFrame(context), GetParam());
    EXPECT_EQ(RenderFrame(context), GetParam());

    EXPECT_EQ(host.Calls(), (std::vector<std::string>{kSourceFetch, kRenderSourceCall, kRenderSourceCall}));
    EXPECT_EQ(filter->table->DestroyRenderContext(filter, context), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Statuses, RenderStatus,
                         testing::Values(S_OK, S_FALSE, HRESULT{0x00040001}, E_FAIL, E_OUTOFMEMORY),
                         [](const testing::TestParamInfo<HRESULT>& info) {
                             return "Status" + Hex(static_cast<uint32_t>(info.param));
                         });

struct RefusalCase {
    const char* name;
    Behaviour behaviour;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedSource : public RenderTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedSource, FailsThatFrameAndAsksAgainOnTheNext)
{
    host.Set(kSourceFetch, GetParam().behaviour);
    void* context = NewContext(host.RenderJob());
    ASSERT_NE(context, nullptr);

    const HRESULT refused = RenderFrame(context);
    if (GetParam().behaviour.reply == Reply::Refuse) {
        EXPECT_EQ(refused, GetParam().behaviour.refusal);
    }
    EXPECT_LT(refused, 0);
    host.Set(kSourceFetch, {});
    EXPECT_EQ(RenderFrame(context), S_OK);

    EXPECT_EQ(host.Calls(), (std::vector<std::string>{kSourceFetch, kSourceFetch, kRenderSourceCall}));
    EXPECT_EQ(filter->table->DestroyRenderContext(filter, context), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Hosts, RefusedSource,
                         testing::Values(RefusalCase{"Refused", Refused(E_ACCESSDENIED)},
                                         RefusalCase{"Null", NullObject()}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

class RenderContext : public RenderTest {};

TEST_F(RenderContext, AcceptsNullJob)
{
    void* context = NewContext(nullptr);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(RenderFrame(context), S_OK);
    EXPECT_EQ(filter->table->DestroyRenderContext(filter, context), S_OK);
}

// The editor may drop the instance while a render job still runs: the context keeps it alive.
TEST_F(RenderContext, KeepsItsInstanceAlive)
{
    void* context = NewContext(host.RenderJob());
    ASSERT_NE(context, nullptr);
    Forget(instance);
    EXPECT_EQ(ReleaseOf(instance), 1u);

    EXPECT_EQ(RenderFrame(context), S_OK);
    EXPECT_EQ(filter->table->DestroyRenderContext(filter, context), S_OK);
    // Gone with the context: it no longer holds the host.
    EXPECT_EQ(host.References("IHostServiceProvider"), 2) << "the host and the information object";
}

TEST_F(RenderContext, TwoThreadsOnTheFirstFrameFetchTheSourceOnce)
{
    // Long enough for the second thread to reach the fetch while the first is inside it.
    host.Set(kSourceFetch, Delayed(5));
    for (int round = 0; round < 200; ++round) {
        host.ClearCalls();
        void* context = NewContext(host.RenderJob());
        ASSERT_NE(context, nullptr);
        HRESULT statuses[2] = {E_UNEXPECTED, E_UNEXPECTED};
        // Both threads wait at one gate, opened once both exist. (A Windows event: libstdc++'s
        // std::latch can miss its wake-up on this platform.)
        HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        auto render = [&](int i) {
            WaitForSingleObject(gate, INFINITE);
            statuses[i] = RenderFrame(context);
        };
        std::thread first(render, 0);
        std::thread second(render, 1);
        SetEvent(gate);
        first.join();
        second.join();
        CloseHandle(gate);
        ASSERT_EQ(host.CountCalls(kSourceFetch), 1u) << "round " << round;
        ASSERT_EQ(host.CountCalls(kRenderSourceCall), 2u) << "round " << round;
        ASSERT_EQ(statuses[0], S_OK) << "round " << round;
        ASSERT_EQ(statuses[1], S_OK) << "round " << round;
        ASSERT_EQ(filter->table->DestroyRenderContext(filter, context), S_OK);
    }
}

}  // namespace
}  // namespace host
