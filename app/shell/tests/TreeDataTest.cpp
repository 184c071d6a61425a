/*
 * Checks CTreeData nodes made directly with their constructor, without CProjectTree: how they link
 * and free each other, which objects and devices they create, and how they name, check and find
 * things. A test makes a root, hangs nodes under it and then looks at links, records and the fake
 * host. Only the root is handed the host, and nodes below it reach it from there. The host notes
 * each close and destroy, so the order of release can be checked once the root is deleted. The
 * last tests cover picking a node by a point in its window.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/shell/TreeData.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Text.h"
#include "TreeTestFakes.h"

namespace {

// The host, document and owner are fixture members, so they outlive the roots that the tests hold
// in local variables. That matters because nodes close their objects while they are being deleted,
// and the host logs it.
struct TreeDataTest : ::testing::Test {
    TestTreeHost host;
    TestTreeDocument doc;
    platform::QueueTarget owner;

    // The caller owns the root and must delete it or wrap it; doing so frees everything linked
    // below it.
    CTreeData* MakeRoot()
    {
        TreeNodeInput in;
        in.host = &host;
        auto* root = new CTreeData(nullptr, nullptr, &owner, std::move(in));
        root->SetMeasureDoc(&doc);
        return root;
    }
    // The new node becomes the last child of its parent and is freed with it, so the returned
    // pointer is only for looking at and changing the node.
    CTreeData* Add(CTreeData* parent, int32_t kind, const std::string& name = {})
    {
        CTreeRecord r = MakeTreeRecord(kind, name);
        return new CTreeData(parent, &r, &owner);
    }
};

TEST_F(TreeDataTest, NewChildIsAppendedLastWithParentDepthPlusOne)
{
    std::unique_ptr<CTreeData> root(MakeRoot());
    CTreeData* group = Add(root.get(), TreeKind::kSheetGroup);
    CTreeData* a = Add(group, TreeKind::kReport);
    CTreeData* b = Add(group, TreeKind::kReport);
    CTreeData* c = Add(group, TreeKind::kReport);
    // A null record is allowed for a child too. The depth then comes from the parent alone: root
    // 0, group 1, this node 2.
    auto* d = new CTreeData(group, nullptr, &owner);

    EXPECT_EQ(group->FirstChild(), a);
    EXPECT_EQ(c->Next(), d);
    EXPECT_EQ(d->Prev(), c);
    EXPECT_EQ(d->Parent(), group);
    EXPECT_EQ(d->Next(), nullptr);
    EXPECT_EQ(d->Record().Depth(), 2);
    EXPECT_EQ(group->GetChild(3), d);
    // An index outside the children gives null instead of a node.
    EXPECT_EQ(group->GetChild(-1), nullptr);
    // Both indexes count from 0: child 0 of the root is the group, and its child 1 is b.
    EXPECT_EQ(root->GetGrandChild(0, 1), b);
    // Apart from depth and the icon the factory sets, a node made from nothing is zero.
    CTreeRecord expected;
    expected.SetDepth(2);
    expected.SetIcon(18); // kind 0 gets the root's icon
    EXPECT_EQ(d->Record(), expected);
}

TEST_F(TreeDataTest, RootIsAlwaysKindZeroWithoutLinks)
{
    CTreeRecord r = MakeTreeRecord(TreeKind::kSheetGroup, "x");
    // A loaded record can carry links, a depth and a kind that do not fit a root. All of them are
    // set here, so the zeros below show that the constructor resets them.
    r.SetLinks(true, true, true, true);
    r.SetDepth(5);
    CTreeData root(nullptr, &r, &owner);
    EXPECT_EQ(root.Kind(), 0);
    EXPECT_EQ(root.Record().Depth(), 0);
    EXPECT_EQ(root.Record().ParentLink(), 0u);
    EXPECT_EQ(root.Record().NextLink(), 0u);
    EXPECT_EQ(root.Parent(), nullptr);
}

TEST_F(TreeDataTest, DeletingTheRootClosesAndDestroysEveryObjectOnce)
{
    // Held as a plain pointer because the deletion itself is under test and the log is read after
    // it.
    auto* root = MakeRoot();
    CTreeData* devRoot = Add(root, TreeKind::kDeviceRoot);
    CTreeRecord dev = MakeTreeRecord(TreeKind::kDeviceA);
    dev.SetI32(CTreeRecord::kConnectBlock + 4, 401);
    new CTreeData(devRoot, &dev, &owner);
    // The same record is used again with only the device number changed, which gives the second
    // device number 1.
    dev.SetI32(CTreeRecord::kDeviceNumber, 1);
    new CTreeData(devRoot, &dev, &owner);
    Add(root, TreeKind::kCalcGroup);
    Add(root, TreeKind::kAnalysisGroup);
    CTreeData* window = Add(Add(root, TreeKind::kWindowRoot), TreeKind::kWindowEntry);
    CTreeData* sheets = Add(window, TreeKind::kSheetGroup);
    Add(Add(sheets, TreeKind::kFftSheet), TreeKind::kFftChannel);
    Add(sheets, TreeKind::kMapSheet);
    Add(Add(window, TreeKind::kPictureGroup), TreeKind::kPicture);
    ASSERT_EQ(host.devices.size(), 2u);
    // Not every kind of node has an object: the thirteen nodes below the root give two devices and
    // five other objects.
    ASSERT_EQ(host.objects.size(), 5u);
    // An empty log before the deletion means that all the closes and destroys counted below come
    // from it.
    ASSERT_EQ(host.events.log.size(), 0u);

    delete root;

    // Count has to match from the start of an entry: the two devclose entries also contain this
    // text, yet the result is five.
    EXPECT_EQ(host.events.Count("close:"), 5);
    EXPECT_EQ(host.events.Count("destroy:"), 5);
    EXPECT_EQ(host.events.Count("devclose:"), 2);
    EXPECT_EQ(host.events.Count("devdestroy:"), 2);
    // The ending tells that the device had already been closed when it was destroyed.
    EXPECT_EQ(host.events.Count("devdestroy:0:closed"), 1);
    EXPECT_EQ(host.events.Count("devdestroy:1:closed"), 1);
    for (int id = 0; id < 2; ++id) {
        auto closeAt = std::find(host.events.log.begin(), host.events.log.end(), "devclose:" + std::to_string(id));
        auto destroyAt = std::find(host.events.log.begin(), host.events.log.end(),
                                   "devdestroy:" + std::to_string(id) + ":closed");
        EXPECT_LT(closeAt, destroyAt);
    }
    // Objects of a node's following siblings go before its own (a node
    // owns its next sibling), so the second device is released first.
    auto first = std::find(host.events.log.begin(), host.events.log.end(), "devdestroy:1:closed");
    auto second = std::find(host.events.log.begin(), host.events.log.end(), "devdestroy:0:closed");
    EXPECT_LT(first, second);
}

TEST_F(TreeDataTest, WideAndDeepTreesAreDeletedWithoutRecursion)
{
    for (int shape = 0; shape < 2; ++shape) {
        auto* root = MakeRoot();
        CTreeData* at = root;
        // In the first shape the parent stays the root, which gives 100,000 siblings; in the
        // second each node becomes the parent of the next. Both links need testing, since a node
        // owns its next sibling as well as its children.
        for (int i = 0; i < 100000; ++i) {
            CTreeData* n = Add(at, TreeKind::kAlarm);
            if (shape == 1)
                at = n; // a chain 100,000 deep
        }
        EXPECT_EQ(root->Record().Depth(), 0);
        delete root; // would overflow the stack if it recursed per node
    }
}

TEST_F(TreeDataTest, DeletingANodeInATreeTakesOnlyItsSubtree)
{
    std::unique_ptr<CTreeData> root(MakeRoot());
    CTreeData* a = Add(root.get(), TreeKind::kAnalysisGroup);
    CTreeData* b = Add(root.get(), TreeKind::kCalcGroup);
    CTreeData* c = Add(root.get(), TreeKind::kAlarmGroup);
    Add(b, TreeKind::kCalcChannel);
    // Although a node owns its next sibling, deleting b must leave c alone, so b has to be taken
    // out of the chain first and a joined to c. The channel below b goes with it.
    delete b;
    EXPECT_EQ(a->Next(), c);
    EXPECT_EQ(c->Prev(), a);
    EXPECT_EQ(root->CountChildren(), 2);
    EXPECT_EQ(host.events.Count("destroy:"), 1); // the calculation manager only
    // Appending once more shows that the repaired chain still leads to its end.
    Add(root.get(), TreeKind::kAlarmGroup);
    EXPECT_EQ(root->CountChildren(), 3);
}

TEST_F(TreeDataTest, HeldReadOutsAreClearedOverSiblingsAndSubtrees)
{
    std::unique_ptr<CTreeData> root(MakeRoot());
    CTreeData* first = Add(root.get(), TreeKind::kSheetGroup);
    // This channel sits below a later sibling of first, while the bar channel sits below first
    // itself, so one call has to cover both directions.
    CTreeData* sheet = Add(Add(root.get(), TreeKind::kSheetGroup), TreeKind::kYtSheet);
    CTreeData* yt = Add(sheet, TreeKind::kYtChannel);
    CTreeData* bar = Add(Add(first, TreeKind::kBarSheet), TreeKind::kBarChannel);
    CTreeData* alarm = Add(root.get(), TreeKind::kAlarm);
    // The 32 bytes from 280 to 311 are filled with a value that is not zero, so that clearing them
    // can be seen.
    for (CTreeData* n : {yt, bar, alarm})
        std::memset(n->Record().data() + 280, 0x7F, 32);
    first->ClearChannelValues();
    // The four 64-bit reads cover those 32 bytes, and their OR is zero only if every byte is.
    for (CTreeData* n : {yt, bar})
        EXPECT_EQ(n->Record().I64(280) | n->Record().I64(288) | n->Record().I64(296) | n->Record().I64(304), 0);
    EXPECT_EQ(alarm->Record().U8(280), 0x7F); // not a channel: its bytes there are settings
    EXPECT_EQ(yt->Record().U8(312), 0);
}

TEST_F(TreeDataTest, ScaleSettingsAreSharedAcrossASheetsChannels)
{
    std::unique_ptr<CTreeData> root(MakeRoot());
    CTreeData* sheets = Add(root.get(), TreeKind::kSheetGroup);
    CTreeData* yt = Add(sheets, TreeKind::kYtSheet);
    CTreeData* a = Add(yt, TreeKind::kYtChannel);
    CTreeData* b = Add(yt, TreeKind::kYtChannel);
    // The sheet's own flag is at 308 and each channel keeps its copy at 620, so the call writes to
    // a different offset from the one it reads.
    yt->Record().SetI32(308, 1);
    EXPECT_EQ(yt->SetCommonFlagToChannels(), 0);
    EXPECT_EQ(b->Record().I32(620), 1);
    a->Record().SetI32(432, 2);
    a->Record().SetF64(456, 10.5);
    a->Record().SetF64(464, -2.25);
    a->Record().SetI32(596, 4);
    // The settings of one channel go to the sheet and to the other channels. 10.5 and -2.25 have
    // exact binary forms, so they can be compared for equality.
    EXPECT_EQ(yt->CopyChannelSettingsToAll(*a), 0);
    EXPECT_EQ(yt->Record().I32(432), 2);
    EXPECT_EQ(b->Record().I32(432), 2);
    EXPECT_EQ(b->Record().F64(456), 10.5);
    EXPECT_EQ(b->Record().F64(464), -2.25);
    EXPECT_EQ(b->Record().I32(596), 4);

    CTreeData* digital = Add(sheets, TreeKind::kDigitalSheet);
    EXPECT_EQ(digital->SetCommonFlagToChannels(), -1);
    // The sheet gets a channel before the next call, so that the -1 comes from the kind of sheet
    // and not from an empty one.
    Add(digital, TreeKind::kDigitalChannel);
    EXPECT_EQ(digital->CopyChannelSettingsToAll(*a), -1);
    EXPECT_EQ(Add(sheets, TreeKind::kXySheet)->SetCommonFlagToChannels(), -1); // no channels
}

TEST_F(TreeDataTest, NamesAreCutWithoutSplittingADoubleByteCharacter)
{
    CTreeData root(nullptr, nullptr, &owner);
    CTreeData* n = Add(&root, TreeKind::kAlarmGroup);
    // 62 ASCII bytes then one double-byte character: 64 bytes do not fit.
    std::string text(62, 'a');
    text += "\xE3\x81\x82"; // U+3042 HIRAGANA A, 0x82 0xA0 in CP932
    // The result is false because the text was cut. The 62 letters and the two-byte character
    // would fill all 64 bytes and leave no room for the closing zero, so the whole character is
    // dropped and not just its second byte.
    EXPECT_FALSE(n->SetName(text));
    EXPECT_EQ(n->Record().RawName(), std::string(62, 'a'));

    // A name written by an older program that ends in a lone lead byte.
    uint8_t* name = n->Record().data() + CTreeRecord::kName;
    std::memset(name, 'b', 62);
    name[62] = 0x82;
    name[63] = 0;
    // The result 1 means that a lone lead byte was removed: 63 bytes become 62.
    EXPECT_EQ(n->FixNameDbcsTail(), 1);
    EXPECT_EQ(n->Record().RawName().size(), 62u);
    // Bytes 61 and 62 now form one complete character. The result 2 reports this, and the name
    // keeps its 63 bytes; a name ending in a single-byte character gives 0.
    name[61] = char(0x82);
    name[62] = char(0xA0);
    EXPECT_EQ(n->FixNameDbcsTail(), 2);
    EXPECT_EQ(n->Record().RawName().size(), 63u);
    n->SetName("abc");
    EXPECT_EQ(n->FixNameDbcsTail(), 0);
}

TEST_F(TreeDataTest, DeviceIsCreatedByCodeOpenedAndGetsCommentFromItsName)
{
    std::unique_ptr<CTreeData> root(MakeRoot());
    CTreeData* devRoot = Add(root.get(), TreeKind::kDeviceRoot);
    EXPECT_EQ(devRoot->Payload().size(), 1024u);

    // The number in the name is deliberately out of step with the device number. The node rewrites
    // the prefix as device number plus one, so 2 gives No3, and passes the text after the colon to
    // the device as its comment.
    CTreeRecord r = MakeTreeRecord(TreeKind::kDeviceA, "No1:Furnace");
    r.SetI32(CTreeRecord::kDeviceNumber, 2);
    r.SetI32(CTreeRecord::kConnectBlock + 4, 600);
    // The connection block holds the connection kind as 16 bits at offset 8 and its text from
    // offset 12; the device must receive both when it is opened.
    r.SetI16(CTreeRecord::kConnectBlock + 8, 1);
    r.SetBytes(CTreeRecord::kConnectBlock + 12, "10.0.0.5", 8);
    // The device is created and opened inside this constructor, so the record must be complete
    // before it runs.
    CTreeData dev(devRoot, &r, &owner);
    dev.Detach();
    ASSERT_EQ(host.devices.size(), 1u);
    CountingDevice* d = host.devices[0];
    EXPECT_EQ(host.codesAsked, std::vector<int32_t>{600});
    // The node still has its device after Detach.
    EXPECT_EQ(dev.Device(), d);
    EXPECT_EQ(d->openIndex, 2);
    EXPECT_EQ(d->openOwner, &owner);
    EXPECT_EQ(d->openMessage, 0x0400u + 100);
    EXPECT_EQ(d->openedWith.GetKind(), 1);
    EXPECT_EQ(d->openedWith.GetText(), "10.0.0.5");
    EXPECT_EQ(d->comment, "Furnace");
    EXPECT_EQ(dev.Name(), "No3:Furnace");
    EXPECT_EQ(dev.Record().I32(CTreeRecord::kOpened), 1);
    EXPECT_EQ(dev.Record().ItemIndex(), -1);
    EXPECT_EQ(dev.Record().Icon(), 24);
}

TEST_F(TreeDataTest, DeviceFailuresLeaveTheNodeAsTheyShould)
{
    // One row sets how the host behaves and what the node must show afterwards. The host flags are
    // set before the node is made, because creating, connecting and opening all happen in its
    // constructor.
    struct Case {
        int32_t code;
        int connectError;
        bool failCreate;
        bool failOpen;
        const char* message; // null: no message
        bool hasDevice;
        int opened;
    };
    // A code of 0 means that the device type is still unknown and has to be got by connecting, so
    // connectError matters in those rows only. With 401 the type is given, and the failure comes
    // from creating or opening the device. A device that fails to open stays on its node with the
    // opened field at 0 and without a message from the node.
    const Case cases[] = {
        {401, 0, true, false, "Connection error", false, 0},
        {0, -2, false, false, "Transmission or reception error", false, 0},
        {0, -3, false, false, "Response reception time out", false, 0},
        {0, -7, false, false, "Device type acquisition error", false, 0},
        {401, 0, false, true, nullptr, true, 0},
        {0, 0, false, false, nullptr, true, 1},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        host.failCreate = c.failCreate;
        host.failOpen = c.failOpen;
        host.connectError = c.connectError;
        // Made anew in each pass, so the node and device of one case are gone before the next
        // begins.
        std::unique_ptr<CTreeData> root(MakeRoot());
        CTreeRecord r = MakeTreeRecord(TreeKind::kDeviceB, "Plain");
        r.SetI32(CTreeRecord::kConnectBlock + 4, c.code);
        CTreeData* dev = new CTreeData(root.get(), &r, &owner);
        EXPECT_EQ(dev->Device() != nullptr, c.hasDevice) << c.code << " " << c.connectError;
        EXPECT_EQ(dev->Record().I32(CTreeRecord::kOpened), c.opened);
        if (c.message) {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0], c.message);
            EXPECT_EQ(host.lastBackground, 0x0000FFFFu);
        } else {
            EXPECT_TRUE(host.messages.empty());
        }
        if (c.opened) { // the connection call filled the device code in
            EXPECT_EQ(dev->Record().I32(CTreeRecord::kConnectBlock + 4), 77);
        }
        if (c.hasDevice) {
            EXPECT_EQ(host.devices.back()->commentSets, 0); // no colon in the name
        }
    }
}

TEST_F(TreeDataTest, SetCheckFollowsTheKindRules)
{
    std::unique_ptr<CTreeData> root(MakeRoot());
    CTreeData* windows = Add(root.get(), TreeKind::kWindowRoot);
    CTreeData* w1 = Add(windows, TreeKind::kWindowEntry);
    CTreeData* w2 = Add(windows, TreeKind::kWindowEntry);
    // Written straight to the record, which goes round the rules of SetCheck and leaves the
    // document's modified count alone.
    w2->Record().SetCheck(0);
    // SetCheck returns the state the node ends up with, not whether it succeeded. Window entries
    // work like radio buttons: the one asked is checked even when 0 is passed, and its sibling is
    // unchecked.
    EXPECT_EQ(w2->SetCheck(0), 1);
    EXPECT_EQ(w1->GetCheck(), 0);
    EXPECT_EQ(w2->GetCheck(), kTreeChecked);
    EXPECT_EQ(doc.modified, 1);

    // The window group itself cannot be unchecked, so the answer is 1 again.
    EXPECT_EQ(windows->SetCheck(0), 1);
    EXPECT_EQ(windows->GetCheck(), kTreeChecked);

    CTreeData* devRoot = Add(root.get(), TreeKind::kDeviceRoot);
    CTreeRecord r = MakeTreeRecord(TreeKind::kDeviceA);
    r.SetI32(CTreeRecord::kConnectBlock + 4, 401);
    CTreeData* dev = new CTreeData(devRoot, &r, &owner);
    CTreeRecord chRec = MakeTreeRecord(0x12312);
    // The item index ties the channel node to the device's channel: 3 here means enabled[3] below.
    chRec.SetItemIndex(3);
    CTreeData* ch = new CTreeData(dev, &chRec, &owner);
    CountingDevice* d = host.devices[0];
    d->enabled[3] = 1;

    host.runState = 4; // recording: the enable state is not changed
    EXPECT_EQ(ch->SetCheck(0), 1);
    EXPECT_EQ(d->enabled[3], 1);
    EXPECT_EQ(ch->GetCheck(), kTreeChecked);

    // With the run state back at 0 the same call gets through: the device's channel is switched
    // off and the node follows.
    host.runState = 0;
    EXPECT_EQ(ch->SetCheck(0), 0);
    EXPECT_EQ(d->enabled[3], 0);
    EXPECT_EQ(ch->GetCheck(), 0);

    // This kind of node never keeps a check mark, so asking for one returns 0.
    CTreeData* clear = Add(dev, TreeKind::kDeviceItemClear);
    EXPECT_EQ(clear->SetCheck(kTreeChecked), 0);
    EXPECT_EQ(clear->GetCheck(), 0);
}

TEST_F(TreeDataTest, FindersWalkTheTree)
{
    std::unique_ptr<CTreeData> root(MakeRoot());
    CTreeData* calc = Add(root.get(), TreeKind::kCalcGroup);
    CTreeData* f1 = Add(calc, TreeKind::kCalcChannel, "F1");
    CTreeData* windows = Add(root.get(), TreeKind::kWindowRoot);
    CTreeData* w = Add(windows, TreeKind::kWindowEntry);
    CTreeData* sheets = Add(w, TreeKind::kSheetGroup);
    CTreeData* yt1 = Add(sheets, TreeKind::kYtSheet);
    CTreeData* fft = Add(sheets, TreeKind::kFftSheet);
    CTreeData* yt2 = Add(sheets, TreeKind::kYtSheet);
    CTreeData* fftCh = Add(fft, TreeKind::kFftChannel);
    // Leaves yt1 and fft as the checked sheets, which makes the count of checked children below 2
    // out of 3.
    yt2->Record().SetCheck(0);

    // The search goes up from the channel to the group that has the object. From a channel below a
    // kFftSheet it finds no calculation object and gives null.
    EXPECT_EQ(f1->FindCalc(), calc->Object());
    EXPECT_NE(calc->Object(), nullptr);
    EXPECT_EQ(fftCh->FindFftSheet(), fft->Object());
    EXPECT_EQ(fftCh->FindCalc(), nullptr);
    // The count starts at 0 and takes only children of the asked kind, so 1 skips the kFftSheet
    // between the two Y-T sheets.
    EXPECT_EQ(sheets->FindNthChildOfKind(TreeKind::kYtSheet, 1), yt2);
    EXPECT_EQ(sheets->FindNthChildOfKind(TreeKind::kYtSheet, 2), nullptr);
    EXPECT_EQ(sheets->FindLastChildOfKind(TreeKind::kYtSheet), yt2);
    EXPECT_EQ(calc->FindChildByName("F1"), f1);
    // The whole name has to match, not just its beginning.
    EXPECT_EQ(calc->FindChildByName("F"), nullptr);
    EXPECT_EQ(root->FindNodeOfKind(TreeKind::kYtSheet, 0), yt1);
    EXPECT_EQ(root->FindNodeOfKind(TreeKind::kYtSheet, 1), yt2);
    EXPECT_EQ(root->FindNodeOfKind(TreeKind::kAlarm, 0), nullptr);
    EXPECT_EQ(sheets->CountCheckedChildren(), 2);
    // The display channel's constructor gave the display the default decimals.
    EXPECT_EQ(host.objects.back()->init.kind, TreeKind::kFftSheet);
    EXPECT_EQ(host.objects.back()->decimals, 3);
}

TEST_F(TreeDataTest, LabelsComeFromTheLiveObjects)
{
    std::unique_ptr<CTreeData> root(MakeRoot());
    CTreeData* calc = Add(root.get(), TreeKind::kCalcGroup);
    Add(calc, TreeKind::kCalcChannel);
    auto* calcObject = static_cast<CountingObject*>(calc->Object());
    std::vector<uint8_t> inf(512, 0);
    std::memcpy(inf.data() + 218, "Power", 5);
    // Two channels against one node: the group count follows the object and becomes 2, while only
    // the existing node gets a label.
    calcObject->channels = {inf, inf};
    calc->UpdateCalcLabels();
    EXPECT_EQ(calc->Record().I32(CTreeRecord::kGroupCount), 2);
    EXPECT_EQ(calc->FirstChild()->Name(), "F1:Power");
    EXPECT_EQ(calc->FirstChild()->Next(), nullptr); // calculation children are not added

    CTreeData* sheets = Add(root.get(), TreeKind::kSheetGroup);
    CTreeData* fft = Add(sheets, TreeKind::kFftSheet);
    Add(fft, TreeKind::kFftChannel);
    auto* display = static_cast<CountingObject*>(fft->Object());
    // The sheet's title is read from offset 32 of these settings, and each channel's name from
    // offset 8 of its own block.
    display->settings.assign(184, 0);
    std::memcpy(display->settings.data() + 32, "Spectrum", 8);
    for (const char* n : {"Ch A", "Ch B", "Ch C"}) {
        std::vector<uint8_t> c(1032, 0);
        std::memcpy(c.data() + 8, n, std::strlen(n));
        display->channels.push_back(c);
    }
    // One channel node exists and the object reports three, so two are added.
    fft->UpdateFftSheetLabels();
    EXPECT_EQ(fft->Name(), "Spectrum");
    EXPECT_EQ(fft->CountChildren(), 3); // missing channel nodes are made
    EXPECT_EQ(fft->GetChild(2)->Name(), "Ch C");
    // The item index counts from 1 here, so the third child has 3.
    EXPECT_EQ(fft->GetChild(2)->Record().ItemIndex(), 3);
    EXPECT_EQ(fft->GetChild(2)->GetCheck(), kTreeChecked);

    CTreeData* alarms = Add(root.get(), TreeKind::kAlarmGroup);
    CTreeData* a1 = Add(alarms, TreeKind::kAlarm);
    Add(alarms, TreeKind::kAlarm);
    a1->Record().SetBytes(CTreeRecord::kAlarmText, "Overheat", 8);
    // Each label is the alarm's place counted from 1 followed by its own text; an alarm without
    // text ends at the colon.
    alarms->UpdateAlarmLabels();
    EXPECT_EQ(a1->Name(), "ALM1:Overheat");
    EXPECT_EQ(alarms->GetChild(1)->Name(), "ALM2:");
    EXPECT_EQ(alarms->Record().I32(CTreeRecord::kGroupCount), 2);
}

TEST_F(TreeDataTest, DeviceRootIsNamedByItsRecordingMode)
{
    std::unique_ptr<CTreeData> root(MakeRoot());
    // Only 1 and 2 have names of their own. 0 and an unknown value such as 7 both fall back to the
    // general name, and the stored name is replaced in each case.
    const std::pair<int, const char*> cases[] = {
        {1, "Instrument Recording"}, {2, "PC real-time Recording"}, {0, "Device"}, {7, "Device"}};
    for (auto [mode, name] : cases) {
        CTreeRecord r = MakeTreeRecord(TreeKind::kDeviceRoot, "old");
        r.SetI32(CTreeRecord::kRecordMode, mode);
        r.SetI32(CTreeRecord::kNextConnectBlock + 4, 800);
        CTreeData* n = new CTreeData(root.get(), &r, &owner);
        EXPECT_EQ(n->Name(), name);
        EXPECT_EQ(n->Record().Icon(), 41);
    }
}

TEST(TreeHitTest, LineTolerance)
{
    struct Case {
        TreePoint a, b, p;
        int hit;
    };
    // The upright and level lines are hit from 7 pixels away and missed from 8. For the slanted
    // ones the distance is measured at right angles to the line: a point 10 below it is 10 /
    // 1.414, about 7.1 pixels away, and still hits.
    const Case cases[] = {
        {{10, 0}, {10, 100}, {17, 50}, 1},  {{10, 0}, {10, 100}, {18, 50}, 0},
        {{0, 20}, {100, 20}, {50, 13}, 1},  {{0, 20}, {100, 20}, {50, 12}, 0},
        {{0, 0}, {100, 100}, {50, 60}, 1},  // about 7.1 pixels away
        {{0, 0}, {100, 100}, {50, 62}, 0},  // about 8.5 pixels away
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestLine(c.a, c.b, c.p), c.hit) << c.p.x << "," << c.p.y;
}

// The objects overlap on purpose, so that each point shows which one wins: the picture covers 0 to
// 400, the lower sheet 10 to 200, the upper sheet 100 to 300 and the channel 120 to 140 inside the
// upper sheet.
TEST_F(TreeDataTest, WindowHitTestPrefersReportsThenChannelsThenSheets)
{
    std::unique_ptr<CTreeData> root(MakeRoot());
    CTreeData* w = Add(Add(root.get(), TreeKind::kWindowRoot), TreeKind::kWindowEntry);
    CTreeData* pictures = Add(w, TreeKind::kPictureGroup);
    CTreeData* sheets = Add(w, TreeKind::kSheetGroup);
    CTreeData* report = Add(w, TreeKind::kReport);
    CTreeData* picture = Add(pictures, TreeKind::kPicture);
    picture->SetObjectRect({0, 0, 400, 400});
    CTreeData* lower = Add(sheets, TreeKind::kYtSheet);
    lower->SetObjectRect({200, 200, 10, 10}); // stored un-normalised
    // Stores the number of siblings as the draw order. The lower sheet is alone at this point and
    // gets 0; the upper one is counted after it joins and gets 1.
    lower->CountSiblings();
    CTreeData* upper = Add(sheets, TreeKind::kDigitalSheet);
    upper->SetObjectRect({100, 100, 300, 300});
    upper->CountSiblings();
    EXPECT_EQ(upper->Record().I32(CTreeRecord::kDrawOrder), 1);
    CTreeData* ch = Add(upper, TreeKind::kDigitalChannel);
    for (int i = 0; i < 4; ++i)
        ch->Record().SetI32(CTreeRecord::kChannelRect + 4 * i, std::array<int, 4>{120, 120, 140, 140}[size_t(i)]);
    CTreeData* line = Add(report, TreeKind::kLine);
    // A level line has a rectangle without height, so it can only be hit if the rectangle is
    // widened first. The point 5 pixels below it then also passes the line tolerance and wins over
    // the picture under it.
    line->SetObjectRect({0, 350, 390, 350});

    EXPECT_EQ(HitTestWindowObject(w, {50, 50}), lower);
    EXPECT_EQ(HitTestWindowObject(w, {150, 150}), upper);   // drawn on top
    EXPECT_EQ(HitTestWindowObject(w, {130, 130}), ch);
    EXPECT_EQ(HitTestWindowObject(w, {380, 380}), picture);
    EXPECT_EQ(HitTestWindowObject(w, {200, 355}), line);     // inflated, near the line
    EXPECT_EQ(HitTestWindowObject(w, {500, 500}), nullptr);
    host.designMode = true;
    EXPECT_EQ(HitTestWindowObject(w, {130, 130}), upper);   // channels are not picked while designing
    // An unchecked channel is not shown, so the point goes to its sheet even outside design mode.
    ch->Record().SetCheck(0);
    host.designMode = false;
    EXPECT_EQ(HitTestWindowObject(w, {130, 130}), upper);
    // Selecting the lower sheet gives it the top order too until the next
    // paint: both stay within reach, the later child on top as it is drawn.
    lower->CountSiblings();
    ASSERT_EQ(lower->Record().I32(CTreeRecord::kDrawOrder), upper->Record().I32(CTreeRecord::kDrawOrder));
    EXPECT_EQ(HitTestWindowObject(w, {50, 50}), lower);
    // This point lies outside the lower sheet, so with equal draw orders the upper one must still
    // be found there.
    EXPECT_EQ(HitTestWindowObject(w, {250, 250}), upper);
    // A hidden one is never hit: what lies under it is.
    upper->Record().SetI32(CTreeRecord::kDrawOrder, CTreeRecord::kHiddenDrawOrder);
    EXPECT_EQ(HitTestWindowObject(w, {250, 250}), picture);
}

} // namespace
