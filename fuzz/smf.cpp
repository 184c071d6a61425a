// Fuzz target of the common measurement file: every input is opened as a
// .smf file as an analysis window opens it, each recorded device made as the
// program makes it: by the device plug-in of its device code (the TW8400 and
// TW2200 devices, with their analysis readers and record-file readers), the
// generic device for any other code. Every device that opens is read, raw
// and converted, by the device and by the reader the windows use, and all of
// them are saved again. Whatever a file claims, nothing may crash, read or
// write out of bounds, or allocate more than the file holds.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/Device.h"
#include "framework/DeviceData.h"
#include "framework/FileEx.h"
#include "framework/MeasureFile.h"
#include "fuzz/FuzzInput.h"

namespace {

const fuzzing::Scratch& Paths()
{
    static const fuzzing::Scratch scratch("smf-fuzz-", "in.smf", fuzzing::MemoryFolder()); // saves wait for the disk
    return scratch;
}

void Exercise(CDevice& device)
{
    const int64_t count = device.GetSampleCount();
    const int channels = device.GetDataChannelCount();
    // Eight bytes per value covers every sample width, doubled for pairs.
    std::vector<int16_t> raw(size_t(channels > 0 ? channels : 1) * 8 * 64);
    std::vector<float> values(size_t(channels > 0 ? channels : 1) * 2 * 64);
    for (int mode = 0; mode < 3; ++mode) {
        for (int64_t pos = 0; pos < count && pos < 4096; pos += 64) {
            if (device.Read(pos, 64, raw.data(), mode) < 0)
                break;
            if (device.ReadPhysical(pos, 64, values.data(), mode) < 0)
                break;
        }
    }
    AMP_INF inf;
    for (int ch = 1; ch <= device.GetAmpNum(); ++ch)
        device.GetAmpInf(ch, inf);
    std::vector<uint8_t> setup(size_t(device.GetDevSetupInfSize() > 0 ? device.GetDevSetupInfSize() : 1));
    device.GetDevSetupInf(setup.data());

    // The windows read through the device's reader: values and the extremes
    // of a range, over the last samples too.
    CDeviceData* data = device.CreateDeviceData();
    if (!data)
        return;
    std::vector<double> read(64);
    std::vector<int> status(64);
    for (int ch = 1; ch <= device.GetAmpNum() && ch <= 4; ++ch) {
        data->GetValues(0, ch, read.data(), status.data(), 64, 0);
        if (count > 64)
            data->GetValues(count - 64, ch, read.data(), status.data(), 64, 0);
        double max = 0, min = 0;
        int64_t maxAt = 0, minAt = 0;
        data->GetMaxMinValue(ch, 0, long(count < 100000 ? count : 100000), max, min, &maxAt, &minAt, 0);
    }
    device.DeleteDeviceData(data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzing::Scratch& paths = Paths();
    fuzzing::LoadDevicePlugins();
    CMeasureFile::SetDeviceFactory(nullptr); // the program's own
    if (!fuzzing::WriteInput(paths.input, data, size))
        return 0;
    {
        CMeasureFile file;
        if (file.Open(paths.input.c_str())) {
            CDataPubMeas meas;
            CDataPubTrig trig;
            CDataPubAlrm alrm;
            file.GetConfig(meas, trig, alrm);
            for (int i = 0; i < file.GetDeviceNum() && i < 8; ++i) {
                DEVICE_COMMON common;
                file.GetDeviceCommonInf(i, common);
                file.GetDataFile(i);
                AMP_INF inf;
                for (int ch = 0; ch < 4; ++ch)
                    file.GetAmpInf(i, ch, inf);
            }
        }
    }
    CDevice* devices[8] = {};
    CMeasureFile file;
    if (file.Open(paths.input.c_str(), devices, 8, nullptr, 0)) {
        int n = 0;
        while (n < 8 && devices[n])
            ++n;
        for (int i = 0; i < n; ++i)
            Exercise(*devices[i]);
        CDataPubMeas meas;
        CDataPubTrig trig;
        CDataPubAlrm alrm;
        CMeasureFile out;
        out.Save(paths.output.c_str(), meas, trig, alrm, n, devices, 0, 0, 0);
        for (int i = 0; i < n; ++i)
            devices[i]->Destroy();
    }
    std::error_code ec;
    std::filesystem::remove(paths.input, ec);
    std::filesystem::remove(paths.output, ec);
    return 0;
}
