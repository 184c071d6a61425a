/*
 * Rebuilds a project tree record by record and opens its devices on the way. Load resets the
 * project, makes the root and hands each kept record with its parent's node to LoadRecord, which
 * decides by kind whether it becomes a node, goes into a device slot or is dropped. Group
 * pointers, sheet numbers and device slots are filled in CProjectTree as records pass, and later
 * records depend on them, so the stored order of siblings before children matters. The version in
 * the root record decides which old layouts are converted. LoadDisplayPart sends staged records
 * down the same path without a reset.
 */
#include "app/shell/ProjectLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/shell/TreeArchiveSource.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeDocument.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "framework/ConnectInf.h"
#include "framework/Device.h"
#include "framework/FileEx.h"
#include "platform/core/Text.h"

namespace {

constexpr uint32_t kErrorBackground = 0x0000FFFF;

bool IsPlainSheet(int32_t k)
{
    return k == TreeKind::kYtSheet || k == TreeKind::kXySheet || k == TreeKind::kDigitalSheet ||
           k == TreeKind::kBarSheet;
}

CProjectTree::SheetNumber PlainSheetNumber(int32_t k)
{
    switch (k) {
    case TreeKind::kYtSheet: return CProjectTree::kYtNumber;
    case TreeKind::kXySheet: return CProjectTree::kXyNumber;
    case TreeKind::kDigitalSheet: return CProjectTree::kDigitalNumber;
    default: return CProjectTree::kBarNumber;
    }
}

// Files before 1.7 kept only a LAN device's IPv4 address (first octet in the
// high byte) where the connection block now lies.
void RebuildOldConnectBlock(CTreeRecord& rec)
{
    uint8_t* block = rec.data() + CTreeRecord::kConnectBlock;
    // Read before the memset below, since the old address lies in the bytes it clears.
    const uint32_t address = rec.U32(CTreeRecord::kOldAddress);
    const int32_t kind = rec.Kind();
    std::memset(block, 0, CTreeRecord::kConnectBlockSize);
    if (address != 0) {
        platform::PutU16LE(block + 8, 1);
        char text[16];
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                      address & 0xFF);
        // Copied without its closing zero, which the cleared block supplies: the text starts at 12
        // and takes at most 15 bytes, so byte 27 stays zero before the binary form at 28.
        std::memcpy(block + 12, text, std::strlen(text));
        platform::PutU32BE(block + 28, address);
    }
    platform::PutI32LE(block + CTreeRecord::kBlockDeviceCode, kind == TreeKind::kDeviceA ? 13 : 18);
}

} // namespace

CTreeData* CProjectLoader::LoadFile(const std::string& path, std::string* error)
{
    CFileEx file;
    if (!file.Open(path.c_str(), CFileEx::modeRead)) {
        if (error)
            *error = "cannot open " + path;
        // The project has not been reset at this point, so a file that cannot be opened leaves the
        // present tree in place.
        m_status = TreeReadStatus::NoRoot;
        return nullptr;
    }
    CTreeFileSource source(file);
    return Load(source);
}

