/*
 * Runs the command-line tool as a child process and turns its last JSON line into the lines the
 * dialog should show. RunTool builds the command line from the request and gives the child the
 * write ends of two pipes. It waits with a time limit, drains both pipes and, only on exit code 0,
 * hands the output to ReadAnswer. ParseFlatJson reads one object with a small cursor: strings are
 * unescaped to UTF-8, bare values are kept as text, and a nested object is kept as its own JSON
 * text.
 */
#include "ToolLines.h"

#include "HostTest.h"

#include <windows.h>

#include <cstdint>

namespace host {
namespace {

// Safety net only: the tool answers in well under a second.
constexpr DWORD kToolTimeoutMs = 60000;
// The requested buffer size of each pipe, 64 KiB.
constexpr DWORD kPipeBytes = 1 << 16;

// Encodes one code point in 1 to 4 bytes; 0xE9 gives 0xC3 0xA9, since 0xE9 >> 6 is 3 and 0xE9 &
// 0x3F is 0x29.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Walks the text by index and holds only a reference, so the string must outlive the cursor, as it
// does in ParseFlatJson.
class JsonCursor {
public:
    explicit JsonCursor(const std::string& text) : text_(text) {}

    // Skips spaces and line ends first, so callers never handle whitespace themselves.
    bool Take(char expected)
    {
        SkipBlanks();
        if (at_ >= text_.size() || text_[at_] != expected)
            return false;
        ++at_;
        return true;
    }

    bool AtEnd()
    {
        SkipBlanks();
        return at_ == text_.size();
    }

    bool Peek(char expected)
    {
        SkipBlanks();
        return at_ < text_.size() && text_[at_] == expected;
    }

    std::optional<std::string> String()
    {
        if (!Take('"'))
            return std::nullopt;
        std::string value;
        // Bytes other than a backslash are copied unchanged, so UTF-8 already in the text passes
        // through.
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] != '\\') {
                value.push_back(text_[at_++]);
                continue;
            }
            if (!Escape(value))
                return std::nullopt;
        }
        // An unterminated string fails here, because the loop stopped at the end of the text.
        if (!Take('"'))
            return std::nullopt;
        return value;
    }

    size_t Position() const { return at_; }
    // ParseObject uses this to keep a nested object's text, from its opening brace to just past
    // its closing one.
    std::string Between(size_t from, size_t to) const { return text_.substr(from, to - from); }

    // A number, true, false or null: the text up to the next separator.
    std::optional<std::string> Bare()
    {
        SkipBlanks();
        const size_t start = at_;
        // Stops at a comma, a closing brace or a space; an empty run, as at a stray colon, gives
        // nothing.
        while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '}' && text_[at_] != ' ')
            ++at_;
        if (at_ == start)
            return std::nullopt;
        return text_.substr(start, at_ - start);
    }

private:
    void SkipBlanks()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    std::optional<uint32_t> Hex4()
    {
        if (at_ + 4 > text_.size())
            return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return std::nullopt;
            // "00e9" gives 0xE9, each new digit shifting the earlier ones four bits up.
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        return value;
    }

    bool Escape(std::string& value)
    {
        ++at_;  // the backslash
        if (at_ >= text_.size())
            return false;
        // Only the escapes JSON defines are accepted; any other escape fails the whole string.
        const char c = text_[at_++];
        switch (c) {
        case '"': case '\\': case '/': value.push_back(c); return true;
        case 'b': value.push_back('\b'); return true;
        case 'f': value.push_back('\f'); return true;
        case 'n': value.push_back('\n'); return true;
        case 'r': value.push_back('\r'); return true;
        case 't': value.push_back('\t'); return true;
        case 'u': return Unicode(value);
        default: return false;
        }
    }

    bool Unicode(std::string& value)
    {
        std::optional<uint32_t> unit = Hex4();
        if (!unit)
            return false;
        uint32_t c = *unit;
        // A surrogate pair is written as two escapes.
        if (c >= 0xD800 && c <= 0xDBFF && text_.compare(at_, 2, "\\u") == 0) {
            at_ += 2;
            const std::optional<uint32_t> low = Hex4();
            if (!low)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (*low - 0xDC00);
        }
        AppendUtf8(value, c);
        return true;
    }

    const std::string& text_;
    size_t at_ = 0;
};

// The quotes keep a path with spaces as one argument for the child.
std::wstring Quoted(const std::wstring& argument)
{
    return L"\"" + argument + L"\"";
}

