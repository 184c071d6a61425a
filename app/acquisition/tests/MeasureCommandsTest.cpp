// The acquisition document's commands: the settings of a node (page beside
// the tree, a device's own window, a modal page), the recording target and
// the window's title, the device commands, the divided and cascade display of
// a sheet, deleting objects, and the context menu of the view.

#include "AcquisitionFixture.h"

#include "app/acquisition/AcquisitionIds.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/settings/SettingsPane.h"
#include "app/settings/SettingsPages.h"
#include "app/shell/DlgProject.h"

#include <QTest>

#include <array>
#include <QTreeWidget>

namespace {

namespace F = SheetChannelField;
using Kind = SettingsPageKind;

// The settings pages as the document asks for them.
class RecordingPages : public SettingsPageFactory {
public:
    struct Page : SettingsPage {
        Page(CTreeData* n, int& f) : node(n), flips(f) {}
        CTreeData* Node() const override { return node; }
        void OnCascadeFlipped() override { ++flips; }
        CTreeData* node;
        int& flips;
    };
    // Pages the document keeps open come through here. The caller gets ownership, while the
    // factory keeps just the kind, in the order of the requests.
    std::unique_ptr<SettingsPage> MakePage(Kind kind, CTreeData& node, platform::MessageTarget*) override
    {
        made.push_back(kind);
        return std::make_unique<Page>(&node, flips);
    }
    // A modal page answers OK at once instead of waiting for a user, so a command that runs one
    // returns straight to the test.
    int RunModalPage(Kind kind, CTreeData*, platform::MessageTarget*, platform::MessageTarget*) override
    {
        modal.push_back(kind);
        return platform::IDOK;
    }
    // Both lists only grow. A test that looks at a single request has to clear them first or
    // compare against the whole history.
    std::vector<Kind> made;
    std::vector<Kind> modal;
    int flips = 0;
};

// The fixture puts the recording factory in place before a project exists, so each page opened
// after Open() goes through it. A test calls Open() first, since the helpers below need the
// document's active window.
struct MeasureCommands : AcquisitionTest {
    RecordingPages pages;

    MeasureCommands()
    {
        SetSettingsPages(&pages);
        CMeasureFrame::SetSettingsPaneWanted(true); // the window as the program has it
    }
    // The body of a destructor runs before the members are destroyed, so the registered pointer is
    // withdrawn while pages still exists.
    ~MeasureCommands() override { SetSettingsPages(nullptr); }

    bool Command(uint32_t id) { return main.SendCommand(id); }
    // These helpers search the tree anew on each call. After a deletion they may give another node
    // than before, so a test that must follow one particular node keeps its own pointer.
    CTreeData* SheetGroup() { return doc->ActiveWindow()->FindNthChildOfKind(TreeKind::kSheetGroup, 0); }
    CTreeData* Yt() { return SheetGroup()->FindNthChildOfKind(TreeKind::kYtSheet, 0); }
    CTreeData* Digital() { return SheetGroup()->FindNthChildOfKind(TreeKind::kDigitalSheet, 0); }
    CMeasureDispView* View() { return frame->View(); }
    // Commands are sent to the main window, so the document's frame is made its active child last,
    // once the project has been created and ticked.
    void Open()
    {
        NewProject();
        Tick();
        main.ActivateChild(frame);
    }
};

TEST_F(MeasureCommands, EachNodeKindOpensItsPage)
{
    Open();
    CTreeData* device = doc->DeviceNode(0);
    // One row for each kind of node: the pages made, the modal pages run and the last request to
    // the device's own window. An empty deviceWindow means that no show request for either the
    // device or its first channel may appear.
    struct Case {
        CTreeData* node;
        std::vector<Kind> made;
        std::vector<Kind> modal;
        std::string deviceWindow;
    } cases[] = {
        {doc->WindowRoot(), {Kind::MoniRoot}, {}, ""},
        {doc->ActiveWindow(), {Kind::DispRoot}, {}, ""},
        {Yt(), {Kind::SheetYT}, {}, ""},
        {Digital(), {Kind::SheetDigit}, {}, ""},
        {doc->AlarmRoot(), {Kind::Alarm}, {}, ""},
        {device, {}, {}, "show -1"},
        {device->FirstChild(), {}, {}, "show 1"},
        {SheetGroup(), {}, {Kind::Sheet}, ""},
    };
    // The three logs are cleared for each row, so the comparisons see that row's requests alone.
    for (const Case& c : cases) {
        pages.made.clear();
        pages.modal.clear();
        Dev(0).settings.clear();
        // Forced, so that a row does not depend on which node was current before it.
        ASSERT_EQ(doc->OpenSettingPage(c.node, true), 1) << c.node->Name();
        EXPECT_EQ(doc->CurrentNode(), c.node);
        EXPECT_EQ(pages.made, c.made) << c.node->Name();
        EXPECT_EQ(pages.modal, c.modal) << c.node->Name();
        // Other entries may stand in the device's log, so a row without a device window counts the
        // two show requests instead of expecting an empty log. A device row compares the last
        // entry.
        const std::vector<std::string>& shown = Dev(0).settings;
        if (c.deviceWindow.empty())
            EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string("show -1")) +
                          std::count(shown.begin(), shown.end(), std::string("show 1")),
                      0);
        else
            EXPECT_EQ(shown.back(), c.deviceWindow);
    }
    // The sheet group's dialog ran to its end: no page stays open.
    EXPECT_EQ(doc->OpenPage(), nullptr);
    // The project's own page.
    ASSERT_EQ(doc->OpenSettingPage(doc->Root()), 1);
    // The recording factory can return nothing but its own Page type, so a successful cast shows
    // that the project's page is made elsewhere.
    ASSERT_NE(dynamic_cast<CDlgProject*>(doc->OpenPage()), nullptr);
}

