/*
 * Implements the nodes of the project tree. Each node holds a fixed-size record, a variable
 * payload and links to its relatives, and may own a live device or object made from that record.
 * The constructor links the node under its parent and then makes what its kind needs; the
 * destructor takes the whole subtree down again. Document, document type and host are copied from
 * the parent at construction, so they have to be set on the root before children are added. While
 * the tree lives, the label updaters copy settings, channel records and names from the live
 * objects back into the records, and RefreshForSave picks the right one by kind.
 */
#include "app/shell/TreeData.h"

#include <algorithm>
#include <cstring>

#include "app/shell/TreeDocument.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "framework/ConnectInf.h"
#include "framework/AmpInf.h"
#include "framework/Device.h"
#include "platform/core/Text.h"

namespace {

constexpr uint32_t kErrorBackground = 0x0000FFFF;
// Scale fields of sheets and their channels.
constexpr size_t kSheetCommonScale = 308;
constexpr size_t kChannelScaleFlag = 620;
constexpr size_t kScaleMode = 432;
constexpr size_t kPresetUpper = 456; // then the preset lower end at 464

// A code that is not listed, zero included, gets icon 7, so a node never keeps the icon of an
// earlier code.
int IconForDeviceCode(int32_t code)
{
    switch (code) {
    case 128: return 30;
    case 300: return 27;
    case 500:
    case 501: return 26;
    case 600: return 24;
    case 601: return 25;
    case 700: return 40;
    case 800: return 41;
    case 900: return 42;
    case 1000: return 44;
    default: return 7;
    }
}

// These are exact kinds, not a range. SetImageIndex gives them the icon for the device code in
// their own record, while the kinds between them go on to FixedIcon.
bool IsDeviceSubtreeKind(int32_t k)
{
    switch (k) {
    case 0x11000: case 0x11300: case 0x12000: case 0x13100: case 0x15100:
    case 0x15200: case 0x18000: case 0x1A000: case 0x1B000:
        return true;
    default:
        return false;
    }
}

// Icon of a kind that has a fixed one; -1 when the record keeps its own.
int FixedIcon(int32_t k)
{
    using namespace TreeKind;
    switch (k) {
    case kRoot: return 18;
    case kDeviceItem: return 17;
    case kDeviceItemClear: return 10;
    case 0x12312: case 0x12313: case 0x12314: case 0x1231A: case 0x1231C: case 0x1231F: return 0;
    case 0x12315: case 0x1231B: return 1;
    case 0x12316: return 2;
    case 0x12317: case 0x12321: return 3;
    case 0x12318: return 4;
    case 0x12319: return 5;
    case 0x1231D: case 0x1231E: return 6;
    case kDeviceItem2: case kDeviceItem3: return 10;
    case kCalcGroup: case kCalcChannel: return 9;
    case kAnalysisGroup: case kAnalysisChannel: return 31;
    case kWindowRoot: return 15;
    case kWindowEntry: return 20;
    case kSheetGroup: return 21;
    case kYtSheet: case kYtChannel: return 8;
    case kXySheet: case kXyChannel: return 12;
    case kDigitalSheet: case kDigitalChannel: return 11;
    case kCameraSheet: return 29;
    case kCameraSheet2: return 13;
    case kFftSheet: case kFftChannel: return 28;
    case kMapSheet: case kMapChannel: return 43;
    case kBarSheet: case kBarChannel: return 10;
    case kPictureGroup: case kPicture: return 13;
    case kReport: case kComment: case kLine: return 22;
    case kAlarmGroup: case kAlarm: return 23;
    default: return -1;
    }
}

bool IsSheetViewKind(int32_t k)
{
    return (k >= 0x31000 && k <= 0x31801) || k == 0x32000 || k == 0x32001 || k == 0x33000 || k == 0x33100 ||
           k == 0x33200;
}

// For these kinds SetCheck ignores the requested state and sets the check, so a caller can't clear
// them.
bool IsAlwaysChecked(int32_t k)
{
    using namespace TreeKind;
    switch (k) {
    case kRoot: case kDeviceRoot: case kDeviceA: case kDeviceItem: case kDeviceItem2: case kDeviceItem3:
    case kDeviceB: case kCalcGroup: case kCalcChannel: case kAnalysisGroup: case kAnalysisChannel: case kWindowRoot:
        return true;
    default:
        return false;
    }
}

bool IsSheetChannel(int32_t k)
{
    using namespace TreeKind;
    return k == kYtChannel || k == kXyChannel || k == kDigitalChannel || k == kBarChannel;
}

TreeRect RectAt(const CTreeRecord& r, size_t off) { return {r.I32(off), r.I32(off + 4), r.I32(off + 8), r.I32(off + 12)}; }

// A name made of an ASCII prefix and CP932 text held in a record.
std::string Label(const char* prefix, int n, std::string_view cp932)
{
    // A negative n leaves out the number and its colon. Label("No", 3, "Pump") gives "No3:Pump";
    // MakeDevice later relies on that first colon to get the comment back out of a stored name.
    std::string s = prefix;
    if (n >= 0)
        s += std::to_string(n) + ":";
    s.append(cp932);
    return s;
}

} // namespace

