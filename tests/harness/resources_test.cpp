// What the editor and Windows read from the plug-in file's resources: the string table, the version
// resource, the manifest, and the settings dialog's template parsed byte by byte. (The export
// directory is checked without Wine, by check_plugin_module.sh.)
#include "HostTest.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <optional>

namespace host {
namespace {

class ModuleResources : public HostTest {
protected:
    // The raw bytes of one resource of the plug-in.
    std::vector<uint8_t> Resource(const wchar_t* type, const wchar_t* name) const
    {
        // FindResourceW takes the name before the type, the reverse of this method's parameters. A
        // missing resource, or one that cannot be locked, comes back as an empty vector, which
        // callers test with empty().
        HRSRC found = FindResourceW(module, name, type);
        if (!found)
            return {};
        // LockResource points into the loaded module's image, and the vector constructor copies
        // the bytes, so the result stays valid independently of that image.
        const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        return bytes ? std::vector<uint8_t>(bytes, bytes + SizeofResource(module, found)) : std::vector<uint8_t>{};
    }
};

// --- String table

struct StringCase {
    // The string-table id that LoadStringW is asked for.
    UINT id;
    std::wstring text;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const StringCase& c, std::ostream* os) { *os << c.id; }
};

class PlugInStrings : public ModuleResources, public testing::WithParamInterface<StringCase> {};

TEST_P(PlugInStrings, LoadFromThePlugInModule)
{
    const wchar_t* text = nullptr;
    // With a buffer length of 0, LoadStringW stores a read-only pointer to the string inside the
    // resource and returns its length. That string is not null-terminated, so the next line builds
    // the wstring from pointer and length.
    const int length = LoadStringW(module, GetParam().id, reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_GT(length, 0);
    // Both sides are turned into UTF-8 so that a failure prints readable text.
    EXPECT_EQ(Utf8(std::wstring(text, length).c_str()), Utf8(GetParam().text.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Ids, PlugInStrings,
                         testing::Values(StringCase{13001, L"Lumetrak in ORVEN"}, StringCase{13002, L"\\"},
                                         StringCase{13003, L"VideoFilter Lumetrak Plug-in"},
                                         StringCase{13004, L"ulKoppa"}),
                         [](const testing::TestParamInfo<StringCase>& info) {
                             // Gives each case a test name from its id, for example String13001.
                             return "String" + std::to_string(info.param.id);
                         });

// --- Version resource

std::vector<uint8_t> VersionInfo()
{
    DWORD ignored = 0;
    // The second argument is an out value this API requires; its content is not used.
    const DWORD size = GetFileVersionInfoSizeW(PlugInPath().c_str(), &ignored);
    std::vector<uint8_t> info(size);
    // Size 0 means the file has no readable version resource. Either that or a failed read leaves
    // the vector empty, which callers treat as the failure signal.
    if (size == 0 || !GetFileVersionInfoW(PlugInPath().c_str(), 0, size, info.data()))
        info.clear();
    return info;
}

// Finds the first language/code-page pair in the version data and reads the named string under
// that pair's StringFileInfo block. It returns nullopt when either lookup fails.
std::optional<std::wstring> VersionText(std::vector<uint8_t>& info, const std::wstring& key)
{
    // Mirrors one entry of the Translation value: a language word followed by a code-page word.
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT length = 0;
    // Only the first pair is used. length is in bytes and must cover at least one whole pair.
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof(Translation))
        return std::nullopt;
    wchar_t path[128];
    // For example, language 0x0409 and code page 0x04b0 give \StringFileInfo\040904b0\CompanyName;
    // %04x writes lower-case hex padded to four digits.
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage, key.c_str());
    wchar_t* text = nullptr;
    if (!VerQueryValueW(info.data(), path, reinterpret_cast<void**>(&text), &length))
        return std::nullopt;
    // text points into info, so the string is copied before info can go out of scope in the
    // caller.
    return std::wstring(text);
}

TEST_F(ModuleResources, VersionIs1040)
{
    std::vector<uint8_t> info = VersionInfo();
    ASSERT_FALSE(info.empty());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path "\\" yields the fixed-size VS_FIXEDFILEINFO block.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    // Each DWORD holds two 16-bit parts, high then low. MS 0x00010000 is 1.0, and LS 0x00040000 is
    // 4.0, so the version reads 1.0.4.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00040000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00040000u);
}

struct VersionTextCase {
    const wchar_t* key;
    std::wstring text;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const VersionTextCase& c, std::ostream* os) { *os << Utf8(c.key); }
};

class VersionTexts : public ModuleResources, public testing::WithParamInterface<VersionTextCase> {};

TEST_P(VersionTexts, NameThePlugIn)
{
    std::vector<uint8_t> info = VersionInfo();
    ASSERT_FALSE(info.empty());
    const std::optional<std::wstring> text = VersionText(info, GetParam().key);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Utf8(text->c_str()), Utf8(GetParam().text.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Keys, VersionTexts,
                         testing::Values(VersionTextCase{L"CompanyName", L"ulKoppa"},
                                         VersionTextCase{L"InternalName", L"Lumetrak"},
                                         VersionTextCase{L"OriginalFilename", L"Lumetrak.tpi"},
                                         VersionTextCase{L"ProductName", L"ORVEN_Lumetrak"}),
                         [](const testing::TestParamInfo<VersionTextCase>& info) { return Utf8(info.param.key); });

// --- Manifest

BOOL CALLBACK FirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found)
{
    *reinterpret_cast<LPWSTR*>(found) = name;
    // Returning FALSE stops the enumeration after the first name, so only the first manifest is
    // examined. EnumResourceNamesW then reports failure, which the test ignores and judges by name
    // instead.
    return FALSE;
}

TEST_F(ModuleResources, ManifestAsksForTheCallersRightsAndIsDpiAware)
{
    LPWSTR name = nullptr;
    EnumResourceNamesW(module, RT_MANIFEST, FirstName, reinterpret_cast<LONG_PTR>(&name));
    ASSERT_NE(name, nullptr) << "no manifest";
    // An integer id carries its value in the pointer itself, so it remains usable after the
    // enumeration has returned.
    ASSERT_TRUE(IS_INTRESOURCE(name));
    const std::vector<uint8_t> bytes = Resource(RT_MANIFEST, name);
    // The manifest is searched as plain bytes for substrings; it is not parsed as XML.
    const std::string manifest(bytes.begin(), bytes.end());
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("dpiAware"), std::string::npos) << manifest;
}

