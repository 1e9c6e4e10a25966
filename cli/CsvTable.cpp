#include "cli/CsvTable.h"

#include <vector>

#include "cli/Utf8.h"
#include "present/ControlCharacters.h"

namespace lumetrak::cli {

namespace {

// A cell's text: a line break or a tab of a text from the file stays as it is, inside quotes;
// any other control character is escaped as JSON writes it, so that no cell drives a terminal.
std::string CellText(std::wstring_view value)
{
    std::wstring shown;
    for (const wchar_t c : value) {
        if (c == L'\n' || c == L'\r' || c == L'\t')
            shown.push_back(c);
        else
            shown += EscapeControlCharacters(std::wstring_view(&c, 1));
    }
    return ToUtf8(shown);
}

// Quoted where a separator, a quote or a line break would otherwise end the cell; a quote
// inside doubled.
std::string Cell(const std::optional<std::wstring>& value)
{
    if (!value)
        return {};
    const std::string text = CellText(*value);
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        quoted.push_back(c);
        if (c == '"')
            quoted.push_back('"');
    }
    return quoted + "\"";
}

std::string Row(const std::vector<RecordField>& fields, std::string (*cell)(const RecordField&))
{
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            row += ',';
        row += cell(fields[i]);
    }
    return row + "\r\n";
}

std::vector<RecordField> Fields(const std::string& file, const ShownFrame& shown, bool withTime)
{
    std::vector<RecordField> fields = LineFields(file, shown, withTime);
    const std::vector<RecordField> values = ValueFields(shown.values);
    fields.insert(fields.end(), values.begin(), values.end());
    return fields;
}

}  // namespace

std::string CsvHeader(bool withTime)
{
    return Row(Fields({}, ShownFrame{}, withTime), [](const RecordField& field) { return std::string(field.key); });
}

std::string CsvRow(const std::string& file, const ShownFrame& shown, bool withTime)
{
    return Row(Fields(file, shown, withTime), [](const RecordField& field) { return Cell(field.value); });
}

}  // namespace lumetrak::cli
