// The channel list over a sheet node of a project tree.
#include <gtest/gtest.h>

#include "app/grid/ChannelList.h"
#include "app/grid/GridCellCombo.h"
#include "app/grid/InPlaceList.h"
#include "app/grid/tests/GridTestSupport.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeDocument.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "platform/core/Text.h"

#include <QComboBox>

using namespace platform;

namespace {

// Document stub that counts the calls of SetModifiedFlag and lets a test set the renaming flag and
// the number of devices. The device pointers are null, so only their count carries information.
// With the usual two, sources 0 and 1 are devices and source 2 means the calculation channels.
class Doc : public CTreeDocument {
public:
    int modified = 0;
    int32_t follow = 0;
    size_t devices = 2;
    void SetModifiedFlag() override { ++modified; }
    std::vector<CDevice*> Devices() override { return std::vector<CDevice*>(devices, nullptr); }
    int32_t NamesFollowChannels() override { return follow; }
};

// Destroy deletes the object itself, so it must come from new, as Host creates it. Its device name
// is the prefix the spectrum test expects in "FFT:Spectrum 2".
class Analysis : public CTreeObject {
public:
    void Destroy() override { delete this; }
    std::string GetDeviceName() override { return "FFT"; }
};

class Host : public CTreeHost {
public:
    CTreeObject* CreateObject(const TreeObjectInit& init) override
    {
        // Only the analysis group gets an object; nodes of other kinds are given null.
        return init.kind == TreeKind::kAnalysisGroup ? new Analysis : nullptr;
    }
};

// Builds a checked record. Byte 256 holds the source and byte 260 the zero-based channel: source 0
// with index 1 reads as CH2 of the first device. In an XY item these two describe Y, while 264 and
// 268 hold the same pair for X.
CTreeRecord Rec(int32_t kind, const std::string& name = {}, int32_t source = 0, int32_t index = 0)
{
    CTreeRecord r;
    r.SetKind(kind);
    r.SetCheck(kTreeChecked);
    if (!name.empty())
        r.SetName(name);
    r.SetI32(256, source);
    r.SetI32(260, index);
    return r;
}

const std::vector<std::string> kListA{"CH1:Volt", "CH2:Temp", "CH3:Flow"};
const std::vector<std::string> kListB{"Calc1", "Calc2"};
const std::vector<std::string> kListC{"Spectrum 1", "Spectrum 2"};

// Members are destroyed in reverse order, so the dialog goes before the list it shows, and the
// tree before the document and host it was given. A test calls MakeSheet first and Show after it,
// as Show fills the list from sheet.
struct ChannelListFixture : ::testing::Test {
    Host host;
    Doc doc;
    std::unique_ptr<CTreeData> root;
    CTreeData* sheet = nullptr;
    CChannelList list;
    std::unique_ptr<GridDialog> dlg;
    int advanced = 0;

