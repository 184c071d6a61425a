// The generic device: a recording whose device no library knows opens from
// a measurement file, is read raw and converted, and is saved again.
#include <gtest/gtest.h>

#include "SmfBuilder.h"
#include "TempIni.h"
#include "framework/Amp.h"
#include "framework/DevGeneric.h"
#include "framework/MeasureFile.h"
#include "platform/core/Bytes.h"
#include "testing/ExpectCalcRaws.h"

#include <fstream>
#include <iterator>

using namespace smftest;

namespace {

// Builds small measurement files from specs, opens them through CMeasureFile and checks what the
// resulting devices read, convert and save. MakeGeneric is installed as the device factory and
// ignores the code it is given, so each opened device is a CDevGeneric. Expected samples usually
// follow a pattern of base + 10 x line + slot, so a wrong line or channel shows in the value. The
// devices sit in an array of the fixture and outlive the CMeasureFile that opened them; a test
// that reopens a file into that array releases the old ones first.
CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

class DevGenericTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CMeasureFile::SetDeviceFactory(&MakeGeneric);
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        m_ini.Write("FILE", "ERROR_LOG_FILE", "");
    }
    void TearDown() override
    {
        Release();
        CMeasureFile::SetDeviceFactory(nullptr);
    }
    // Clears each slot after destroying its device, so it can run in the middle of a test and
    // again in TearDown without destroying a device twice.
    void Release()
    {
        for (CDevice*& d : m_devices)
            if (d) {
                d->Destroy();
                d = nullptr;
            }
    }
    std::string PathOf(const char* name) const { return (m_ini.Dir() / name).string(); }

    // Writes the file and opens its devices; the first device.
    CDevice* OpenSpec(const FileSpec& spec, const char* name = "g.smf", int64_t start = 0, int64_t count = 0)
    {
        const std::string path = PathOf(name);
        WriteBytes(path, BuildSmf(spec));
        CMeasureFile file;
        if (!file.Open(path.c_str(), m_devices, 8, start, count, nullptr, 0)) {
            ADD_FAILURE() << file.GetErrorText();
            return nullptr;
        }
        return m_devices[0];
    }
    int SaveTo(const char* name, int n = 1)
    {
        CDataPubMeas meas;
        meas.SetPeriod(1000);
        CDataPubTrig trig;
        CDataPubAlrm alrm;
        CMeasureFile out;
        // The two zeros after m_devices are the first line and the line count; a count of 0 saves
        // all lines.
        return out.Save(PathOf(name).c_str(), meas, trig, alrm, n, m_devices, 0, 0, 1);
    }

    TempIni m_ini;
    CDevice* m_devices[8] = {};
};

FileSpec OneDevice(int lines, std::vector<ChannelSpec> channels = {ChannelSpec{}, ChannelSpec{}})
{
    // A channel of ampType 0 has no samples in the file, so only the others count toward the line
    // width: three channels with the middle one at 0 give two values a line.
    int enabled = 0;
    for (const ChannelSpec& c : channels)
        enabled += c.ampType != 0 ? 1 : 0;
    DeviceSpec d;
    d.channels = channels;
    d.samples = lines;
    d.data = Lines16(lines, enabled, 100);
    FileSpec f;
    f.devices = {d};
    return f;
}

} // namespace

TEST_F(DevGenericTest, ReadsRawAndPhysicalValues)
{
    CDevice* dev = OpenSpec(OneDevice(5));
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->GetAmpNum(), 2);
    EXPECT_EQ(dev->GetSampleCount(), 5);
    EXPECT_EQ(dev->GetDeviceCode(), 1234);
    EXPECT_EQ(dev->IsDeviceRecordable(), 0u);
    int16_t raw[10] = {};
    ASSERT_EQ(dev->Read(1, 3, raw, 0), 3);
    EXPECT_EQ(raw[0], 110);
    EXPECT_EQ(raw[1], 111);
    EXPECT_EQ(raw[5], 131);
    float values[4] = {};
    ASSERT_EQ(dev->ReadPhysical(4, 1, values, 0), 1);
    EXPECT_FLOAT_EQ(values[0], 0.5f * 140 + 1.0f);
    EXPECT_FLOAT_EQ(values[1], 0.5f * 141 + 1.0f);
    DISP_RANGE range;
    ASSERT_EQ(dev->GetAmpPtr(1)->GetDispInf(range), 1);
    EXPECT_EQ(range.unit, "V");
}

