/*
 * Owns a document's node tree and the table of its devices, and adds nodes when a new object is
 * asked for. AddObject chooses by the selected node's kind and passes devices, displays and sheets
 * to functions of their own; each fills in a record first and builds the node from it. Device
 * slots run without gaps from 0, and removing one renumbers the later ones in their records and
 * devices. Reset, which the destructor also runs, takes the tree down in an order that lets
 * objects still reach what they use.
 */
#include "app/shell/ProjectTree.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/SheetPlacement.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeDocument.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "framework/Device.h"
#include "platform/core/Text.h"

namespace {

constexpr uint32_t kErrorBackground = 0x0000FFFF;

// Default rectangles of new objects (indexes into the program's table).
enum : int {
    // The values are handed to GetDefaultRect as indexes, so they must not be renumbered; 6 has no
    // name here.
    kRectAutoYt = 0, kRectAutoDigital = 1, kRectYt = 2, kRectXy = 3, kRectDigital = 4, kRectBar = 5,
    kRectPicture = 7, kRectComment = 8, kRectLine = 9, kRectCamera = 10, kRectMap = 11, kRectFft = 12,
};

std::string WithNumber(std::string format, int n)
{
    // Only the first %d is replaced: "Sheet %d" with 3 gives "Sheet 3", and a text without it
    // comes back with no number.
    const size_t at = format.find("%d");
    if (at != std::string::npos)
        format.replace(at, 2, std::to_string(n));
    return format;
}

CTreeRecord NewRecord(int32_t kind, const std::string& utf8Name = {}, int32_t check = kTreeChecked)
{
    return CTreeRecord::New(kind, utf8Name, check);
}

bool IsPlainSheet(int32_t k)
{
    return k == TreeKind::kYtSheet || k == TreeKind::kXySheet || k == TreeKind::kDigitalSheet ||
           k == TreeKind::kBarSheet;
}

} // namespace

CProjectTree::CProjectTree(CTreeHost& host, platform::MessageTarget* owner, CTreeDocument* doc)
    : m_host(host), m_owner(owner), m_doc(doc)
{
}

CProjectTree::~CProjectTree() { Reset(); }

void CProjectTree::Reset()
{
    // The objects go before what they use, wherever the file put their
    // nodes: the spectrum displays use the spectrum analyses, which, like
    // the calculation groups, read the devices through readers of theirs
    // that they give back when they go. Those nodes are taken out of the
    // tree, the rest goes, then they go in that order.
    std::vector<CTreeData*> displays, analyses, calcs, devices;
    if (m_root) {
        std::vector<CTreeData*> stack{m_root};
        while (!stack.empty()) {
            CTreeData* n = stack.back();
            stack.pop_back();
            if (n->Next())
                stack.push_back(n->Next());
            if (n->FirstChild())
                stack.push_back(n->FirstChild());
            // The root is deleted by itself below and must not enter a list that would delete it a
            // second time.
            if (n == m_root)
                continue;
            // The device test comes first, so a node holding a device goes into the last list
            // whatever its kind.
            if (n->Device())
                devices.push_back(n);
            else if (n->Kind() == TreeKind::kFftSheet)
                displays.push_back(n);
            else if (n->Kind() == TreeKind::kAnalysisGroup)
                analyses.push_back(n);
            else if (n->Kind() == TreeKind::kCalcGroup)
                calcs.push_back(n);
        }
    }
    // All are detached before the first delete. If the file put one of these nodes below another,
    // deleting the upper one would otherwise take the lower with it and leave a dangling pointer
    // in the lists.
    for (auto* list : {&displays, &analyses, &calcs, &devices})
        for (CTreeData* n : *list)
            n->Detach();
    delete m_root;
    for (auto* list : {&displays, &analyses, &calcs, &devices})
        for (CTreeData* n : *list)
            delete n;
    m_root = nullptr;
    // These pointers and the slots refer to nodes deleted above, so none may outlive this call.
    deviceRoot = calcRoot = analysisRoot = windowRoot = alarmRoot = nullptr;
    m_deviceCount = 0;
    m_slots = {};
    m_sheetNumbers = {};
    leftOut.clear();
}

void CProjectTree::SetRoot(CTreeData* root)
{
    // The project owns its root: another root deletes the old one, while setting the same root
    // again must not. The teardown order is kept by Reset alone, which the loader calls first.
    if (root != m_root)
        delete m_root;
    m_root = root;
}

