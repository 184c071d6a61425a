// Fuzz target of the settings file beside a temporary record file: every
// input is read as one; what is taken is written again and must read back
// the same. Whatever the file claims, nothing may crash, read out of bounds
// or allocate more than the bounds of the format allow.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/RecordSettings.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzing::Scratch scratch("settings-fuzz-", "$Korundex_Device_0_20260102-030405.set");
    if (!fuzzing::WriteInput(scratch.input, data, size))
        return 0;
    CRecordSettings read;
    if (!read.Read(scratch.input))
        return 0;
    const std::string again = scratch.output + ".set";
    CRecordSettings back;
    if (!read.Write(again) || !back.Read(again) || !(back.common == read.common) || back.setup != read.setup ||
        back.channelSlots != read.channelSlots || back.generalSampleTime != read.generalSampleTime ||
        back.channels.size() != read.channels.size())
        std::abort();
    for (size_t i = 0; i < read.channels.size(); ++i)
        if (back.channels[i].number != read.channels[i].number || !(back.channels[i].inf == read.channels[i].inf))
            std::abort();
    return 0;
}
