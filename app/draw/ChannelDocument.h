#pragma once
// ChannelDocument: what the channel labels, walks and lists ask of a
// window's document. A document presents its channels as positions (d, c),
// both from 0: d runs over the acquisition document's devices or the
// analysis document's open files, and d equal to their count stands for the
// document's calculation channels. The acquisition and analysis documents
// implement it beside CTreeDocument.

#include <cstdint>
#include <string>
#include <vector>

class CTreeData;

class ChannelDocument {
public:
    virtual ~ChannelDocument() = default;

    // 0 acquisition (devices, enables refreshed from the devices), 1 analysis (open files).
    virtual int DocumentType() const = 0;
    // Devices or files, in the document's order.
    virtual int GetDeviceCount() const = 0;
    // The tree node of device d (its object is the device); null when none.
    virtual CTreeData* GetDeviceNode(int d) const = 0;
    // Device d's channel-enable array, one entry per channel; null when none.
    virtual std::vector<int32_t>* GetChannelEnables(int d) = 0;
    // The document's calculation group node; null when none.
    virtual CTreeData* GetCalcGroup() const = 0;
    // The name the user gave channel c of device d (UTF-8); false when none is in use.
    virtual bool GetChannelName(int /*d*/, int /*c*/, std::string& /*name*/) const { return false; }
    // The name of the tree node of channel c of device d (UTF-8), as the channel lists show it.
    virtual std::string GetChannelNodeName(int d, int c) const;
    // Shows a node's changed name in the project tree.
    virtual void RefreshTreeItem(CTreeData& /*node*/) {}
    // The interval between the samples the window shows and its unit (-1 us,
    // 0 ms, 1 s): a recording's own; false where the device root's recording
    // interval is the one.
    virtual bool GetSampleInterval(int64_t& /*interval*/, int& /*unit*/) const { return false; }
};

// The document of node's tree, when it presents channels; else null.
ChannelDocument* ChannelDocumentOf(const CTreeData& node);
// Number of calculation channels of doc (its calculation object's, else its group record's).
int CalcChannelCount(const ChannelDocument& doc);
// Name of calculation channel c (UTF-8); empty when it does not exist.
std::string CalcChannelName(const ChannelDocument& doc, int c);
