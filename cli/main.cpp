#include <cstdio>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/CommandLine.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "cli/Utf8.h"
#endif

namespace {

int RunLumetrak(const std::vector<std::string>& arguments)
{
    using namespace lumetrak::cli;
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
    return Command(parsed.options, stdout, stderr).Run();
}

}  // namespace

#ifdef _WIN32
// The wide command line, so that any file name reaches the tool; arguments go on as UTF-8, and
// output is written byte for byte as on Linux, with no CR added before each LF.
int wmain(int argc, wchar_t** argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(lumetrak::cli::ToUtf8(argv[i]));
    return RunLumetrak(arguments);
}
#else
int main(int argc, char** argv)
{
    return RunLumetrak(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
