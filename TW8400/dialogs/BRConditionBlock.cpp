/*
 * Moves the setup block, and each channel's trigger kind and level, between the device and the
 * callers' copies. The size Read reports is the one to hand back to Write. LoadChannels and
 * SaveChannels take the field offsets from the caller, so one pair of routines can serve several
 * conditions, and both pass levels through ClampLevel.
 */
#include "TW8400/dialogs/BRConditionBlock.h"

#include <algorithm>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"

namespace {

constexpr int kBlock8400 = 1024;
constexpr int kBlock2200 = 256;

} // namespace

bool CBRConditionBlock::Read(CDevTW2200* device, DEVICE_EXT_TW2200& block, int& size)
{
    if (!device)
        return false;
    const int want = device->GetDevSetupInfSize();
    if (want != kBlock8400 && want != kBlock2200)
        return false;
    // Filled locally first, so a failed or short answer leaves the caller's block and size as they
    // were.
    DEVICE_EXT_TW2200 read;
    if (device->GetDevSetupInf(read.data()) != want)
        return false;
    block = read;
    size = want;
    return true;
}

bool CBRConditionBlock::Write(CDevTW2200& device, const DEVICE_EXT_TW2200& block, int size, int flags)
{
    return device.SetDevSetupInf2(block.data(), size, flags) == 1;
}

float CBRConditionBlock::ClampLevel(CDevTW2200& device, int ch, float level)
{
    CAmpTW2200General* amp = device.GetAmp(ch);
    if (!amp)
        return level;
    const double low = amp->GetSettingValueTriggerMin();
    const double high = amp->GetSettingValueTriggerMax();
    // std::clamp requires low <= high, so with reversed or NaN limits the level passes through
    // unchanged.
    if (!(low <= high))
        return level;
    return float(std::clamp(double(level), low, high));
}

std::vector<BR_CHANNEL_TRIGGER> CBRConditionBlock::LoadChannels(CDevTW2200& device, size_t kindAt, size_t levelAt)
{
    const int count = std::max(device.GetAmpNum(), 0);
    // One entry per channel, so channel ch stays at index ch - 1 even when an earlier channel is
    // missing and keeps its default entry.
    std::vector<BR_CHANNEL_TRIGGER> out(static_cast<size_t>(count));
    for (int ch = 1; ch <= count; ++ch) {
        CAmpTW2200General* amp = device.GetAmp(ch);
        if (!amp)
            continue;
        const AMP_INF& inf = *amp->GetAmpInfPtr();
        BR_CHANNEL_TRIGGER& t = out[size_t(ch - 1)];
        const int32_t kind = inf.I32(kindAt);
        // The whole chain of tests is the condition: an unused channel, or a stored kind such as
        // 5, loads as 0.
        t.kind = amp->GetInputType() == CAmpTW2200General::INPUT_NONE || kind < 0 || kind > 2 ? 0 : kind;
        t.level = ClampLevel(device, ch, inf.F32(levelAt));
    }
    return out;
}

void CBRConditionBlock::SaveChannels(CDevTW2200& device, const std::vector<BR_CHANNEL_TRIGGER>& channels,
                                     size_t kindAt, size_t levelAt)
{
    // The shorter count wins: 10 entries against 20 channels write channels 1 to 10 only.
    const int count = std::min(std::max(device.GetAmpNum(), 0), int(channels.size()));
    for (int ch = 1; ch <= count; ++ch) {
        CAmpTW2200General* amp = device.GetAmp(ch);
        if (!amp)
            continue;
        AMP_INF& inf = *amp->GetAmpInfPtr();
        const BR_CHANNEL_TRIGGER& t = channels[size_t(ch - 1)];
        inf.SetI32(kindAt, t.kind);
        inf.SetF32(levelAt, ClampLevel(device, ch, t.level));
    }
}