CTreeData* CProjectLoader::Load(CTreeArchiveSource& source)
{
    // Nothing of an earlier load may steer this one (the root of the last
    // file in particular is owned by its document now).
    m_project.Reset();
    m_version = 0;
    m_major = m_minor = 0;
    m_status = TreeReadStatus::Ok;
    m_lastKind = 0;
    m_lastParent = nullptr;
    m_loadDevice = 0;
    m_alarmLabels = {};

    CTreeArchiveReader reader(source);
    reader.SetReportRename(platform::Utf8ToCp932(m_project.Host().Text(TreeText::Report)),
                           platform::Utf8ToCp932(m_project.Host().Text(TreeText::Memo)));
    TreeFileRecord file;
    if (!reader.ReadRoot(file)) {
        m_status = reader.Status();
        return nullptr;
    }
    TreeNodeInput input;
    input.payload = std::move(file.payload);
    input.host = &m_project.Host();
    auto* root = new CTreeData(nullptr, &file.rec, m_project.Owner(), std::move(input));
    // The project owns the root from here on, so a read that ends early still leaves a tree that
    // Reset can delete.
    m_project.SetRoot(root);
    if (m_docType == 1)
        root->SetAnalyseDoc(m_project.Document());
    else
        root->SetMeasureDoc(m_project.Document());
    m_version = root->Record().FileVersion();
    m_major = root->Record().I32(CTreeRecord::kVersion);
    m_minor = root->Record().I32(CTreeRecord::kVersion + 4);

    // What each record made, by record number, so that the records of a
    // subtree whose head made no node are read and dropped.
    std::vector<Made> made{{root, -1}};
    CTreeArchiveReader::Step step;
    while (reader.Next(file, step)) {
        const Made& parent = made[step.parent];
        // Siblings are stored before children, so with devices 0 and 1 both device records come
        // first, then the children of 1, then those of 0. m_loadDevice would stay at 1; the first
        // child of each device sets it to the slot its settings belong to.
        if (step.firstOfChildren && parent.deviceSlot >= 0)
            m_loadDevice = parent.deviceSlot;
        if (step.dropped)
            continue;
        CTreeData* parentNode = parent.node;
        made.push_back(LoadRecord(file, parentNode));
    }
    m_status = reader.Status();
    return root;
}

void CProjectLoader::LoadDisplayPart(const CTreeRecord& fileRoot, std::vector<StagedTreeRecord>& records,
                                     CTreeData& root)
{
    m_version = fileRoot.FileVersion();
    m_major = fileRoot.I32(CTreeRecord::kVersion);
    m_minor = fileRoot.I32(CTreeRecord::kVersion + 4);
    m_status = TreeReadStatus::Ok;
    // The part follows the device root, as in the file it came from.
    m_lastKind = TreeKind::kDeviceRoot;
    m_lastParent = &root;
    // No slot is current at the start, so KeepAmpSetting ignores channel settings in the part
    // instead of writing them to a device of this project.
    m_loadDevice = kNoSlot;
    m_alarmLabels = {};
    std::vector<CTreeData*> made;
    made.reserve(records.size());
    for (StagedTreeRecord& r : records) {
        const int parent = r.parent;
        // A parent below 0 stands for root. An index not yet reached gives null, so that record
        // makes no node and neither do those under it.
        CTreeData* parentNode = parent < 0 ? &root : parent < int(made.size()) ? made[size_t(parent)] : nullptr;
        made.push_back(LoadRecord(r.file, parentNode).node);
    }
    records.clear();
}

CTreeData* CProjectLoader::MakeNode(CTreeData* parent, TreeFileRecord& file, CTreeObject* analysis)
{
    // The null result is stored for the record and handed on to its children, which is how a whole
    // subtree falls away.
    if (!parent)
        return nullptr;
    TreeNodeInput input;
    input.payload = std::move(file.payload);
    input.analysis = analysis;
    auto* node = new CTreeData(parent, &file.rec, m_project.Owner(), std::move(input));
    KeepStoredDecimals(*node, file.rec);
    return node;
}

// Has to run after the node is built, because building it sets the defaults. Other kinds leave the
// list empty and are untouched; an X-Y item has two values 4 bytes apart.
void KeepStoredDecimals(CTreeData& node, const CTreeRecord& stored)
{
    using namespace TreeKind;
    const int32_t kind = node.Kind();
    std::vector<size_t> fields;
    if (kind == kYtChannel)
        fields = {CTreeRecord::kYtDecimals};
    else if (kind == kBarChannel)
        fields = {CTreeRecord::kBarDecimals};
    else if (kind == kXyChannel)
        fields = {CTreeRecord::kXyDecimals, CTreeRecord::kXyDecimals + 4};
    for (size_t at : fields)
        node.Record().SetI32(at, stored.I32(at));
}