int CProjectTree::AppendSlot()
{
    if (m_deviceCount >= kMaxDevices)
        return -1;
    const int slot = m_deviceCount++;
    // A fresh DeviceSlot clears whatever a former device with this number left behind.
    m_slots[size_t(slot)] = DeviceSlot{};
    return slot;
}

void CProjectTree::RemoveDevice(int slot)
{
    if (slot < 0 || slot >= m_deviceCount)
        return;
    if (CTreeData* node = m_slots[size_t(slot)].node) {
        node->Detach();
        delete node;
    }
    // With slots 0 to 3 and slot 1 removed, 2 and 3 move down to 1 and 2 and slot 3 is emptied.
    // The record and the device are both told the new index, because each carries it.
    for (int i = slot; i + 1 < m_deviceCount; ++i) {
        m_slots[size_t(i)] = std::move(m_slots[size_t(i + 1)]);
        if (CTreeData* n = m_slots[size_t(i)].node) {
            n->Record().SetI32(CTreeRecord::kDeviceNumber, i);
            if (n->Device())
                n->Device()->SetIndex(i);
        }
    }
    --m_deviceCount;
    m_slots[size_t(m_deviceCount)] = DeviceSlot{};
}

std::vector<CDevice*> CProjectTree::Devices() const
{
    std::vector<CDevice*> devices;
    // A slot without a device gives null, so that an index into the result is still the slot
    // number.
    for (int i = 0; i < m_deviceCount; ++i)
        devices.push_back(m_slots[size_t(i)].node ? m_slots[size_t(i)].node->Device() : nullptr);
    return devices;
}

bool CProjectTree::FindFirstEnabledChannel(int& d, int& c) const
{
    d = c = 0;
    for (int i = 0; i < m_deviceCount; ++i) {
        CDevice* dev = m_slots[size_t(i)].node ? m_slots[size_t(i)].node->Device() : nullptr;
        if (!dev)
            continue;
        const int count = dev->GetAmpNum();
        // The device counts channels from 1, the result from 0: if the first enabled one is
        // channel 3 of the second device, d is 1 and c is 2. With none enabled both stay 0.
        for (int ch = 1; ch <= count; ++ch)
            if (dev->GetAmpEnable(ch)) {
                d = i;
                c = ch - 1;
                return true;
            }
    }
    return false;
}

