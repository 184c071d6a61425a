// Channel labels, walks over the enabled channels and the channel lists of
// the settings pages, on a tree of fake devices and calculation channels.
#include "DrawKitFakes.h"
#include "app/draw/ChannelLabels.h"
#include "app/draw/ChannelLists.h"
#include "app/draw/ChannelWalk.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// d and c count from 0 while the label counts from 1, so (0, 2) becomes "No1:CH3:". The text is
// returned by value and does not depend on the local buffer.
std::string Label(const CTreeData& node, int d, int c)
{
    std::string out;
    return MakeChannelLabel(out, node, d, c);
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The document's positions are 0 for dev0 with 4 channels, 1 for dev1 with 3 channels and 2, the
// number of devices, for the calculation group with 2 channels. The expected pairs in the tests
// rest on this order of declaration.
struct ChannelTest : ::testing::Test {
    KitTree tree;
    KitDevice* dev0 = tree.AddDevice(4);
    KitDevice* dev1 = tree.AddDevice(3);
    CTreeData* calc = tree.AddCalcGroup({"Sum", "Diff"});
    CTreeData* window = tree.Add(tree.root.get(), TreeKind::kWindowRoot);
    CTreeData* sheets = tree.Add(window, TreeKind::kSheetGroup);
};

TEST_F(ChannelTest, LabelsOfDevicesNamedChannelsAndCalculationChannels)
{
    CTreeData& n = *sheets;
    EXPECT_EQ(Label(n, 0, 2), "No1:CH3:");
    EXPECT_EQ(Label(n, 1, 0), "No2:CH1:");
    EXPECT_EQ(Label(n, 2, 0), "Calculation:F1:Sum");
    EXPECT_EQ(Label(n, 2, 1), "Calculation:F2:Diff");
    EXPECT_EQ(Label(n, 2, 2), "Calculation:CH3:") << "no such calculation channel";
    EXPECT_EQ(Label(n, 1, 7), "No2:CH8:") << "beyond the device's channels";
    EXPECT_EQ(Label(n, 5, 0), "No6:CH1:") << "beyond the devices and calculation";
    // The key is the pair of device and channel counted from 0, so this names what would otherwise
    // be "CH2:".
    tree.doc.channelNames[{0, 1}] = "Inlet";
    EXPECT_EQ(Label(n, 0, 1), "No1:Inlet") << "a name in use replaces the channel part";
    tree.doc.channelNames[{0, 9}] = "Ghost";
    EXPECT_EQ(Label(n, 0, 9), "No1:CH10:") << "only for channels the device has";

    const CTreeData lone(nullptr, nullptr, nullptr); // no document: the plain parts
    EXPECT_EQ(Label(lone, 0, 0), "No1:CH1:");
    EXPECT_EQ(Label(lone, 3, 4), "No4:CH5:");
}

TEST_F(ChannelTest, ChannelNodeNamesAreCutWithoutSplittingACharacter)
{
    CTreeData* yt = tree.Add(sheets, TreeKind::kYtSheet);
    CTreeData* ch = tree.AddChannel(yt, TreeKind::kYtChannel, 0, 1);
    tree.doc.channelNames[{0, 1}] = Repeat("温", 40); // 80 bytes in CP932
    UpdateChannelNodeLabel(*ch);
    const std::string_view raw = ch->Record().RawName();
    EXPECT_EQ(raw.size(), 62u) << "4 + 29 double-byte characters: the 30th would not fit in 63";
    EXPECT_EQ(ch->Name(), "No1:" + Repeat("温", 29));
    // Calling back() on an empty vector is undefined, so the test has to stop here if no refresh
    // was recorded.
    ASSERT_FALSE(tree.doc.refreshed.empty());
    EXPECT_EQ(tree.doc.refreshed.back(), ch);

    CTreeData* xy = tree.Add(sheets, TreeKind::kXySheet);
    CTreeData* xych = tree.AddChannel(xy, TreeKind::kXyChannel, 0, 1);
    // An XY channel has a second source beside the pair given to AddChannel; position 2 makes it a
    // calculation channel, so the two label fields show both kinds of label.
    xych->Record().SetI32(ChannelField::kDevice2, 2);
    xych->Record().SetI32(ChannelField::kChannel2, 0);
    RelabelChannelNodes(xych);
    const std::string first = platform::GetCp932Field(xych->Record().data() + ChannelField::kXyLabel1, 32);
    const std::string second = platform::GetCp932Field(xych->Record().data() + ChannelField::kXyLabel2, 32);
    EXPECT_EQ(first, "No1:" + Repeat("温", 13)) << "31 bytes and the NUL: 4 + 26";
    EXPECT_EQ(second, "Calculation:F1:Sum");
}

TEST_F(ChannelTest, WindowLabelsAreRefreshedOnlyWhenTheWindowGeneratesThem)
{
    CTreeData* yt = tree.Add(sheets, TreeKind::kYtSheet);
    CTreeData* a = tree.AddChannel(yt, TreeKind::kYtChannel, 0, 0);
    CTreeData* bar = tree.Add(sheets, TreeKind::kBarSheet);
    CTreeData* b = tree.AddChannel(bar, TreeKind::kBarChannel, 2, 1);
    // A name that no label can produce makes it visible whether the refresh wrote to the node.
    a->SetName("old");
    b->SetName("old");
    RefreshWindowChannelLabels(window);
    EXPECT_EQ(a->Name(), "old") << "the window's label option is off";
    window->Record().SetI32(ChannelField::kWindowLabels, 1);
    RefreshWindowChannelLabels(window);
    EXPECT_EQ(a->Name(), "No1:CH1:");
    EXPECT_EQ(b->Name(), "Calculation:F2:Diff");
    RefreshWindowChannelLabels(sheets);
    // The record of earlier refreshes is emptied so that only those of the next call are seen; by
    // then both names already match their labels.
    tree.doc.refreshed.clear();
    RefreshWindowChannelLabels(window);
    EXPECT_TRUE(tree.doc.refreshed.empty()) << "labels that did not change are left alone";
}

TEST_F(ChannelTest, NodesByItemIndex)
{
    CTreeData* a = tree.Add(sheets, TreeKind::kYtSheet);
    CTreeData* a1 = tree.AddChannel(a, TreeKind::kYtChannel, 0, 0);
    CTreeData* b = tree.Add(sheets, TreeKind::kYtSheet);
    CTreeData* b1 = tree.AddChannel(b, TreeKind::kYtChannel, 0, 0);
    // The nodes get 101 to 104 in the order a, a1, b, b1, so a parent and its child have
    // neighbouring numbers.
    int index = 100;
    for (CTreeData* n : {a, a1, b, b1})
        n->Record().SetItemIndex(++index);
    EXPECT_EQ(FindSiblingNodeByIndex(a, 101), a);
    EXPECT_EQ(FindSiblingNodeByIndex(a, 103), b) << "a following sibling";
    EXPECT_EQ(FindSiblingNodeByIndex(a, 104), b1) << "a following sibling's child";
    EXPECT_EQ(FindSiblingNodeByIndex(a, 102), a1);
    EXPECT_EQ(FindSiblingNodeByIndex(a, 999), nullptr);
    EXPECT_EQ(FindChildNodeByIndex(a, 102), a1);
    EXPECT_EQ(FindChildNodeByIndex(a, 103), nullptr) << "siblings are not searched";
    EXPECT_EQ(FindChildNodeByIndex(nullptr, 1), nullptr);
}

TEST_F(ChannelTest, FirstAndNextEnabledChannelOfAnAcquisitionDocument)
{
    dev0->recordable = 0;
    // SetAmpEnable counts from 1 and the walk from 0: switching off channel 1 here takes out c =
    // 0, and the first hit on dev1 is c = 1.
    dev1->SetAmpEnable(1, 0);
    int d = -1, c = -1;
    ASSERT_TRUE(FindFirstEnabledChannel(tree.doc, d, c));
    EXPECT_EQ(d, 1) << "a device that cannot record is passed over";
    EXPECT_EQ(c, 1) << "the device's own enable wins over the document's copy";
    EXPECT_EQ(tree.doc.enables[1][0], 0) << "the copy is refreshed as the walk passes";

    dev0->recordable = 1;
    int devices = 0, channels = 0;
    // The start position is itself a candidate: (0, 3) is enabled and comes back unchanged, so a
    // caller that wants the following channel must advance c first.
    d = 0;
    c = 3;
    ASSERT_TRUE(FindNextEnabledChannel(tree.doc, d, devices, channels, c));
    EXPECT_EQ(d, 0);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(devices, 2);
    EXPECT_EQ(channels, 4);
    d = 1;
    c = 3; // past the last channel: on into the calculation channels
    ASSERT_TRUE(FindNextEnabledChannel(tree.doc, d, devices, channels, c));
    EXPECT_EQ(d, 2);
    EXPECT_EQ(c, 0);
    d = 2;
    c = 1;
    ASSERT_TRUE(FindNextEnabledChannel(tree.doc, d, devices, channels, c));
    EXPECT_EQ(c, 1) << "already among the calculation channels";
    // 5 lies past the two calculation channels, and as no position follows them the walk returns
    // to the first of them.
    c = 5;
    ASSERT_TRUE(FindNextEnabledChannel(tree.doc, d, devices, channels, c));
    EXPECT_EQ(c, 0);

    KitTree bare;
    // AddDevice switches each channel on, so they can be switched off only afterwards. With both
    // off and no calculation group, the walk has nothing to find.
    bare.AddDevice(2)->SetAmpEnable(1, 0);
    bare.doc.deviceNodes.back()->Device()->SetAmpEnable(2, 0);
    // Both start at 7 so that the zeros expected after the failed search show that the function
    // set them.
    d = c = 7;
    EXPECT_FALSE(FindFirstEnabledChannel(bare.doc, d, c));
    EXPECT_EQ(d, 0);
    EXPECT_EQ(c, 0);
    d = 0;
    c = 0;
    EXPECT_FALSE(FindNextEnabledChannel(bare.doc, d, devices, channels, c)) << "nothing and no calculation";
}

TEST(ChannelWalk, AnalysisDocumentReadsItsOwnEnables)
{
    KitTree tree(1);
    KitDevice* empty = tree.AddDevice(2);
    KitDevice* file = tree.AddDevice(3);
    empty->samples = 0;
    file->recordable = 0; // not asked in an analysis document
    // The device's own channels are all on after AddDevice, so finding channel 1 instead of 0
    // shows that the document's list decides. The first device is passed over because it has no
    // samples.
    tree.doc.enables[1] = {0, 1, 1};
    int d = -1, c = -1;
    ASSERT_TRUE(FindFirstEnabledChannel(tree.doc, d, c));
    EXPECT_EQ(d, 1);
    EXPECT_EQ(c, 1);
}

TEST_F(ChannelTest, SheetChannelsTakeTheEnabledPositionsInTurn)
{
    dev0->SetAmpEnable(2, 0);
    CTreeData* yt = tree.Add(sheets, TreeKind::kYtSheet);
    std::vector<CTreeData*> nodes;
    // Only the first node holds a real start, (0, 2). The others begin at 9, 9, a position that
    // does not exist, so a node left out by the assignment would be noticed.
    for (int i = 0; i < 8; ++i)
        nodes.push_back(tree.AddChannel(yt, TreeKind::kYtChannel, i == 0 ? 0 : 9, i == 0 ? 2 : 9));
    // From the start on there are 2 + 3 + 2 = 7 positions for 8 nodes, which makes the last node
    // repeat the first calculation channel.
    AssignSheetChannelsFromFirst(*yt);
    // Channel 2 of the first device is off; past the last calculation channel the walk starts them again.
    const std::pair<int, int> expected[] = {{0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 0}};
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i]->Record().I32(ChannelField::kDevice), expected[i].first) << i;
        EXPECT_EQ(nodes[i]->Record().I32(ChannelField::kChannel), expected[i].second) << i;
    }
    EXPECT_EQ(nodes[0]->Name(), "No1:CH3:");
    EXPECT_EQ(nodes[5]->Name(), "Calculation:F1:Sum");
}

