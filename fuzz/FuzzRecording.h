#pragma once
// A recording for the fuzz targets that read one the way the program does:
// a .smf file of three devices, each written by the program's own road for
// it: a TW8400 instrument file and a TW2200 one converted by their plug-ins
// (ConvToSmf), and a CSV file taken by the CSV import; the three devices
// opened as an analysis window opens them and saved together. The device
// plug-ins must be loaded (LoadDevicePlugins).

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/Device.h"
#include "framework/FileGeneric.h"
#include "framework/MeasureFile.h"
#include "framework/PluginLoader.h"
#include "fuzz/FuzzInput.h"
#include "testing/records/TW2200InstFile.h"
#include "testing/records/TW8400DataFile.h"

namespace fuzzing {

inline std::string WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    if (!WriteInput(path.string(), bytes.data(), bytes.size()))
        Broken("a file of the recording cannot be written");
    return path.string();
}

// The devices hold few samples: every input reads them, and the targets
// look at their ends.
//
// The TW8400 device: two channels of unit 1, a ramp and its negative, 10 ms
// apart, 40 samples.
inline std::vector<uint8_t> TW8400Records()
{
    testing_support::TW8400DataFile f;
    f.channels = {{.number = 1, .kind = 1, .selector = 1}, {.number = 2, .kind = 1, .selector = 1}};
    f.presentUnits = {1};
    f.interval = 1;
    for (int32_t s = 0; s < 40; ++s) {
        const int16_t v = int16_t(s * 37 % 2000 - 1000);
        f.records.push_back({uint32_t(s), {v, int16_t(-v)}});
    }
    return f.Build();
}

// The TW2200 device: channels 1, 2 and 5 in use, 0.1 s apart, 30 samples.
inline std::vector<uint8_t> TW2200Records()
{
    tw2200test::InstFile f;
    f.Use({1, 2, 5});
    for (uint32_t r = 0; r < 30; ++r)
        f.rows.push_back({0, r, {int16_t(r * 11 % 3000 - 1500), int16_t(r % 17), int16_t(-int32_t(r))}});
    return f.Bytes();
}

// The generic device: three channels of floats, some of no number, 50 lines.
inline std::vector<uint8_t> CsvRecords()
{
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += std::to_string(i * 0.5 - 20.0) + "," + std::to_string(std::sin(i * 0.1) * 100.0) + "," +
                (i % 7 == 5 ? std::string("nan") : std::to_string(3 - i % 11)) + "\n";
    return {text.begin(), text.end()};
}

// Writes the recording into dir; its path.
inline std::string MakeRecording(const std::filesystem::path& dir)
{
    const std::string tw8400 = WriteBytes(dir / "DATA0001.DAT", TW8400Records());
    const std::string tw2200 = WriteBytes(dir / "TW2DATA.DAT", TW2200Records());
    const std::string csv = WriteBytes(dir / "values.csv", CsvRecords());
    const std::string parts[3] = {(dir / "tw8400.smf").string(), (dir / "tw2200.smf").string(),
                                  (dir / "values.smf").string()};
    if (ConvToSmf(tw8400.c_str(), parts[0].c_str(), 0) != 0 || ConvToSmf(tw2200.c_str(), parts[1].c_str(), 0) != 0)
        Broken("the instrument files of the recording are not converted");
    CFileGeneric import;
    CSV_IMPORT_OPTIONS options;
    options.period = 10000;
    import.SetOptions(options);
    if (import.Import(csv.c_str(), parts[2].c_str(), 0) != CFileGeneric::kDone)
        Broken("the CSV file of the recording is not imported");

    CDevice* devices[3] = {};
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    for (int i = 0; i < 3; ++i) {
        CMeasureFile part;
        if (!part.Open(parts[i].c_str(), devices + i, 1, nullptr, 0) || !devices[i])
            Broken("a part of the recording does not open");
        if (i == 0)
            part.GetConfig(meas, trig, alrm);
    }
    const std::string path = (dir / "recording.smf").string();
    CMeasureFile out;
    const bool saved = out.Save(path.c_str(), meas, trig, alrm, 3, devices, nullptr, 0) != 0;
    for (CDevice* d : devices)
        d->Destroy();
    if (!saved)
        Broken("the recording is not saved");
    return path;
}

} // namespace fuzzing