// --- Dialog template 13000

struct DialogItem {
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;
    std::wstring className;
    std::wstring text;
};

// extended records which layout was read. menu and className hold whatever Name returned, which is
// empty when the template gives none.
struct DialogTemplate {
    bool extended = false;
    uint32_t style = 0;
    int16_t cx = 0, cy = 0;
    std::wstring menu, className, caption;
    uint16_t pointSize = 0;
    std::wstring font;
    std::vector<DialogItem> items;
};

// Reads DLGTEMPLATE and DLGTEMPLATEEX layouts: little-endian words, UTF-16 texts, names that are
// either a text or 0xFFFF and an ordinal, items aligned on 4 bytes.
class TemplateReader {
public:
    // Only a reference is kept, so the byte vector must outlive the reader.
    explicit TemplateReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    // Once any read runs past the end, ok_ stays false for the rest of the parse.
    bool Ok() const { return ok_; }

    uint16_t Word()
    {
        // An overrun returns 0 without advancing, so every later read also fails and the loops
        // below end.
        if (at_ + 2 > bytes_.size()) {
            ok_ = false;
            return 0;
        }
        // Little-endian: the bytes 0x34 0x12 give 0x1234.
        const uint16_t value = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }

    uint32_t Dword()
    {
        // The low word is read in its own statement. Two Word() calls in one expression would
        // leave their order unspecified.
        const uint32_t low = Word();
        return low | static_cast<uint32_t>(Word()) << 16;
    }

    int16_t Short() { return static_cast<int16_t>(Word()); }

    std::wstring Text()
    {
        std::wstring text;
        // The loop ends at the terminating 0 or at an overrun, because the overrun's 0 also clears
        // ok_.
        for (uint16_t c = Word(); ok_ && c != 0; c = Word())
            text += static_cast<wchar_t>(c);
        return text;
    }

    // A text, or an ordinal written as "#n" (predefined control classes by their names).
    std::wstring Name()
    {
        // The marker is checked by peeking at the bytes, so a text name is still read from the
        // same position.
        if (at_ + 2 <= bytes_.size() && bytes_[at_] == 0xFF && bytes_[at_ + 1] == 0xFF) {
            Word();
            return OrdinalName(Word());
        }
        return Text();
    }

    // Skip does not check bounds; the next Word() detects any overrun it causes.
    void Skip(size_t count) { at_ += count; }

