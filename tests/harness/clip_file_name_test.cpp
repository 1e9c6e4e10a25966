// How the dialog learns which file the clip comes from: the editor's "Information" palette lists
// it in the second column of its list's first row. What the dialog takes, and what it shows when
// the palette, the list or the name is missing.
#include "ClipDialogTest.h"

namespace host {
namespace {

constexpr char kNoFileName[] = "Sorry, cound not get filename of clip";
constexpr char kClipLengthTemplate[] = "&Clip Length";
constexpr char kTenSeconds[] = "00:00:10;00";

enum class Listed { Clip, ClipWithWideName, Nothing };
enum class Found { Name, NoName, EmptyName };

struct FileNameCase {
    const char* name;
    std::optional<std::wstring> caption;
    std::wstring listName;
    Listed listed;
    bool fromPanel;  // the editor opens the settings from a panel of its main window
    Found found;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const FileNameCase& c, std::ostream* os) { *os << c.name; }
};

std::wstring ListedPath(Listed listed)
{
    switch (listed) {
    case Listed::Clip:
        return CamcorderStream();
    case Listed::ClipWithWideName:
        return CamcorderStreamWithWideName();
    case Listed::Nothing:
        break;
    }
    return {};
}

class ClipFileName : public ClipDialogTest, public testing::WithParamInterface<FileNameCase> {};

TEST_P(ClipFileName, ShowsTheListedPathOrKeepsTheTemplate)
{
    const FileNameCase& c = GetParam();
    const std::wstring path = ListedPath(c.listed);

    HWND dialog = OpenSettings({c.caption, c.listName, path}, c.fromPanel ? hostChild : nullptr);
    ASSERT_NE(dialog, nullptr);

    switch (c.found) {
    case Found::Name:
        EXPECT_EQ(ControlText(dialog, kFileNameLabel), Utf8(path.c_str()));
        // The clip was read on: 250 frames at 25 frames/s.
        EXPECT_EQ(ControlText(dialog, kClipLengthLabel), kTenSeconds);
        return;
    case Found::NoName:
        EXPECT_EQ(ControlText(dialog, kFileNameLabel), kNoFileName);
        break;
    case Found::EmptyName:
        EXPECT_EQ(ControlText(dialog, kFileNameLabel), "");
        break;
    }
    // Without a name nothing is read: the template's texts stay and the controls stay usable.
    EXPECT_EQ(ControlText(dialog, kClipLengthLabel), kClipLengthTemplate);
    EXPECT_TRUE(ControlEnabled(dialog, kFrameSlider));
    EXPECT_TRUE(ControlEnabled(dialog, kBitrateBox));
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, ClipFileName,
    testing::Values(
        FileNameCase{"ExactCaption", L"Information", L"LIST1", Listed::Clip, false, Found::Name},
        FileNameCase{"CaptionWithMoreText", L"Information (clip)", L"LIST1", Listed::Clip, false, Found::Name},
        FileNameCase{"CaptionInOtherLetterCase", L"information", L"LIST1", Listed::Clip, false, Found::NoName},
        FileNameCase{"NoPalette", std::nullopt, L"LIST1", Listed::Clip, false, Found::NoName},
        FileNameCase{"ListWithoutName", L"Information", L"", Listed::Clip, false, Found::NoName},
        FileNameCase{"ListOfLongerName", L"Information", L"LIST10", Listed::Clip, false, Found::NoName},
        FileNameCase{"EmptyRow", L"Information", L"LIST1", Listed::Nothing, false, Found::EmptyName},
        FileNameCase{"PathWithWideCharacters", L"Information", L"LIST1", Listed::ClipWithWideName, false, Found::Name},
        FileNameCase{"OpenedFromPanel", L"Information", L"LIST1", Listed::Clip, true, Found::Name}),
    [](const testing::TestParamInfo<FileNameCase>& info) { return std::string(info.param.name); });

// Another editor window, with a palette of its own, owns a window that bears the dialog's
// caption. Looking the caption up among all top-level windows would find that one.
class ClipFileNameDecoy : public ClipDialogTest {};

TEST_F(ClipFileNameDecoy, ShowsThePathOfItsOwnEditor)
{
    HWND otherEditor = NewEditorWindow(L"ORVEN (second)");
    extraWindows.push_back(otherEditor);
    AddInformationPalette(otherEditor, {.clipPath = XavcClip()});
    HWND decoy = NewOwnedWindow(otherEditor, kSettingsCaption);
    ASSERT_NE(decoy, nullptr);
    extraWindows.push_back(decoy);

    HWND dialog = OpenClip(CamcorderStream());
    ASSERT_NE(dialog, nullptr);

    EXPECT_EQ(ControlText(dialog, kFileNameLabel), Utf8(CamcorderStream().c_str()));
    EXPECT_EQ(ControlText(dialog, kClipLengthLabel), kTenSeconds);
}

// A copied card's clip deep in folders, "&" in one of their names. The line holds the whole path
// (on screen shortened in its middle, the file name kept), its tip tells it in full, and the clip
// is read from there.
class LongClipPath : public ClipDialogTest {};

TEST_F(LongClipPath, IsReadInFullAndTheClipShown)
{
    if (!ToolGiven())
        GTEST_SKIP() << "the harness was not given lumetrak.exe";
    const std::wstring& path = CamcorderStreamOnLongPath();
    ASSERT_GT(path.size(), 300u);
    ASSERT_NE(path.find(L" & "), std::wstring::npos);
    host.Facts().firstFrame = 0;
    host.Facts().lastFrame = kBuiltFrames - 1;

    HWND dialog = OpenClip(path);

    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ControlText(dialog, kFileNameLabel), Utf8(path.c_str()));
    EXPECT_EQ(ToolTipText(dialog, kFileNameLabel), Utf8(path.c_str()));
    EXPECT_TRUE(ControlEnabled(dialog, kFrameSlider));
    EXPECT_EQ(LinesShown(dialog), ToolLinesFor(CamcorderStream(), {.frame = 0}));
}

}  // namespace
}  // namespace host