// Orders the edges of a rectangle that was drawn in any direction: left 10, top 5, right 2, bottom
// 8 becomes 2, 5, 10, 8.
TreeRect TreeRect::Normalized() const
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Appends the node as the last child of parent, which owns it from then on and deletes it, so a
// child must be created with new. The links are set before MakeObject runs, because an FFT channel
// looks for its sheet through m_parent.
CTreeData::CTreeData(CTreeData* parent, const CTreeRecord* record, platform::MessageTarget* owner, TreeNodeInput input)
    : m_owner(owner)
{
    if (record)
        m_rec = *record;
    else
        m_rec.Clear();
    // A parent's host wins over the one in input, so a whole tree shares one host; input.host
    // counts for a root only.
    m_host = parent ? parent->m_host : (input.host ? input.host : &CTreeHost::Default());

    // Links and the payload live in the node; the record keeps none of them.
    m_payload = std::move(input.payload);
    m_rec.SetPayloadLength(uint32_t(m_payload.size()));
    m_rec.SetPayloadMark(false);
    // Read before the mark is cleared below, since it is the sign that the record came with
    // settings.
    const bool storedSettings = m_rec.ObjectLink() != 0;
    m_rec.SetLinks(false, false, false, false);
    m_rec.SetObjectMark(false);

    if (!parent) {
        // A root is kind 0 whatever the record says, and named and drawn as one.
        m_rec.SetDepth(0);
        m_rec.SetKind(TreeKind::kRoot);
        SetImageIndex();
        // A root makes no object and has no document yet. SetMeasureDoc or SetAnalyseDoc binds one
        // afterwards, and children built before that would copy a null document.
        return;
    }
    SetImageIndex();
    m_doc = parent->m_doc;
    m_docType = parent->m_docType;
    m_rec.SetDepth(parent->m_rec.Depth() + 1);
    m_parent = parent;
    if (!parent->m_firstChild) {
        parent->m_firstChild = this;
    } else {
        CTreeData* last = parent->m_lastChild;
        last->m_next = this;
        m_prev = last;
    }
    parent->m_lastChild = this;

    // A non-zero object field read from a file only says that settings were
    // stored with the node; MakeObject reads it, then it marks the live object.
    m_rec.SetObjectMark(storedSettings);
    MakeObject(input);
    // From here on the mark tells whether something live is attached, no longer whether settings
    // were stored.
    m_rec.SetObjectMark(m_object != nullptr || m_device != nullptr);
}

CTreeData::~CTreeData()
{
    // A node deleted on its own while still in a tree leaves its parent's
    // child list whole: it takes only its own subtree with it.
    if (m_parent)
        Detach();
    // Everything this node owns, in the order a recursive delete would free
    // it: the next sibling's chain first, then the subtree. The list is the
    // reverse of a pre-order walk (node, first child, next sibling).
    std::vector<CTreeData*> order;
    // An explicit stack keeps a deep or long tree from using up the call stack. For a node with
    // children A and B, where A has a child A1, the walk lists A, A1, B; deleted in reverse that
    // is B, A1, A, so every node goes before the one above it.
    std::vector<CTreeData*> stack;
    if (m_next)
        stack.push_back(m_next);
    if (m_firstChild)
        stack.push_back(m_firstChild);
    while (!stack.empty()) {
        CTreeData* n = stack.back();
        stack.pop_back();
        order.push_back(n);
        if (n->m_next)
            stack.push_back(n->m_next);
        if (n->m_firstChild)
            stack.push_back(n->m_firstChild);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // The links are cleared before the delete, so the nested destructor finds no parent and no
        // children: it skips Detach and frees only its own object and payload. With the links left
        // in place it would delete nodes that are still in the list.
        CTreeData* n = *it;
        n->m_parent = nullptr;
        n->m_prev = nullptr;
        n->m_next = nullptr;
        n->m_firstChild = nullptr;
        n->m_lastChild = nullptr;
        delete n;
    }
    m_next = nullptr;
    m_firstChild = nullptr;
    m_lastChild = nullptr;
    // This node's own device or object goes last, after those of all its descendants.
    DestroyObject();
    m_payload.clear();
}

// Takes the node with its subtree out of the parent's child list and leaves ownership to the
// caller. A node without a parent is unchanged. The document, host and depth stay as they were in
// the old place.
void CTreeData::Detach()
{
    if (!m_parent)
        return;
    if (m_prev)
        m_prev->m_next = m_next;
    else
        m_parent->m_firstChild = m_next;
    if (m_next)
        m_next->m_prev = m_prev;
    else
        m_parent->m_lastChild = m_prev;
    m_parent = nullptr;
    m_prev = nullptr;
    m_next = nullptr;
}

// Frees what MakeObject attached. The members are set to null on the way, so a second call does
// nothing. A device taken from an analysis document is destroyed here too, as the node owns it by
// then.
void CTreeData::DestroyObject()
{
    if (m_device) {
        // The device made this data and has to take it back while it still exists, so this comes
        // before Close and Destroy.
        if (m_deviceData)
            m_device->DeleteDeviceData(m_deviceData);
        m_deviceData = nullptr;
        if (m_device->IsOpen())
            m_device->Close();
        m_device->Destroy();
        m_device = nullptr;
        m_runtimeBuffer.clear();
    }
    if (m_object) {
        CTreeObject* o = m_object;
        // Cleared before Close, so anything that closing calls back into finds the node already
        // without its object.
        m_object = nullptr;
        o->Close();
        o->Destroy();
    }
}

