#pragma once
// CTreeData: one node of a project or analysis-window tree. It carries the
// node's 2,048-byte record and payload, links to its parent, first child and
// siblings, and owns the live object of its kind, which its constructor makes
// and its destructor closes and destroys. A node owns its next sibling and its
// first child, so deleting the root deletes the whole tree (a node deleted
// while in a tree is detached first and takes only its subtree). The walks over
// sibling chains and subtrees run on explicit stacks: a tree of any breadth
// or depth read from a file cannot exhaust the call stack.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/TreeRecord.h"

class CDevice;
class CDeviceData;
class CTreeDocument;
class CTreeHost;
class CTreeObject;
namespace platform { class MessageTarget; }

struct TreePoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct TreeRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    TreeRect Normalized() const;
    bool Contains(TreePoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

// What a node is made from besides its record.
struct TreeNodeInput {
    std::vector<uint8_t> payload;       // the record's payload (length must match)
    CTreeObject* analysis = nullptr;    // FFT graph sheet: the object feeding its display
    CTreeHost* host = nullptr;          // a root: the host of the tree (default host when null)
};

class CTreeData {
public:
    static constexpr uint32_t kDeviceNotice = 0x0400 + 100;
    static constexpr uint32_t kCalcNotice = 0x0400 + 101;
    static constexpr uint32_t kAnalysisNotice = 0x0400 + 103;
    static constexpr uint32_t kDisplayNotice = 0x0400 + 104;
    static constexpr uint32_t kMapNotice = 0x0400 + 105;

    // The node factory: appends the node as the last child of parent (none:
    // a root) and makes its object.
    CTreeData(CTreeData* parent, const CTreeRecord* record, platform::MessageTarget* owner,
              TreeNodeInput input = {});
    virtual ~CTreeData();
    CTreeData(const CTreeData&) = delete;
    CTreeData& operator=(const CTreeData&) = delete;

    void SetMeasureDoc(CTreeDocument* doc);
    void SetAnalyseDoc(CTreeDocument* doc);
    void MarkDocumentModified();

    CTreeRecord& Record() { return m_rec; }
    const CTreeRecord& Record() const { return m_rec; }
    int32_t Kind() const { return m_rec.Kind(); }
    int32_t GetCheck() const { return m_rec.Check(); }
    std::string Name() const { return m_rec.Name(); }
    bool SetName(std::string_view utf8) { return m_rec.SetName(utf8); }
    int DocumentType() const { return m_docType; }
    CTreeDocument* Document() const { return m_doc; }
    CTreeHost& Host() const { return *m_host; }
    platform::MessageTarget* Owner() const { return m_owner; }

    CTreeData* Parent() const { return m_parent; }
    CTreeData* FirstChild() const { return m_firstChild; }
    CTreeData* Prev() const { return m_prev; }
    CTreeData* Next() const { return m_next; }
    // Takes the node and its subtree (not its siblings) out of its parent's
    // child list; the caller then owns it. Deleting a node that is still in a
    // tree detaches it first.
    void Detach();

    const std::vector<uint8_t>& Payload() const { return m_payload; }
    void SetPayload(std::vector<uint8_t> payload);

    CDevice* Device() const { return m_device; }
    // Where the node's device posts its notices (its owner, or the
    // document's relay for it); null without a device.
    platform::MessageTarget* DeviceNoticeTarget() const { return m_deviceNoticeTarget; }
    CDeviceData* DeviceData() const { return m_deviceData; }
    CTreeObject* Object() const { return m_object; }

    // 0: the name ends in a single-byte character; 1: a lone lead byte was
    // cut; 2: it ends in a complete double-byte character.
    int FixNameDbcsTail();
    void SetImageIndex();

    CDevice* FindDevice() const;
    CTreeObject* FindCalc() const;
    CTreeObject* FindAnalysisDevice() const;
    CTreeObject* FindFftSheet() const;
    CTreeObject* FindMapSheet() const;
    CTreeData* GetChild(int i) const;
    CTreeData* GetGrandChild(int i, int j) const;
    CTreeData* FindNthChildOfKind(int32_t kind, int n) const;
    CTreeData* FindLastChildOfKind(int32_t kind) const;
    CTreeData* FindChildByName(std::string_view cp932) const;
    CTreeData* FindNodeOfKind(int32_t kind, int n) const;
    int CountCheckedChildren() const;
    int CountChildren() const;
    // The children after the first `keep`, the last first: the order in
    // which they can be taken away one by one.
    std::vector<CTreeData*> ChildrenAfter(int keep) const;
    void CountSiblings();
    // Clears the held read-outs of the channel nodes of this node, its
    // following siblings and all their subtrees.
    void ClearChannelValues();
    void UpdateMapSheetDevices();
    // Y-T or X-Y sheet: its common-scale flag into every channel; -1 for
    // other nodes or a sheet without channels.
    int SetCommonFlagToChannels();
    // Y-T sheet: the source channel's scale mode, preset range and decimals
    // into every Y-T channel (the mode into the sheet too); -1 when the first
    // child is not a Y-T channel.
    int CopyChannelSettingsToAll(const CTreeData& source);

    int SetCheck(int32_t requested);

    void UpdateDeviceLabel();
    // A device node: every channel node of its subtree follows its channel
    // again (settings record, enable, name "CH%d: comment", kind by type).
    void RefreshChannelNodes();
    // A calculation group: its channel nodes follow the manager's channels
    // (number, record, name "F%d:comment"); true when a node changed.
    bool UpdateCalcLabels();
    void UpdateAnalysisLabels();
    void UpdateFftSheetLabels();
    void UpdateMapSheetLabels();
    void UpdateAlarmLabels();
    // Labels only the children after `last` (the child at `position`, or
    // none and 0 to start at the first): a group growing one alarm at a time
    // is labelled in linear time. Returns the position of the last child.
    int UpdateAlarmLabelsFrom(CTreeData* last, int position);
    // Refreshes the record from the live object before it is stored.
    void RefreshForSave();

    void LoadPicture();

    TreeRect LayoutRect() const;
    TreeRect ObjectRect() const;
    void SetObjectRect(const TreeRect& r);

    CTreeData* LastChild() const;

private:
    CTreeData* FindAbove(int32_t kind) const;
    void MakeObject(TreeNodeInput& input);
    void MakeDevice();
    void DestroyObject();
    void SetRawNameFitted(std::string_view cp932);

    int m_docType = 0;
    CTreeDocument* m_doc = nullptr;
    CTreeRecord m_rec;
    platform::MessageTarget* m_owner = nullptr;
    CTreeHost* m_host = nullptr;

    CTreeData* m_parent = nullptr;
    CTreeData* m_firstChild = nullptr;
    CTreeData* m_prev = nullptr;
    CTreeData* m_next = nullptr;

    std::vector<uint8_t> m_payload;
    CTreeObject* m_object = nullptr;
    CDevice* m_device = nullptr;
    CDeviceData* m_deviceData = nullptr;
    platform::MessageTarget* m_deviceNoticeTarget = nullptr;
    std::vector<uint8_t> m_runtimeBuffer; // device nodes
    CTreeData* m_lastChild = nullptr;     // appending stays O(1) for wide trees
};

// Whether node is top itself or lies in top's subtree.
bool IsNodeWithin(const CTreeData* node, const CTreeData& top);
// Whether node is one of the tree's nodes, walked down from root: a pointer
// to a node that went is compared, never read.
bool IsNodeInTree(const CTreeData* root, const CTreeData* node);
// The group node of a device's extended display item, as the last child of
// device: code -4 or below -99 a channel group, -3 the system item, -2 the
// trigger item; named cp932Name. Null for a code that makes no node.
CTreeData* AddDeviceItemNode(CTreeData& device, int32_t code, std::string_view cp932Name);

// Hit tests of a display window's objects, in client pixels.
int HitTestLine(TreePoint a, TreePoint b, TreePoint p);
CTreeData* HitTestObjectGroup(const CTreeData* group, TreePoint p);
CTreeData* HitTestWindowObject(const CTreeData* window, TreePoint p);
