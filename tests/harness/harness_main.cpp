// The host harness: plays the editor around the plug-in DLL named by --plugin=PATH.
#include "HostTest.h"

#include <shellapi.h>

namespace {

constexpr wchar_t kPlugInOption[] = L"--plugin=";

// Read from the wide command line, so that a path outside the ANSI code page survives.
std::wstring PlugInArgument()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring path;
    for (int i = 1; arguments && i < count; ++i) {
        const std::wstring argument = arguments[i];
        if (argument.starts_with(kPlugInOption))
            path = argument.substr(std::size(kPlugInOption) - 1);
    }
    LocalFree(arguments);
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    host::SetPlugInPath(PlugInArgument());
    return RUN_ALL_TESTS();
}