TEST_F(MeasureCommands, TheCurrentNodeIsOpenedAgainOnlyWhenForcedAndADeviceMayRefuseToLetGo)
{
    Open();
    doc->OpenSettingPage(Yt());
    // The count goes 1, 1, 2: the first opening makes a page, the repeat on the current node makes
    // none, and the forced repeat makes a second.
    ASSERT_EQ(pages.made.size(), 1u);
    doc->OpenSettingPage(Yt());
    EXPECT_EQ(pages.made.size(), 1u);
    doc->OpenSettingPage(Yt(), true);
    EXPECT_EQ(pages.made.size(), 2u);
    // Opened from the tree, the page leaves the sheet's display mode alone.
    EXPECT_EQ(Yt()->Record().I32(SheetField::kOverlay), 0);
    EXPECT_EQ(pages.flips, 0);

    CTreeData* device = doc->DeviceNode(0);
    doc->OpenSettingPage(device);
    // With a hide result of 0 the device keeps its window, so the opening returns 0 and the device
    // stays the current node. With 1 the same call succeeds and the digital sheet becomes current.
    Dev(0).hideResult = 0; // its window is busy
    EXPECT_EQ(doc->OpenSettingPage(Digital()), 0);
    EXPECT_EQ(doc->CurrentNode(), device);
    Dev(0).hideResult = 1;
    EXPECT_EQ(doc->OpenSettingPage(Digital()), 1);
    EXPECT_EQ(doc->CurrentNode(), Digital());
}

TEST_F(MeasureCommands, ARequestForAChannelRunsItsAdvancedPageAndOneForASheetOnlySelectsIt)
{
    Open();
    doc->OpenSettingPage(Digital());
    SettingsPage* open = doc->OpenPage();
    ASSERT_NE(open, nullptr);
    // The request passes the address of three pointer-sized values with the node in the third. The
    // array must live until OnTreeRequest returns.
    const intptr_t channel[3] = {0, 0, reinterpret_cast<intptr_t>(Yt()->FirstChild())};
    frame->OnTreeRequest(2, reinterpret_cast<intptr_t>(channel));
    EXPECT_EQ(pages.modal, std::vector<Kind>{Kind::SheetYTDat});
    EXPECT_EQ(doc->OpenPage(), open) << "the open page stays";
    const intptr_t sheet[3] = {0, 0, reinterpret_cast<intptr_t>(Yt())};
    frame->OnTreeRequest(2, reinterpret_cast<intptr_t>(sheet));
    // The size is still 1 from the channel's request, so the sheet ran no modal page. What changed
    // is the object the view remembers.
    EXPECT_EQ(pages.modal.size(), 1u);
    EXPECT_EQ(View()->RememberedObject(), Yt());
    EXPECT_EQ(frame->OnTreeRequest(2, 0), -1) << "a request without a node";
}