    // Rounds up to a multiple of 4, for example 13 to 16, while 16 stays 16. Offsets count from
    // the start of the resource.
    void AlignDword() { at_ = (at_ + 3) & ~size_t{3}; }

private:
    static std::wstring OrdinalName(uint16_t ordinal)
    {
        static const wchar_t* const kClasses[] = {L"button", L"edit", L"static", L"listbox", L"scrollbar", L"combobox"};
        // Ordinals 0x80 to 0x85 map to the table, for example 0x82 to "static". Any other ordinal,
        // such as 0x90, becomes "#144".
        if (ordinal >= 0x80 && ordinal < 0x80 + std::size(kClasses))
            return kClasses[ordinal - 0x80];
        return L"#" + std::to_wstring(ordinal);
    }

    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

DialogItem ReadItem(TemplateReader& reader, bool extended)
{
    // Every item starts on a 4-byte boundary after the header or after the previous item's
    // creation data.
    reader.AlignDword();
    DialogItem item;
    // The extended layout puts the help id and extended style before the style; the classic layout
    // puts style first.
    if (extended) {
        reader.Dword();  // help id
        reader.Dword();  // extended style
        item.style = reader.Dword();
    } else {
        item.style = reader.Dword();
        reader.Dword();  // extended style
    }
    item.x = reader.Short();
    item.y = reader.Short();
    item.cx = reader.Short();
    item.cy = reader.Short();
    // Item ids are 32 bits in the extended layout and 16 bits in the classic one.
    item.id = extended ? reader.Dword() : reader.Word();
    item.className = reader.Name();
    item.text = reader.Name();
    // A word gives the byte count of the creation data that follows, and it is 0 when there is
    // none.
    reader.Skip(reader.Word());  // creation data
    return item;
}

std::optional<DialogTemplate> ParseTemplate(const std::vector<uint8_t>& bytes)
{
    TemplateReader reader(bytes);
    DialogTemplate dialog;
    const uint16_t version = reader.Word();
    const uint16_t signature = reader.Word();
    // An extended template opens with version 1 and signature 0xFFFF. Otherwise those two words
    // are the low and high halves of a classic template's style, reassembled below.
    dialog.extended = version == 1 && signature == 0xFFFF;
    if (dialog.extended) {
        reader.Dword();  // help id
        reader.Dword();  // extended style
        dialog.style = reader.Dword();
    } else {
        dialog.style = version | static_cast<uint32_t>(signature) << 16;
        reader.Dword();  // extended style
    }
    // The item count decides how many ReadItem calls follow.
    const uint16_t count = reader.Word();
    reader.Short();  // x
    reader.Short();  // y
    dialog.cx = reader.Short();
    dialog.cy = reader.Short();
    dialog.menu = reader.Name();
    dialog.className = reader.Name();
    dialog.caption = reader.Text();
    // The point size and face name exist only when the style carries one of these font flags.
    if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
        dialog.pointSize = reader.Word();
        if (dialog.extended)
            reader.Skip(4);  // weight, italic, character set
        dialog.font = reader.Text();
    }
    for (uint16_t i = 0; i < count && reader.Ok(); ++i)
        dialog.items.push_back(ReadItem(reader, dialog.extended));
    // Any overrun, even one inside the last item, rejects the whole template.
    if (!reader.Ok())
        return std::nullopt;
    return dialog;
}

std::wstring Lower(std::wstring text)
{
    // Class names may be stored in any case. Lower-casing lets them match the lower-case names in
    // kControls.
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

class SettingsTemplate : public ModuleResources {
protected:
    void SetUp() override
    {
        // The base setup has to run first, because Resource reads the module it provides.
        ModuleResources::SetUp();
        const std::vector<uint8_t> bytes = Resource(RT_DIALOG, MAKEINTRESOURCEW(13000));
        // A failed ASSERT in SetUp skips the test body, so the tests may dereference parsed
        // without checking it.
        ASSERT_FALSE(bytes.empty()) << "no dialog 13000";
        parsed = ParseTemplate(bytes);
        ASSERT_TRUE(parsed.has_value()) << "dialog 13000 ends before its last control";
    }

    std::optional<DialogTemplate> parsed;
};

TEST_F(SettingsTemplate, HiddenCaptionedPopupInTahoma8)
{
    // The raw number and the symbolic flags are both checked, so a failure shows both forms.
    EXPECT_EQ(parsed->style, 0x80C80040u);
    EXPECT_EQ(parsed->style, static_cast<uint32_t>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT));
    EXPECT_EQ(parsed->cx, 219);
    EXPECT_EQ(parsed->cy, 153);
    EXPECT_EQ(parsed->menu, L"");
    EXPECT_EQ(parsed->className, L"");
    EXPECT_EQ(Utf8(parsed->caption.c_str()), "Lumetrak in ORVEN V1.0.4");
    EXPECT_EQ(parsed->pointSize, 8);
    EXPECT_EQ(Utf8(parsed->font.c_str()), "Tahoma");
    // Twelve items, one for each entry in kControls.
    EXPECT_EQ(parsed->items.size(), 12u);
}