// A run's error points the user to the device's log; opening the recording
// it saved, to look at, leaves that log as it was.
TEST_F(DevGenericTest, OpeningARecordingKeepsTheDevicesLog)
{
    m_ini.Write("FILE", "ERROR_LOG_FILE", "Error.log");
    const std::string log = PathOf("Dev00_Error.log");
    { std::ofstream(log) << "the run's own lines\n"; }
    CDevice* dev = OpenSpec(OneDevice(3));
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->GetErrorLogPath(), log);
    EXPECT_GT(dev->PutErrorLog("read\n"), 0);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 matches only at the very start, so this fails if opening emptied the
    // log or if the new entry went in front.
    EXPECT_EQ(text.rfind("the run's own lines\n", 0), 0u) << text;
    EXPECT_NE(text.find("(Dev:0)read"), std::string::npos) << text;
}

TEST_F(DevGenericTest, ReadStopsAtTheEnd)
{
    CDevice* dev = OpenSpec(OneDevice(4));
    ASSERT_TRUE(dev);
    int16_t raw[20] = {};
    EXPECT_EQ(dev->Read(4, 1, raw, 0), 0);
    EXPECT_EQ(dev->Read(-1, 1, raw, 0), 0);
    EXPECT_EQ(dev->Read(2, 10, raw, 0), 2);
    EXPECT_EQ(raw[2], 130);
}

// Lines stored as the caller wants them are read straight into its buffer,
// others sample by sample: both give the same samples.
TEST_F(DevGenericTest, EveryLayoutReadsItsSamples)
{
    struct Case {
        const char* what;
        int32_t dataType; // 0: bytes, 1: 16-bit
        int32_t format;   // 1: pairs
        bool bigEndian;
        int mode;
    };
    const Case cases[] = {
        {"16-bit", 1, 0, false, 0},           {"16-bit big-endian", 1, 0, true, 0},
        {"bytes", 0, 0, false, 0},            {"pairs, both", 1, 1, false, 2},
        {"pairs, first", 1, 1, false, 0},     {"pairs, second", 1, 1, false, 1},
        {"pairs big-endian, both", 1, 1, true, 2},
    };
    constexpr int kLines = 7, kChannels = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int per = c.format == 1 ? 2 : 1;
        const int width = c.dataType == 0 ? 1 : 2;
        // Sample k of a line (pairs: value k % 2 of channel k / 2) holds 10 x line + k + 1.
        auto stored = [](int line, int k) { return 10 * line + k + 1; };
        DeviceSpec d;
        d.dataType = c.dataType;
        d.dataFormat = c.format;
        d.littleEndian = c.bigEndian ? 0 : 1;
        d.channels.assign(kChannels, ChannelSpec{});
        d.samples = kLines;
        for (int l = 0; l < kLines; ++l)
            for (int k = 0; k < kChannels * per; ++k) {
                // The largest value is 10 x 6 + 5 + 1 = 66, so every sample also fits a single
                // byte.
                uint8_t b[2];
                if (width == 1)
                    b[0] = uint8_t(stored(l, k));
                else if (c.bigEndian)
                    platform::PutU16BE(b, uint16_t(stored(l, k)));
                else
                    platform::PutU16LE(b, uint16_t(stored(l, k)));
                d.data.insert(d.data.end(), b, b + width);
            }
        FileSpec f;
        f.devices = {d};
        CDevice* dev = OpenSpec(f);
        ASSERT_TRUE(dev);
        const int out = c.mode == 2 ? per : 1; // values a channel in the read line
        std::vector<uint8_t> lines(size_t(kLines * kChannels * out * width) + 16, 0xEE);
        ASSERT_EQ(dev->Read(2, 4, reinterpret_cast<int16_t*>(lines.data()), c.mode), 4);
        for (int l = 0; l < 4; ++l)
            for (int ch = 0; ch < kChannels; ++ch)
                for (int v = 0; v < out; ++v) {
                    const size_t at = size_t(((l * kChannels + ch) * out + v) * width);
                    const int got = width == 1 ? lines[at] : platform::GetU16LE(&lines[at]);
                    const int k = ch * per + (c.mode == 1 ? 1 : v);
                    EXPECT_EQ(got, stored(l + 2, k)) << "line " << l + 2 << " channel " << ch + 1;
                }
        // Nothing is written past the lines asked for.
        EXPECT_EQ(lines[size_t(4 * kChannels * out * width)], 0xEE);
        Release();
    }
}