TEST_F(MeasureCommands, PcRecordingSettingsRenameTheRootSetTheDevicesAndTitleTheWindow)
{
    // The path has a folder and a file name, and the titles expected below show just the file
    // name, line1.smp.
    SysData().m_szProjectPath = folder.Path("plant/line1.smp");
    Open();
    // The test starts from target 1, the instrument. Writing the record alone is not enough here:
    // SetImageIndex is called before the root's name is checked against the target.
    RootRecord().SetI32(RecordingSettings::kTarget, 1);
    doc->DeviceRoot()->SetImageIndex();
    ASSERT_EQ(doc->DeviceRoot()->Name(), "Instrument Recording");
    // Cleared so that the list compared below holds only what the command sends: a single 2.
    Dev(0).recordModes.clear();
    ASSERT_TRUE(Command(ID_PC_SETTINGS));
    EXPECT_EQ(doc->DeviceRoot()->Name(), "PC real-time Recording");
    // The new target has to arrive in three places together: the document's recording settings,
    // each connected device and the system data. Here all three must hold 2.
    EXPECT_EQ(Rec().Target(), 2);
    EXPECT_EQ(Dev(0).recordModes, std::vector<int>{2});
    EXPECT_EQ(SysData().m_nRecordTarget, 2);
    EXPECT_EQ(doc->GetTitle(), "line1.smp(Recording to PC)");
    EXPECT_EQ(frame->GetTitle(), "line1.smp(Recording to PC)");
    EXPECT_EQ(pages.modal, std::vector<Kind>{Kind::DevRoot}) << "then the device root's settings";
    // The fallback -1 keeps a command that reports no mark apart from one that reports itself
    // unchecked. The two marks exclude each other.
    EXPECT_EQ(main.QueryCommand(ID_PC_SETTINGS).check.value_or(-1), 1);
    EXPECT_EQ(main.QueryCommand(ID_INSTRUMENT_SETTINGS).check.value_or(-1), 0);

    ASSERT_TRUE(Command(ID_INSTRUMENT_SETTINGS));
    EXPECT_EQ(doc->GetTitle(), "line1.smp(Recording to device)");
    EXPECT_EQ(doc->DeviceRoot()->Name(), "Instrument Recording");

    // Without a connected device the commands change nothing.
    Dev(0).connected = false;
    // The command still counts as handled, so success is expected even though the target stays at
    // 1 from the instrument command before it.
    ASSERT_TRUE(Command(ID_PC_SETTINGS));
    EXPECT_EQ(Rec().Target(), 1);
    EXPECT_EQ(doc->GetTitle(), "line1.smp(Recording to device)");
}

TEST_F(MeasureCommands, DeviceCommandsOpenTheFirstDevicesWindows)
{
    Open();
    // The expected text is the request as the device logged it: the kind of window, the item, with
    // -1 for the device itself, and a parameter. The interval 500000 us is half a second.
    struct Case {
        uint32_t id;
        const char* asked;
    } cases[] = {
        {ID_AMP_SETTINGS, "modal 1 0"},             // its first item: channel 1
        {ID_TB_AMP_SETTINGS, "modal 1 0"},
        {ID_RECORD_MEMORY_SETTINGS, "modal -1 500000"}, // the device, with the PC interval in us
        {ID_FEED, "function -1 1"},
        {ID_MARK, "function -1 2"},
        {ID_ANNOTATION, "function -1 3"},
        {ID_ACQ_TRANSITION, "function -1 4"},
        {ID_MEMORY_CONVERSION, "function -1 5"},
    };
    for (const Case& c : cases) {
        // Clearing first makes the last entry belong to this command. The check for an empty log
        // must stop the test, because back() on an empty vector is undefined.
        Dev(0).settings.clear();
        ASSERT_TRUE(Command(c.id)) << c.id;
        ASSERT_FALSE(Dev(0).settings.empty()) << c.id;
        EXPECT_EQ(Dev(0).settings.back(), c.asked) << c.id;
    }
    Dev(0).connected = false;
    Dev(0).settings.clear();
    // The results are ignored on purpose: what counts is that neither command reaches the device's
    // log.
    Command(ID_RECORD_MEMORY_SETTINGS);
    Command(ID_FEED);
    EXPECT_TRUE(Dev(0).settings.empty()) << "nothing while no device is connected";
}