TEST_F(ChannelTest, ListPositionBackToTheChannel)
{
    // The list shows only enabled channels, so its entries 0, 1 and 2 stand for channels 0, 2 and
    // 3.
    tree.doc.enables[0] = {1, 0, 1, 1};
    EXPECT_EQ(ChannelFromListPosition(0, 0, tree.doc), 0);
    EXPECT_EQ(ChannelFromListPosition(1, 0, tree.doc), 2);
    EXPECT_EQ(ChannelFromListPosition(2, 0, tree.doc), 3);
    EXPECT_EQ(ChannelFromListPosition(5, 0, tree.doc), 0) << "no such entry";
    EXPECT_EQ(ChannelFromListPosition(1, 2, tree.doc), 1) << "calculation";
    EXPECT_EQ(ChannelFromListPosition(9, 2, tree.doc), 1) << "beyond: the last calculation channel";
}

// 1001 takes the devices and 1002 the channels. The controls are added through OnCreateControls,
// so Create has to succeed before a list is filled.
struct ListDialog : platform::Dialog {
    void OnCreateControls() override
    {
        AddControl(1001, platform::ControlKind::DropList);
        AddControl(1002, platform::ControlKind::DropList);
    }
};

std::vector<std::string> Items(const platform::Dialog& dlg, int id)
{
    std::vector<std::string> out;
    for (int i = 0; i < dlg.GetCount(id); ++i)
        out.push_back(dlg.GetItemText(id, i));
    return out;
}