TEST_F(DevGenericTest, ChannelsWithoutTypeKeepTheirPlace)
{
    CDevice* dev = OpenSpec(OneDevice(3, {ChannelSpec{}, ChannelSpec{0}, ChannelSpec{}}));
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->GetAmpNum(), 3);
    EXPECT_FALSE(dev->IsAmpExist(2));
    EXPECT_EQ(dev->GetDataChannelCount(), 2);
    EXPECT_EQ(dev->GetDataChannel(1), 3);
    int16_t raw[2] = {};
    ASSERT_EQ(dev->Read(2, 1, raw, 0), 1);
    EXPECT_EQ(raw[1], 121);
}

TEST_F(DevGenericTest, DataPathSectionOpensWithoutSamples)
{
    FileSpec spec = OneDevice(3);
    // The spec still carries three lines of data; under this tag none of them count as samples,
    // while the channel records load as usual.
    spec.devices[0].dataTag = "//DATA-PATH";
    CDevice* dev = OpenSpec(spec);
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->GetSampleCount(), 0);
    EXPECT_EQ(dev->GetAmpNum(), 2);
    EXPECT_TRUE(dev->IsAmpExist(2));
}

// Big-endian samples are read in host order and saved little-endian.
TEST_F(DevGenericTest, BigEndianSamplesAreSwappedOnReadAndSave)
{
    FileSpec spec = OneDevice(3);
    spec.devices[0].littleEndian = 0;
    spec.devices[0].data = Lines16(3, 2, 0x0102, true);
    CDevice* dev = OpenSpec(spec);
    ASSERT_TRUE(dev);
    auto* generic = static_cast<CDevGeneric*>(dev);
    const uint8_t bigEndianWord[2] = {0x12, 0x34};
    EXPECT_EQ(generic->GetSampleWord(bigEndianWord), 0x1234);
    int16_t raw[2] = {};
    ASSERT_EQ(dev->Read(1, 1, raw, 0), 1);
    EXPECT_EQ(raw[0], 0x0102 + 10);

    ASSERT_EQ(SaveTo("saved.smf"), 1);
    Release();
    CMeasureFile again;
    ASSERT_EQ(again.Open(PathOf("saved.smf").c_str(), m_devices, 8, nullptr, 0), 1) << again.GetErrorText();
    DEVICE_COMMON common;
    ASSERT_TRUE(again.GetDeviceCommonInf(0, common));
    EXPECT_EQ(common.GetWord128(), 1);
    ASSERT_EQ(m_devices[0]->Read(1, 1, raw, 0), 1);
    EXPECT_EQ(raw[0], 0x0102 + 10);
    EXPECT_EQ(raw[1], 0x0102 + 11);
}

// Some writers store the tag's length instead of the data's in the data
// head; the record's line count then gives the size.
TEST_F(DevGenericTest, DataLengthOfTheTagTextFallsBackToTheRecordedLineCount)
{
    FileSpec spec = OneDevice(4);
    // A line is 2 channels x 2 bytes, so four lines need 16 bytes; 11 taken at its word would hold
    // only two whole lines.
    spec.devices[0].dataLength = 11;
    CDevice* dev = OpenSpec(spec);
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->GetSampleCount(), 4);
}

TEST_F(DevGenericTest, DataLengthBeyondTheFileKeepsTheLinesPresent)
{
    FileSpec spec = OneDevice(4);
    // The cast comes before the shift because 1 << 40 does not fit a 32-bit int. The file holds 16
    // bytes of samples, and these limit the count to four lines.
    spec.devices[0].dataLength = int64_t(1) << 40;
    CDevice* dev = OpenSpec(spec);
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->GetSampleCount(), 4);
}