CTreeData* CProjectLoader::MakeGroup(CTreeData* parent, int32_t kind, const std::string& utf8Name)
{
    CTreeRecord rec;
    rec.SetKind(kind);
    rec.SetCheck(kTreeChecked);
    rec.SetName(utf8Name);
    return new CTreeData(parent, &rec, m_project.Owner());
}

// Looks at the record before this one, so it must run before m_lastKind and m_lastParent move on.
// A calculation group followed directly by the window root means that the analysis group is
// absent: it is made under the same parent, before the window root's own node.
void CProjectLoader::RepairMissingGroup(int32_t kind)
{
    if (!m_lastParent)
        return;
    if (m_lastKind == TreeKind::kCalcGroup && kind != TreeKind::kAnalysisGroup)
        m_project.analysisRoot = MakeGroup(m_lastParent, TreeKind::kAnalysisGroup, m_project.Host().Text(TreeText::Analysis));
    else if (m_lastKind == TreeKind::kWindowRoot && kind != TreeKind::kAlarmGroup)
        m_project.alarmRoot = MakeGroup(m_lastParent, TreeKind::kAlarmGroup, m_project.Host().Text(TreeText::Alarm));
}

CProjectLoader::Made CProjectLoader::LoadRecord(TreeFileRecord& file, CTreeData* parent)
{
    using namespace TreeKind;
    const int32_t kind = file.rec.Kind();
    RepairMissingGroup(kind);
    m_lastKind = kind;
    m_lastParent = parent;

    CTreeRecord& rec = file.rec;
    Made made;
    if (IsDevice(kind))
        return LoadDevice(file, parent);
    // These records become no node: KeepAmpSetting copies their data into the slot of the device
    // they stand under.
    if ((kind >= 0x12311 && kind <= 0x1231F) || kind == 0x12321) {
        KeepAmpSetting(rec);
        return made;
    }
    switch (kind) {
    case kDeviceItem:
    case kDeviceItem2:
    case kDeviceItem3:
        break;
    case kDeviceRoot:
        if (!parent)
            break;
        // The analysis settings keep what the file says: nothing records there.
        if (int32_t count = rec.I32(CTreeRecord::kRecordCount); m_docType == 0 && (count < 1 || count > 999))
            ApplyRecordingDefaults(rec);
        made.node = m_project.deviceRoot = MakeNode(parent, file);
        break;
    case kCalcGroup:
        if (parent)
            made.node = m_project.calcRoot = MakeNode(parent, file);
        break;
    case kCalcChannel:
        made.node = LoadCalcChannel(file, parent);
        break;
    case kAnalysisGroup:
        if (parent)
            made.node = m_project.analysisRoot = MakeNode(parent, file);
        break;
    case kAnalysisChannel:
        if (parent && parent->Kind() == kAnalysisGroup && parent->Object()) {
            rec.SetCheck(kTreeChecked);
            parent->Object()->AddStoredChannel(rec.data() + CTreeRecord::kAnalysisChannelInf, 200);
            made.node = MakeNode(parent, file);
        }
        break;
    case kWindowRoot:
        if (parent)
            made.node = m_project.windowRoot = MakeNode(parent, file);
        break;
    case kFftSheet:
        if (parent) {
            // The analysis group stands beside the window root and so is read, or added by
            // RepairMissingGroup, before the sheets further down. The cache mark follows the
            // object found now, whatever the file held.
            CTreeObject* analysis = m_project.analysisRoot ? m_project.analysisRoot->Object() : nullptr;
            rec.SetU32(CTreeRecord::kSheetCache, analysis ? 1 : 0);
            made.node = MakeNode(parent, file, analysis);
            m_project.NextSheetNumber(CProjectTree::kFftNumber);
        }
        break;
    case kFftChannel:
        if (parent && parent->Kind() == kFftSheet && parent->Object()) {
            parent->Object()->AddStoredChannel(rec.data() + CTreeRecord::kSheetChannelInf, 1032);
            made.node = MakeNode(parent, file);
        }
        break;
    case kMapSheet:
        if (parent) {
            made.node = MakeNode(parent, file);
            m_project.NextSheetNumber(CProjectTree::kMapNumber);
        }
        break;
    case kAlarmGroup:
        if (parent)
            made.node = m_project.alarmRoot = MakeNode(parent, file);
        break;
    case kAlarm:
        if (parent) {
            made.node = MakeNode(parent, file);
            // Children labelled by the previous alarm keep their labels.
            if (m_alarmLabels.group != parent)
                m_alarmLabels = {parent, nullptr, 0};
            // last and position carry the labelling on from one alarm to the next. A new parent
            // starts again from null and 0, since last has to be a child of the group being
            // labelled.
            m_alarmLabels.position = parent->UpdateAlarmLabelsFrom(m_alarmLabels.last, m_alarmLabels.position);
            m_alarmLabels.last = parent->LastChild();
        }
        break;
    default:
        if (IsPlainSheet(kind)) {
            // A sheet outside a sheet group is dropped with its subtree; its
            // number is used up all the same.
            if (parent && parent->Kind() == kSheetGroup)
                made.node = MakeNode(parent, file);
            m_project.NextSheetNumber(PlainSheetNumber(kind));
            break;
        }
        made.node = MakeNode(parent, file);
        break;
    }
    return made;
}