TEST_F(MeasureCommands, DividedAndCascadeDisplaySwitchTheSheetTheMarksFollow)
{
    Open();
    // The acquisition menu is installed in the main window because the marks are read back from
    // that menu at the end.
    main.SetMenu(CMeasureFrame::AcquisitionMenu(main.GetMenu()));
    View()->SetRememberedObject(Yt());
    auto overlay = [&] { return Yt()->Record().I32(SheetField::kOverlay); };
    // An ASSERT inside a lambda leaves just the lambda, so after a failed command the loop below
    // still goes on to its own check.
    auto chooseFromMenu = [&](uint32_t id) {
        // The marks are set as the menu opens, then the item is chosen.
        main.QueryCommand(ID_DIVIDED_DISPLAY);
        main.QueryCommand(ID_CASCADE_DISPLAY);
        ASSERT_TRUE(Command(id));
    };
    // Whichever of the two items is chosen, the overlay flips. From 0 the six steps give 1, 0, 1,
    // 0, 1, 0, so choosing the item that is already in effect switches to the other display.
    struct Step {
        uint32_t id;
        int overlay;
    } steps[] = {
        {ID_DIVIDED_DISPLAY, 1}, {ID_DIVIDED_DISPLAY, 0}, {ID_CASCADE_DISPLAY, 1}, {ID_CASCADE_DISPLAY, 0},
        {ID_CASCADE_DISPLAY, 1}, {ID_DIVIDED_DISPLAY, 0},
    };
    for (const Step& s : steps) {
        chooseFromMenu(s.id);
        EXPECT_EQ(overlay(), s.overlay) << s.id;
    }
    // The last step left the overlay at 0, which belongs to the mark on divided display. The test
    // sends no query after that command, so the marks must already be right.
    EXPECT_EQ(main.GetMenu().IsChecked(ID_DIVIDED_DISPLAY), true);
    EXPECT_EQ(main.GetMenu().IsChecked(ID_CASCADE_DISPLAY), false);
    EXPECT_GT(pages.flips, 0) << "the sheet's page was told";
    // A picture or a digital sheet: the commands are off.
    View()->SetRememberedObject(Digital());
    EXPECT_FALSE(main.QueryCommand(ID_DIVIDED_DISPLAY).enabled);
}

TEST_F(MeasureCommands, WithNothingPickedTheDisplayModeActsOnTheFirstYtSheetMadeIfNeeded)
{
    Open();
    main.SetMenu(CMeasureFrame::AcquisitionMenu(main.GetMenu()));
    // With no remembered object the command has to find its sheet itself. A new sheet has overlay
    // 0, so one command leaves 1.
    View()->SetRememberedObject(nullptr);
    ASSERT_TRUE(Command(ID_CASCADE_DISPLAY));
    EXPECT_EQ(Yt()->Record().I32(SheetField::kOverlay), 1);
    // Without any Y-T sheet a display window with its standard sheets comes first.
    delete Yt();
    // Cleared again, so that the second half also starts with nothing picked, whatever the first
    // command left behind.
    View()->SetRememberedObject(nullptr);
    const int windows = doc->WindowRoot()->CountChildren();
    ASSERT_TRUE(Command(ID_CASCADE_DISPLAY));
    EXPECT_EQ(doc->WindowRoot()->CountChildren(), windows + 1);
    // The search starts at the root of all windows, because the new sheet stands in a window of
    // its own and Yt() looks only in the active one.
    CTreeData* made = doc->WindowRoot()->FindNodeOfKind(TreeKind::kYtSheet, 0);
    ASSERT_NE(made, nullptr);
}