// Does the work that depends on the kind: some nodes get a live object from the host, device nodes
// go to MakeDevice, and sheets and channels may only have record fields reset. Object creation may
// leave m_object null, which is why the other methods test it before use.
void CTreeData::MakeObject(TreeNodeInput& input)
{
    using namespace TreeKind;
    const int32_t kind = Kind();
    const bool stored = m_rec.ObjectLink() != 0;
    TreeObjectInit init;
    init.kind = kind;
    init.owner = m_owner;
    switch (kind) {
    case kDeviceRoot:
        // Afterwards the payload is exactly 1024 bytes. One of any other size is dropped whole,
        // not padded or cut: 1000 bytes read from a file become 1024 zeros.
        if (m_payload.size() != 0 && m_payload.size() != 1024)
            m_payload.clear();
        if (m_payload.empty())
            m_payload.assign(1024, 0);
        m_rec.SetPayloadLength(uint32_t(m_payload.size()));
        break;
    case kDeviceA:
    case kDeviceB:
        MakeDevice();
        break;
    case kCalcGroup:
        init.noticeMessage = kCalcNotice;
        init.decimals = m_host->DefaultDecimals();
        m_object = m_host->CreateObject(init);
        break;
    case kAnalysisGroup:
        m_rec.SetCheck(kTreeChecked);
        // The stored count described the saved tree. It starts again at 0 and UpdateAnalysisLabels
        // sets it from the object's real number of channels.
        m_rec.SetI32(CTreeRecord::kAnalysisCount, 0);
        init.noticeMessage = kAnalysisNotice;
        if (stored) {
            // Points into the node's own record; no copy is made here. Without the stored mark the
            // bytes are not offered as settings at all.
            init.settings = m_rec.data() + CTreeRecord::kAnalysisSettings;
            init.settingsSize = 64;
        }
        init.mode = m_docType == 0 ? 1 : 2;
        m_object = m_host->CreateObject(init);
        break;
    case kFftSheet:
        m_rec.SetI32(CTreeRecord::kSheetChannelCount, 0);
        init.noticeMessage = kDisplayNotice;
        if (stored) {
            init.settings = m_rec.data() + CTreeRecord::kSheetSettings;
            init.settingsSize = 184;
        }
        init.analysis = input.analysis;
        init.runningNumber = m_doc ? m_doc->FftSheetNumber() : 1;
        m_object = m_host->CreateObject(init);
        break;
    case kMapSheet:
        m_rec.SetI32(CTreeRecord::kSheetChannelCount, 0);
        init.noticeMessage = kMapNotice;
        init.documentValue = m_doc ? m_doc->MapSheetValue() : 0;
        if (stored) {
            init.settings = m_rec.data() + CTreeRecord::kSheetSettings;
            init.settingsSize = 512;
        }
        init.runningNumber = m_doc ? m_doc->MapSheetNumber() : 1;
        m_object = m_host->CreateObject(init);
        // UpdateMapSheetDevices compares the document's device count with this field, so 0 makes
        // it hand over the devices the first time there are any.
        m_rec.SetI32(CTreeRecord::kSheetCache, 0);
        // No channel node exists below the sheet yet, so this call fills in only the settings, the
        // name and the channel count.
        UpdateMapSheetLabels();
        break;
    case kYtSheet:
    case kXySheet:
    case kBarSheet:
        m_rec.SetI32(CTreeRecord::kSheetFlag, 1);
        break;
    case kYtChannel:
        // The host's default replaces whatever number of decimals the record brought along; the
        // bar and XY channels below are treated the same way.
        m_rec.SetI32(CTreeRecord::kYtDecimals, m_host->DefaultDecimals());
        break;
    case kBarChannel:
        m_rec.SetI32(CTreeRecord::kBarDecimals, m_host->DefaultDecimals());
        break;
    case kXyChannel:
        m_rec.SetI32(CTreeRecord::kXyDecimals, m_host->DefaultDecimals());
        m_rec.SetI32(CTreeRecord::kXyDecimals + 4, m_host->DefaultDecimals());
        break;
    case kFftChannel:
        // An FFT channel holds no decimals of its own here; the default goes to the display object
        // of the sheet above it, if there is one.
        if (CTreeObject* display = FindFftSheet())
            display->SetDefaultDecimals(m_host->DefaultDecimals());
        break;
    case kPicture:
        LoadPicture();
        break;
    default:
        break;
    }
}

// Attaches a device in one of two ways. With document type 1 the document hands over its reader
// device for this number; otherwise the host creates one and it is opened on the stored
// connection. Failure is not returned: m_device may stay null, or hold a device that did not open.
void CTreeData::MakeDevice()
{
    // A buffer link and item index from a stored record mean nothing in this run, so both are
    // reset before any early return.
    m_rec.SetU32(CTreeRecord::kRuntimeBufferLink, 0);
    m_rec.SetItemIndex(-1);
    const int32_t number = m_rec.I32(CTreeRecord::kDeviceNumber);
    CDevice* device = nullptr;
    if (m_docType == 1) {
        device = m_doc ? m_doc->TakeReaderDevice(number) : nullptr;
        if (!device)
            return;
        m_device = device;
        m_deviceData = device->CreateDeviceData();
    } else {
        uint8_t* block = m_rec.data() + CTreeRecord::kConnectBlock;
        const int32_t code = m_rec.I32(CTreeRecord::kConnectBlock + CTreeRecord::kBlockDeviceCode);
        TreeText failure = TreeText::ConnectionError;
        // A positive code names the device type directly. Otherwise the host has to find the type
        // through the connection, and only that way gives an error number.
        if (code > 0) {
            device = m_host->CreateDeviceByCode(code);
        } else {
            int error = 0;
            device = m_host->CreateDeviceForConnection(block, &error);
            // The host was given the record's own connect block, so the icon is taken again from
            // the device code the block holds now.
            SetImageIndex();
            switch (error) {
            case -1: failure = TreeText::ConnectionError; break;
            case -2: failure = TreeText::TransmissionError; break;
            case -3: failure = TreeText::ResponseTimeout; break;
            case -4: failure = TreeText::ResponseError; break;
            // Any other number, 0 included, is reported as a device type error.
            default: failure = TreeText::DeviceTypeError; break;
            }
        }
        if (!device) {
            // The user learns of the failure through the host's error text. The node itself stays
            // in the tree without a device.
            m_host->SetLastErrorText(m_host->Text(failure), kErrorBackground);
            return;
        }
        m_device = device;
        m_deviceData = device->CreateDeviceData();
        tConnectInf inf;
        inf.SetBytes(0, block + CTreeRecord::kBlockConnectInf, CTreeRecord::kBlockConnectInfSize);
        m_deviceNoticeTarget = m_doc ? m_doc->DeviceNoticeTarget(m_owner) : m_owner;
        // A device that fails to open stays attached, so DestroyObject still frees it, but the
        // label is not rebuilt and the node is not marked as opened.
        if (!device->Open(inf, number, m_deviceNoticeTarget, kDeviceNotice))
            return;
    }
    std::string_view name = m_rec.RawName();
    // Only the first 60 bytes are searched for the colon. A byte search is enough, because ':' is
    // not a valid second byte of a CP932 character. With device number 2 and the stored name
    // "No1:Pump", the device gets the comment "Pump" and the label is then rebuilt with the
    // current number as "No3:Pump".
    size_t colon = name.substr(0, std::min<size_t>(name.size(), 60)).find(':');
    if (colon != std::string_view::npos)
        device->SetDevComment(platform::Cp932ToUtf8(name.substr(colon + 1)).c_str());
    UpdateDeviceLabel();
    m_rec.SetI32(CTreeRecord::kOpened, 1);
}

