#pragma once
// The device and channel lists of the settings pages: a device list box and
// a channel list box of a dialog filled from a document's positions, with
// the entries of a position selected and the drop-downs as wide as their
// widest text.

class CDevice;
class ChannelDocument;
namespace platform {
class Dialog;
}

// Output devices in the device list, the enabled channels of device d in the
// channel list; (d, c) selected.
void FillDeviceChannelCombos(ChannelDocument& doc, platform::Dialog& dialog, int deviceList, int channelList,
                             int& d, int& c);
// The same with the devices accept takes (the trigger lists take the
// devices that can start a run).
void FillDeviceChannelCombos(ChannelDocument& doc, platform::Dialog& dialog, int deviceList, int channelList,
                             int& d, int& c, bool (*accept)(CDevice& device));
// Every device (and, with withCalc, the calculation entry) in the device list
// and the enabled channels of d (or the calculation channels) in the channel
// list; (d, c) selected, nothing selected for a d outside the list.
void FillChannelCombo(ChannelDocument& doc, platform::Dialog& dialog, int deviceList, int channelList, const int& d,
                      const int& c, bool withCalc);