    // Builds a root with an analysis group and one sheet, and puts the given channels under the
    // sheet. The nodes are attached through their parent argument; only the root is held by a
    // smart pointer here, and sheet is a plain pointer into its tree.
    CTreeData* MakeSheet(int32_t kind, std::vector<CTreeRecord> channels)
    {
        CTreeRecord r = Rec(TreeKind::kRoot);
        root = std::make_unique<CTreeData>(nullptr, &r, nullptr, TreeNodeInput{{}, nullptr, &host});
        root->SetMeasureDoc(&doc);
        CTreeRecord a = Rec(TreeKind::kAnalysisGroup);
        new CTreeData(root.get(), &a, nullptr);
        CTreeRecord s = Rec(kind, "sheet");
        sheet = new CTreeData(root.get(), &s, nullptr);
        for (CTreeRecord& c : channels)
            new CTreeData(sheet, &c, nullptr);
        return sheet;
    }
    void Show(bool xy)
    {
        dlg = std::make_unique<GridDialog>(list);
        dlg->dialog.On(CChannelList::kAdvancedButton, Notify::Clicked, [this] { ++advanced; });
        list.SetupColumns(xy);
        list.FillFromSheet(sheet, kListA, kListB, kListC);
    }
    // Chooses option index in the combo of (row, col) as the user would.
    void Choose(int32_t row, int32_t col, int index)
    {
        // A failed ASSERT below returns from this helper only, and the calling test runs on.
        list.SetFocusCell(row, col);
        list.BeginCellEdit(row, col, Point{-1, -1}, VK_LBUTTON);
        auto* combo = dynamic_cast<CGridCellCombo*>(list.GetCell(row, col));
        ASSERT_NE(combo, nullptr);
        QComboBox* box = nullptr;
        // The visible combo box is the open editor; the last one found wins if there are several.
        for (QComboBox* b : list.Client()->findChildren<QComboBox*>())
            if (b->isVisible())
                box = b;
        ASSERT_NE(box, nullptr);
        // Setting the index from code does not emit activated in Qt, which is kept for user
        // choices, so the signal is sent by hand. The key click then supplies both press and
        // release, and CInPlaceList ends the edit on the release.
        box->setCurrentIndex(index);
        emit box->activated(index);
        QTest::keyClick(box, Qt::Key_Return);
        Pump();
    }
};

TEST_F(ChannelListFixture, XySheetShowsBothChannelsAndNeverRenames)
{
    CTreeRecord c = Rec(TreeKind::kXyChannel, "item", 0, 1);
    c.SetI32(264, 2); // X from the calculation channels (after the two devices)
    c.SetI32(268, 5); // past their end: the last one
    MakeSheet(TreeKind::kXySheet, {c});
    // Renaming is switched on here to show that an XY sheet ignores it: the item is still called
    // "item" after a new channel is chosen.
    doc.follow = 1;
    Show(true);
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetItemText(0, 0), "NAME");
    EXPECT_EQ(list.GetItemText(0, 1), " CHX ");
    EXPECT_EQ(list.GetItemText(0, 2), " CHY ");
    EXPECT_EQ(list.GetItemText(1, 2), "CH2:Temp");
    EXPECT_EQ(list.GetItemText(1, 1), "Calc2");
    EXPECT_FALSE(list.NamesFollowChannels());
    Choose(1, 2, 2); // Y: CH3
    CTreeData* node = sheet->FirstChild();
    EXPECT_EQ(node->Record().I32(260), 2);
    EXPECT_EQ(node->Name(), "item");
    // The label field at byte 544 puts a one-based device number before the channel text, so
    // source 0 is written as "No1".
    EXPECT_EQ(GetCp932Field(node->Record().data() + 544, 32), "No1:CH3:Flow");
    EXPECT_GT(doc.modified, 0);
}

TEST_F(ChannelListFixture, ChannelTextsForMissesAndEndsOfTheLists)
{
    // Device channels are found by the number in their label: index 8 looks for CH9 and finds
    // none. Calculation channels are found by position, so index 40 falls back to the last of the
    // two entries.
    MakeSheet(TreeKind::kYtSheet, {Rec(TreeKind::kYtChannel, "a", 0, 0), Rec(TreeKind::kYtChannel, "b", 0, 8),
                                   Rec(TreeKind::kYtChannel, "c", 2, 1), Rec(TreeKind::kYtChannel, "d", 2, 40)});
    Show(false);
    EXPECT_EQ(list.GetItemText(0, 0), "NAME");
    EXPECT_EQ(list.GetItemText(0, 1), "CH");
    // The heading row and four channels.
    ASSERT_EQ(list.GetRowCount(), 5);
    EXPECT_EQ(list.GetItemText(1, 1), "CH1:Volt");
    EXPECT_EQ(list.GetItemText(2, 1), ""); // no entry numbered 9
    EXPECT_EQ(list.GetItemText(3, 1), "Calc2");
    EXPECT_EQ(list.GetItemText(4, 1), "Calc2"); // past the end: the last entry
    EXPECT_EQ(list.GetItemText(3, 0), "c");
    EXPECT_EQ(list.GetRowHeight(1), 22);
}