// Binds this node alone; nodes already below it keep the document they copied. Type 0 makes later
// device nodes open a connection, while type 1, set by SetAnalyseDoc, makes them take reader
// devices from the document.
void CTreeData::SetMeasureDoc(CTreeDocument* doc)
{
    m_doc = doc;
    m_docType = 0;
    m_host->OnAcquisitionDocumentBound();
}

void CTreeData::SetAnalyseDoc(CTreeDocument* doc)
{
    m_doc = doc;
    m_docType = 1;
}

void CTreeData::MarkDocumentModified()
{
    if (!m_doc)
        return;
    m_doc->SetModifiedFlag();
    m_doc->UpdateAllViews();
}

void CTreeData::SetPayload(std::vector<uint8_t> payload)
{
    m_payload = std::move(payload);
    // The record's length has to match the payload, because the archive reader takes it as the
    // number of bytes that follow the record.
    m_rec.SetPayloadLength(uint32_t(m_payload.size()));
}

// Removes a lead byte left alone at the end of the name. Returns 1 when it cut one, 2 when the
// name ends in a whole double-byte character, and 0 for a single-byte end or an empty name. The
// bytes 41 83 become 41 with result 1; 41 83 41 stay as they are with result 2.
int CTreeData::FixNameDbcsTail()
{
    uint8_t* name = m_rec.data() + CTreeRecord::kName;
    const size_t len = m_rec.RawName().size();
    int last = 0;
    // The scan has to start at the front: a second byte can have the value of a letter or of a
    // lead byte, so the last byte alone does not tell what it is.
    for (size_t i = 0; i < len;) {
        if (!platform::IsCp932LeadByte(name[i])) {
            last = 0;
            ++i;
        } else if (i + 1 < len) {
            last = 2;
            i += 2;
        } else {
            name[i] = 0;
            return 1;
        }
    }
    return last;
}

// If the name field cuts the text inside a double-byte character, the leftover half is dropped, so
// the name can still be converted.
void CTreeData::SetRawNameFitted(std::string_view cp932)
{
    m_rec.SetRawName(cp932);
    FixNameDbcsTail();
}

// Sets the icon from the kind or the device code. For a device root it also rewrites the name from
// the recording mode, so any name stored there is lost.
void CTreeData::SetImageIndex()
{
    const int32_t kind = Kind();
    if (kind == TreeKind::kDeviceRoot) {
        // The root takes its code from the next-connection block; device nodes further down use
        // their own connect block.
        m_rec.SetIcon(IconForDeviceCode(
            m_rec.I32(CTreeRecord::kNextConnectBlock + CTreeRecord::kBlockDeviceCode)));
        const int32_t mode = m_rec.I32(CTreeRecord::kRecordMode);
        TreeText t = mode == 1 ? TreeText::InstrumentRecording : mode == 2 ? TreeText::PcRecording : TreeText::Device;
        m_rec.SetName(m_host->Text(t));
        FixNameDbcsTail();
        return;
    }
    if (TreeKind::IsDevice(kind) || IsDeviceSubtreeKind(kind)) {
        m_rec.SetIcon(IconForDeviceCode(m_rec.I32(CTreeRecord::kConnectBlock + CTreeRecord::kBlockDeviceCode)));
        return;
    }
    int icon = FixedIcon(kind);
    if (icon >= 0)
        m_rec.SetIcon(icon);
}

CTreeData* CTreeData::LastChild() const { return m_lastChild; }

// The search starts at the node itself, so a group finds itself as well as being found from its
// channels.
CTreeData* CTreeData::FindAbove(int32_t kind) const
{
    for (const CTreeData* n = this; n; n = n->m_parent)
        if (n->Kind() == kind)
            return const_cast<CTreeData*>(n);
    return nullptr;
}

// Goes by the attached device, not by the kind of the ancestor. Kinds outside 0x11000 to 0x1B000
// get null without a search, and so does a device subtree whose device could not be created.
CDevice* CTreeData::FindDevice() const
{
    const int32_t k = Kind();
    if (k < 0x11000 || k > 0x1B000)
        return nullptr;
    for (const CTreeData* n = this; n; n = n->m_parent)
        if (n->m_device)
            return n->m_device;
    return nullptr;
}

// Null has two meanings here and in the three lookups that follow: there is no such group or sheet
// above, or it is there but its object was not made.
CTreeObject* CTreeData::FindCalc() const
{
    CTreeData* n = FindAbove(TreeKind::kCalcGroup);
    return n ? n->m_object : nullptr;
}

