/*
 * Expands the command's file and folder arguments into a list of inputs, each with a path, a shown
 * name and its path below its folder. A folder argument is read by FolderWalk, which appends to
 * the shared InputList as it goes and reports unreadable folders through the Report callback.
 * ListInputs then marks the list incomplete when a folder failed or gave nothing.
 */
#include "cli/InputFiles.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

#include "cli/Utf8.h"

namespace lumetrak::cli {

namespace {

namespace fs = std::filesystem;

// These are compared after ASCII lower-casing, so ".MTS" matches, and JPEG stills count alongside
// clips.
constexpr std::array<std::string_view, 9> kClipExtensions{".m2ts", ".mts", ".ts", ".mp4", ".mov", ".m4v", ".mkv", ".jpg", ".jpeg"};

std::string Utf8Name(const fs::path& path)
{
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

bool IsClipName(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    // The extension runs from the last dot, so "a.b.MTS" gives ".mts".
    std::string extension(name.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return std::find(kClipExtensions.begin(), kClipExtensions.end(), extension) != kClipExtensions.end();
}

std::string Joined(const std::string& folder, const std::string& name)
{
    // No "/" is added after a separator that is already there: "clips/" and "clips" both give
    // "clips/a.mts".
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder + name;
    return folder + "/" + name;
}

class FolderWalk {
public:
    FolderWalk(bool recursive, InputList& list, const Report& report) : recursive_(recursive), list_(list), report_(report) {}

    // The clips below one folder argument; false when it could not be read.
    bool Walk(const fs::path& folder, const std::string& name, const std::string& below);

private:
    bool recursive_;
    InputList& list_;
    const Report& report_;
};

bool FolderWalk::Walk(const fs::path& folder, const std::string& name, const std::string& below)
{
    std::error_code error;
    std::vector<std::pair<std::string, fs::directory_entry>> entries;
    // All entries are gathered before any is used so that they can be sorted; an error while
    // reading drops the whole folder.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.emplace_back(Utf8Name(it->path()), *it);
    if (error) {
        report_(name, "cannot read the folder");
        return false;
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    bool readable = true;
    for (const auto& [entryName, entry] : entries) {
        // Hidden names are skipped before the extension check, so a file named just ".mts" is
        // never listed.
        if (entryName.front() == '.')
            continue;
        std::error_code ignored;
        const std::string shown = Joined(name, entryName);
        const std::string entryBelow = below.empty() ? entryName : below + "/" + entryName;
        if (entry.is_directory(ignored)) {
            // Walk is called before the && so that later sub-folders are still read after one
            // fails. Not following links to folders keeps a link back up the tree from looping.
            if (recursive_ && !entry.is_symlink(ignored))
                readable = Walk(entry.path(), shown, entryBelow) && readable;
        } else if (IsClipName(entryName)) {
            list_.files.push_back({entry.path(), shown, entryBelow});
        }
    }
    return readable;
}

}  // namespace

InputList ListInputs(const std::vector<std::string>& arguments, bool recursive, const Report& report)
{
    InputList list;
    FolderWalk walk(recursive, list, report);
    for (const std::string& argument : arguments) {
        const fs::path path = PathFromUtf8(argument);
        std::error_code ignored;
        // An argument that is not a folder, or whose kind cannot be read, is listed as given,
        // whatever its extension.
        if (!fs::is_directory(path, ignored)) {
            list.files.push_back({path, argument, Utf8Name(path)});
            continue;
        }
        list.anyFolder = true;
        const std::size_t before = list.files.size();
        // An unreadable folder has already been reported inside Walk; only a readable folder that
        // added nothing gets the report here.
        if (!walk.Walk(path, argument, "")) {
            list.complete = false;
        } else if (list.files.size() == before) {
            report(argument, recursive ? "no clip or still in the folder or its sub-folders"
                                       : "no clip or still in the folder (-r reads its sub-folders too)");
            list.complete = false;
        }
    }
    return list;
}

}  // namespace lumetrak::cli