TEST_F(ChannelTest, ChannelListsOfTheSettingsPages)
{
    tree.doc.deviceNodes[0]->SetName("No1:Logger");
    tree.doc.deviceNodes[1]->SetName("No2:Scanner");
    tree.doc.enables[0] = {1, 0, 1, 1};
    ListDialog dlg;
    ASSERT_TRUE(dlg.Create());

    // c is a channel number and not a list position: channel 2 has to be looked up among the
    // enabled channels 0, 2 and 3, where it is entry 1.
    int d = 0, c = 2;
    FillChannelCombo(tree.doc, dlg, 1001, 1002, d, c, true);
    EXPECT_EQ(Items(dlg, 1001), (std::vector<std::string>{"No1:Logger", "No2:Scanner", "Calculation"}));
    EXPECT_EQ(Items(dlg, 1002), (std::vector<std::string>{"D1-CH1", "D1-CH3", "D1-CH4"}));
    EXPECT_EQ(dlg.GetCurSel(1001), 0);
    EXPECT_EQ(dlg.GetCurSel(1002), 1) << "channel 3 is the second enabled one";

    c = 1; // disabled: nothing selected
    FillChannelCombo(tree.doc, dlg, 1001, 1002, d, c, true);
    EXPECT_EQ(dlg.GetCurSel(1002), -1);

    // Calculation entries carry the names of the group's child nodes, "F:Sum", and not the
    // generated label "Calculation:F1:Sum".
    d = 2;
    c = 1;
    FillChannelCombo(tree.doc, dlg, 1001, 1002, d, c, true);
    EXPECT_EQ(Items(dlg, 1002), (std::vector<std::string>{"F:Sum", "F:Diff"}));
    EXPECT_EQ(dlg.GetCurSel(1002), 1);

    FillChannelCombo(tree.doc, dlg, 1001, 1002, d, c, false);
    EXPECT_EQ(dlg.GetCount(1001), 2) << "no calculation entry without the flag";
    EXPECT_EQ(dlg.GetCurSel(1001), -1) << "and so nothing to select";
    EXPECT_EQ(dlg.GetCount(1002), 0);

    // Now only dev1 can be listed, so device 1 sits at list position 0. The selection must go by
    // device number, not by the position in the list.
    dev1->output = 1;
    d = 1;
    c = 2;
    FillDeviceChannelCombos(tree.doc, dlg, 1001, 1002, d, c);
    EXPECT_EQ(Items(dlg, 1001), (std::vector<std::string>{"No2:Scanner"})) << "output devices only";
    EXPECT_EQ(dlg.GetCurSel(1001), 0);
    EXPECT_EQ(Items(dlg, 1002), (std::vector<std::string>{"D2-CH1", "D2-CH2", "D2-CH3"}));
    EXPECT_EQ(dlg.GetCurSel(1002), 2);
}

} // namespace
