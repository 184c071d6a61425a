// Fuzz target of the TW8400 instrument-file converter: every input is taken
// as an instrument data file, recognised and converted to a measurement
// file (with clock times, and with sample numbers as the time axis when
// that succeeds). Whatever the file claims, nothing may crash, read or
// write out of bounds, or allocate more than the file holds; a conversion
// either fails and leaves no file, or writes one whose data section reads
// back with as many samples as it claims and times that never run back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "TW8400/ConvTW2200.h"
#include "TW8400/DataList.h"
#include "TW8400/FileTW2200.h"
#include "framework/ConvNotice.h"
#include "framework/MeasureFile.h"
#include "fuzz/FuzzInput.h"
#include "platform/core/Profile.h"

namespace {

const fuzzing::Scratch& Paths()
{
    static const fuzzing::Scratch scratch("tw8400-fuzz-", "DATA0001.DAT");
    return scratch;
}

using fuzzing::Broken;

// The converted file must read back as it was written.
void CheckOutput(const std::string& path)
{
    CMeasureFile smf;
    if (!smf.Open(path.c_str()))
        Broken("it does not open");
    DEVICE_COMMON head;
    if (smf.GetDeviceNum() != 1 || !smf.GetDeviceCommonInf(0, head))
        Broken("no device record");
    CFileEx* data = smf.GetDataFile(0);
    if (!data || data->Seek(20, 1) < 0)
        Broken("no data section");
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    common = head;
    CFileTW2200 section(data, &common, &ext);
    if (section.ReadHeader(true) != 0)
        Broken("the data section is refused");
    CDataList list;
    const int64_t read = section.ReadData(&list);
    if (read != section.GetSamplePoint() || read != head.GetSampleCount())
        Broken("sample counts disagree");
    UNEVEN_DATA0 previous, s;
    for (int64_t i = 0; i < list.GetCount(); ++i) {
        list.GetData(i, s);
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
    CConvTW2200::IsInstrumentFile(paths.input.c_str());
    for (int dispType = 0; dispType <= 1; ++dispType) {
        // Each run's notices are its own, as ConvToSmf keeps them.
        ClearConvNotice();
        const int converted = CConvTW2200::Convert(paths.input.c_str(), paths.output.c_str(), dispType);
        const bool exists = std::filesystem::exists(paths.output);
        if (converted != 1) {
            if (exists)
                Broken("a failed conversion left its file");
            break;
        }
        if (!exists)
            Broken("a conversion reported success without a file");
        CheckOutput(paths.output);
        std::filesystem::remove(paths.output);
    }
    return 0;
}