CProjectLoader::Made CProjectLoader::LoadDevice(TreeFileRecord& file, CTreeData* parent)
{
    // A device record that makes no device gives its channel records no
    // slot: they would otherwise land in the slot of the device before it.
    Made made;
    made.deviceSlot = kNoSlot;
    if (!parent || m_project.DeviceCount() >= CProjectTree::kMaxDevices)
        return made;
    const int slot = m_project.AppendSlot();
    m_loadDevice = slot;
    made.deviceSlot = slot;
    CTreeRecord& rec = file.rec;
    if (VersionBefore(1, 7))
        RebuildOldConnectBlock(rec);
    CProjectTree::DeviceSlot& s = m_project.Slot(slot);
    s.deviceCode = rec.I32(CTreeRecord::kConnectBlock + CTreeRecord::kBlockDeviceCode);
    rec.GetBytes(CTreeRecord::kConnectBlock, s.connect.data(), s.connect.size());
    // The slot can differ from the stored number once an earlier device failed to open: of devices
    // 0, 1 and 2 with 1 left out, the third gets slot 1.
    rec.SetI32(CTreeRecord::kDeviceNumber, slot);
    // Cleared so that a non-zero value read back from the node can only come from making it, not
    // from the file.
    rec.SetI32(CTreeRecord::kOpened, 0);

    CTreeData* node = MakeNode(parent, file);
    s.node = node;
    s.runMode = 0;
    CDevice* device = node->Device();
    if (device && node->Record().I32(CTreeRecord::kOpened) != 0) {
        s.ampSettingMax = std::clamp(device->GetMaxAmpNum(), 0, CProjectTree::kMaxAmpSettings);
        s.ampSettings.assign(size_t(s.ampSettingMax) * CProjectTree::kAmpSettingSize, 0);
        m_project.Host().SetCurrentDevice(device);
        made.node = node;
    } else {
        // The rest of the file still loads; this device's subtree is read
        // with no parent and so dropped. The user learns which device did
        // not open and why; the file keeps it until it is saved again.
        CProjectTree::LeftOutDevice left;
        left.number = slot + 1;
        left.name = node->Name();
        tConnectInf inf;
        inf.SetBytes(0, rec.data() + CTreeRecord::kConnectBlock + CTreeRecord::kBlockConnectInf,
                     CTreeRecord::kBlockConnectInfSize);
        left.connection = inf.GetText();
        if (device)
            device->GetLastErrorStr(device->GetLastError(), left.reason);
        if (left.reason.empty())
            left.reason = m_project.Host().Text(device ? TreeText::DeviceOpenError : TreeText::ConnectionError);
        m_project.leftOut.push_back(std::move(left));
        // The texts above are gathered first because this deletes the node. The slot is the last
        // one appended, so no other slot moves and those held for earlier records stay right.
        m_project.RemoveDevice(slot);
        made.deviceSlot = kNoSlot;
        m_project.Host().SetLastErrorText(m_project.Host().Text(TreeText::DeviceOpenError), kErrorBackground);
    }
    return made;
}