CTreeObject* CTreeData::FindAnalysisDevice() const
{
    CTreeData* n = FindAbove(TreeKind::kAnalysisGroup);
    return n ? n->m_object : nullptr;
}

CTreeObject* CTreeData::FindFftSheet() const
{
    CTreeData* n = FindAbove(TreeKind::kFftSheet);
    return n ? n->m_object : nullptr;
}

CTreeObject* CTreeData::FindMapSheet() const
{
    CTreeData* n = FindAbove(TreeKind::kMapSheet);
    return n ? n->m_object : nullptr;
}

// The index counts from 0 over children of every kind; a negative index or one past the last child
// gives null.
CTreeData* CTreeData::GetChild(int i) const
{
    if (i < 0)
        return nullptr;
    CTreeData* c = m_firstChild;
    while (c && i-- > 0)
        c = c->m_next;
    return c;
}

CTreeData* CTreeData::GetGrandChild(int i, int j) const
{
    CTreeData* c = GetChild(i);
    return c ? c->GetChild(j) : nullptr;
}

// The index counts matching children only: among the kinds A, B, A, index 1 of kind A is the third
// child.
CTreeData* CTreeData::FindNthChildOfKind(int32_t kind, int n) const
{
    if (n < 0)
        return nullptr;
    for (CTreeData* c = m_firstChild; c; c = c->m_next)
        if (c->Kind() == kind && n-- == 0)
            return c;
    return nullptr;
}

CTreeData* CTreeData::FindLastChildOfKind(int32_t kind) const
{
    CTreeData* found = nullptr;
    for (CTreeData* c = m_firstChild; c; c = c->m_next)
        if (c->Kind() == kind)
            found = c;
    return found;
}

// Compares the raw CP932 bytes, so the whole name including its number prefix has to match. Of
// several equal names the first child is returned.
CTreeData* CTreeData::FindChildByName(std::string_view cp932) const
{
    for (CTreeData* c = m_firstChild; c; c = c->m_next)
        if (c->m_rec.RawName() == cp932)
            return c;
    return nullptr;
}

// Finds the first node of the kind below this one, then counts n along that node's following
// siblings only. If one group holds two matching channels and the next group holds a third, n = 2
// gives null, because the third has another parent.
CTreeData* CTreeData::FindNodeOfKind(int32_t kind, int n) const
{
    if (n < 0)
        return nullptr;
    // Depth first over the subtree, children before following siblings.
    std::vector<CTreeData*> stack;
    if (m_firstChild)
        stack.push_back(m_firstChild);
    while (!stack.empty()) {
        CTreeData* node = stack.back();
        stack.pop_back();
        if (node->Kind() == kind) {
            int left = n;
            for (CTreeData* s = node; s; s = s->m_next)
                if (s->Kind() == kind && left-- == 0)
                    return s;
            return nullptr;
        }
        if (node->m_next)
            stack.push_back(node->m_next);
        if (node->m_firstChild)
            stack.push_back(node->m_firstChild);
    }
    return nullptr;
}

int CTreeData::CountCheckedChildren() const
{
    int n = 0;
    for (CTreeData* c = m_firstChild; c; c = c->m_next)
        if (c->GetCheck() != 0)
            ++n;
    return n;
}

// Returns the children past the first keep ones, last child first, so a caller can remove them
// from the end. With children A, B, C, D and keep 2 the result is D, C. A keep of 0 or less
// returns all of them.
std::vector<CTreeData*> CTreeData::ChildrenAfter(int keep) const
{
    std::vector<CTreeData*> after;
    int index = 0;
    for (CTreeData* c = m_firstChild; c; c = c->Next())
        if (++index > keep)
            after.push_back(c);
    return {after.rbegin(), after.rend()};
}

int CTreeData::CountChildren() const
{
    int n = 0;
    for (CTreeData* c = m_firstChild; c; c = c->m_next)
        ++n;
    return n;
}

// Call this after the node is linked as the last child: the count then includes the node, so after
// three earlier children it gets 4 - 1 = 3. Under any other kind of parent the record is left
// alone.
void CTreeData::CountSiblings()
{
    if (!m_parent)
        return;
    const int32_t pk = m_parent->Kind();
    if (pk != TreeKind::kSheetGroup && pk != TreeKind::kPictureGroup && pk != TreeKind::kReport)
        return;
    // Drawing orders run 0 .. count - 1, so a new last child gets the number
    // of the children before it.
    m_rec.SetI32(CTreeRecord::kDrawOrder, m_parent->CountChildren() - 1);
}

void CTreeData::ClearChannelValues()
{
    // The walk follows m_next from the start node too, so its later siblings and their subtrees
    // are cleared along with its own. Called on the root, it covers the whole tree.
    std::vector<CTreeData*> stack{this};
    while (!stack.empty()) {
        CTreeData* n = stack.back();
        stack.pop_back();
        if (IsSheetChannel(n->Kind()))
            std::memset(n->m_rec.data() + CTreeRecord::kChannelValues, 0, 32);
        if (n->m_firstChild)
            stack.push_back(n->m_firstChild);
        if (n->m_next)
            stack.push_back(n->m_next);
    }
}

void CTreeData::UpdateMapSheetDevices()
{
    if (Kind() != TreeKind::kMapSheet || !m_object || !m_doc)
        return;
    std::vector<CDevice*> devices = m_doc->Devices();
    // Only the number of devices is compared. After a change that keeps the number the same,
    // kSheetCache has to be reset for the list to be handed over again.
    if (int(devices.size()) == m_rec.I32(CTreeRecord::kSheetCache))
        return;
    m_object->SetDevices(devices.data(), int(devices.size()));
    m_rec.SetI32(CTreeRecord::kSheetCache, int32_t(devices.size()));
}