// A project of several instruments: an item of the second shows and offers
// that instrument's channels, and a choice stores its channel number there;
// the calculation channels stay with the calculation items.
TEST_F(ChannelListFixture, AnItemOfASecondDeviceShowsAndOffersThatDevicesChannels)
{
    // The gaps in the numbering make position and channel number differ: CH4 is the second entry
    // but is stored as 3, and CH7 is the third but is stored as 6.
    const std::vector<std::string> second{"CH1:Press", "CH4:Level", "CH7:Speed"};
    CTreeRecord y = Rec(TreeKind::kXyChannel, "item", 1, 3); // Y: the second device's CH4
    y.SetI32(264, 2);                                        // X: the first calculation channel
    y.SetI32(268, 0);
    MakeSheet(TreeKind::kXySheet, {y});
    list.SetDeviceLists({kListA, second});
    Show(true);
    EXPECT_EQ(list.GetItemText(1, 2), "CH4:Level");
    EXPECT_EQ(list.GetItemText(1, 1), "Calc1");
    // A cell that is not a combo gives an empty list, so the comparison fails cleanly without a
    // null pointer being followed.
    auto optionsOf = [&](int32_t col) {
        auto* combo = dynamic_cast<CGridCellCombo*>(list.GetCell(1, col));
        return combo ? combo->GetOptions() : std::vector<std::string>{};
    };
    EXPECT_EQ(optionsOf(2), second);
    EXPECT_EQ(optionsOf(1), kListB);

    Choose(1, 2, 2); // Y: the second device's CH7
    CTreeData* node = sheet->FirstChild();
    EXPECT_EQ(node->Record().I32(256), 1) << "the item keeps its device";
    EXPECT_EQ(node->Record().I32(260), 6) << "CH7 of that device, not a calculation position";
    EXPECT_EQ(GetCp932Field(node->Record().data() + 544, 32), "No2:CH7:Speed");
    Choose(1, 1, 1); // X: the second calculation channel, by its position
    EXPECT_EQ(node->Record().I32(268), 1);
}

// With the flag set the name column is read-only, and choosing the second option rewrites the name
// from the device number and the channel text.
TEST_F(ChannelListFixture, NamesFollowChannelsWhenTheDocumentSaysSo)
{
    MakeSheet(TreeKind::kYtSheet, {Rec(TreeKind::kYtChannel, "a", 0, 0)});
    doc.follow = 1;
    Show(false);
    EXPECT_TRUE(list.GetItemState(1, 0) & GVIS_READONLY);
    Choose(1, 1, 1);
    EXPECT_EQ(sheet->FirstChild()->Name(), "No1:CH2:Temp");
    EXPECT_EQ(list.GetItemText(1, 0), "No1:CH2:Temp");
}

TEST_F(ChannelListFixture, SpectrumChoiceNamesTheSlotAfterTheAnalysis)
{
    CTreeRecord c = Rec(TreeKind::kFftChannel, "FFT: Spectrum 1");
    MakeSheet(TreeKind::kFftSheet, {c});
    Show(false);
    EXPECT_EQ(list.GetItemText(1, 1), "Spectrum 1");
    Choose(1, 1, 1);
    CTreeData* node = sheet->FirstChild();
    // The spectrum number is stored one-based: option 1 is written as 2.
    EXPECT_EQ(node->Record().I32(836), 2);
    EXPECT_EQ(node->Name(), "FFT:Spectrum 2");
    EXPECT_EQ(GetCp932Field(node->Record().data() + 776, 44), "FFT:Spectrum 2");
    EXPECT_EQ(list.GetItemText(1, 0), "FFT:Spectrum 2");
}