std::wstring CommandLine(const std::wstring& clip, const ToolRequest& request)
{
    std::wstring line = Quoted(Paths().cli) + L" --json --rate " + request.rate;
    const int before = request.shownBefore.value_or(request.frame);
    // With shownBefore 10 and frame 40 the line gets --frames 10:40:30, a range whose single step
    // reaches frame 40; equal frames give --frame 40.
    if (before == request.frame) {
        line += L" --frame " + std::to_wstring(request.frame);
    } else {
        // From the earlier frame to this one in a single step.
        line += L" --frames " + std::to_wstring(before) + L":" + std::to_wstring(request.frame) + L":" +
                std::to_wstring(request.frame - before);
    }
    if (request.withBitrate)
        line += L" --bitrate";
    if (!request.frameSize.empty())
        line += L" --frame-size " + request.frameSize;
    return line + L" " + Quoted(clip);
}

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ~Pipe()
    {
        if (read)
            CloseHandle(read);
        if (write)
            CloseHandle(write);
    }
    bool Open()
    {
        // Both handles start inheritable so the child receives the write end; the read end is then
        // made uninheritable so only the harness holds it.
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        if (!CreatePipe(&read, &write, &inherited, kPipeBytes))
            return false;
        return SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0) != FALSE;
    }
    // Everything written, once the writer has gone.
    std::string Drain()
    {
        // Closing the harness's own write end lets ReadFile stop once the child's copies are gone,
        // instead of blocking.
        CloseHandle(write);
        write = nullptr;
        std::string text;
        char block[4096];
        DWORD got = 0;
        while (ReadFile(read, block, sizeof block, &got, nullptr) && got > 0)
            text.append(block, got);
        return text;
    }
};

// The output's last JSON line, that of the frame asked for, as the dialog's lines.
void ReadAnswer(const std::string& output, ToolAnswer& answer)
{
    std::string last = output;
    while (!last.empty() && last.back() == '\n')
        last.pop_back();
    // With no newline left, find_last_of gives npos and npos + 1 wraps to 0, so the whole text is
    // kept; a trailing \r is skipped by the cursor.
    last.erase(0, last.find_last_of('\n') + 1);
    const std::optional<JsonMembers> members = ParseFlatJson(last);
    if (!members) {
        answer.errors += "not a JSON object: " + output;
        return;
    }
    auto text = [&members](const char* key) {
        const auto found = members->find(key);
        // A missing or null member becomes an empty line.
        return found != members->end() && found->second ? *found->second : std::string();
    };
    ShownLines lines{text("date"), text("settings"), text("exposure"), text("camera"), std::nullopt};
    // gps keeps the difference between cases: absent or null stays nothing, and a nested object
    // stays its JSON text.
    if (const auto gps = members->find("gps"); gps != members->end())
        lines.gps = gps->second;
    answer.lines = lines;
}

}  // namespace

namespace {

// The members of the object at the cursor; an object within it is kept as its text.
std::optional<JsonMembers> ParseObject(JsonCursor& cursor)
{
    JsonMembers members;
    if (!cursor.Take('{'))
        return std::nullopt;
    bool first = true;
    // The first check for '}' accepts an empty object; after that, every member must be preceded
    // by a comma.
    while (!cursor.Take('}')) {
        if (!first && !cursor.Take(','))
            return std::nullopt;
        first = false;
        const std::optional<std::string> key = cursor.String();
        if (!key || !cursor.Take(':'))
            return std::nullopt;
        if (cursor.Peek('{')) {
            const size_t start = cursor.Position();
            if (!ParseObject(cursor))
                return std::nullopt;
            // A repeated key keeps its last value, because the map entry is overwritten.
            members[*key] = cursor.Between(start, cursor.Position());
            continue;
        }
        const bool quoted = cursor.Peek('"');
        const std::optional<std::string> value = quoted ? cursor.String() : cursor.Bare();
        if (!value)
            return std::nullopt;
        // Only an unquoted null becomes an absent value; the string "null" stays text.
        members[*key] = !quoted && *value == "null" ? std::nullopt : value;
    }
    return members;
}

}  // namespace

std::optional<JsonMembers> ParseFlatJson(const std::string& text)
{
    JsonCursor cursor(text);
    std::optional<JsonMembers> members = ParseObject(cursor);
    // Any text after the object, other than spaces and line ends, rejects the whole line.
    if (!members || !cursor.AtEnd())
        return std::nullopt;
    return members;
}

bool ToolGiven()
{
    // Checks only that something exists at the path.
    return !Paths().cli.empty() && GetFileAttributesW(Paths().cli.c_str()) != INVALID_FILE_ATTRIBUTES;
}

ToolAnswer RunTool(const std::wstring& clip, const ToolRequest& request)
{
    ToolAnswer answer;
    Pipe out;
    Pipe errors;
    // If either pipe fails, the answer keeps exitCode -1 and no lines.
    if (!out.Open() || !errors.Open()) {
        answer.errors = "no pipe for lumetrak.exe";
        return answer;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out.write;
    startup.hStdError = errors.write;
    PROCESS_INFORMATION process{};
    std::wstring line = CommandLine(clip, request);
    // With no application name, the quoted first token of line names the program; CreateProcessW
    // may write into line, which is why it is a modifiable copy.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process)) {
        answer.errors = "lumetrak.exe did not start, error " + std::to_string(GetLastError());
        return answer;
    }
    CloseHandle(process.hThread);
    // After the timeout the process is terminated and exitCode is reported as -1, whatever
    // GetExitCodeProcess gives.
    const bool ended = WaitForSingleObject(process.hProcess, kToolTimeoutMs) == WAIT_OBJECT_0;
    DWORD exitCode = 0;
    if (!ended)
        TerminateProcess(process.hProcess, 1);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    answer.exitCode = ended ? static_cast<int>(exitCode) : -1;
    // Both pipes are read only after the child has ended.
    const std::string output = out.Drain();
    answer.errors = errors.Drain();
    if (answer.exitCode == 0)
        ReadAnswer(output, answer);
    return answer;
}

}  // namespace host
