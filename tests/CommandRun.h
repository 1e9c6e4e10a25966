#pragma once

// Runs the lumetrak command as a separate program, as a user does, and reads what it printed:
// helpers shared by the command's tests.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/ScratchFolder.h"

namespace lumetrak::command_run {

namespace fs = std::filesystem;

using fixtures::ScratchFolder;

// The whole file in one go: byte by byte, a clip of megabytes takes seconds under the sanitizers.
inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// One word for the shell, whatever characters it holds.
inline std::string ShellWord(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct ToolRun {
    int status = -1;  // exit status; -1 when the tool did not end by exiting
    std::string out;
    std::string err;
};

inline void PrintTo(const ToolRun& run, std::ostream* os)
{
    *os << "status " << run.status << "\n--- stdout\n" << run.out << "--- stderr\n" << run.err;
}

// Runs a shell command with nothing on its standard input, and reads what it wrote.
inline ToolRun RunShellCommand(const std::string& command)
{
    const ScratchFolder streams;
    const int result = std::system((command + " </dev/null >" + ShellWord((streams / "out").string()) + " 2>" +
                                    ShellWord((streams / "err").string()))
                                       .c_str());
    ToolRun run;
    run.status = result != -1 && WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    run.out = ReadText(streams / "out");
    run.err = ReadText(streams / "err");
    return run;
}

// Runs lumetrak with the arguments, from the working folder when one is given.
inline ToolRun RunLumetrak(const std::vector<std::string>& arguments, const fs::path& workingFolder = {})
{
    std::string command;
    if (!workingFolder.empty())
        command = "cd " + ShellWord(workingFolder.string()) + " && ";
    command += ShellWord(LUMETRAK_CLI);
    for (const std::string& argument : arguments)
        command += " " + ShellWord(argument);
    return RunShellCommand(command);
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The frames' blocks of the plain output, which a blank line separates.
inline std::vector<std::vector<std::string>> Blocks(const std::string& text)
{
    std::vector<std::vector<std::string>> blocks(1);
    for (const std::string& line : Lines(text)) {
        if (line.empty())
            blocks.emplace_back();
        else
            blocks.back().push_back(line);
    }
    return blocks;
}

inline std::vector<std::string> Labels(const std::vector<std::string>& block)
{
    std::vector<std::string> labels;
    for (const std::string& line : block)
        labels.push_back(line.substr(0, line.find(':') + 1));
    return labels;
}

inline bool IsOneLine(const std::string& text)
{
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

}  // namespace lumetrak::command_run
