// The host harness: plays the editor around the plug-in DLL named by --plugin=PATH. Optional:
// --cli=PATH (lumetrak.exe, whose lines the dialog's are compared with), --samples=FOLDER (real
// camera samples), --output=FOLDER (where clips and the dialog's picture are written).
#include "HostTest.h"

#include <shellapi.h>

namespace {

// The value of --name=VALUE, read from the wide command line so that a path outside the ANSI
// code page survives; empty when not given.
std::wstring Option(const std::wstring& name)
{
    const std::wstring prefix = L"--" + name + L"=";
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring value;
    for (int i = 1; arguments && i < count; ++i) {
        const std::wstring argument = arguments[i];
        if (argument.starts_with(prefix))
            value = argument.substr(prefix.size());
    }
    LocalFree(arguments);
    return value;
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    host::SetHarnessPaths({Option(L"plugin"), Option(L"cli"), Option(L"samples"), Option(L"output")});
    return RUN_ALL_TESTS();
}
