// A filter instance with no settings dialog open: its codes, the statuses that report the missing
// dialog, and the null out locations every operation refuses. None of these calls the host.
#include "HostTest.h"

#include <functional>

namespace host {
namespace {

// Bundles the objects a case's call may go through: the information object, the new instance's
// renderer and video filter interfaces, and the host's render job.
struct Instance {
    ICtsPlugInInfo* info;
    ICtsPlugInRenderer* renderer;
    ICtsPlugInVideoFilter* filter;
    Unknown* job;
};

// One operation and the value it must return; statuses and plain codes both travel as int64_t, so
// one table holds them.
struct AnswerCase {
    const char* name;
    std::function<int64_t(const Instance&)> call;
    int64_t answer;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class InstanceAnswers : public HostTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(InstanceAnswers, WithoutDialogAndWithoutTheHost)
{
    ICtsPlugInRenderer* renderer = NewInstance();
    ASSERT_NE(renderer, nullptr);
    // The information object is the first one the host registered. VideoFilterOf may give null,
    // and the next assertion stops the test before any call uses it.
    const Instance instance{host.Registered().front(), renderer, VideoFilterOf(renderer), host.RenderJob()};
    ASSERT_NE(instance.filter, nullptr);
    // Drops the calls recorded while the instance was created, so the check below sees only what
    // the operation itself did.
    host.ClearCalls();

    // The answer must match and the host must see no call at all.
    EXPECT_EQ(GetParam().call(instance), GetParam().answer);
    EXPECT_EQ(host.Calls(), std::vector<std::string>{});
}

// Widens the HRESULT by sign extension, so a failure such as E_FAIL stays negative and equals the
// case's expected Code value.
int64_t Code(HRESULT status)
{
    return status;
}

// The cases cover settings calls with no dialog open (show and hide answer E_FAIL, close and
// commit E_INVALIDARG), fixed codes (renderer 5120, settings hidden 1, format 0x07020301), and
// null out locations or contexts, each answered with E_POINTER.
INSTANTIATE_TEST_SUITE_P(
    Operations, InstanceAnswers,
    testing::Values(
        AnswerCase{"ShowSettings",
                   [](const Instance& i) { return Code(i.renderer->table->ShowSettings(i.renderer, 1)); },
                   Code(E_FAIL)},
        AnswerCase{"HideSettings",
                   [](const Instance& i) { return Code(i.renderer->table->ShowSettings(i.renderer, 0)); },
                   Code(E_FAIL)},
        AnswerCase{"CloseSettings",
                   [](const Instance& i) { return Code(i.renderer->table->CloseSettings(i.renderer)); },
                   Code(E_INVALIDARG)},
        AnswerCase{"CommitSettings",
                   [](const Instance& i) { return Code(i.renderer->table->CommitSettings(i.renderer)); },
                   Code(E_INVALIDARG)},
        AnswerCase{"RendererCode",
                   [](const Instance& i) { return int64_t{i.renderer->table->GetRendererCode(i.renderer)}; }, 5120},
        AnswerCase{"SettingsHidden",
                   [](const Instance& i) { return int64_t{i.renderer->table->IsSettingsHidden(i.renderer)}; }, 1},
        AnswerCase{"FormatCode", [](const Instance& i) { return int64_t{i.filter->table->GetFormatCode(i.filter)}; },
                   0x07020301},
        AnswerCase{"SaveParameterToNull",
                   [](const Instance& i) { return Code(i.renderer->table->SaveParameter(i.renderer, nullptr)); },
                   Code(E_POINTER)},
        AnswerCase{
            "CreateInstanceToNull",
            [](const Instance& i) { return Code(i.info->table->CreateInstance(i.info, nullptr, kCookie, nullptr)); },
            Code(E_POINTER)},
        AnswerCase{
            "CreateRenderContextToNull",
            [](const Instance& i) { return Code(i.filter->table->CreateRenderContext(i.filter, i.job, 0, nullptr)); },
            Code(E_POINTER)},
        AnswerCase{
            "RenderWithoutContext",
            [](const Instance& i) { return Code(i.filter->table->Render(i.filter, 1, 2, 3, 4, 5, 6, 7, nullptr)); },
            Code(E_POINTER)},
        AnswerCase{"DestroyNullContext",
                   [](const Instance& i) { return Code(i.filter->table->DestroyRenderContext(i.filter, nullptr)); },
                   Code(E_POINTER)}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