TEST_F(ChannelListFixture, EnableRowsZeroDisablesAllDataRowsAndNothingWithoutThem)
{
    MakeSheet(TreeKind::kYtSheet, {Rec(TreeKind::kYtChannel, "a"), Rec(TreeKind::kYtChannel, "b")});
    Show(false);
    // The argument counts data rows from the top, without the heading: 1 leaves row 1 enabled and
    // turns row 2 grey and read-only.
    list.EnableRows(1);
    EXPECT_FALSE(list.GetItemState(1, 1) & GVIS_DISABLED);
    EXPECT_TRUE(list.GetItemState(2, 1) & GVIS_DISABLED);
    EXPECT_TRUE(list.GetItemState(2, 1) & GVIS_READONLY);
    EXPECT_EQ(list.GetCell(2, 0)->GetBackClr(), 0xC0C0C0u);
    list.EnableRows(0);
    for (int32_t row : {1, 2}) {
        EXPECT_TRUE(list.GetItemState(row, 0) & GVIS_DISABLED);
        EXPECT_EQ(list.GetCell(row, 1)->GetTextClr(), 0xFFFFFFu);
    }
    // A list with only its heading row has nothing to disable, and the heading must keep its
    // state.
    CChannelList empty;
    empty.SetupColumns(false);
    const uint32_t before = empty.GetItemState(0, 1);
    empty.EnableRows(0);
    EXPECT_EQ(empty.GetItemState(0, 1), before);
}

TEST_F(ChannelListFixture, DoubleClickOpensTheAdvancedSettingsOnlyOnEnabledRows)
{
    MakeSheet(TreeKind::kYtSheet, {Rec(TreeKind::kYtChannel, "a"), Rec(TreeKind::kYtChannel, "b")});
    Show(false);
    list.EnableRows(1);
    QTest::mouseDClick(list.Client(), Qt::LeftButton, {}, CellCentre(list, 1, 0));
    Pump();
    EXPECT_EQ(advanced, 1);
    // The second double click lands on the disabled row 2, so the count stays at 1.
    QTest::mouseDClick(list.Client(), Qt::LeftButton, {}, CellCentre(list, 2, 0));
    Pump();
    EXPECT_EQ(advanced, 1);
    list.SetSelectedRange(2, 0, 2, 1);
    // The channel index is zero-based below the heading: row 2 is channel 1.
    EXPECT_EQ(list.GetSelectedChannelIndex(), 1);
}

TEST_F(ChannelListFixture, ANameTypedInKeeps63BytesWithoutSplittingACharacter)
{
    MakeSheet(TreeKind::kYtSheet, {Rec(TreeKind::kYtChannel, "a")});
    Show(false);
    // 'x' and 31 double-byte characters: 63 bytes fit "x" and 31 of them exactly,
    // one more single byte before them would leave half a character.
    std::string name = "xy";
    // Each character takes three bytes in UTF-8 and two in CP932, so the whole name needs 2 + 64 =
    // 66 bytes. Thirty characters make 62, and a 31st would make 64, one more than the 63 allowed.
    for (int i = 0; i < 32; ++i)
        name += "\xE6\xB8\xA9"; // a double-byte character in CP932
    list.SetFocusCell(1, 0);
    list.FinishCellEdit(1, 0, name);
    const std::string_view raw = sheet->FirstChild()->Record().RawName();
    EXPECT_LE(raw.size(), 63u);
    EXPECT_EQ(raw.size(), 62u); // "xy" + 30 whole characters
    // Converting the stored name back and forth gives the same bytes, which a character cut in
    // half would not.
    EXPECT_EQ(Utf8ToCp932(sheet->FirstChild()->Name()), std::string(raw));
    // The name starts at byte 8 of the record, and the byte after its 63 must stay zero as the
    // terminator.
    EXPECT_EQ(sheet->FirstChild()->Record().U8(8 + 63), 0);
    EXPECT_GT(doc.modified, 0);
}

} // namespace
