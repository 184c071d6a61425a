/*
 * Fills a dialog's device list and channel list from a document and selects the entries of a
 * position. A list index is not a channel number, since channels that are disabled or absent get
 * no entry, so the fill counts entries as it adds them and notes the one that matches. The widest
 * text measured on the way sets the drop-down width. FillDeviceChannelCombos filters the devices
 * as well, while FillChannelCombo lists them all and can add the calculation entry.
 */
#include "app/draw/ChannelLists.h"

#include "app/draw/ChannelDocument.h"
#include "app/draw/ChannelWalk.h"
#include "app/draw/DrawStrings.h"
#include "app/shell/TreeData.h"
#include "framework/Device.h"
#include "platform/ui/Dialog.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

CDevice* DeviceAt(const ChannelDocument& doc, int d)
{
    const CTreeData* node = doc.GetDeviceNode(d);
    return node ? node->Device() : nullptr;
}

std::string DeviceName(const ChannelDocument& doc, int d)
{
    const CTreeData* node = doc.GetDeviceNode(d);
    return node ? node->Name() : std::string();
}

// Adds text to list and widens widest to its extent.
void AddMeasured(platform::Dialog& dialog, int list, const std::string& text, int& widest)
{
    dialog.AddString(list, text);
    widest = std::max(widest, dialog.MeasureText(list, text).cx);
}

// Fills list with device d's enabled channels; the list index of channel c, -1 when c is not listed.
int FillEnabledChannels(ChannelDocument& doc, platform::Dialog& dialog, int list, int d, int c, int& widest)
{
    CDevice* device = DeviceAt(doc, d);
    const std::vector<int32_t>* enables = doc.GetChannelEnables(d);
    if (!device || !enables)
        return -1;
    // The device's count is limited to the size of the enable array, which is indexed below; a
    // negative count lists nothing.
    const int channels = std::clamp(device->GetAmpNum(), 0, static_cast<int>(enables->size()));
    int index = 0, selected = -1;
    for (int ch = 0; ch < channels; ++ch) {
        if ((*enables)[size_t(ch)] == 0 || !IsChannelOfDevice(doc, d, ch))
            continue;
        // With enables {1, 0, 1} and c = 2, channel 2 is the second entry, so the selected index
        // is 1. If c is disabled, the result stays -1.
        if (ch == c)
            selected = index;
        AddMeasured(dialog, list, doc.GetChannelNodeName(d, ch), widest);
        ++index;
    }
    return selected;
}

} // namespace

void FillDeviceChannelCombos(ChannelDocument& doc, platform::Dialog& dialog, int deviceList, int channelList,
                             int& d, int& c)
{
    FillDeviceChannelCombos(doc, dialog, deviceList, channelList, d, c,
                            [](CDevice& device) { return device.IsOutputDevice() != 0; });
}

// d and c are only read here; a position that is not listed leaves them as they are and selects
// nothing.
void FillDeviceChannelCombos(ChannelDocument& doc, platform::Dialog& dialog, int deviceList, int channelList,
                             int& d, int& c, bool (*accept)(CDevice& device))
{
    dialog.ResetContent(deviceList);
    dialog.ResetContent(channelList);
    int deviceWidest = 0, channelWidest = 0, deviceEntry = -1, entries = 0;
    for (int dev = 0; dev < doc.GetDeviceCount(); ++dev) {
        CDevice* device = DeviceAt(doc, dev);
        if (!device || !accept(*device))
            continue;
        // The entry number falls behind the device number once a device is refused: if device 0 is
        // refused, device 1 is entry 0.
        if (dev == d)
            deviceEntry = entries;
        AddMeasured(dialog, deviceList, DeviceName(doc, dev), deviceWidest);
        ++entries;
    }
    dialog.SetCurSel(deviceList, deviceEntry);
    // Without a selected device the channel list stays empty, because its channels belong to that
    // device.
    const int channelEntry = deviceEntry >= 0 ? FillEnabledChannels(doc, dialog, channelList, d, c, channelWidest) : -1;
    dialog.SetCurSel(channelList, channelEntry);
    dialog.SetDroppedWidth(deviceList, deviceWidest);
    dialog.SetDroppedWidth(channelList, channelWidest);
}

void FillChannelCombo(ChannelDocument& doc, platform::Dialog& dialog, int deviceList, int channelList, const int& d,
                      const int& c, bool withCalc)
{
    dialog.ResetContent(deviceList);
    dialog.ResetContent(channelList);
    const int devices = doc.GetDeviceCount();
    const int calc = CalcChannelCount(doc);
    int deviceWidest = 0, channelWidest = 0;
    // Every device gets an entry, one without a node under an empty name, so that the list index
    // equals d.
    for (int dev = 0; dev < devices; ++dev)
        AddMeasured(dialog, deviceList, DeviceName(doc, dev), deviceWidest);
    // This entry lands at index devices, the same value of d that stands for calculation channels
    // in a position.
    if (withCalc && calc != 0)
        dialog.AddString(deviceList, DrawString(IDS_CALCULATION));
    // The entry count is the limit, so d equal to devices passes only if the calculation entry was
    // added above.
    if (d < 0 || d >= dialog.GetCount(deviceList)) {
        dialog.SetCurSel(deviceList, -1);
        dialog.SetCurSel(channelList, -1);
        return;
    }
    dialog.SetCurSel(deviceList, d);
    int selected = -1;
    if (d < devices) {
        selected = FillEnabledChannels(doc, dialog, channelList, d, c, channelWidest);
    } else {
        const CTreeData* group = doc.GetCalcGroup();
        int i = 0;
        for (const CTreeData* n = group ? group->FirstChild() : nullptr; n && i < calc; n = n->Next(), ++i)
            dialog.AddString(channelList, n->Name());
        // Calculation channels are listed without an enable filter, so c is itself the list index.
        selected = c >= 0 && c < calc ? c : -1;
    }
    dialog.SetCurSel(channelList, selected);
    dialog.SetDroppedWidth(deviceList, deviceWidest);
    dialog.SetDroppedWidth(channelList, channelWidest);
}