// Returns null when the selected kind takes no new object or a condition fails, such as no enabled
// channel for a sheet's data item. kind matters only to a display, its sheet group and the report,
// connectBlock only to the device root.
CTreeData* CProjectTree::AddObject(CTreeData* selected, const uint8_t* connectBlock, int32_t kind)
{
    using namespace TreeKind;
    if (!selected)
        return nullptr;
    CTreeData* made = nullptr;
    const int32_t selectedKind = selected->Kind();
    switch (selectedKind) {
    case kCalcGroup: {
        CTreeObject* calc = calcRoot ? calcRoot->Object() : nullptr;
        if (!calc)
            break;
        const int n = calc->GetChannelCount();
        // A notice of a channel the manager no longer has (a dialog's
        // Cancel took it back) finds every channel shown already.
        int shown = 0;
        for (const CTreeData* c = selected->FirstChild(); c; c = c->Next())
            ++shown;
        // With 3 channels in the manager and 2 nodes shown, channel 3 gets a node; with 3 shown
        // nothing is added.
        if (shown >= n)
            break;
        selected->Record().SetI32(CTreeRecord::kGroupCount, n);
        CTreeRecord rec = NewRecord(kCalcChannel);
        // The manager has just made channel n; without one there is nothing to show.
        if (n < 1 || !calc->GetChannelRecord(n, rec.data() + CTreeRecord::kCalcInf, 512))
            break;
        std::string name = "F" + std::to_string(n) + ":";
        name += platform::RawField(rec.data() + CTreeRecord::kCalcInf + 218, 512 - 218);
        // Set as raw bytes, because the channel name was taken raw from the record, whereas
        // SetName is given UTF-8.
        rec.SetRawName(name);
        // The node speaks for channel n of the manager (its settings and deletion).
        rec.SetItemIndex(n);
        made = new CTreeData(selected, &rec, m_owner);
        made->FixNameDbcsTail();
        break;
    }
    case kDeviceRoot:
        made = AddDevice(selected, connectBlock);
        break;
    case kAnalysisGroup: {
        CTreeRecord rec = NewRecord(kAnalysisChannel);
        made = new CTreeData(selected, &rec, m_owner);
        selected->UpdateAnalysisLabels();
        break;
    }
    case kWindowRoot:
        made = AddDisplayWindow(selected);
        break;
    case kSheetGroup:
        made = AddSheet(selected, kind);
        break;
    case kWindowEntry:
        // The display's own page asks for a Y-T, X-Y or digital sheet: it
        // goes into the display's sheet group.
        if (kind == kYtSheet || kind == kXySheet || kind == kDigitalSheet)
            if (CTreeData* group = selected->FindNthChildOfKind(kSheetGroup, 0))
                made = AddSheet(group, kind);
        break;
    case kYtSheet: case kYtChannel: case kXySheet: case kXyChannel:
    case kDigitalSheet: case kDigitalChannel: case kBarSheet: case kBarChannel: {
        // A selected data item stands for its sheet, so the new item becomes its sibling.
        CTreeData* sheet = IsPlainSheet(selectedKind) ? selected : selected->Parent();
        int d = 0, c = 0;
        if (sheet && FindFirstEnabledChannel(d, c))
            made = AddSheetChannel(sheet, d, c, false);
        break;
    }
    case kFftSheet:
    case kFftChannel: {
        CTreeData* sheet = selectedKind == kFftSheet ? selected : selected->Parent();
        if (!sheet)
            break;
        CTreeRecord rec = NewRecord(kFftChannel);
        made = new CTreeData(sheet, &rec, m_owner);
        sheet->UpdateFftSheetLabels();
        break;
    }
    case kPictureGroup: {
        CTreeRecord rec = NewRecord(kPicture, m_host.Text(TreeText::Image));
        int32_t r[4];
        m_host.GetDefaultRect(kRectPicture, r);
        // The rectangle is four 32-bit values in a row, at offsets 0, 4, 8 and 12.
        for (int i = 0; i < 4; ++i)
            rec.SetI32(CTreeRecord::kLayoutRect + 4 * size_t(i), r[i]);
        made = new CTreeData(selected, &rec, m_owner);
        made->CountSiblings();
        break;
    }
    case kReport: {
        if (kind != kComment && kind != kLine)
            break;
        const bool line = kind == kLine;
        CTreeRecord rec = NewRecord(kind, m_host.Text(line ? TreeText::Line : TreeText::Comment));
        int32_t r[4];
        m_host.GetDefaultRect(line ? kRectLine : kRectComment, r);
        for (int i = 0; i < 4; ++i)
            rec.SetI32(CTreeRecord::kLayoutRect + 4 * size_t(i), r[i]);
        if (line) {
            // Drawn in white over the acquisition window's dark sheets and
            // in black over the analysis window's white ones.
            rec.SetI32(640, selected->DocumentType() == 1 ? 0x000000 : 0xFFFFFF);
            rec.SetI32(644, 17);
            // A size of 3 is stored as 2, counting from 0; a size of 0 leaves the field as
            // NewRecord made it.
            if (const int arrow = m_host.ArrowSize(); arrow != 0)
                rec.SetI32(1024, arrow - 1);
        } else {
            rec.SetI32(644, 0xFFFFFF);
        }
        made = new CTreeData(selected, &rec, m_owner);
        made->CountSiblings();
        break;
    }
    case kAlarmGroup: {
        int d = 0, c = 0;
        // The result is not needed: with no enabled channel the alarm is still made, on device 0
        // and channel 0.
        FindFirstEnabledChannel(d, c);
        CTreeRecord rec = NewRecord(kAlarm);
        rec.SetI32(320, d);
        rec.SetI32(324, c);
        made = new CTreeData(selected, &rec, m_owner);
        selected->UpdateAlarmLabels();
        break;
    }
    default:
        break;
    }
    // A request that made no node does not mark the document as modified.
    if (made)
        made->MarkDocumentModified();
    return made;
}

