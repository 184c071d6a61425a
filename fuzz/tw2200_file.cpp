// Fuzz target of the TW2200 instrument-file converter: every input is taken
// as a recording file of a TW2200 instrument, recognised and converted to a
// measurement file. Whatever the header claims, nothing may crash, read or
// write out of bounds, or allocate more than the file holds; a conversion
// either fails and leaves no file, or writes one whose data section reads
// back with as many samples as it claims, one value for each channel the
// device section marks as recorded, and times that never run back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "TW2200/Conv2200.h"
#include "TW8400/DataList.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/InstrumentModel.h"
#include "framework/ConvNotice.h"
#include "framework/MeasureFile.h"
#include "fuzz/FuzzInput.h"
#include "platform/core/Profile.h"

namespace {

const fuzzing::Scratch& Paths()
{
    static const fuzzing::Scratch scratch("tw2200-fuzz-", "TW2DATA.DAT");
    return scratch;
}

using fuzzing::Broken;

void CheckOutput(const std::string& path)
{
    CMeasureFile smf;
    if (!smf.Open(path.c_str()))
        Broken("it does not open");
    DEVICE_COMMON head;
    if (smf.GetDeviceNum() != 1 || !smf.GetDeviceCommonInf(0, head))
        Broken("no device record");
    int enabled = 0;
    for (int i = 0; i < 10; ++i) {
        AMP_INF inf;
        if (!smf.GetAmpInf(0, i, inf))
            Broken("a channel record is missing");
        enabled += inf.GetInput() != 0 ? 1 : 0;
    }
    CFileEx* data = smf.GetDataFile(0);
    if (!data || data->Seek(20, 1) < 0)
        Broken("no data section");
    DEVICE_COMMON common = head;
    DEVICE_EXT_TW2200 ext;
    CFileTW2200 section(data, &common, &ext, CInstrumentModel::TW2200());
    if (section.ReadHeader(true) != 0)
        Broken("the data section is refused");
    if (section.GetChannelPerRecode() != enabled)
        Broken("the data section and the channel records disagree on the channels written");
    CDataList list;
    const int64_t read = section.ReadData(&list);
    if (read != section.GetSamplePoint() || read != head.GetSampleCount())
        Broken("sample counts disagree");
    UNEVEN_DATA0 previous, s;
    for (int64_t i = 0; i < list.GetCount(); ++i) {
        list.GetData(i, s);
        if (s.time < 0 || s.time >= 864000)
            Broken("a time of day outside the day");
        if (i > 0 && CompareDateTime({previous.time, previous.day}, {s.time, s.day}) < 0)
            Broken("time runs back");
        previous = s;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzing::Scratch& paths = Paths();
    if (!fuzzing::WriteInput(paths.input, data, size))
        return 0;
    CConv2200::IsInstrumentFile(paths.input.c_str());
    // Each run's notices are its own, as ConvToSmf keeps them.
    ClearConvNotice();
    const int converted = CConv2200::Convert(paths.input.c_str(), paths.output.c_str());
    const bool exists = std::filesystem::exists(paths.output);
    if (converted != 1) {
        if (exists)
            Broken("a failed conversion left its file");
        return 0;
    }
    if (!exists)
        Broken("a conversion reported success without a file");
    CheckOutput(paths.output);
    std::filesystem::remove(paths.output);
    return 0;
}
