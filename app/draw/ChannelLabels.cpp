/*
 * Builds channel labels from positions and writes them into the nodes of a tree. MakeChannelLabel
 * reads the position's names through the node's document, and the relabelling functions store the
 * result as a node name or, for X-Y channels, in two record fields. Relabelling and the searches
 * by item index share one walk, whose visitor returns true to stop at a node.
 */
#include "app/draw/ChannelLabels.h"

#include "app/draw/ChannelDocument.h"
#include "app/draw/DrawStrings.h"
#include "app/shell/TreeData.h"
#include "framework/Device.h"
#include "platform/core/Text.h"

#include <vector>

namespace {

bool IsLabelledChannel(int32_t kind)
{
    return kind == TreeKind::kYtChannel || kind == TreeKind::kDigitalChannel || kind == TreeKind::kBarChannel;
}

// Starts from the plain "CH3:" form and replaces it only when something better exists, so an
// invalid position or a missing device still gets a label. A user's name replaces the whole part,
// including the number.
std::string ChannelPart(const ChannelDocument* doc, int d, int c)
{
    std::string part = "CH" + std::to_string(c + 1) + ":";
    if (!doc || c < 0)
        return part;
    const int devices = doc->GetDeviceCount();
    if (d >= 0 && d < devices) {
        const CTreeData* devNode = doc->GetDeviceNode(d);
        CDevice* device = devNode ? devNode->Device() : nullptr;
        std::string name;
        if (device && c < device->GetMaxAmpNum() && doc->GetChannelName(d, c, name))
            part = name;
    } else if (d == devices && c < CalcChannelCount(*doc)) {
        part = "F" + std::to_string(c + 1) + ":" + CalcChannelName(*doc, c);
    }
    return part;
}

// Visits node, its following siblings and all their subtrees, without recursion.
template <class Visit>
CTreeData* Walk(CTreeData* node, Visit visit)
{
    // An explicit stack keeps the depth of the tree from using up the call stack.
    std::vector<CTreeData*> stack;
    if (node)
        stack.push_back(node);
    while (!stack.empty()) {
        CTreeData* n = stack.back();
        stack.pop_back();
        if (visit(*n))
            return n;
        if (n->FirstChild())
            stack.push_back(n->FirstChild());
        // The sibling is pushed last and so popped first: for A with child a and B with child b,
        // the order is A, B, b, a. This decides which node a search returns if an index occurs
        // twice.
        if (n->Next())
            stack.push_back(n->Next());
    }
    return nullptr;
}

void SetXyLabel(CTreeData& node, size_t offset, const std::string& label)
{
    platform::PutCp932Field(node.Record().data() + offset, ChannelField::kXyLabelSize, label);
}

} // namespace

std::string& MakeChannelLabel(std::string& out, const CTreeData& node, int d, int c)
{
    const ChannelDocument* doc = ChannelDocumentOf(node);
    std::string device = "No" + std::to_string(d + 1) + ":";
    // The position one past the last device stands for the calculation channels, so its label
    // starts with the calculation text instead of a device number.
    if (doc && d == doc->GetDeviceCount())
        device = DrawString(IDS_CALCULATION) + ":";
    out = device + ChannelPart(doc, d, c);
    return out;
}

void UpdateChannelNodeLabel(CTreeData& node)
{
    std::string label;
    MakeChannelLabel(label, node, node.Record().I32(ChannelField::kDevice), node.Record().I32(ChannelField::kChannel));
    node.SetName(label);
    if (ChannelDocument* doc = ChannelDocumentOf(node))
        doc->RefreshTreeItem(node);
}

void RelabelChannelNodes(CTreeData* node)
{
    Walk(node, [](CTreeData& n) {
        const CTreeRecord& rec = n.Record();
        std::string label;
        if (IsLabelledChannel(n.Kind())) {
            MakeChannelLabel(label, n, rec.I32(ChannelField::kDevice), rec.I32(ChannelField::kChannel));
            // Unchanged names are skipped, which spares a tree refresh for every node that is
            // already right.
            if (n.Name() != label) {
                n.SetName(label);
                if (ChannelDocument* doc = ChannelDocumentOf(n))
                    doc->RefreshTreeItem(n);
            }
        } else if (n.Kind() == TreeKind::kXyChannel) {
            // Both calls build in the same string, so the first label must be written to its field
            // before the second is made.
            SetXyLabel(n, ChannelField::kXyLabel1,
                       MakeChannelLabel(label, n, rec.I32(ChannelField::kDevice), rec.I32(ChannelField::kChannel)));
            SetXyLabel(n, ChannelField::kXyLabel2,
                       MakeChannelLabel(label, n, rec.I32(ChannelField::kDevice2), rec.I32(ChannelField::kChannel2)));
        }
        // Returning false keeps the walk going to the last node.
        return false;
    });
}

void RefreshWindowChannelLabels(CTreeData* node)
{
    if (node && node->Kind() == TreeKind::kWindowRoot && node->Record().I32(ChannelField::kWindowLabels) != 0)
        RelabelChannelNodes(node->FirstChild());
}

CTreeData* FindSiblingNodeByIndex(CTreeData* node, int32_t index)
{
    return Walk(node, [index](CTreeData& n) { return n.Record().ItemIndex() == index; });
}

CTreeData* FindChildNodeByIndex(CTreeData* node, int32_t index)
{
    if (!node)
        return nullptr;
    if (node->Record().ItemIndex() == index)
        return node;
    // Starting at the first child covers the whole subtree while leaving out node's own siblings.
    return FindSiblingNodeByIndex(node->FirstChild(), index);
}