CTreeData* CProjectTree::AddDevice(CTreeData* root, const uint8_t* connectBlock)
{
    if (!connectBlock)
        return nullptr;
    std::array<uint8_t, kConnectBlockSize> block;
    // The connection dialog edits this copy, so the caller's block stays as it was and each new
    // try starts from what the user last entered.
    std::memcpy(block.data(), connectBlock, block.size());
    for (;;) {
        const int slot = AppendSlot();
        if (slot < 0)
            return nullptr;
        CTreeRecord rec = NewRecord(TreeKind::kDeviceA);
        rec.SetI32(CTreeRecord::kDeviceNumber, slot);
        rec.SetBytes(CTreeRecord::kConnectBlock, block.data(), block.size());
        CTreeData* node = new CTreeData(root, &rec, m_owner);
        DeviceSlot& s = m_slots[size_t(slot)];
        s.node = node;
        s.runMode = 0;
        // A node alone is no success: it counts only when it has a device and its record says that
        // the device opened.
        if (node->Device() && node->Record().I32(CTreeRecord::kOpened) != 0) {
            m_host.SetCurrentDevice(node->Device());
            return node;
        }
        // The connection asked for next comes with why this one failed.
        std::string why = m_host.Text(TreeText::DeviceOpenError);
        if (CDevice* device = node->Device()) {
            std::string reason;
            const int code = device->GetLastError();
            device->GetLastErrorStr(code, reason);
            // A device that kept no error code still names where it tried.
            std::string detail;
            // Code 5 with reason "no answer" and address A ends up as ": (5)no answer, A"; code 0
            // without a reason gives ": A".
            if (code != 0 || !reason.empty())
                detail = "(" + std::to_string(code) + ")" + reason;
            if (const std::string address = device->GetDevAddrStr(); !address.empty())
                detail += (detail.empty() ? "" : ", ") + address;
            if (!detail.empty())
                why += ": " + detail;
        }
        // The failed node goes before the dialog opens, so the next try gets the same slot number
        // and giving up leaves no empty slot. The text in why has to be complete by then, as it is
        // drawn from the node's device.
        RemoveDevice(slot);
        m_host.SetLastErrorText(why, kErrorBackground);
        // Another connection is asked for until one opens or the user gives up.
        if (!m_host.EditConnection(block.data())) {
            m_host.SetCurrentDevice(nullptr);
            return nullptr;
        }
    }
}

CTreeData* CProjectTree::AddDisplayWindow(CTreeData* root)
{
    using namespace TreeKind;
    // Only the first display starts checked; root->FirstChild() is read before the new entry is
    // added.
    CTreeRecord entryRec =
        NewRecord(kWindowEntry, m_host.Text(TreeText::Display), root->FirstChild() ? 0 : kTreeChecked);
    auto* entry = new CTreeData(root, &entryRec, m_owner);
    CTreeRecord pictures = NewRecord(kPictureGroup, m_host.Text(TreeText::BackgroundImage));
    new CTreeData(entry, &pictures, m_owner);
    CTreeRecord sheetsRec = NewRecord(kSheetGroup, m_host.Text(TreeText::Sheet));
    auto* sheets = new CTreeData(entry, &sheetsRec, m_owner);

    const int limit = std::max(0, m_host.MaxChannelCount());
    // The INI's number is not believed beyond the channel limit.
    const int n = std::min(m_host.AutoMakeSheetNum(), limit);
    const std::vector<std::pair<int, int>> channels = AutoSheetChannels(*root, limit);
    // A setting of 0 or less leaves the sheet group empty; a setting of 50 with a limit of 32
    // gives 32.
    if (n > 0) {
        const struct {
            int32_t kind;
            int rect;
            TreeText name;
            SheetNumber number;
        } autoSheets[] = {{kYtSheet, kRectAutoYt, TreeText::YtSheet, kYtNumber},
                          {kDigitalSheet, kRectAutoDigital, TreeText::DigitalSheet, kDigitalNumber}};
        for (const auto& a : autoSheets) {
            CTreeRecord rec = NewRecord(a.kind, WithNumber(m_host.Text(a.name), NextSheetNumber(a.number)));
            int32_t r[4];
            m_host.GetDefaultRect(a.rect, r);
            for (int i = 0; i < 4; ++i)
                rec.SetI32(CTreeRecord::kLayoutRect + 4 * size_t(i), r[i]);
            if (a.kind == kYtSheet) {
                rec.SetI32(304, 1);
                rec.SetI32(308, 1);
                rec.SetI32(600, 1);
            }
            auto* sheet = new CTreeData(sheets, &rec, m_owner);
            sheet->CountSiblings();
            // The first n channels are shown; the rest wait, each on a
            // channel of its own, for the user to check them.
            for (size_t i = 0; i < channels.size(); ++i) {
                const auto [d, c] = channels[i];
                // A data item's kind is its sheet's kind plus 1, which AddSheetChannel relies on
                // as well. With n 4 and 16 channels, items 0 to 3 are checked and 4 to 15 are not.
                CTreeRecord ch = NewRecord(a.kind + 1, {}, int(i) < n ? kTreeChecked : 0);
                ch.SetI32(256, d);
                ch.SetI32(260, c);
                if (a.kind == kYtSheet) {
                    ch.SetI32(612, 10);
                    ch.SetI32(616, 50);
                    ch.SetI32(620, 1);
                }
                auto* node = new CTreeData(sheet, &ch, m_owner);
                node->SetName(m_host.MakeChannelLabel(d, c));
            }
        }
    }
    CTreeRecord report = NewRecord(kReport, m_host.Text(TreeText::Memo));
    new CTreeData(entry, &report, m_owner);
    return entry;
}

