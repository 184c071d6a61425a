/*
 * Answers the trigger and alarm windows' questions about a device and its channels, with a fixed
 * fallback for a null device or a channel it lacks.
 */
#include "TW8400/dialogs/BRChannelKinds.h"

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"

namespace brchannel {

int32_t TypeOf(CDevTW2200* device, int ch)
{
    CAmpTW2200General* amp = device ? device->GetAmp(ch) : nullptr;
    return amp ? amp->GetInputType() : -9;
}

int ListedChannels(CDevTW2200* device)
{
    return device ? device->GetModel().MaxChannel() : 0;
}

void TriggerBounds(CDevTW2200* device, int ch, double& low, double& high)
{
    CAmpTW2200General* amp = device ? device->GetAmp(ch) : nullptr;
    low = amp ? amp->GetSettingValueTriggerMin() : 0.0;
    high = amp ? amp->GetSettingValueTriggerMax() : 0.0;
    // The negated test also catches a NaN limit. Reversed limits such as 5 and 2 become 5 and 5.
    if (!(low <= high))
        high = low;
}

std::string UnitText(CDevTW2200* device, int ch) { return device ? device->GetUnitStr(ch) : std::string(); }

bool SettingsEditable(CDevTW2200* device)
{
    return device && device->IsSettingIdle() && device->GetOpenMode() != 2 && !device->GetMonitorFlag();
}

} // namespace brchannel