TEST_F(MeasureCommands, DeletingASheetAsksThenCompactsTheGroupAndSelectsWhatStoodBefore)
{
    Open();
    CTreeData* yt = Yt();
    CTreeData* digital = Digital();
    // The order matters for the rest: the Y-T sheet stands directly before the digital one, so it
    // is the one to be selected after the deletion.
    ASSERT_EQ(digital->Prev(), yt);
    doc->OpenSettingPage(digital);
    // A page must be open here, or the later check that deleting closes it would prove nothing.
    ASSERT_NE(doc->OpenPage(), nullptr);
    // No: nothing goes.
    ui.ExpectMessage("Digital1Delete?", platform::IDNO, platform::MB_YESNO);
    doc->DeleteSelectedObject();
    EXPECT_EQ(SheetGroup()->CountChildren(), 2);
    // Yes: the sheet goes with its channels; its page is closed, the sheet
    // before it selected, the drawing orders numbered again.
    yt->Record().SetI32(CTreeRecord::kDrawOrder, 1);
    // The sheet to be deleted has order 0 and the remaining one order 1. After the deletion the
    // remaining sheet must move down to 0, which shows the numbering really ran.
    digital->Record().SetI32(CTreeRecord::kDrawOrder, 0);
    ui.ExpectMessage("Digital1Delete?", platform::IDYES, platform::MB_YESNO);
    doc->DeleteSelectedObject();
    EXPECT_EQ(SheetGroup()->CountChildren(), 1);
    EXPECT_EQ(SheetGroup()->FirstChild(), yt);
    EXPECT_EQ(yt->Next(), nullptr);
    EXPECT_EQ(yt->Record().I32(CTreeRecord::kDrawOrder), 0);
    EXPECT_EQ(doc->CurrentNode(), yt);
    EXPECT_EQ(View()->RememberedObject(), yt);
    EXPECT_EQ(doc->OpenPage(), nullptr);
    EXPECT_TRUE(doc->IsModified());

    // The first channel of a sheet selects the sheet, a later one the one before it.
    CTreeData* first = yt->FirstChild();
    CTreeData* second = first->Next();
    CTreeData* third = second->Next();
    // With three channels, deleting the third selects the second. Deleting the first then finds no
    // channel before it and selects the sheet, leaving the second as the first child.
    doc->SelectNode(third);
    ui.ExpectMessage("Delete?", platform::IDYES);
    doc->DeleteSelectedObject();
    EXPECT_EQ(doc->CurrentNode(), second);
    doc->SelectNode(first);
    ui.ExpectMessage("Delete?", platform::IDYES);
    doc->DeleteSelectedObject();
    EXPECT_EQ(doc->CurrentNode(), yt);
    EXPECT_EQ(yt->FirstChild(), second);
    // A kind no user deletes is not even asked about.
    doc->SelectNode(SheetGroup());
    // No message is announced to the fixture for this call, and the group must still be there
    // afterwards.
    doc->DeleteSelectedObject();
    EXPECT_NE(SheetGroup(), nullptr);
}

// The interval-statistics dialog as far as its target goes.
struct TargetOnlyStatDialog : IntervalStatDialog {
    void SetTarget(CTreeData* node) override { target = node; }
    CTreeData* GetTarget() const override { return target; }
    // The show state is non-zero exactly while a target is set, so letting go of the target also
    // makes the dialog report itself as not shown. The calculation methods do nothing.
    int GetShowState() const override { return target ? 5 : 0; }
    uint32_t SyncCursorRange() override { return 0; }
    void UpdateCalcButton() override {}
    int GetCalcState() const override { return 0; }
    void SetCalcState(int) override {}
    CTreeData* target = nullptr;
};

// The frame remembers the FFT graph and map sheets its notices were about,
// the statistics dialog the node it shows: deleting that node (or what it
// stands in) lets go of it; deleting another node does not.
TEST_F(MeasureCommands, DeletingANodeLetsGoOfTheSheetsTheNoticesAndTheStatisticsRemember)
{
    Open();
    // Adds a checked sheet of the given kind under the active window's sheet group. The test does
    // not free the node: both sheets made this way are later deleted through the document.
    const auto add = [this](int32_t kind, const std::string& name) {
        CTreeRecord rec;
        rec.SetKind(kind);
        rec.SetCheck(kTreeChecked);
        rec.SetName(name);
        return new CTreeData(SheetGroup(), &rec, nullptr);
    };
    CTreeData* fft = add(TreeKind::kFftSheet, "FFT1");
    CTreeData* map = add(TreeKind::kMapSheet, "Map1");
    // A notice is about the node that is current when it arrives, so each sheet is selected before
    // its notice is sent. The display notice sets the sheet read with true, the map notice the one
    // read with false.
    doc->SelectNode(fft);
    frame->OnObjectNotice(WM_DISPLAY_NOTICE, 3, 0);
    doc->SelectNode(map);
    frame->OnObjectNotice(CTreeData::kMapNotice, 3, 0);
    ASSERT_EQ(frame->NoticeSheet(true), fft);
    ASSERT_EQ(frame->NoticeSheet(false), map);
    auto stat = std::make_unique<TargetOnlyStatDialog>();
    // The raw pointer is taken before ownership moves to the system data. It is valid until the
    // reset at the end of the test.
    TargetOnlyStatDialog* dialog = stat.get();
    SysData().m_pIntervalStatDlg = std::move(stat);
    // The dialog's target is a channel and not the sheet, so that deleting the sheet later checks
    // the case of a target that goes with its parent.
    CTreeData* entry = Yt()->FirstChild();
    ASSERT_NE(entry, nullptr);
    dialog->SetTarget(entry);

    // Another sheet goes: everything stays.
    doc->SelectNode(Digital());
    ui.ExpectMessage("Digital1Delete?", platform::IDYES, platform::MB_YESNO);
    doc->DeleteSelectedObject();
    EXPECT_EQ(frame->NoticeSheet(true), fft);
    EXPECT_EQ(frame->NoticeSheet(false), map);
    EXPECT_EQ(dialog->GetTarget(), entry);
    // The FFT graph sheet goes.
    doc->SelectNode(fft);
    ui.ExpectMessage("FFT1Delete?", platform::IDYES, platform::MB_YESNO);
    doc->DeleteSelectedObject();
    EXPECT_EQ(frame->NoticeSheet(true), nullptr);
    EXPECT_EQ(frame->NoticeSheet(false), map);
    // A later notice while no FFT graph sheet is current touches nothing gone.
    doc->SelectNode(Yt());
    // The Y-T sheet is current now, so the notice must neither bring back the deleted graph sheet
    // nor remember this one.
    frame->OnObjectNotice(WM_DISPLAY_NOTICE, 4, 0);
    EXPECT_EQ(frame->NoticeSheet(true), nullptr);
    // The sheet whose channel the statistics show goes with its channels.
    doc->SelectNode(Yt());
    ui.ExpectMessage(Yt()->Name() + "Delete?", platform::IDYES, platform::MB_YESNO);
    doc->DeleteSelectedObject();
    EXPECT_EQ(dialog->GetTarget(), nullptr);
    EXPECT_EQ(frame->NoticeSheet(false), map);
    doc->SelectNode(map);
    ui.ExpectMessage("Map1Delete?", platform::IDYES, platform::MB_YESNO);
    doc->DeleteSelectedObject();
    EXPECT_EQ(frame->NoticeSheet(false), nullptr);
    // Destroys the dialog stub with the test. The pointer named dialog must not be used after
    // this.
    SysData().m_pIntervalStatDlg.reset();
}

