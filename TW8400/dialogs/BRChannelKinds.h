#pragma once
// What the trigger and alarm windows of the recording conditions need to
// know of a channel: whether it is in use, whether it is a contact (whose
// trigger is OPEN or CLOSE rather than a level), and how many channels the
// family lists.

#include <cstdint>
#include <string>

class CDevTW2200;

namespace brchannel {

// The channel's input type; -9 (not in use) for a channel the device lacks.
int32_t TypeOf(CDevTW2200* device, int ch);
inline bool IsSkipped(int32_t type) { return type == -9; }
inline bool IsContact(int32_t type) { return type == 4 || type == 9; }
// Ten channels a unit for every unit the family has (300 or 10).
int ListedChannels(CDevTW2200* device);
// The level a channel's trigger takes at most and at least.
void TriggerBounds(CDevTW2200* device, int ch, double& low, double& high);
std::string UnitText(CDevTW2200* device, int ch);
// Settings may change: the device is idle, not recording, not monitoring
// and not showing a recording.
bool SettingsEditable(CDevTW2200* device);

} // namespace brchannel
