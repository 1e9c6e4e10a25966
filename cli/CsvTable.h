#pragma once

#include <string>

#include "cli/FrameOutput.h"

namespace lumetrak::cli {

// A table for spreadsheets (RFC 4180, UTF-8): a header, then a row per frame with the fields of
// its JSON line and of its values, an empty cell where JSON has null. Rows end in CR LF.
std::string CsvHeader(bool withTime);
std::string CsvRow(const std::string& file, const ShownFrame& shown, bool withTime);

}  // namespace lumetrak::cli
