/*
 * Runs other programs as child processes and reads back how they ended. RunCommand forks, the
 * child redirects its output and execs, and the parent uses wait4 to collect the exit status and
 * the child's peak resident memory. TraceFileReads runs the command under strace, then parses the
 * log. It follows the descriptors opened on the file and sums the reads made on them.
 */
#include "Commands.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <set>

namespace lumetrak::bench {

namespace {

// In the child: standard output to the file, errors dropped, then the program.
[[noreturn]] void Exec(const std::vector<std::string>& command, const std::filesystem::path& output)
{
    // Any failure here exits with 127, which the parent counts as an unsuccessful run. _exit skips
    // the stdio buffers and exit handlers copied from the parent.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    if (out < 0 || null < 0)
        _exit(127);
    dup2(out, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> arguments;
    for (const std::string& argument : command)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    // execvp searches PATH and returns only on failure.
    execvp(arguments[0], arguments.data());
    _exit(127);
}

TracedReads CountReads(std::istream& trace, const std::string& file)
{
    // name(first argument, ...) = result, as strace writes a finished call.
    static const std::regex call(R"(^(\w+)\((\w+)(.*)\)\s+=\s+(-?\d+))");
    const std::string quoted = "\"" + file + "\"";
    std::set<std::string> descriptors;
    TracedReads reads;
    std::smatch parts;
    for (std::string line; std::getline(trace, line);) {
        if (!std::regex_search(line, parts, call))
            continue;
        const std::string name = parts[1];
        const std::string result = parts[4];
        if (name == "openat" && parts[3].str().find(quoted) != std::string::npos && result[0] != '-') {
            descriptors.insert(result);
        } else if (name == "close") {
            // A closed descriptor is dropped, so a number reused for another file is not counted.
            descriptors.erase(parts[2]);
        } else if ((name == "read" || name == "pread64") && descriptors.count(parts[2]) != 0) {
            ++reads.calls;
            reads.bytes += std::stoull(result);
        }
    }
    return reads;
}

}  // namespace

CommandRun RunCommand(const std::vector<std::string>& command, const std::filesystem::path& output)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
        Exec(command, output);
    CommandRun run;
    int status = 0;
    rusage usage{};
    // A failed fork or wait leaves every field at its default: not succeeded, zero time and zero
    // memory.
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return run;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.seconds = took.count();
    run.peakKiB = usage.ru_maxrss;
    return run;
}

bool OnPath(const std::string& program)
{
    return RunCommand({"sh", "-c", "command -v " + program}).succeeded;
}

std::optional<TracedReads> TraceFileReads(const std::vector<std::string>& command, const std::filesystem::path& file,
                                          const std::filesystem::path& log)
{
    if (!OnPath("strace"))
        return std::nullopt;
    std::vector<std::string> traced{"strace", "-qq", "-o", log.string(), "-e", "trace=openat,close,read,pread64"};
    traced.insert(traced.end(), command.begin(), command.end());
    if (!RunCommand(traced).succeeded)
        return std::nullopt;
    std::ifstream trace(log);
    return CountReads(trace, file.string());
}

}  // namespace lumetrak::bench
