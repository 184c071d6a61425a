#pragma once
// What the fuzz targets of the tree files share: a tree object that accepts
// whatever channels and settings a file gives it and answers with bytes that
// make the writers work hard (names of lead bytes only), and the first nodes
// of a tree under which they add objects as the user would.

#include <cstring>
#include <iterator>
#include <vector>

#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"

class AcceptingObject : public CTreeObject {
public:
    void Destroy() override { delete this; }
    int GetChannelCount() override { return m_channels; }
    bool GetSettings(uint8_t* out, size_t size) override
    {
        std::memset(out, 'S', size);
        out[size - 1] = 0;
        return true;
    }
    bool GetChannelRecord(int ch, uint8_t* out, size_t size) override
    {
        if (ch < 1 || ch > m_channels)
            return false;
        std::memset(out, 0x82, size); // lead bytes everywhere: names must still be cut cleanly
        return true;
    }
    int AddStoredChannel(const uint8_t*, size_t) override
    {
        if (m_channels < 64)
            ++m_channels;
        return 1;
    }
    bool ConvertOldChannel(int, const uint8_t* old, size_t oldSize, uint8_t* out, size_t outSize) override
    {
        std::memset(out, 0, outSize);
        std::memcpy(out, old, oldSize < outSize ? oldSize : outSize);
        return true;
    }

private:
    ~AcceptingObject() override = default;
    int m_channels = 0;
};

// The first nodes of a tree in the order the writer stores them, at most
// `most`. A device's channels and items are passed over: nothing is added
// under them, and an instrument's hundreds of channel places would leave no
// turn to the groups and windows after the devices.
inline std::vector<CTreeData*> FirstNodes(CTreeData* root, size_t most)
{
    std::vector<CTreeData*> nodes;
    std::vector<CTreeData*> stack{root};
    while (!stack.empty() && nodes.size() < most) {
        CTreeData* n = stack.back();
        stack.pop_back();
        nodes.push_back(n);
        if (n->Next())
            stack.push_back(n->Next());
        if (n->FirstChild() && !TreeKind::IsDevice(n->Kind()))
            stack.push_back(n->FirstChild());
    }
    return nodes;
}

// The kinds of the objects added: each node gets the next one.
inline constexpr int32_t kFuzzObjectKinds[] = {TreeKind::kYtSheet,  TreeKind::kXySheet,  TreeKind::kDigitalSheet,
                                               TreeKind::kCameraSheet, TreeKind::kFftSheet, TreeKind::kMapSheet,
                                               TreeKind::kBarSheet, TreeKind::kComment, TreeKind::kLine};

// The kinds added under a node, the node being the turn-th one: under a
// window's sheet group and its report, where the user chooses what to add,
// every kind (so that a spectrum display and a map sheet are made, saved and
// read again whatever the file held); under any other node the node's turn.
inline std::vector<int32_t> KindsToAdd(const CTreeData& node, size_t turn)
{
    if (node.Kind() == TreeKind::kSheetGroup || node.Kind() == TreeKind::kReport)
        return {std::begin(kFuzzObjectKinds), std::end(kFuzzObjectKinds)};
    return {kFuzzObjectKinds[turn % std::size(kFuzzObjectKinds)]};
}
