/*
 * Builds a small project tree in memory, carries out the requests a settings page posts, and
 * measures whether a page's controls fit. The tree's constructor makes the fixed groups, and
 * devices and sheets are then hung under them. Requests act on the same nodes at once, so a page
 * sees the result as soon as its post returns. The layout check only reads the widgets and returns
 * its findings as text, while the scripted user reports straight to the running test.
 */
#include "PageFixture.h"

#include <QFontMetrics>

#include <algorithm>

namespace pagetest {

bool RequestWindow::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == CDlgSettingsPage::kPreviewRequest) {
        ++previews;
        return true;
    }
    if (msg != CDlgSettingsPage::kTreeRequest)
        return true;
    // Only the raw lParam is noted. It is an address in the sender's memory, so a test may compare
    // it later but should not count on reading through it.
    requests.push_back({wParam, lParam});
    const auto* words = reinterpret_cast<const intptr_t*>(lParam);
    switch (wParam) {
    case CDlgSettingsPage::kAddUnder: {
        // A budget of 0 refuses the add, a positive one is used up by one each time, and -1 sets
        // no limit. With 2, the third request makes no node, yet the post still returns true, so
        // the page has to look for the new child itself.
        if (addBudget == 0)
            break;
        if (addBudget > 0)
            --addBudget;
        auto* parent = reinterpret_cast<CTreeData*>(words[0]);
        CTreeRecord r = KitRecord(int32_t(words[1]), "made");
        // The low byte of the kind decides: 0x201 % 0x100 is 1 and gets the channel name, while
        // 0x202 keeps "made".
        if (int32_t(words[1]) % 0x100 == 1) // a channel slot: the first enabled channel
            r.SetName("No1:CH1");
        new CTreeData(parent, &r, nullptr);
        break;
    }
    case CDlgSettingsPage::kDeleteNode:
        // The node is gone when the post returns, so the sender must not use its pointer
        // afterwards.
        delete reinterpret_cast<CTreeData*>(words[0]);
        break;
    case CDlgSettingsPage::kOpenAdvanced:
        // The node is the third word here, whereas adding and deleting take theirs from the first.
        opened.push_back(reinterpret_cast<CTreeData*>(words[2]));
        break;
    default:
        break;
    }
    return true;
}

PageTree::PageTree(int type)
{
    doc.type = type;
    // The document reads the host's own list, so devices added later show up without another call.
    doc.readerDevices = &host.pending;
    TreeNodeInput in;
    in.host = &host;
    root.reset(new CTreeData(nullptr, nullptr, nullptr, std::move(in)));
    if (type == 0)
        root->SetMeasureDoc(&doc);
    else
        root->SetAnalyseDoc(&doc);
    deviceRoot = Add(root.get(), TreeKind::kDeviceRoot, "PC real-time Recording");
    deviceRoot->Record().SetI32(256, 2);
    deviceRoot->Record().SetU32(260, 100); // 100 ms
    deviceRoot->Record().SetU32(1312, 1);
    calcGroup = Add(root.get(), TreeKind::kCalcGroup);
    doc.calcGroup = calcGroup;
    analysisGroup = Add(root.get(), TreeKind::kAnalysisGroup);
    windowRoot = Add(root.get(), TreeKind::kWindowRoot);
    window = Add(windowRoot, TreeKind::kWindowEntry, "Display");
    Add(window, TreeKind::kPictureGroup);
    sheetGroup = Add(window, TreeKind::kSheetGroup);
}

// The nodes go while the host, the document and the timers still live. The group objects hold
// references into the host, so the host must outlast them.
PageTree::~PageTree() { root.reset(); }

PageDevice* PageTree::AddDevice(int channels, const std::string& name)
{
    auto* device = new PageDevice(channels, &timers);
    // The device has to be waiting in the host before its node is made below, because the node
    // gets its device from there.
    host.pending.push_back(device);
    CTreeRecord r = KitRecord(TreeKind::kDeviceA, name);
    r.SetI32(CTreeRecord::kConnectBlock + CTreeRecord::kBlockDeviceCode, 401);
    // The number is the count of devices before this one is added: 0 for the first, 1 for the
    // second. It matches the node's index in deviceNodes and that of its row in enables.
    r.SetI32(CTreeRecord::kDeviceNumber, int32_t(doc.deviceNodes.size()));
    auto* node = new CTreeData(deviceRoot, &r, nullptr);
    node->SetName(name);
    node->Record().SetI32(CTreeRecord::kOpened, 2);
    doc.deviceNodes.push_back(node);
    doc.enables.emplace_back(size_t(channels), 1);
    // Amplifier channels count from 1, unlike the channel indices that AddSheet stores from 0.
    for (int ch = 1; ch <= channels; ++ch)
        device->SetAmpEnable(ch, 1);
    return device;
}

CTreeData* PageTree::Add(CTreeData* parent, int32_t kind, const std::string& name)
{
    CTreeRecord r = KitRecord(kind, name);
    return new CTreeData(parent, &r, nullptr);
}

