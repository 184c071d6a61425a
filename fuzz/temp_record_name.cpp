// Fuzz target of the file in the temporary folder that names a device's
// temporary record file ("tw2200.temp<n>"): every input is that file, and a
// TW8400 device made by its plug-in, which reads no record file of its own,
// is saved into a measurement file as the program saves it: the device
// takes the record file the name file names and copies its samples.
// Whatever the name file holds and whatever it names (nothing, a folder, a
// device, a file of the system, the record file of a run), nothing may
// crash or hang, and the measurement file is written whole or not at all.
//
// The run's temporary folder is a folder of its own; a name beginning with
// "%SCRATCH%" names a file there, where a record file of two channels is
// laid ("%SCRATCH%/$Korundex_Device_0_20260102-030405.tmp"): inputs cannot
// know the folder's name.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "TW8400/DateTime.h"
#include "TW8400/DeviceExtTW2200.h"
#include "framework/Device.h"
#include "framework/DeviceCommon.h"
#include "framework/MeasureFile.h"
#include "fuzz/FuzzInput.h"
#include "testing/records/StampedRecordFile.h"

namespace {

constexpr std::string_view kScratchMark = "%SCRATCH%";
constexpr const char* kRecordName = "$Korundex_Device_0_20260102-030405.tmp";

struct Run {
    fuzzing::Scratch scratch{"tempname-fuzz-", "tw2200.temp0"};
    std::string record;
    Run()
    {
        // The name file lies in the temporary folder, the run's own.
        setenv("TMPDIR", scratch.dir.c_str(), 1);
        fuzzing::LoadDevicePlugins();
        record = (scratch.dir / kRecordName).string();
        DEVICE_COMMON common;
        DEVICE_EXT_TW2200 ext;
        DATE_TIME_FIELDS f;
        f.year = 2026, f.month = 1, f.day = 2, f.hour = 3, f.minute = 4, f.second = 5;
        DATE_TIME start;
        MakeDateTime(f, start);
        if (!testing_support::WriteStampedRecordFile(record, common, ext, start, 10000, {1, 2},
                                                     testing_support::StampedSamples::Triangles(20, 2, 1, 0, 1)))
            fuzzing::Broken("the record file cannot be written");
    }
};

const Run& TheRun()
{
    static const Run run;
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Run& run = TheRun();
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.compare(0, kScratchMark.size(), kScratchMark) == 0)
        text.replace(0, kScratchMark.size(), run.scratch.dir.string());
    if (!fuzzing::WriteInput(run.scratch.input, reinterpret_cast<const uint8_t*>(text.data()), text.size()))
        return 0;
    CDevice* device = CreateProc(401);
    if (!device)
        fuzzing::Broken("the TW8400 plug-in makes no device");
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    CMeasureFile out;
    const bool saved = out.Save(run.scratch.output.c_str(), meas, trig, alrm, 1, &device, nullptr, 0) != 0;
    device->Destroy();
    std::error_code ec;
    if (saved) {
        CMeasureFile back;
        if (!back.Open(run.scratch.output.c_str()))
            fuzzing::Broken("a saved recording does not open");
        std::filesystem::remove(run.scratch.output, ec);
    } else if (std::filesystem::exists(run.scratch.output, ec)) {
        fuzzing::Broken("a failed save left its file");
    }
    // The record file is the run's: a save must never take it away.
    if (!std::filesystem::exists(run.record, ec))
        fuzzing::Broken("the record file named went");
    return 0;
}
