// Startup as the editor calls it: with no host, with a host that refuses the registry or the
// registration, and with a good host.
#include "HostTest.h"

namespace host {
namespace {

struct StartupCase {
    const char* name;
    bool withHost;
    std::string operation;  // the host operation told how to answer, if any
    Behaviour behaviour;
    int result;
    std::vector<std::string> calls;
    size_t registered;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }
};

class PlugInStartup : public HostTest, public testing::WithParamInterface<StartupCase> {};

TEST_P(PlugInStartup, RegistersOneInformationObjectOrNothing)
{
    const StartupCase& c = GetParam();
    if (!c.operation.empty())
        host.Set(c.operation, c.behaviour);
    const long providerReferences = host.References("IHostServiceProvider");

    EXPECT_EQ(startup(c.withHost ? host.Provider() : nullptr), c.result);

    EXPECT_EQ(host.Calls(), c.calls);
    EXPECT_EQ(host.Registered().size(), c.registered);
    // The information object holds the host: the provider's count shows whether one still lives.
    EXPECT_EQ(host.References("IHostServiceProvider"), providerReferences + static_cast<long>(c.registered));
}

const std::vector<std::string> kRegistryOnly = {"GetService IHostPlugInRegistry"};
const std::vector<std::string> kRegistration = {"GetService IHostPlugInRegistry", "Register"};

INSTANTIATE_TEST_SUITE_P(Hosts, PlugInStartup,
                         testing::Values(StartupCase{"NoHost", false, "", Served(S_OK), 0, {}, 0},
                                         StartupCase{"RegistryRefused", true, "GetService IHostPlugInRegistry",
                                                     Refused(), 0, kRegistryOnly, 0},
                                         StartupCase{"RegistryNull", true, "GetService IHostPlugInRegistry",
                                                     NullObject(), 0, kRegistryOnly, 0},
                                         StartupCase{"RegisterFails", true, "Register", Refused(), 0, kRegistration, 0},
                                         StartupCase{"GoodHost", true, "", Served(S_OK), 1, kRegistration, 1},
                                         StartupCase{"RegisterAnswersPositive", true, "Register", Served(1), 1,
                                                     kRegistration, 1}),
                         [](const testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