void CProjectLoader::KeepAmpSetting(const CTreeRecord& rec)
{
    // kNoSlot equals kMaxDevices and is never below the device count, so the settings of a device
    // that did not open end here.
    if (m_loadDevice < 0 || m_loadDevice >= m_project.DeviceCount())
        return;
    CProjectTree::DeviceSlot& s = m_project.Slot(m_loadDevice);
    const int32_t item = rec.ItemIndex();
    // Items count from 1: with ampSettingMax 16, item 3 goes to the third block, and items 0 and
    // 17 are ignored. A repeated item replaces its block and still adds to the count.
    if (s.ampSettingCount >= s.ampSettingMax || item < 1 || item > s.ampSettingMax)
        return;
    rec.GetBytes(CTreeRecord::kKindArea, s.ampSettings.data() + size_t(item - 1) * CProjectTree::kAmpSettingSize,
                 CProjectTree::kAmpSettingSize);
    ++s.ampSettingCount;
}

CTreeData* CProjectLoader::LoadCalcChannel(TreeFileRecord& file, CTreeData* parent)
{
    CTreeObject* calc = m_project.calcRoot ? m_project.calcRoot->Object() : nullptr;
    if (!parent || !calc)
        return nullptr;
    CTreeRecord& rec = file.rec;
    uint8_t* info = rec.data() + CTreeRecord::kCalcInf;
    // A file of version 1.9 takes layout 17 with 212 bytes, one of 2.3 takes layout 24 with 296;
    // from 2.5 on the block is used as it stands.
    if (VersionBefore(2, 5)) {
        // The old block is copied aside: the conversion writes the current
        // layout over the same bytes.
        uint8_t old[296] = {};
        std::memcpy(old, info, sizeof old);
        int layout = 24;
        size_t oldSize = 296;
        if (VersionBefore(2, 0)) {
            layout = 17;
            oldSize = 212;
            // Channels of those versions had no colour yet: white, not black.
            if (platform::GetF64LE(old + 194) == 0 && platform::GetF64LE(old + 202) == 0 &&
                platform::GetI32LE(old + 210) == 0)
                platform::PutI32LE(old + 210, 0xFFFFFF);
        }
        uint8_t converted[512] = {};
        // A block that cannot be converted is refused before anything is added, so neither the
        // calculation object nor the tree gets the channel.
        if (!calc->ConvertOldChannel(layout, old, oldSize, converted, sizeof converted))
            return nullptr;
        std::memcpy(info, converted, sizeof converted);
    }
    calc->AddStoredChannel(info, 512);
    rec.SetCheck(kTreeChecked);
    return MakeNode(parent, file);
}

void CProjectLoader::ApplyRecordingDefaults(CTreeRecord& rec)
{
    // Clears bytes 272 to 1343, so short texts set below are followed by zeros. The fields adjoin:
    // 280 + 256 = 536 for the folder, 536 + 260 = 796 for the project name.
    std::memset(rec.data() + 272, 0, 1344 - 272);
    rec.SetI32(272, 1);
    rec.SetI32(276, 1);
    platform::PutCp932Field(rec.data() + 280, 256, "USER");
    platform::PutCp932Field(rec.data() + 536, 260, m_defaultFolder);
    const std::string_view base = m_project.Root() ? m_project.Root()->Record().RawName() : std::string_view{};
    // At most 255 bytes go into the cleared space, which leaves room for a closing zero.
    std::memcpy(rec.data() + 796, base.data(), std::min<size_t>(base.size(), 255));
    rec.SetI32(CTreeRecord::kRecordCount, 1);
}