TEST_F(MeasureCommands, DeletingTheMiddleOfThreeDevicesMovesTheLastDown)
{
    // Set before the project is opened, so that the first device already has two channels like the
    // ones added later.
    host.channels = 2;
    Open();
    SelectAndAddDevice();
    SelectAndAddDevice();
    for (RunDevice* d : host.devices)
        d->Notify(1);
    // The notices of the devices are worked off before the nodes are counted.
    Pump();
    ASSERT_EQ(doc->DeviceCount(), 3);
    CTreeData* last = doc->DeviceNode(2);
    // Both the last node and its device are held directly, because their index changes from 2 to 1
    // and looking them up by the old index would no longer find them.
    RunDevice& third = Dev(2);
    host.calcLog.clear();
    doc->SelectNode(doc->DeviceNode(1));
    ui.ExpectMessage("Delete?", platform::IDYES);
    doc->DeleteSelectedObject();
    ASSERT_EQ(doc->DeviceCount(), 2);
    EXPECT_EQ(doc->DeviceNode(1), last);
    EXPECT_EQ(last->Record().I32(CTreeRecord::kDeviceNumber), 1);
    EXPECT_EQ(third.GetIndex(), 1);
    // A search that may match only at position 0 is a test for the beginning of the name. Device
    // number 1 counts from zero, so the name shows No2.
    EXPECT_EQ(last->Name().rfind("No2:", 0), 0u) << last->Name();
    EXPECT_EQ(host.calcLog, std::vector<std::string>{"remove 1"});
    EXPECT_EQ(doc->CurrentNode(), doc->DeviceNode(0)) << "the device before it";
    // The slot must move down together with the node: slot 1 now serves the former third device
    // and needs its read buffers.
    ASSERT_NE(doc->Slot(1)->readBuffers, nullptr);

    // While the PC records a device stays.
    SysData().m_nRunState = RUNSTATE_PC_RECORD;
    doc->SelectNode(doc->DeviceNode(1));
    // While recording, the question about deleting is replaced by a message to stop, and the count
    // stays at 2 whatever is answered to it.
    ui.ExpectMessage("Stop recording", platform::IDOK);
    doc->DeleteSelectedObject();
    EXPECT_EQ(doc->DeviceCount(), 2);
    SysData().m_nRunState = RUNSTATE_IDLE;
}