// Copies the sheet's common scale flag into every child. Returns -1 for another kind of node or a
// sheet without children, and 0 when done.
int CTreeData::SetCommonFlagToChannels()
{
    if ((Kind() != TreeKind::kYtSheet && Kind() != TreeKind::kXySheet) || !m_firstChild)
        return -1;
    for (CTreeData* c = m_firstChild; c; c = c->m_next)
        c->m_rec.SetI32(kChannelScaleFlag, m_rec.I32(kSheetCommonScale));
    return 0;
}

// Applies one channel's preset range, decimals and scale mode to all Yt channels here, and the
// scale mode to the sheet as well. The first child decides whether anything happens; later
// children of another kind are skipped. The source may be one of these children, as it then only
// copies onto itself.
int CTreeData::CopyChannelSettingsToAll(const CTreeData& source)
{
    if (!m_firstChild || m_firstChild->Kind() != TreeKind::kYtChannel)
        return -1;
    const CTreeRecord& from = source.m_rec;
    m_rec.SetI32(kScaleMode, from.I32(kScaleMode));
    for (CTreeData* c = m_firstChild; c; c = c->m_next) {
        if (c->Kind() != TreeKind::kYtChannel)
            continue;
        c->m_rec.SetF64(kPresetUpper, from.F64(kPresetUpper));
        c->m_rec.SetF64(kPresetUpper + 8, from.F64(kPresetUpper + 8));
        c->m_rec.SetI32(CTreeRecord::kYtDecimals, from.I32(CTreeRecord::kYtDecimals));
        c->m_rec.SetI32(kScaleMode, from.I32(kScaleMode));
    }
    return 0;
}

// Returns the state that took effect, which can differ from the requested one. Callers that show a
// check box should go by the result.
int CTreeData::SetCheck(int32_t requested)
{
    using namespace TreeKind;
    const int32_t kind = Kind();
    int result = requested;
    if (m_docType == 0 || m_docType == 1) {
        if (kind == kWindowEntry) {
            const bool wasClear = GetCheck() == 0;
            // Window entries act like radio buttons: every sibling is cleared, whatever its kind,
            // before this one is set. The request itself is not looked at, so an entry can't be
            // switched off, and the document counts as modified only when the selection moved.
            for (CTreeData* s = m_parent ? m_parent->m_firstChild : this; s; s = s->m_next)
                s->m_rec.SetCheck(0);
            m_rec.SetCheck(kTreeChecked);
            if (wasClear)
                MarkDocumentModified();
            return 1;
        }
        if (IsAlwaysChecked(kind)) {
            m_rec.SetCheck(kTreeChecked);
            MarkDocumentModified();
            return 1;
        }
        if (kind == kDeviceItemClear) {
            m_rec.SetCheck(0);
            MarkDocumentModified();
            return 0;
        }
        if (IsDeviceChannel(kind)) {
            // The check mirrors the channel's enable state in the device; it
            // changes only while nothing is monitored or recorded.
            if (CDevice* dev = FindDevice()) {
                const int channel = m_rec.ItemIndex();
                // The device's own state is the starting point, and the request replaces it only
                // if the device accepts the change. With the channel disabled and a recording
                // running, a request for 1 gives 0 and the check stays clear. Without a device the
                // request is taken as it is.
                result = dev->GetAmpEnable(channel);
                if (m_docType == 0 && m_host->RunState() == 0 && (result != 0) != (requested != 0)) {
                    if (dev->SetAmpEnable(channel, requested))
                        result = requested;
                }
            }
        } else if (IsSheetViewKind(kind) && m_doc) {
            m_doc->UpdateAllViews();
        }
    }
    // The record gets one fixed value for any non-zero state, while the caller gets the number
    // itself.
    m_rec.SetCheck(result ? kTreeChecked : 0);
    MarkDocumentModified();
    return result;
}

void CTreeData::UpdateDeviceLabel()
{
    if (!m_device)
        return;
    std::string comment = platform::Utf8ToCp932(m_device->GetDevComment());
    // Device numbers count from 0 but labels from 1, so device 0 is shown as "No1:" followed by
    // its comment. The comment is UTF-8 in the device and CP932 in the record, hence the
    // conversion above.
    SetRawNameFitted(Label("No", m_rec.I32(CTreeRecord::kDeviceNumber) + 1, comment));
}

// Brings the channel nodes anywhere below this device node in line with the device: settings
// block, check, name, kind and icon. Nodes are matched by the channel number in their record, so
// their order in the tree does not matter.
void CTreeData::RefreshChannelNodes()
{
    if (!m_device)
        return;
    std::vector<CTreeData*> stack;
    if (m_firstChild)
        stack.push_back(m_firstChild);
    while (!stack.empty()) {
        CTreeData* c = stack.back();
        stack.pop_back();
        if (c->m_next)
            stack.push_back(c->m_next);
        if (c->m_firstChild)
            stack.push_back(c->m_firstChild);
        // Cleared items are taken along with channels, because the kind is worked out again below
        // and a node may change from one to the other.
        if (!TreeKind::IsDeviceChannel(c->Kind()) && c->Kind() != TreeKind::kDeviceItemClear)
            continue;
        const int ch = c->m_rec.ItemIndex();
        // Channel numbers count from 1. A node with a number the device doesn't have is left as it
        // was.
        if (ch < 1 || ch > m_device->GetAmpNum())
            continue;
        AMP_INF inf;
        if (m_device->GetAmpInf(ch, inf)) {
            c->m_rec.SetBytes(256, inf.data(), inf.size());
            c->m_rec.SetCheck(m_device->GetAmpEnable(ch) ? kTreeChecked : 0);
        } else {
            // Without data from the device the old settings are wiped, so the node does not go on
            // showing values that no longer hold.
            std::memset(c->m_rec.data() + 256, 0, AMP_INF::kSize);
            c->m_rec.SetCheck(0);
        }
        c->SetName("CH" + std::to_string(ch) + ": " + m_device->GetChComment(ch));
        c->FixNameDbcsTail();
        const int32_t kind = TreeKind::DeviceChannelKind(m_device->GetAmpType(ch));
        // The icon depends on the kind, so it is set again only when the kind has changed.
        if (kind != c->Kind()) {
            c->m_rec.SetKind(kind);
            c->SetImageIndex();
        }
    }
}

