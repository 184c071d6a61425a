#pragma once
// Channel labels: a channel node names its channel by a position (d, c);
// these turn positions into the labels the project tree and the sheets show
// ("No1:CH3:", "Calculation:F1:Sum") and keep the labels of a window current.
// Names are cut to their fields' byte limits without splitting a character.

#include <cstddef>
#include <cstdint>
#include <string>

class CTreeData;

// Channel-node fields (node record offsets).
namespace ChannelField {
constexpr size_t kDevice = 256;       // d of the first pair
constexpr size_t kChannel = 260;      // c of the first pair
constexpr size_t kDevice2 = 264;      // X-Y channel: d of the second pair
constexpr size_t kChannel2 = 268;     // X-Y channel: c of the second pair
constexpr size_t kXyLabel2 = 512;     // X-Y channel: label of the second pair, 32 bytes
constexpr size_t kXyLabel1 = 544;     // X-Y channel: label of the first pair, 32 bytes
constexpr size_t kXyLabelSize = 32;
constexpr size_t kWindowLabels = 344; // window root: non-zero when its channel nodes carry generated labels
} // namespace ChannelField

// The label of position (d, c) in node's document: the device part, then the channel part.
std::string& MakeChannelLabel(std::string& out, const CTreeData& node, int d, int c);
// The channel node's name becomes the label of its first pair; its tree item is refreshed.
void UpdateChannelNodeLabel(CTreeData& node);
// Relabels the channel nodes of node, its following siblings and all their subtrees.
void RelabelChannelNodes(CTreeData* node);
// For a window root with generated labels: relabels every channel node below it.
void RefreshWindowChannelLabels(CTreeData* node);
// node or the first node with item index among its following siblings and their subtrees and its own subtree.
CTreeData* FindSiblingNodeByIndex(CTreeData* node, int32_t index);
// node or the first node with item index in its own subtree (not its siblings).
CTreeData* FindChildNodeByIndex(CTreeData* node, int32_t index);