std::vector<std::pair<int, int>> CProjectTree::AutoSheetChannels(const CTreeData& windows, int limit) const
{
    std::vector<std::pair<int, int>> channels;
    // A window made before its recording's devices are known lists the
    // first device's channels, as an acquisition window does.
    if (windows.DocumentType() != 1 || m_deviceCount == 0) {
        // A limit of 3 gives (0,0), (0,1) and (0,2), whether or not a device is there.
        for (int c = 0; c < limit; ++c)
            channels.emplace_back(0, c);
        return channels;
    }
    // A recording has the channels it recorded, and no others.
    for (int d = 0; d < m_deviceCount; ++d) {
        CDevice* device = m_slots[size_t(d)].node ? m_slots[size_t(d)].node->Device() : nullptr;
        const int count = device ? device->GetAmpNum() : 0;
        // The limit counts over all devices together. If channels 1 and 3 of the first device and
        // 2 of the second are enabled, the pairs are (0,0), (0,2) and (1,1).
        for (int ch = 1; ch <= count && int(channels.size()) < limit; ++ch)
            if (device->GetAmpEnable(ch))
                channels.emplace_back(d, ch - 1);
    }
    return channels;
}

// A recording's window is filled by its first sheets: a sheet added at its
// usual place would hide them. It goes where it hides none, or a sheet
// shares its place with it.
void CProjectTree::MakeRoomForSheet(CTreeData* group, int32_t* rect4)
{
    // The two lists are filled side by side, so that giver, an index into the rectangles, also
    // finds the node to change. The new sheet must not be in the group yet, or it would be weighed
    // against itself. rect4 holds left, top, right and bottom and is overwritten with the place
    // found.
    std::vector<CTreeData*> nodes;
    std::vector<platform::Rect> sheets;
    for (CTreeData* c = group->FirstChild(); c; c = c->Next()) {
        const TreeRect r = c->LayoutRect();
        nodes.push_back(c);
        sheets.push_back({r.left, r.top, r.right, r.bottom});
    }
    const SheetPlacement place = PlaceNewSheet({rect4[0], rect4[1], rect4[2], rect4[3]}, sheets);
    // A negative giver means that no present sheet has to change.
    if (place.giver >= 0) {
        CTreeRecord& rec = nodes[size_t(place.giver)]->Record();
        const platform::Rect& k = place.giverKeeps;
        rec.SetI32(CTreeRecord::kLayoutRect, k.left);
        rec.SetI32(CTreeRecord::kLayoutRect + 4, k.top);
        rec.SetI32(CTreeRecord::kLayoutRect + 8, k.right);
        rec.SetI32(CTreeRecord::kLayoutRect + 12, k.bottom);
    }
    rect4[0] = place.sheet.left;
    rect4[1] = place.sheet.top;
    rect4[2] = place.sheet.right;
    rect4[3] = place.sheet.bottom;
}