// Copies the manager's channels into the existing child nodes and returns whether the group count
// or any child record changed. It creates no nodes: with 5 channels and 3 children, three are
// updated and the count still becomes 5.
bool CTreeData::UpdateCalcLabels()
{
    if (Kind() != TreeKind::kCalcGroup || !m_object)
        return false;
    const int count = m_object->GetChannelCount();
    bool changed = m_rec.I32(CTreeRecord::kGroupCount) != count;
    m_rec.SetI32(CTreeRecord::kGroupCount, count);
    CTreeData* c = m_firstChild;
    for (int i = 1; i <= count && c; ++i, c = c->m_next) {
        // Index, settings block and name can all change, so the whole record is kept for the
        // comparison at the end of the loop.
        const CTreeRecord before = c->m_rec;
        c->m_rec.SetItemIndex(i);
        uint8_t* block = c->m_rec.data() + CTreeRecord::kCalcInf;
        // Channel 1 is named "F1:" and the text at byte 218 of its block. RawField gets the bytes
        // left in the block, which bounds the text even if its end mark is missing.
        if (m_object->GetChannelRecord(i, block, 512))
            c->SetRawNameFitted(Label("F", i, platform::RawField(block + 218, 512 - 218)));
        changed = changed || !std::equal(before.data(), before.data() + before.size(), c->m_rec.data());
    }
    return changed;
}

void CTreeData::UpdateAnalysisLabels()
{
    if (Kind() != TreeKind::kAnalysisGroup || !m_object)
        return;
    // Puts the current settings back where MakeObject looks for them when a stored node is built
    // again.
    m_object->GetSettings(m_rec.data() + CTreeRecord::kAnalysisSettings, 64);
    const int count = m_object->GetChannelCount();
    m_rec.SetI32(CTreeRecord::kAnalysisCount, count);
    CTreeData* c = m_firstChild;
    for (int i = 1; i <= count && c; ++i, c = c->m_next) {
        c->m_rec.SetItemIndex(i);
        uint8_t* block = c->m_rec.data() + CTreeRecord::kAnalysisChannelInf;
        if (m_object->GetChannelRecord(i, block, 200))
            c->SetRawNameFitted(Label("AS", i, platform::RawField(block + 8, 200 - 8)));
    }
}

// Takes settings, sheet name and channels from the display object. Unlike the other label updaters
// it also creates channel nodes that are missing; surplus nodes are not removed.
void CTreeData::UpdateFftSheetLabels()
{
    if (Kind() != TreeKind::kFftSheet || !m_object)
        return;
    uint8_t* settings = m_rec.data() + CTreeRecord::kSheetSettings;
    if (m_object->GetSettings(settings, 184))
        SetRawNameFitted(platform::RawField(settings + 32, 184 - 32));
    const int count = m_object->GetChannelCount();
    m_rec.SetI32(CTreeRecord::kSheetChannelCount, count);
    CTreeData* c = m_firstChild;
    for (int i = 1; i <= count; ++i) {
        if (!c) {
            CTreeRecord rec;
            rec.SetKind(TreeKind::kFftChannel);
            rec.SetCheck(kTreeChecked);
            // The constructor links the new node under this sheet, which then owns it. It is the
            // last child, so its m_next is null and the next round creates another: two children
            // and a count of 4 give two new nodes.
            c = new CTreeData(this, &rec, m_owner);
        }
        c->m_rec.SetItemIndex(i);
        uint8_t* block = c->m_rec.data() + CTreeRecord::kSheetChannelInf;
        if (m_object->GetChannelRecord(i, block, 1032))
            c->SetRawNameFitted(platform::RawField(block + 8, 1032 - 8));
        c = c->m_next;
    }
}

void CTreeData::UpdateMapSheetLabels()
{
    if (Kind() != TreeKind::kMapSheet || !m_object)
        return;
    uint8_t* settings = m_rec.data() + CTreeRecord::kSheetSettings;
    if (m_object->GetSettings(settings, 512))
        SetRawNameFitted(platform::RawField(settings + 12, 512 - 12));
    const int count = m_object->GetChannelCount();
    m_rec.SetI32(CTreeRecord::kSheetChannelCount, count);
    CTreeData* c = m_firstChild;
    // Stops at the shorter of the two lists, so the stored count can be higher than the number of
    // channel nodes that were named.
    for (int i = 1; i <= count && c; ++i, c = c->m_next) {
        c->m_rec.SetItemIndex(i);
        uint8_t* block = c->m_rec.data() + CTreeRecord::kSheetChannelInf;
        if (m_object->GetChannelRecord(i, block, 1280))
            c->SetRawNameFitted(platform::RawField(block + 8, 1280 - 8));
    }
}

void CTreeData::UpdateAlarmLabels() { UpdateAlarmLabelsFrom(nullptr, 0); }