TEST_F(MeasureCommands, TheContextMenuIsComposedByDeviceCodeAndDesignMode)
{
    Open();
    CMeasureDispView* view = View();
    CTreeData* channel = Yt()->FirstChild()->Next(); // channel 2 of device 1
    // The flag tw8400 chooses between a menu of 16 and one of 12 items. The channel submenu needs
    // a picked channel and design mode off; where it is expected, it holds 32 or 300 channels.
    struct Case {
        bool tw8400;
        bool design;
        CTreeData* picked;
        int items;
        int channelAt;     // position of "Change channels", -1 none
        int channels;
        uint32_t at6;      // the command at position 6
    } cases[] = {
        {false, false, channel, 16, 13, 32, ID_MARK},
        {true, false, channel, 12, 9, 300, ID_AMP_SETTINGS},
        {false, true, channel, 16, -1, 0, ID_MARK},     // design mode: no channel submenu
        {false, false, Yt(), 16, -1, 0, ID_MARK},       // a sheet, not a channel
        {true, false, nullptr, 12, -1, 0, ID_AMP_SETTINGS},
    };
    for (const Case& c : cases) {
        SysData().m_bDesignMode = c.design ? 1 : 0;
        view->SetRememberedObject(c.picked);
        const platform::Menu menu = view->BuildContextMenu(c.tw8400);
        EXPECT_EQ(menu.GetMenuItemCount(), c.items);
        EXPECT_EQ(menu.GetMenuItemID(6), c.at6);
        EXPECT_EQ(menu.GetMenuItemID(1), ID_RECORD_START);
        ASSERT_NE(menu.GetSubMenu(0), nullptr);
        EXPECT_EQ(menu.GetSubMenu(0)->GetMenuItemCount(), c.tw8400 ? 4 : 5) << "FFT graph only off the instrument";
        // The scale submenu is the last item: position 15 of 16 or 11 of 12.
        const platform::Menu* scale = menu.GetSubMenu(c.items - 1);
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(scale->GetMenuItemID(0), ID_SCALE_AUTO);
        // Position 13 or 9 holds either the channel submenu or the plain command for changing the
        // channel. One takes the place of the other, so the item count is the same in both cases.
        const int objectAt = c.tw8400 ? 9 : 13;
        if (c.channelAt < 0) {
            EXPECT_EQ(menu.GetMenuItemID(objectAt), ID_OBJECT_CHANNEL_CHANGE);
            continue;
        }
        const platform::Menu* channels = menu.GetSubMenu(c.channelAt);
        ASSERT_NE(channels, nullptr);
        EXPECT_EQ(menu.GetMenuString(c.channelAt, platform::MF_BYPOSITION), "Change channels");
        ASSERT_EQ(channels->GetMenuItemCount(), c.channels);
        // Channel commands count from zero, so channel 2 has the first identifier plus 1, and the
        // last of 300 has the first plus 299.
        EXPECT_TRUE(channels->IsChecked(ID_CHANNEL_FIRST + 1)) << "its channel 2 is checked";
        EXPECT_EQ(channels->GetMenuString(0, platform::MF_BYPOSITION), "CH01");
        // Names are padded to two digits and grow beyond that: CH01, CH99, then CH100. The step
        // from position 98 to 99 is where the width changes.
        if (c.channels == 300) {
            EXPECT_EQ(channels->GetMenuString(98, platform::MF_BYPOSITION), "CH99");
            EXPECT_EQ(channels->GetMenuString(99, platform::MF_BYPOSITION), "CH100");
            EXPECT_EQ(channels->GetMenuItemID(299), ID_CHANNEL_FIRST + 299);
        }
    }
}