CTreeData* CProjectTree::AddSheet(CTreeData* group, int32_t kind)
{
    using namespace TreeKind;
    int d = 0, c = 0;
    const bool hasChannel = FindFirstEnabledChannel(d, c);
    CTreeRecord rec = NewRecord(kind);
    int rect = -1;
    CTreeObject* analysis = nullptr;
    switch (kind) {
    case kYtSheet:
        rect = kRectYt;
        rec.SetName(WithNumber(m_host.Text(TreeText::YtSheet), NextSheetNumber(kYtNumber)));
        rec.SetI32(304, 1);
        rec.SetI32(308, 1);
        break;
    case kXySheet:
        // Tested before NextSheetNumber, so that a refused sheet uses up no number.
        if (!hasChannel)
            return nullptr;
        rect = kRectXy;
        rec.SetName(WithNumber(m_host.Text(TreeText::XySheet), NextSheetNumber(kXyNumber)));
        rec.SetI32(304, 1);
        rec.SetI32(308, 1);
        break;
    case kDigitalSheet:
        rect = kRectDigital;
        rec.SetName(WithNumber(m_host.Text(TreeText::DigitalSheet), NextSheetNumber(kDigitalNumber)));
        break;
    case kCameraSheet:
        rect = kRectCamera;
        rec.SetName(m_host.Text(TreeText::CameraSheet));
        break;
    case kFftSheet:
        rect = kRectFft;
        rec.SetName(WithNumber(m_host.Text(TreeText::FftSheet), NextSheetNumber(kFftNumber)));
        // The object itself reaches the sheet through TreeNodeInput below; the record only notes
        // whether there was one.
        analysis = analysisRoot ? analysisRoot->Object() : nullptr;
        rec.SetU32(CTreeRecord::kSheetCache, analysis ? 1 : 0);
        break;
    case kMapSheet:
        rect = kRectMap;
        // The sheet names itself after the document's count: counted up
        // before the sheet is made, each new map sheet has a number of its own.
        NextSheetNumber(kMapNumber);
        break;
    case kBarSheet:
        rect = kRectBar;
        rec.SetName(WithNumber(m_host.Text(TreeText::BarSheet), NextSheetNumber(kBarNumber)));
        rec.SetI32(308, 1);
        rec.SetI32(712, 2);
        rec.SetI32(716, 270);
        break;
    default:
        return nullptr;
    }
    int32_t r[4];
    m_host.GetDefaultRect(rect, r);
    // Only sheets of an analysis document are fitted around the others; elsewhere the default
    // rectangle stands.
    if (group->DocumentType() == 1)
        MakeRoomForSheet(group, r);
    for (int i = 0; i < 4; ++i)
        rec.SetI32(CTreeRecord::kLayoutRect + 4 * size_t(i), r[i]);
    TreeNodeInput input;
    input.analysis = analysis;
    auto* sheet = new CTreeData(group, &rec, m_owner, std::move(input));
    sheet->CountSiblings();
    if (kind == kFftSheet) {
        // The display's channel and the node for it are added as a pair, so that the object and
        // the tree go together; without a display object neither is made.
        if (CTreeObject* display = sheet->Object()) {
            display->AddDefaultChannel();
            CTreeRecord ch = NewRecord(kFftChannel);
            new CTreeData(sheet, &ch, m_owner);
            sheet->UpdateFftSheetLabels();
        }
    } else if (hasChannel && IsPlainSheet(kind)) {
        // The sheet starts with the first enabled channel. Without one, a Y-T, digital or bar
        // sheet stays empty, while an X-Y sheet was already refused above.
        AddSheetChannel(sheet, d, c, true);
    }
    return sheet;
}

CTreeData* CProjectTree::AddSheetChannel(CTreeData* sheet, int d, int c, bool fromSheetGroup)
{
    using namespace TreeKind;
    // Depends on each data item's kind following its sheet's kind. A result outside the four cases
    // below returns null, and no node is made.
    const int32_t kind = sheet->Kind() + 1;
    CTreeRecord rec = NewRecord(kind);
    rec.SetI32(256, d);
    rec.SetI32(260, c);
    bool labelled = true;
    switch (kind) {
    case kYtChannel:
        rec.SetI32(612, 10);
        rec.SetI32(616, 50);
        rec.SetI32(620, 1);
        break;
    case kXyChannel: {
        labelled = false;
        rec.SetName(m_host.Text(TreeText::YAxisData));
        // Both channel pairs start on the same channel and both label fields get the same text.
        // The node itself keeps the fixed name, which is why labelled is false.
        rec.SetI32(264, d);
        rec.SetI32(268, c);
        rec.SetI32(620, 1);
        // For an item added to an existing sheet, d 0 and c 2 give "No1:CH3"; a sheet just made
        // takes the host's label.
        const std::string label = fromSheetGroup ? m_host.MakeChannelLabel(d, c)
                                                 : "No" + std::to_string(d + 1) + ":CH" + std::to_string(c + 1);
        platform::PutCp932Field(rec.data() + 512, 32, label);
        platform::PutCp932Field(rec.data() + 544, 32, label);
        break;
    }
    case kBarChannel:
        rec.SetI32(584, 2);
        rec.SetI32(588, 270);
        break;
    case kDigitalChannel:
        break;
    default:
        return nullptr;
    }
    auto* node = new CTreeData(sheet, &rec, m_owner);
    if (labelled)
        node->SetName(m_host.MakeChannelLabel(d, c));
    return node;
}
