#pragma once
// Walks over the enabled channels of a document: the first one, the next one
// from a position (running on into the calculation channels), renumbering a
// sheet's channels over them, and a channel list's position back to its
// channel. An acquisition document's enables are refreshed from its devices
// as the walk passes them.

class ChannelDocument;
class CTreeData;

// The first enabled position; false (d = c = 0) when there is none.
bool FindFirstEnabledChannel(ChannelDocument& doc, int& d, int& c);
// The next enabled position at or after (d, c), then the calculation channels.
// deviceCount gets the document's device count, channelCount that of the device found.
bool FindNextEnabledChannel(ChannelDocument& doc, int& d, int& deviceCount, int& channelCount, int& c);
// Gives the channel nodes of a Y-T, digital or bar sheet (or from one such
// channel node on) the enabled positions in turn, from the first node's pair.
void AssignSheetChannelsFromFirst(CTreeData& node);
// The channel of device d shown at position of its list of enabled channels
// (0 when none); for the calculation position, the calculation channel.
int ChannelFromListPosition(int position, int d, ChannelDocument& doc);
// Whether channel c (from 0) of device d is one the device has: the place of
// a channel the instrument does not have (a unit that is not fitted), whose
// type is none of a channel's, is listed nowhere, whatever its enable.
bool IsChannelOfDevice(const ChannelDocument& doc, int d, int c);
