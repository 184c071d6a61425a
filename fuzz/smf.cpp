// Fuzz target of the common measurement file: every input is opened as a
// .smf file with a generic device for each recorded device; every device
// that opens is read whole, raw and converted, and saved again. Whatever a
// file claims, nothing may crash, read or write out of bounds, or allocate
// more than the file holds.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "framework/DevGeneric.h"
#include "framework/FileEx.h"
#include "framework/MeasureFile.h"
#include "fuzz/FuzzInput.h"

namespace {

CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

const std::string& ScratchPath(const char* suffix)
{
    static std::string base = [] {
        std::random_device rd;
        return (std::filesystem::temp_directory_path() / ("smf-fuzz-" + std::to_string(rd()))).string();
    }();
    static std::string paths[2] = {base + ".smf", base + "-out.smf"};
    return suffix[0] == 'i' ? paths[0] : paths[1];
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMeasureFile::SetDeviceFactory(&MakeGeneric);
    const std::string& input = ScratchPath("in");
    if (!fuzzing::WriteInput(input, data, size))
        return 0;
    {
        CMeasureFile file;
        if (file.Open(input.c_str())) {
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
    if (file.Open(input.c_str(), devices, 8, nullptr, 0)) {
        int n = 0;
        while (n < 8 && devices[n])
            ++n;
        for (int i = 0; i < n; ++i)
            Exercise(*devices[i]);
        CDataPubMeas meas;
        CDataPubTrig trig;
        CDataPubAlrm alrm;
        CMeasureFile out;
        out.Save(ScratchPath("out").c_str(), meas, trig, alrm, n, devices, 0, 0, 0);
        for (int i = 0; i < n; ++i)
            devices[i]->Destroy();
    }
    std::filesystem::remove(ScratchPath("in"));
    return 0;
}