// A CSV-imported device saves its channels as they are now; any other
// generic device saves them exactly as they were read.
TEST_F(DevGenericTest, SavedChannelRecordsDependOnTheDeviceCode)
{
    for (int32_t code : {CDevGeneric::kImportDeviceCode, 77}) {
        SCOPED_TRACE(code);
        FileSpec spec = OneDevice(2);
        spec.devices[0].code = code;
        CDevice* dev = OpenSpec(spec);
        ASSERT_TRUE(dev);
        // GetAmpInfPtr counts channels from 1 and GetAmpInf below from 0, so both calls mean the
        // first channel.
        dev->GetAmpInfPtr(1)->SetComment("edited");
        ASSERT_EQ(SaveTo("codes.smf"), 1);
        Release();
        CMeasureFile check;
        ASSERT_EQ(check.Open(PathOf("codes.smf").c_str()), 1);
        AMP_INF amp;
        ASSERT_TRUE(check.GetAmpInf(0, 0, amp));
        EXPECT_EQ(amp.GetComment(), code == CDevGeneric::kImportDeviceCode ? "edited" : "");
    }
}

// With the analysis copy the requested range is loaded into a temporary file.
TEST_F(DevGenericTest, RangeIsLoadedIntoTheAnalysisCopy)
{
    m_ini.Write("FILE", "USE_ANALYZE_TMP", "1");
    CDevice* dev = OpenSpec(OneDevice(6), "g.smf", 2, 3);
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->IsAnalyzeTmpFileUse(), 1);
    EXPECT_EQ(dev->GetSampleCount(), 3);
    int16_t raw[2] = {};
    ASSERT_EQ(dev->Read(0, 1, raw, 0), 1);
    EXPECT_EQ(raw[0], 120);
    ASSERT_EQ(SaveTo("copy.smf"), 1);
    Release();
    CMeasureFile check;
    ASSERT_EQ(check.Open(PathOf("copy.smf").c_str(), m_devices, 8, nullptr, 0), 1);
    EXPECT_EQ(m_devices[0]->GetSampleCount(), 3);
    ASSERT_EQ(m_devices[0]->Read(2, 1, raw, 0), 1);
    EXPECT_EQ(raw[1], 141);
}

TEST_F(DevGenericTest, SavesAPartOfTheRecording)
{
    CDevice* dev = OpenSpec(OneDevice(6));
    ASSERT_TRUE(dev);
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    CMeasureFile out;
    ASSERT_EQ(out.Save(PathOf("part.smf").c_str(), meas, trig, alrm, 1, m_devices, 1, 2, 0), 1);
    Release();
    CMeasureFile check;
    ASSERT_EQ(check.Open(PathOf("part.smf").c_str(), m_devices, 8, nullptr, 0), 1);
    EXPECT_EQ(m_devices[0]->GetSampleCount(), 2);
    int16_t raw[2] = {};
    ASSERT_EQ(m_devices[0]->Read(0, 1, raw, 0), 1);
    EXPECT_EQ(raw[0], 110);
}

// Saved onto its own file, a big-endian recording is read from the new,
// little-endian file with the same values.
TEST_F(DevGenericTest, BigEndianRecordingSavedOntoItselfReadsTheSame)
{
    FileSpec spec = OneDevice(3);
    spec.devices[0].littleEndian = 0;
    spec.devices[0].data = Lines16(3, 2, 0x0203, true);
    CDevice* dev = OpenSpec(spec, "self.smf");
    ASSERT_TRUE(dev);
    ASSERT_EQ(SaveTo("self.smf"), 1);
    int16_t raw[2] = {};
    ASSERT_EQ(dev->Read(2, 1, raw, 0), 1);
    EXPECT_EQ(raw[0], 0x0203 + 20);
    EXPECT_EQ(raw[1], 0x0203 + 21);
}

// Runs of raw values convert as each sample does, for 16- and 8-bit samples,
// channels with and without an amplifier, and channels that do not exist.
TEST_F(DevGenericTest, RunsOfRawValuesConvertAsEachSampleDoes)
{
    for (const int32_t dataType : {1, 0}) {
        SCOPED_TRACE(dataType);
        FileSpec spec = OneDevice(20, {ChannelSpec{}, ChannelSpec{5, 1, -3.25, 7.0}, ChannelSpec{0}});
        spec.devices[0].dataType = dataType;
        if (dataType == 0)
            spec.devices[0].data = std::vector<uint8_t>(size_t(20 * 2), 9);
        CDevice* dev = OpenSpec(spec, dataType == 0 ? "g8.smf" : "g16.smf");
        ASSERT_NE(dev, nullptr);
        // Channels 1 and 2 have amplifier types, 3 has type 0, and 0 and 40 lie outside the three
        // channels.
        for (const int ch : {1, 2, 3, 0, 40})
            ExpectCalcRawsAsCalc(*dev, ch);
        Release();
    }
}
