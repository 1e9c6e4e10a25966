#include <cstdio>
#include <string>
#include <vector>

#include "cli/ClipPrinter.h"
#include "cli/CommandLine.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Byte for byte the same output as on Linux: no CR added before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    using namespace lumetrak::cli;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParseResult parsed = ParseCommandLine(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "lumetrak: %s\nTry 'lumetrak --help' for more information.\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("lumetrak %s\n", LUMETRAK_VERSION);
        return 0;
    }
    ClipPrinter printer(parsed.options, stdout, stderr);
    return printer.Run();
}