// Numbers the alarms that follow last, or all of them when last is null, and returns the new
// total. The position passed in must be the number of alarms up to and including last: after the
// third alarm with position 3, two more become ALM4 and ALM5 and the result is 5.
int CTreeData::UpdateAlarmLabelsFrom(CTreeData* last, int position)
{
    if (Kind() != TreeKind::kAlarmGroup)
        return position;
    for (CTreeData* c = last ? last->m_next : m_firstChild; c; c = c->m_next) {
        ++position;
        // The label is built from the alarm's text field and not from its old name, so repeated
        // calls don't pile up prefixes.
        std::string_view text =
            platform::RawField(c->m_rec.data() + CTreeRecord::kAlarmText, CTreeRecord::kAlarmTextSize);
        c->SetRawNameFitted(Label("ALM", position, text));
    }
    m_rec.SetI32(CTreeRecord::kGroupCount, position);
    return position;
}

// Brings the record and payload of this one node up to date with its live object; children that
// need more than a label have to be refreshed by their own call.
void CTreeData::RefreshForSave()
{
    using namespace TreeKind;
    switch (Kind()) {
    case kRoot:
        m_host->GetVersionRecord(m_rec.data() + CTreeRecord::kVersion);
        break;
    case kDeviceA:
    case kDeviceB: {
        // An analysis window keeps the setup block read with its settings: its
        // devices come from the measurement file and have none to give.
        if (m_docType != 0)
            break;
        m_payload.clear();
        if (m_device) {
            const int size = m_device->GetDevSetupInfSize();
            if (size > 0) {
                std::vector<uint8_t> block(size_t(size), 0);
                const int written = m_device->GetDevSetupInf(block.data());
                // Keeps only the bytes the device says it wrote. With a buffer of 4096, a result
                // of 4000 keeps 4000, a negative one keeps none, and one above 4096 is held to the
                // buffer size.
                block.resize(size_t(std::clamp(written, 0, size)));
                m_payload = std::move(block);
            }
        }
        // Also reached without a device or setup data; the length is then 0 and the record
        // announces no bytes.
        m_rec.SetPayloadLength(uint32_t(m_payload.size()));
        break;
    }
    case kCalcGroup: UpdateCalcLabels(); break;
    case kAnalysisGroup: UpdateAnalysisLabels(); break;
    case kFftSheet: UpdateFftSheetLabels(); break;
    case kMapSheet: UpdateMapSheetLabels(); break;
    case kAlarmGroup: UpdateAlarmLabels(); break;
    default: break;
    }
}

// Can be called again after the path in the record has changed: the old picture is closed and
// destroyed before the new one is made.
void CTreeData::LoadPicture()
{
    if (Kind() != TreeKind::kPicture)
        return;
    if (m_object) {
        CTreeObject* old = m_object;
        m_object = nullptr;
        old->Close();
        old->Destroy();
    }
    // The path field is NUL-terminated within its 260 bytes whatever the file holds.
    std::string path(platform::RawField(m_rec.data() + CTreeRecord::kPicturePath, 260));
    TreeObjectInit init;
    init.kind = TreeKind::kPicture;
    init.owner = m_owner;
    // Points into the local string above, so it is good only until this method returns.
    init.picturePath = path.c_str();
    m_object = m_host->CreateObject(init);
    int32_t w = 0, h = 0;
    // If the picture can't be loaded, the size already in the record stays, so the last known
    // dimensions are kept.
    if (m_object && m_object->GetImageSize(w, h)) {
        m_rec.SetI32(CTreeRecord::kPictureSize, w);
        m_rec.SetI32(CTreeRecord::kPictureSize + 4, h);
    }
}

TreeRect CTreeData::LayoutRect() const { return RectAt(m_rec, CTreeRecord::kLayoutRect); }
TreeRect CTreeData::ObjectRect() const { return RectAt(m_rec, CTreeRecord::kObjectRect); }

void CTreeData::SetObjectRect(const TreeRect& r)
{
    m_rec.SetI32(CTreeRecord::kObjectRect, r.left);
    m_rec.SetI32(CTreeRecord::kObjectRect + 4, r.top);
    m_rec.SetI32(CTreeRecord::kObjectRect + 8, r.right);
    m_rec.SetI32(CTreeRecord::kObjectRect + 12, r.bottom);
}

// Walks up from node, so the cost depends on its depth and not on the size of the tree. A node
// counts as within itself, and null gives false.
bool IsNodeWithin(const CTreeData* node, const CTreeData& top)
{
    for (; node; node = node->Parent())
        if (node == &top)
            return true;
    return false;
}

// Compares addresses and never reads through node, so a kept pointer can be tested even if its
// node may be gone. Following siblings of root are searched as well.
bool IsNodeInTree(const CTreeData* root, const CTreeData* node)
{
    if (!root || !node)
        return false;
    std::vector<const CTreeData*> stack{root};
    while (!stack.empty()) {
        const CTreeData* n = stack.back();
        stack.pop_back();
        if (n == node)
            return true;
        if (n->Next())
            stack.push_back(n->Next());
        if (n->FirstChild())
            stack.push_back(n->FirstChild());
    }
    return false;
}

// Adds an item node under the device and returns it; the device node owns it. Codes that match no
// case create nothing and give null: -100 makes a kDeviceItem, but -99 and -1 are refused.
CTreeData* AddDeviceItemNode(CTreeData& device, int32_t code, std::string_view cp932Name)
{
    int32_t kind = 0;
    if (code == -4 || code < -99)
        kind = TreeKind::kDeviceItem;
    else if (code == -3)
        kind = TreeKind::kDeviceItem3;
    else if (code == -2)
        kind = TreeKind::kDeviceItem2;
    else
        return nullptr;
    CTreeRecord r;
    r.SetKind(kind);
    r.SetCheck(kTreeChecked);
    // The code itself is kept as the item index, so nodes of the same kind can still be told
    // apart.
    r.SetItemIndex(code);
    r.SetRawName(cp932Name);
    auto* group = new CTreeData(&device, &r, device.Owner());
    group->FixNameDbcsTail();
    return group;
}