CTreeData* PageTree::AddSheet(int32_t kind, const std::string& name, int items)
{
    CTreeData* sheet = Add(sheetGroup, kind, name);
    for (int i = 0; i < items; ++i) {
        // An item's kind is its sheet's kind plus one. The item at i = 1 is named No1:CH2 and
        // stores 1 at offset 260. No device is looked up, so a sheet can be made before or without
        // one.
        CTreeRecord r = KitRecord(kind + 1, "No1:CH" + std::to_string(i + 1));
        r.SetI32(256, 0);
        r.SetI32(260, i);
        new CTreeData(sheet, &r, nullptr);
    }
    return sheet;
}

std::vector<uint8_t> Bytes(const CTreeData& node)
{
    return {node.Record().data(), node.Record().data() + node.Record().size()};
}

namespace {

// The widest line of text in the widget's font.
int TextWidth(const QWidget* w, const QString& text)
{
    const QFontMetrics m(w->font());
    int widest = 0;
    // Lines are measured one by one, since only the widest needs room. The ampersand that marks a
    // shortcut key takes no width on screen.
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, m.horizontalAdvance(QString(line).remove('&')));
    return widest;
}

} // namespace

std::vector<std::string> LayoutFaults(platform::Dialog& page)
{
    std::vector<std::string> faults;
    QWidget* window = page.Widget();
    if (!window)
        return {"no window"};
    struct Shown {
        int id;
        QWidget* w;
        QRect r;
    };
    std::vector<Shown> shown;
    for (int id : page.ControlIds()) {
        QWidget* w = page.Control(id);
        // Visibility is asked relative to the page, so the check also works on a page that is not
        // shown itself. Hidden controls may overlap freely.
        if (!w || !w->isVisibleTo(window))
            continue;
        const QRect r = w->geometry();
        shown.push_back({id, w, r});
        const std::string name = std::to_string(id);
        if (!window->rect().contains(r))
            faults.push_back(name + " leaves the page");
        int room = r.width(), needed = 0;
        // Check boxes and radio buttons are abstract buttons too, so they must be tested before
        // the general button case.
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            needed = box->text().isEmpty() ? 0 : TextWidth(w, box->text()) + 22;
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            needed = radio->text().isEmpty() ? 0 : TextWidth(w, radio->text()) + 22;
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            needed = TextWidth(w, button->text()) + 8;
            // The height divided by the font height gives the lines that fit, at least one. A
            // caption of two lines in 20 pixels with a 13-pixel font has room for 1 and is
            // reported.
            if (button->text().count('\n') + 1 > std::max(1, r.height() / QFontMetrics(w->font()).height()))
                faults.push_back(name + " has more lines than room");
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            // A wrapping label adapts to its width, so its height is checked instead. needed stays
            // 0 and the width test below passes, as it does for control types not listed here.
            if (label->wordWrap()) {
                if (label->heightForWidth(r.width()) > r.height())
                    faults.push_back(name + " wraps into more lines than room");
            } else {
                needed = TextWidth(w, label->text());
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // All entries count, not just the current one, so a long choice is found without
            // selecting it.
            for (int i = 0; i < combo->count(); ++i)
                needed = std::max(needed, TextWidth(w, combo->itemText(i)) + 26);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            needed = TextWidth(w, group->title()) + 16;
        }
        if (needed > room)
            faults.push_back(name + " needs " + std::to_string(needed) + " pixels, has " + std::to_string(room));
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            if (qobject_cast<QGroupBox*>(shown[i].w) || qobject_cast<QGroupBox*>(shown[j].w))
                continue;
            // Rectangles that only touch do not intersect: one covering x 0 to 9 and another
            // starting at 10 pass.
            if (shown[i].r.intersects(shown[j].r))
                faults.push_back(std::to_string(shown[i].id) + " overlaps " + std::to_string(shown[j].id));
        }
    // A group box's title is not covered by what it frames.
    for (const Shown& g : shown) {
        auto* group = qobject_cast<QGroupBox*>(g.w);
        if (!group || group->title().isEmpty())
            continue;
        // Frames are left out of the overlap test above, so the strip that holds the title is
        // tested separately. A title 60 pixels wide gives a strip of 76.
        const QRect title(g.r.left(), g.r.top(), TextWidth(g.w, group->title()) + 16,
                          QFontMetrics(g.w->font()).height());
        for (const Shown& s : shown)
            if (s.w != g.w && !qobject_cast<QGroupBox*>(s.w) && s.r.intersects(title))
                faults.push_back(std::to_string(s.id) + " covers the title of " + std::to_string(g.id));
    }
    return faults;
}

// Trouble in the script becomes a test failure that does not stop the test, so a modal page can
// still be closed.
ScriptedUser::ScriptedUser() : ScriptedUi([](const std::string& text) { ADD_FAILURE() << text; })
{
    Install();
}

ScriptedUser::~ScriptedUser() { EXPECT_EQ(Remaining(), 0u) << "answers the page never asked for"; }

} // namespace pagetest