TEST_F(MeasureCommands, ARightClickOpensTheMenuAndItsScaleCommandActsOnTheClickedChannel)
{
    Open();
    SysData().m_bDesignMode = 0;
    CMeasureDispView* view = View();
    // The rectangle is stored as four 32-bit values, each four bytes after the one before, so the
    // third value, 500, goes to offset 8.
    for (size_t i = 0; i < 4; ++i)
        Yt()->Record().SetI32(CTreeRecord::kLayoutRect + 4 * i, std::array<int32_t, 4>{0, 0, 500, 1000}[i]);
    main.Widget()->resize(1200, 800);
    main.Widget()->show();
    frame->Widget()->showMaximized();
    QCoreApplication::processEvents();
    // Grabbing renders the view at once instead of waiting for a paint event. The channel's band
    // is read after it and must not be empty, since the click is aimed at its centre.
    view->Client()->grab();
    CTreeData* first = Yt()->FirstChild();
    const platform::Rect band = SheetPainter::LoadRect(*first, F::kBandRect);
    ASSERT_FALSE(band.IsEmpty());
    const QPoint at((band.left + band.right) / 2, (band.top + band.bottom) / 2);
    // A release after a drag opens nothing.
    QTest::mousePress(view->Client(), Qt::RightButton, {}, at);
    // The pointer moves ten pixels with the button down, which makes the release the end of a drag
    // and not a click.
    QTest::mouseMove(view->Client(), at + QPoint(10, 0));
    QTest::mouseRelease(view->Client(), Qt::RightButton, {}, at + QPoint(10, 0));
    EXPECT_FALSE(view->IsMenuShown());
    // The answer is prepared before the click, because the menu asks for it while the click is
    // being handled. The returned command is the item chosen.
    ui.ExpectPopup([&](const platform::Menu& menu) {
        EXPECT_EQ(menu.GetMenuItemCount(), 16);
        const platform::Menu* scale = menu.GetSubMenu(15);
        EXPECT_TRUE(scale && scale->IsEnabled(ID_SCALE_AUTO));
        EXPECT_TRUE(scale && scale->IsChecked(ID_SCALE_RANGE)) << "a new channel shows its range";
        return ID_SCALE_PRESET;
    });
    QTest::mouseClick(view->Client(), Qt::RightButton, {}, at);
    EXPECT_TRUE(view->IsMenuShown());
    // The clicked channel's scale mode must now be 2, the preset. The mark seen in the menu, on
    // range, was its state before the choice.
    EXPECT_EQ(first->Record().I32(F::kScaleMode), 2);
}

TEST_F(MeasureCommands, TheSettingsPaneShowsTheTreeAndOpensTheClickedNodesPage)
{
    Open();
    CSettingsPane* pane = frame->SettingsPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Tree(), nullptr) << "a window never shown has no pane";
    main.Widget()->resize(1200, 800);
    main.Widget()->show();
    frame->Widget()->showMaximized();
    // The tree appears once the window is shown and the pane synchronised. The same pane object is
    // used from before, so the pointer taken above stays good.
    frame->SyncSettingsPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Tree(), nullptr);
    EXPECT_EQ(pane->Tree()->topLevelItemCount(), 1);
    ASSERT_NE(pane->ItemOf(Yt()), nullptr);
    EXPECT_EQ(pane->ItemOf(Yt())->text(0).toStdString(), "Y-T1");
    // Choosing a node in the pane must do what the document does itself: open the page, place it
    // in the pane and move the tree's current item along.
    ASSERT_TRUE(pane->ChooseNode(doc->Root()));
    auto* project = dynamic_cast<CDlgProject*>(doc->OpenPage());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->Widget()->parentWidget(), pane->PageHost()) << "the page stands in the pane";
    EXPECT_EQ(pane->Tree()->currentItem(), pane->ItemOf(doc->Root()));
    // An unchanged tree is not built again; a deleted sheet leaves it.
    const int builds = pane->Builds();
    frame->SyncSettingsPane();
    EXPECT_EQ(pane->Builds(), builds);
    // After the deletion this pointer serves only as a key for the lookup and must not be
    // followed, as the node is gone by then.
    const CTreeData* digital = Digital();
    doc->SelectNode(Digital());
    ui.ExpectMessage("Delete?", platform::IDYES);
    doc->DeleteSelectedObject();
    frame->SyncSettingsPane();
    EXPECT_GT(pane->Builds(), builds);
    EXPECT_EQ(pane->ItemOf(digital), nullptr);
}

// A notice relabels nodes (a calculation channel takes its new name and
// comment) without changing the tree's shape: the item shows the new name at
// the next sync, not only after the next change that rebuilds the tree.
TEST_F(MeasureCommands, TheSettingsPaneShowsANodesNewNameAtTheNextSync)
{
    Open();
    main.Widget()->resize(1200, 800);
    main.Widget()->show();
    frame->Widget()->showMaximized();
    frame->SyncSettingsPane();
    CSettingsPane* pane = frame->SettingsPane();
    ASSERT_NE(pane->ItemOf(Yt()), nullptr);
    // An equal build count after the renaming shows that the text was changed on the existing
    // item, without rebuilding the tree.
    const int builds = pane->Builds();
    ASSERT_TRUE(Yt()->SetName("F1:Speed"));
    frame->SyncSettingsPane();
    EXPECT_EQ(pane->Builds(), builds);
    EXPECT_EQ(pane->ItemOf(Yt())->text(0).toStdString(), "F1:Speed");
}

} // namespace
