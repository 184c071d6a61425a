/*
 * Walks a document's enabled channels in order of position, first the devices and then the
 * calculation channels. WalkableChannels decides whether a device takes part and how far its
 * channels run, and IsEnabled tests one of them. AssignSheetChannelsFromFirst uses the walk to
 * give successive channels to the nodes of a sheet, moving one position on after each find because
 * the search includes its starting point. ChannelFromListPosition goes the other way, from a list
 * entry back to a channel number.
 */
#include "app/draw/ChannelWalk.h"

#include "app/draw/ChannelDocument.h"
#include "app/draw/ChannelLabels.h"
#include "app/shell/TreeData.h"
#include "framework/Device.h"

#include <algorithm>
#include <vector>

namespace {

CDevice* DeviceAt(const ChannelDocument& doc, int d)
{
    const CTreeData* node = doc.GetDeviceNode(d);
    return node ? node->Device() : nullptr;
}

// Whether device d takes part in walks, and how many channels it shows.
int WalkableChannels(ChannelDocument& doc, int d)
{
    CDevice* device = DeviceAt(doc, d);
    const std::vector<int32_t>* enables = doc.GetChannelEnables(d);
    if (!device || !enables)
        return 0;
    // An acquisition device must be recordable; an analysis file must hold at least one sample.
    const bool live = doc.DocumentType() == 0 ? device->IsDeviceRecordable() != 0 : device->GetSampleCount() > 0;
    if (!live)
        return 0;
    // The limit by the array's size is what lets IsEnabled index it without a check.
    return std::clamp(device->GetAmpNum(), 0, static_cast<int>(enables->size()));
}

// Needs a device and an enable array for d and a c within WalkableChannels, since it checks none
// of these itself.
bool IsEnabled(ChannelDocument& doc, int d, int c)
{
    std::vector<int32_t>& enables = *doc.GetChannelEnables(d);
    if (doc.DocumentType() == 0) {
        // In an acquisition document the test also writes the device's current setting into the
        // document's array, so walking refreshes it. Only the value 1 counts as enabled here; in
        // an analysis document any non-zero value does.
        enables[size_t(c)] = DeviceAt(doc, d)->GetAmpEnable(c + 1);
        return enables[size_t(c)] == 1;
    }
    return enables[size_t(c)] != 0;
}

bool IsChannelNodeKind(int32_t kind)
{
    return kind == TreeKind::kYtChannel || kind == TreeKind::kDigitalChannel || kind == TreeKind::kBarChannel;
}

} // namespace

// Considers devices only, not calculation channels; with nothing enabled, d and c are both set to
// 0.
bool FindFirstEnabledChannel(ChannelDocument& doc, int& d, int& c)
{
    const int devices = doc.GetDeviceCount();
    for (int dev = 0; dev < devices; ++dev) {
        const int channels = WalkableChannels(doc, dev);
        for (int ch = 0; ch < channels; ++ch) {
            if (IsEnabled(doc, dev, ch)) {
                d = dev;
                c = ch;
                return true;
            }
        }
    }
    d = c = 0;
    return false;
}

// The search starts at (d, c) itself, so a caller must step c to get past a channel it already
// has. When nothing is found, d, c and channelCount keep their values, but deviceCount is set in
// either case.
bool FindNextEnabledChannel(ChannelDocument& doc, int& d, int& deviceCount, int& channelCount, int& c)
{
    const int devices = doc.GetDeviceCount();
    deviceCount = devices;
    const int startDevice = d;
    for (int dev = std::max(0, d); dev < devices; ++dev) {
        const int channels = WalkableChannels(doc, dev);
        // The starting channel applies to the first device only; later devices are searched from
        // channel 0.
        for (int ch = dev == startDevice ? std::max(0, c) : 0; ch < channels; ++ch) {
            if (IsEnabled(doc, dev, ch)) {
                d = dev;
                c = ch;
                channelCount = DeviceAt(doc, dev)->GetAmpNum();
                return true;
            }
        }
    }
    const int calc = CalcChannelCount(doc);
    // A start already on a valid calculation channel stays there. Any other start that found no
    // device channel goes to the first calculation channel, if there is one.
    if (startDevice == devices && c >= 0 && c < calc) {
        d = devices;
        channelCount = calc;
        return true;
    }
    if (calc > 0) {
        d = devices;
        c = 0;
        channelCount = calc;
        return true;
    }
    return false;
}

void AssignSheetChannelsFromFirst(CTreeData& node)
{
    ChannelDocument* doc = ChannelDocumentOf(node);
    // node may be a channel node, which is then the first of its siblings to be assigned, or a
    // parent whose first child is one.
    CTreeData* first = IsChannelNodeKind(node.Kind()) ? &node : node.FirstChild();
    if (!doc || !first || !IsChannelNodeKind(first->Kind()))
        return;
    int d = first->Record().I32(ChannelField::kDevice);
    int c = first->Record().I32(ChannelField::kChannel);
    // The pair last given: a node for which the walk finds nothing more takes
    // it again, never the position after it (no channel may stand there).
    int givenD = d, givenC = c;
    int channelCount = 0;
    for (CTreeData* n = first; n; n = n->Next()) {
        if (!IsChannelNodeKind(n->Kind()))
            continue;
        const int lastD = d, lastC = c;
        int devices = 0;
        if (FindNextEnabledChannel(*doc, d, devices, channelCount, c)) {
            n->Record().SetI32(ChannelField::kDevice, d);
            n->Record().SetI32(ChannelField::kChannel, c);
            givenD = d;
            givenC = c;
            ++c;
            // With two devices of four channels, giving (0, 3) makes c 4, so the next search
            // starts at (1, 0). On the last device c stays past the end, which lets the walk go on
            // to the calculation channels.
            if (c >= channelCount && d + 1 < devices) {
                ++d;
                c = 0;
            }
        } else {
            d = lastD;
            c = lastC;
            n->Record().SetI32(ChannelField::kDevice, givenD);
            n->Record().SetI32(ChannelField::kChannel, givenC);
            if (c < channelCount - 1)
                ++c;
        }
        UpdateChannelNodeLabel(*n);
    }
}

bool IsChannelOfDevice(const ChannelDocument& doc, int d, int c)
{
    // The channel kinds run from -2 up (see DeviceChannelKind); a type below
    // them marks a place without a channel.
    constexpr int kLowestChannelType = -2;
    CDevice* device = DeviceAt(doc, d);
    // A position without a device counts as a channel; only a device that reports a lower type
    // rules it out.
    return !device || device->GetAmpType(c + 1) >= kLowestChannelType;
}

int ChannelFromListPosition(int position, int d, ChannelDocument& doc)
{
    const int devices = doc.GetDeviceCount();
    if (d >= 0 && d < devices) {
        const std::vector<int32_t>* enables = doc.GetChannelEnables(d);
        if (!enables)
            return 0;
        int seen = 0;
        for (size_t ch = 0; ch < enables->size(); ++ch) {
            if ((*enables)[ch] == 0 || !IsChannelOfDevice(doc, d, int(ch)))
                continue;
            // Counts listed channels until the wanted entry: with enables {1, 0, 1}, position 1
            // gives channel 2. A position beyond the entries gives 0.
            if (seen == position)
                return static_cast<int>(ch);
            ++seen;
        }
        return 0;
    }
    const int calc = CalcChannelCount(doc);
    // Calculation channels have no gaps, so the position is the channel; one out of range gives
    // the last channel, or 0 when there are none.
    return position >= 0 && position < calc ? position : std::max(0, calc - 1);
}