struct ControlCase {
    size_t tabPosition;
    uint32_t id;
    std::wstring className;
    std::wstring text;
    int16_t x, y, cx, cy;
    uint32_t style;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.id; }
};

class SettingsTemplateControl : public SettingsTemplate, public testing::WithParamInterface<ControlCase> {};

// WS_CHILD together with WS_VISIBLE. The OK entry spells out WS_CHILD alone because that button is
// hidden.
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;

// In tab order; the one without WS_VISIBLE is the hidden OK button. The lines that show the file's
// texts or its path take "&" as a character; the path keeps its file name and tells its tip; the
// GPS box is for reading only.
const ControlCase kControls[] = {
    {0, IDOK, L"button", L"OK", 7, 132, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CHILD},
    {1, IDCANCEL, L"button", L"Cancel", 162, 132, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | kChild},
    {2, 13002, L"static", L"Sorry, cound not get filename of clip", 7, 7, 205, 8,
     SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_PATHELLIPSIS | SS_NOTIFY | WS_GROUP | kChild},
    {3, 13007, L"static", L"&Clip Length", 7, 22, 52, 9, SS_LEFT | WS_GROUP | kChild},
    {4, 13008, L"static", L"&Offset", 73, 21, 55, 9, SS_LEFT | WS_GROUP | kChild},
    {5, 13009, L"static", L"&Date + Timestamp", 7, 36, 188, 9, SS_LEFT | SS_NOPREFIX | WS_GROUP | kChild},
    {6, 13010, L"static", L"&Settings", 7, 49, 188, 10, SS_LEFT | SS_NOPREFIX | WS_GROUP | kChild},
    {7, 13011, L"static", L"&Exposure Data ", 7, 61, 188, 10, SS_LEFT | SS_NOPREFIX | WS_GROUP | kChild},
    {8, 13012, L"static", L"Cam. Name", 7, 74, 188, 8, SS_LEFT | SS_NOPREFIX | WS_GROUP | kChild},
    {9, 13003, L"edit", L"", 7, 86, 205, 12,
     ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP | kChild},
    {10, 13004, L"msctls_trackbar32", L"", 7, 101, 205, 12,
     TBS_BOTH | TBS_NOTICKS | TBS_TOOLTIPS | WS_TABSTOP | kChild},
    {11, 13005, L"button", L"With bitrate", 7, 116, 54, 10, BS_AUTOCHECKBOX | WS_TABSTOP | kChild},
};

TEST_P(SettingsTemplateControl, InTabOrderAsDesigned)
{
    const ControlCase& c = GetParam();
    // Guards the index before it is used, so a template with fewer items fails here rather than
    // reading past the vector.
    ASSERT_LT(c.tabPosition, parsed->items.size());
    const DialogItem& item = parsed->items[c.tabPosition];
    EXPECT_EQ(item.id, c.id);
    EXPECT_EQ(Utf8(Lower(item.className).c_str()), Utf8(c.className.c_str()));
    EXPECT_EQ(Utf8(item.text.c_str()), Utf8(c.text.c_str()));
    // The four coordinates are compared as one vector, so a single failure message shows them all.
    EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}), (std::vector<int>{c.x, c.y, c.cx, c.cy}));
    EXPECT_EQ(item.style, c.style) << std::hex << "0x" << item.style << " instead of 0x" << c.style;
}

INSTANTIATE_TEST_SUITE_P(Controls, SettingsTemplateControl, testing::ValuesIn(kControls),
                         [](const testing::TestParamInfo<ControlCase>& info) {
                             // Names each case by control id, for example Control13004.
                             return "Control" + std::to_string(info.param.id);
                         });

}  // namespace
}  // namespace host
