#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumetrak::cli {

struct InputFile {
    std::filesystem::path path;
    // As shown and written to JSON: the argument, or for a file found in a folder the folder's
    // argument and the names below it, joined with "/" on every system. UTF-8.
    std::string name;
    // The file's path below the folder it was found in ("/" between names), or for a file named
    // on the command line its own file name: where its subtitles go in an output folder.
    std::string belowFolder;
};

struct InputList {
    std::vector<InputFile> files;
    bool anyFolder = false;
    // False when a folder could not be read or held no clip or still (said through the report).
    bool complete = true;
};

using Report = std::function<void(const std::string& name, const std::string& message)>;

// The files named, and in each folder named its clips and stills (by their name's extension,
// hidden ones left out) in name order; with recursive, those of its sub-folders as well, each
// sub-folder at its name's place. Links to folders are not followed into.
InputList ListInputs(const std::vector<std::string>& arguments, bool recursive, const Report& report);

}  // namespace lumetrak::cli
