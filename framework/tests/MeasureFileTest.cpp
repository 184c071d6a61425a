// The common measurement file: exact bytes written, older layouts read,
// newer versions and damaged files refused, and saves that never lose the
// file they replace.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "SmfBuilder.h"
#include "TempIni.h"
#include "framework/DevGeneric.h"
#include "framework/MeasureFile.h"
#include "framework/RecordSettings.h"

using namespace smftest;

namespace {

// The device code is ignored, so the tests can put any code into a file and still get a generic
// device that reads the samples.
CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

class MeasureFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory belongs to the class and not to one object, so it would carry over into
        // later tests; TearDown takes it out again.
        CMeasureFile::SetDeviceFactory(&MakeGeneric);
        // The work folder is where left-over record files are looked for. Pointing it at the
        // temporary folder keeps the recovery tests away from real recordings.
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        m_ini.Write("FILE", "ERROR_LOG_FILE", "");
    }
    void TearDown() override
    {
        // Devices left in m_devices belong to the fixture. A test that destroys one itself must
        // set its slot to null, or it would be destroyed twice here. This runs before m_ini goes,
        // while the folder the devices read from is still there.
        for (CDevice*& d : m_devices)
            if (d)
                d->Destroy();
        CMeasureFile::SetDeviceFactory(nullptr);
    }
    std::string PathOf(const char* name) const { return (m_ini.Dir() / name).string(); }

    // Opens every device of the file at path into m_devices.
    int OpenDevices(const std::string& path, CMeasureFile& file)
    {
        // The 8 is the length of m_devices and tells Open how many slots it may fill; the two
        // numbers must stay equal.
        return file.Open(path.c_str(), m_devices, 8, nullptr, 0);
    }
    int DeviceCount() const
    {
        int n = 0;
        // Devices are counted up to the first empty slot. The bound is tested first, so eight
        // devices do not lead to a read past the array.
        while (n < 8 && m_devices[n])
            ++n;
        return n;
    }
    bool OnlyFilesAre(std::vector<std::string> names) const
    {
        std::vector<std::string> found;
        // The ini and any logs are left out because they are not the outcome of a save. Folders
        // are counted by name, but their contents are not, since the iterator does not go down
        // into them.
        for (const auto& e : std::filesystem::directory_iterator(m_ini.Dir()))
            if (e.path().filename() != "korundex.ini" && e.path().extension() != ".log")
                found.push_back(e.path().filename().string());
        // A folder is listed in no set order, so both sides are sorted before they are compared.
        std::sort(found.begin(), found.end());
        std::sort(names.begin(), names.end());
        return found == names;
    }

    TempIni m_ini;
    CDevice* m_devices[8] = {};
};

DeviceSpec Device16(int32_t code, int lines, int base)
{
    DeviceSpec d;
    d.code = code;
    d.samples = lines;
    d.data = Lines16(lines, 2, base);
    return d;
}

} // namespace

// A file built from named fields is opened into generic devices and saved
// again: the writer must produce exactly the bytes the layout describes.
TEST_F(MeasureFileTest, SaveWritesTheGoldenBytesForZeroOneAndTwoDevices)
{
    for (int n : {0, 1, 2}) {
        SCOPED_TRACE(n);
        FileSpec spec;
        spec.period = 1000;
        // The devices differ in code, length and values: 100 with 5 lines from 1000, then 101 with
        // 6 lines from 2000. Swapped or mixed sections would therefore change the bytes.
        for (int i = 0; i < n; ++i)
            spec.devices.push_back(Device16(100 + i, 5 + i, 1000 * (i + 1)));
        // The time follows the first device alone: 5 samples of 1000 microseconds give 5000,
        // although the second device has 6. Testing n first also keeps devices[0] from being read
        // when the list is empty.
        spec.measMicroseconds = n > 0 ? spec.devices[0].samples * 1000 : 0;
        const std::vector<uint8_t> golden = BuildSmf(spec);
        const std::string source = PathOf("source.smf");
        WriteBytes(source, golden);

        CMeasureFile in;
        ASSERT_EQ(OpenDevices(source, in), 1) << in.GetErrorText();
        ASSERT_EQ(DeviceCount(), n);
        CDataPubMeas meas;
        // The period is not taken over from the opened file; it has to match spec.period or the
        // saved bytes would differ from the golden ones.
        meas.SetPeriod(1000);
        CDataPubTrig trig;
        CDataPubAlrm alrm;
        CMeasureFile out;
        const std::string target = PathOf("target.smf");
        // A start and a length of 0 save the whole recording. With n at 0 the save must still
        // succeed and write a file without devices.
        ASSERT_EQ(out.Save(target.c_str(), meas, trig, alrm, n, m_devices, 0, 0, 1), 1) << out.GetErrorText();
        EXPECT_EQ(ReadBytes(target), golden);
        for (CDevice*& d : m_devices)
            if (d) {
                // The slots are emptied for the next round: DeviceCount would otherwise count old
                // devices, and TearDown would destroy them again.
                d->Destroy();
                d = nullptr;
            }
    }
}

TEST_F(MeasureFileTest, ReadsSectionsBack)
{
    FileSpec spec;
    spec.devices = {Device16(7, 3, 0), Device16(9, 4, 0)};
    Layout layout;
    const std::string path = PathOf("a.smf");
    // The layout receives the offsets at which the builder placed the sections, so the addresses
    // below are compared with the real ones instead of fixed numbers.
    WriteBytes(path, BuildSmf(spec, &layout));
    CMeasureFile file;
    ASSERT_EQ(file.Open(path.c_str()), 1) << file.GetErrorText();
    EXPECT_EQ(file.GetDeviceNum(), 2);
    EXPECT_EQ(file.GetDeviceType(0), 7);
    EXPECT_EQ(file.GetDeviceType(1), 9);
    // An index outside the list is answered and not treated as an error: type 0 here, address -1
    // below. It is tested on both sides of the range.
    EXPECT_EQ(file.GetDeviceType(2), 0);
    EXPECT_EQ(file.GetDeviceType(-1), 0);
    EXPECT_EQ(file.GetInfAddr(1), int64_t(layout.device[1]));
    EXPECT_EQ(file.GetInfAddr(2), -1);
    DEVICE_COMMON common;
    ASSERT_TRUE(file.GetDeviceCommonInf(1, common));
    EXPECT_EQ(common.GetSampleCount(), 4);
    AMP_INF amp;
    ASSERT_TRUE(file.GetAmpInf(1, 1, amp));
    // Indexes start at 0 but the numbers in the tags start at 1, so index 1 finds the record
    // tagged 02. Index 2 is past the last of the two channels and is refused.
    EXPECT_EQ(amp.GetTag(), "//CHINF-02");
    EXPECT_DOUBLE_EQ(amp.GetCoeffA(), 0.5);
    EXPECT_FALSE(file.GetAmpInf(1, 2, amp));
    CFileEx* data = file.GetDataFile(0);
    ASSERT_TRUE(data);
    // The file comes back already placed at the device's data section: a common record of 2336
    // bytes and two channel records of 1130 put it 4596 bytes after the device's start.
    EXPECT_EQ(data->GetPosition(), int64_t(layout.device[0] + 2336 + 2 * 1130));
}

// Channel records are read on from the last one found: whatever order they
// are asked for in, from one device or another, each answer is its own
// record (the coefficient tells which), and one past the last is refused.
TEST_F(MeasureFileTest, ChannelRecordsReadInAnyOrder)
{
    FileSpec spec;
    for (int d = 0; d < 2; ++d) {
        DeviceSpec dev = Device16(7 + d, 3, 0);
        dev.channels.clear();
        for (int ch = 0; ch < 12; ++ch) {
            ChannelSpec c;
            // The coefficient names the record: device 1, channel 4 has 104. No two records share
            // a value, so an answer from the wrong place cannot pass.
            c.coeffA = 100.0 * d + ch;
            dev.channels.push_back(c);
        }
        dev.data = Lines16(3, 12, 0);
        spec.devices.push_back(dev);
    }
    const std::string path = PathOf("channels.smf");
    WriteBytes(path, BuildSmf(spec));
    CMeasureFile file;
    ASSERT_EQ(file.Open(path.c_str()), 1) << file.GetErrorText();
    // The order steps forward, jumps, goes back, repeats and changes device. Refused requests such
    // as {1, 12} and {0, -1} are followed by valid ones, which shows that a refusal does not spoil
    // the place from which reading goes on.
    const int order[][2] = {{0, 0}, {0, 1}, {0, 5}, {0, 11}, {0, 3}, {1, 4}, {0, 4}, {1, 11}, {1, 0},
                            {0, 11}, {1, 12}, {0, 7}, {0, 12}, {0, 6}, {0, -1}, {0, 2}};
    for (const auto& [device, ch] : order) {
        SCOPED_TRACE(testing::Message() << "device " << device << " channel " << ch);
        AMP_INF amp;
        if (ch < 0 || ch >= 12) {
            EXPECT_FALSE(file.GetAmpInf(device, ch, amp));
            continue;
        }
        ASSERT_TRUE(file.GetAmpInf(device, ch, amp));
        EXPECT_DOUBLE_EQ(amp.GetCoeffA(), 100.0 * device + ch);
    }
}

TEST_F(MeasureFileTest, MeasuringTimeIsSplitIntoDaysToMicroseconds)
{
    CDataPubMeas meas;
    // 90,061 seconds are 86,400 + 3,600 + 60 + 1, that is a day, an hour, a minute and a second.
    // The remaining 1,001 microseconds are one millisecond and one microsecond, so each of the six
    // fields must be 1.
    meas.SetMeasTime(90061001001LL);
    const int32_t expected[6] = {1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(meas.GetMeasTimeField(i), expected[i]) << i;
}

// Files before 2.0 have a 2,352-byte common record with 16 bytes more after
// byte 140, unset section offsets, and channel records without coefficients.
// The measuring time is the span of the first device's samples: a gap in
// them counts, not only the samples there are.
TEST_F(MeasureFileTest, MeasuringTimeIsTheSpanOfTheFirstDevicesSamples)
{
    struct GappedDevice : CDevGeneric {
        // The device has 5 samples but reports a span of 66. The saved time must come from the
        // span: 66 * 100,000 microseconds are 6 seconds and 600 milliseconds, where the samples
        // alone would give 500 milliseconds.
        int64_t GetSpannedSampleCount() override { return GetSampleCount() + 61; }
    };
    FileSpec spec;
    spec.period = 100000;
    spec.devices = {Device16(7, 5, 0)};
    const std::string source = PathOf("gapped.smf");
    WriteBytes(source, BuildSmf(spec));
    CMeasureFile in;
    ASSERT_EQ(in.Open(source.c_str()), 1) << in.GetErrorText();
    auto* device = new GappedDevice();
    // The device goes into its slot before it is opened, so TearDown still destroys it if one of
    // the assertions below ends the test.
    m_devices[0] = device;
    ASSERT_EQ(device->Open(in, 0, nullptr, 0, 100000, 0, 0), 1);
    ASSERT_EQ(device->GetSampleCount(), 5);
    CDataPubMeas meas;
    meas.SetPeriod(100000);
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    CMeasureFile out;
    const std::string target = PathOf("saved.smf");
    ASSERT_EQ(out.Save(target.c_str(), meas, trig, alrm, 1, m_devices, 0, 0, 1), 1) << out.GetErrorText();
    CMeasureFile back;
    ASSERT_EQ(back.Open(target.c_str()), 1);
    CDataPubMeas read;
    ASSERT_EQ(back.GetConfig(read, trig, alrm), 1);
    const int32_t expected[6] = {0, 0, 0, 6, 600, 0}; // 66 periods of 0.1 s
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(read.GetMeasTimeField(i), expected[i]) << i;
}

TEST_F(MeasureFileTest, ReadsTheOldCommonRecordLayout)
{
    FileSpec spec;
    spec.version = "1.9.0";
    DeviceSpec d = Device16(55, 4, 0);
    // Files of this age store a divisor for the trigger. With the 4 set below, the address must
    // read back as 12 / 4 = 3.
    d.trigger = 12;
    spec.devices = {d};
    Layout layout;
    std::vector<uint8_t> bytes = BuildSmf(spec, &layout);
    // Turn the device's record into the old layout in place of the new one.
    const size_t at = layout.device[0];
    DEVICE_COMMON rec;
    std::memcpy(rec.data(), bytes.data() + at, rec.size());
    rec.SetI32(132, 4);        // trigger divisor of files before 2.4
    rec.SetI32(188, 77);       // microseconds, cleared for files before 2.5
    // With no data offset stored, the reader has to work it out: channel records at 2352 plus two
    // of 1130 bytes give 4612.
    rec.SetDataPosition(0);    // computed from the channel records
    rec.SetChannelRecordPosition(0);
    rec.SetI32(12, 2352);      // taken as the channel record position
    // The filler marks the 16 bytes that only the old layout has. If the reader failed to skip
    // them, 0xEE bytes would turn up in its fields.
    std::vector<uint8_t> old(2352, 0xEE);
    std::memcpy(old.data(), rec.data(), 140);
    // The first 140 bytes keep their place and the other 2196 move up by 16, from 140 to 156,
    // which ends exactly at 2352.
    std::memcpy(old.data() + 156, rec.data() + 140, 2336 - 140);
    bytes.erase(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + 2336));
    // The device still starts at the same offset, so the directory entry that points to it stays
    // right. What follows the record moves by 16 bytes, which is why the channel and data offsets
    // count from 2352.
    bytes.insert(bytes.begin() + std::ptrdiff_t(at), old.begin(), old.end());
    const std::string path = PathOf("old.smf");
    WriteBytes(path, bytes);

    CMeasureFile file;
    ASSERT_EQ(file.Open(path.c_str()), 1) << file.GetErrorText();
    DEVICE_COMMON common;
    ASSERT_TRUE(file.GetDeviceCommonInf(0, common));
    EXPECT_EQ(common.GetDeviceCode(), 55);
    EXPECT_EQ(common.GetChannelRecordPosition(), 2352);
    EXPECT_EQ(common.GetDataPosition(), 2352 + 2 * 1130);
    EXPECT_EQ(common.GetSamplingPeriod(), 1000u);
    EXPECT_EQ(common.GetSampleCount(), 4);
    EXPECT_EQ(common.GetTriggerAddr(), 3);
    EXPECT_EQ(common.I32(188), 0);
    AMP_INF amp;
    ASSERT_TRUE(file.GetAmpInf(0, 0, amp));
    // Channel records this old have no coefficients, so the reader supplies 1 and 0. In a current
    // file the same channels give 0.5, as ReadsSectionsBack shows.
    EXPECT_DOUBLE_EQ(amp.GetCoeffA(), 1.0);
    EXPECT_DOUBLE_EQ(amp.GetCoeffB(), 0.0);
    EXPECT_EQ(amp.GetFileUnit(), "");
    EXPECT_EQ(amp.GetDecPoint(), 4);

    CMeasureFile withDevices;
    ASSERT_EQ(OpenDevices(path, withDevices), 1) << withDevices.GetErrorText();
    int16_t raw[2] = {};
    ASSERT_EQ(m_devices[0]->Read(3, 1, raw, 0), 1);
    EXPECT_EQ(raw[0], 30);
    EXPECT_EQ(raw[1], 31);
}

// Versions compare as numbers: 2.10 is newer than 2.9 and than this program.
TEST_F(MeasureFileTest, AcceptsOlderVersionsAndRefusesNewerOnes)
{
    // The highest accepted version is 2.5.0 and 2.5.1 is already refused, so the last number
    // counts too. A version with two parts is accepted, one that is not made of numbers is not.
    // These rows have to move when the program's file version goes up.
    const struct {
        const char* version;
        int accepted;
    } cases[] = {{"2.5.0", 1}, {"2.4.9", 1}, {"2.0", 1}, {"1.10.0", 1},
                 {"2.5.1", 0}, {"2.6.0", 0}, {"2.10.0", 0}, {"3.0.0", 0}, {"x.y", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        FileSpec spec;
        spec.version = c.version;
        spec.devices = {Device16(1, 2, 0)};
        const std::string path = PathOf("v.smf");
        WriteBytes(path, BuildSmf(spec));
        CMeasureFile file;
        EXPECT_EQ(file.Open(path.c_str()), c.accepted);
        if (!c.accepted) {
            EXPECT_FALSE(file.GetErrorText().empty());
        }
    }
    FileSpec newer;
    newer.version = "2.10.0";
    const std::string path = PathOf("n.smf");
    WriteBytes(path, BuildSmf(newer));
    CMeasureFile file;
    EXPECT_EQ(file.Open(path.c_str()), 0);
    // The text must say that the file is newer, so that the user does not take it for a damaged
    // one.
    EXPECT_NE(file.GetErrorText().find("newer"), std::string::npos);
}

// Every damaged count, length, offset or tag is refused without a crash and
// without an allocation the file cannot back (the ASan build checks that).
TEST_F(MeasureFileTest, RefusesDamagedFiles)
{
    FileSpec spec;
    spec.devices = {Device16(1, 4, 0)};
    Layout l;
    const std::vector<uint8_t> good = BuildSmf(spec, &l);
    const size_t dev = l.device[0];
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    // The helpers return an edit that runs later, after their arguments have gone, so it captures
    // offset and value by copy.
    auto i32 = [](size_t at, int32_t v) -> Edit { return [=](std::vector<uint8_t>& b) { platform::PutI32LE(b.data() + at, v); }; };
    auto i64 = [](size_t at, int64_t v) -> Edit { return [=](std::vector<uint8_t>& b) { platform::PutI64LE(b.data() + at, v); }; };
    auto byte = [](size_t at, uint8_t v) -> Edit { return [=](std::vector<uint8_t>& b) { b[at] = v; }; };
    // Offsets are built from the layout: dev + 2336 is the first channel record, and 2 * 1130
    // further on the data section begins. The tag cases change a single byte and leave the lengths
    // and offsets alone, so it is the tag check that has to refuse them.
    const struct {
        const char* name;
        Edit edit;
    } cases[] = {
        {"truncated head", [](std::vector<uint8_t>& b) { b.resize(30); }},
        {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"truncated device", [&](std::vector<uint8_t>& b) { b.resize(dev + 100); }},
        {"device count 2^31", i32(8 + 40, INT32_MIN)},
        {"device count 2^31-1", i32(8 + 40, INT32_MAX)},
        {"negative device count", i32(8 + 40, -1)},
        {"trigger length 2^30", i32(l.trig + 12, 1 << 30)},
        {"negative trigger length", i32(l.trig + 12, -4)},
        {"directory length absurd", i32(l.dataInf + 12, 0x7FFFFFF8)},
        {"channel section length absurd", i32(dev + 2336 + 12, 0x7FFFFFFF)},
        {"channel section length negative", i32(dev + 2336 + 12, -16)},
        {"channel count 2^30", i32(dev + 144, 1 << 30)},
        {"negative channel count", i32(dev + 144, -2)},
        {"negative config address", i32(8 + 24, -5)},
        {"config address past the end", i32(8 + 24, 0x7FFFFFF0)},
        {"negative data address", i32(8 + 28, -100)},
        {"negative directory entry", i64(l.dataInf + 16, -8)},
        {"directory entry past the end", i64(l.dataInf + 16, int64_t(1) << 40)},
        {"negative data offset", i32(dev + 112, -20)},
        {"data offset past the end", i32(dev + 112, 0x7FFFFFFF)},
        {"negative channel offset", i32(dev + 136, -1130)},
        {"negative pub-meas offset", i32(l.config + 16, -28)},
        {"wrong head tag", byte(8 + 9, 'X')},
        {"wrong config tag", byte(l.config + 7, 'X')},
        {"wrong directory tag", byte(l.dataInf + 8, 'X')},
        {"wrong meas tag", byte(l.meas + 9, 'X')},
        {"wrong device tag", byte(dev + 3, 'X')},
        {"wrong channel tag", byte(dev + 2336 + 4, 'X')},
        {"wrong data tag", byte(dev + 2336 + 2 * 1130 + 2, 'X')},
    };
    const std::string path = PathOf("bad.smf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the sound bytes, so a refusal is due to its own damage and not to
        // that of an earlier case.
        std::vector<uint8_t> bytes = good;
        c.edit(bytes);
        WriteBytes(path, bytes);
        CMeasureFile file;
        EXPECT_EQ(OpenDevices(path, file), 0);
        EXPECT_FALSE(file.GetErrorText().empty());
        // A failed Open must leave no device behind, not even one it had already made before it
        // met the damage. The caller has nothing to destroy then.
        for (CDevice* d : m_devices)
            EXPECT_EQ(d, nullptr);
    }
}

namespace {
// A device whose own sections cannot be written.
class FailingDevice : public CDevGeneric {
public:
    // A result of 0 means failure, as it does for CMeasureFile::Save, which must pass it on to its
    // caller.
    int Save(CFileEx&, int64_t, int64_t, int32_t) override { return 0; }
};
} // namespace

TEST_F(MeasureFileTest, FailedSaveLeavesTheTargetAndNoTemporaryFile)
{
    const std::string target = PathOf("keep.smf");
    // These bytes are no measurement file. The target need not be a valid one to be left as it
    // was.
    WriteBytes(target, {1, 2, 3, 4});
    // The device lives on the stack and is kept out of m_devices, because TearDown would call
    // Destroy on it.
    FailingDevice device;
    CDevice* devices[1] = {&device};
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    CMeasureFile file;
    EXPECT_EQ(file.Save(target.c_str(), meas, trig, alrm, 1, devices, 0, 0, 1), 0);
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{1, 2, 3, 4}));
    // The work folder and the target's folder are the same here, so a temporary file left in
    // either place would show up.
    EXPECT_TRUE(OnlyFilesAre({"keep.smf"}));
    EXPECT_FALSE(file.GetErrorText().empty());
}

// The new file is complete but cannot take the target's name (here a folder
// with files in it stands there): it may be the only copy of the recording,
// so it stays, whole, and the error says where it is.
TEST_F(MeasureFileTest, FailedRenameKeepsTheCompleteTemporaryFileAndSaysWhere)
{
    FileSpec spec;
    spec.period = 1000;
    spec.devices = {Device16(7, 9, 300)};
    // Nine samples of 1000 microseconds. The kept file is compared with these bytes, so the time
    // must be the one that Save works out for itself.
    spec.measMicroseconds = 9 * 1000;
    const std::vector<uint8_t> golden = BuildSmf(spec);
    const std::string source = PathOf("source.smf");
    WriteBytes(source, golden);
    CMeasureFile in;
    ASSERT_EQ(OpenDevices(source, in), 1) << in.GetErrorText();

    const std::string target = PathOf("taken.smf");
    std::filesystem::create_directory(target);
    WriteBytes(target + "/inside.txt", {'x'});
    CDataPubMeas meas;
    meas.SetPeriod(1000);
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    CMeasureFile out;
    EXPECT_EQ(out.Save(target.c_str(), meas, trig, alrm, 1, m_devices, 0, 0, 1), 0);

    const std::string kept = out.GetKeptTempFile();
    ASSERT_FALSE(kept.empty());
    // The temporary file is made in the target's own folder, where taking the target's name is a
    // plain rename within one file system.
    EXPECT_EQ(std::filesystem::path(kept).parent_path(), std::filesystem::path(target).parent_path())
        << "kept beside the target";
    EXPECT_EQ(ReadBytes(kept), golden) << "the kept file is the whole recording";
    // The error names both paths: where the recording is now, and which target could not be
    // replaced.
    EXPECT_NE(out.GetErrorText().find(kept), std::string::npos) << out.GetErrorText();
    EXPECT_NE(out.GetErrorText().find(target), std::string::npos) << out.GetErrorText();
    // What stood at the target is untouched.
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(ReadBytes(target + "/inside.txt"), (std::vector<uint8_t>{'x'}));
    EXPECT_TRUE(OnlyFilesAre({"source.smf", "taken.smf", std::filesystem::path(kept).filename().string()}));
    CMeasureFile reopened;
    EXPECT_EQ(reopened.Open(kept.c_str()), 1) << reopened.GetErrorText();
}

// Saving an analysed file onto the very file its device reads: the device
// reads the new file afterwards. While the user has the file protected, the
// save is refused before anything is written, naming the file.
TEST_F(MeasureFileTest, SaveOntoTheFileTheDeviceReads)
{
    FileSpec spec;
    spec.devices = {Device16(3, 6, 100)};
    const std::string path = PathOf("same.smf");
    const std::vector<uint8_t> before = BuildSmf(spec);
    WriteBytes(path, before);
    CMeasureFile in;
    ASSERT_EQ(OpenDevices(path, in), 1) << in.GetErrorText();
    CDataPubMeas meas;
    meas.SetPeriod(1000);
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    // On POSIX systems, renaming over a file needs write permission for the folder and not for the
    // file. The read-only mode would not stop the rename, so Save has to check for it.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    CMeasureFile refused;
    EXPECT_EQ(refused.Save(path.c_str(), meas, trig, alrm, 1, m_devices, 2, 3, 1), 0);
    EXPECT_EQ(refused.GetErrorText(), "Cannot replace '" + path + "': the file is write-protected");
    EXPECT_EQ(refused.GetKeptTempFile(), "");
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(OnlyFilesAre({"same.smf"}));
    // The refusal leaves the device usable: it still reads the old file with its six lines.
    EXPECT_EQ(m_devices[0]->GetSampleCount(), 6);

    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    CMeasureFile out;
    // Start 2 and length 3 pick the lines with 120, 130 and 140 in their first channel. The device
    // is the source of the very file being replaced, so its lines must be copied out before the
    // new file takes the name.
    ASSERT_EQ(out.Save(path.c_str(), meas, trig, alrm, 1, m_devices, 2, 3, 1), 1) << out.GetErrorText();
    EXPECT_TRUE(OnlyFilesAre({"same.smf"}));
    CMeasureFile check;
    ASSERT_EQ(check.Open(path.c_str()), 1);
    DEVICE_COMMON common;
    ASSERT_TRUE(check.GetDeviceCommonInf(0, common));
    EXPECT_EQ(common.GetSampleCount(), 3);
    // The file now holds lines 2 to 4 of the recording.
    EXPECT_EQ(m_devices[0]->GetSampleCount(), 3);
    int16_t raw[2] = {};
    ASSERT_EQ(m_devices[0]->Read(1, 1, raw, 0), 1);
    EXPECT_EQ(raw[0], 100 + 10 * 3);
    EXPECT_EQ(m_devices[0]->Read(3, 1, raw, 0), 0);
}

namespace {
// A temporary record file as a device leaves it: common record, channel
// records and the lines, without a data section head.
std::vector<uint8_t> RecordFile(int lines)
{
    // Code 61 and base 500 are what the recovery tests look for in the gathered file.
    DeviceSpec d = Device16(61, lines, 500);
    DEVICE_COMMON c = CommonOf(d, 0);
    std::vector<uint8_t> out(c.data(), c.data() + c.size());
    // Channel numbers in the records start at 1, hence the + 1. With two channels the lines begin
    // at 2336 + 2 * 1130 = 4596, straight after the last record.
    for (size_t n = 0; n < d.channels.size(); ++n) {
        const AMP_INF a = ChannelOf(d.channels[n], int(n) + 1);
        out.insert(out.end(), a.data(), a.data() + a.size());
    }
    out.insert(out.end(), d.data.begin(), d.data.end());
    return out;
}
} // namespace

TEST_F(MeasureFileTest, RecoveringWithoutLeftOverRecordFilesWritesNothing)
{
    CMeasureFile file;
    const std::string target = PathOf("recovered.smf");
    std::vector<std::string> names;
    EXPECT_EQ(file.CheckDeviceTempFile(&names, nullptr), 0);
    // Without settings and devices, Save gathers the record files left in the work folder. When
    // there are none it reports 0 and must not leave an empty target behind.
    EXPECT_EQ(file.Save(target.c_str(), nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(MeasureFileTest, ListsOnlyLeftOverRecordFilesWithACommonRecord)
{
    DeviceSpec d = Device16(42, 1, 0);
    const DEVICE_COMMON c = CommonOf(d, 0);
    // The common record alone is enough for a file to be listed; it needs neither channel records
    // nor lines.
    WriteBytes(PathOf("$Korundex_Device_0_20240506-030405.tmp"), std::vector<uint8_t>(c.data(), c.data() + c.size()));
    // The name is right, but 100 bytes cannot hold a common record of 2336, so the file is neither
    // listed nor deleted.
    WriteBytes(PathOf("$Korundex_Device_1_20240506-030405.tmp"), std::vector<uint8_t>(100, 0));
    WriteBytes(PathOf("other.tmp"), std::vector<uint8_t>(c.data(), c.data() + c.size()));
    // The ending is matched whatever its case, so this file counts. The folder below has a fitting
    // name too, but a folder is no record file.
    WriteBytes(PathOf("$Korundex_Device_2_20240506-030405.TMP"), std::vector<uint8_t>(c.data(), c.data() + c.size()));
    std::filesystem::create_directory(PathOf("$Korundex_Device_3_20240506-030405.tmp"));
    CMeasureFile file;
    std::vector<std::string> names;
    std::vector<int32_t> codes;
    ASSERT_EQ(file.CheckDeviceTempFile(&names, &codes), 2);
    EXPECT_EQ(std::filesystem::path(names[0]).filename(), "$Korundex_Device_0_20240506-030405.tmp");
    EXPECT_EQ(std::filesystem::path(names[1]).filename(), "$Korundex_Device_2_20240506-030405.TMP");
    EXPECT_EQ(codes, (std::vector<int32_t>{42, 42}));
    std::string error;
    // The deletion follows the same choice as the listing: the two files listed go, and what was
    // passed over stays.
    EXPECT_EQ(file.DeleteDeviceTempFile(&error), 1);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(std::filesystem::exists(names[0]));
    EXPECT_FALSE(std::filesystem::exists(names[1]));
    // Only record files go: the rest of the folder stays.
    EXPECT_TRUE(std::filesystem::exists(PathOf("$Korundex_Device_1_20240506-030405.tmp")));
    EXPECT_TRUE(std::filesystem::exists(PathOf("other.tmp")));
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("$Korundex_Device_3_20240506-030405.tmp")));
}



// A start that ended before its record had a header leaves an empty record
// file: it goes (with its settings file), the records with a header stay.
TEST_F(MeasureFileTest, EmptyLeftOverRecordFilesAreRemoved)
{
    DeviceSpec d = Device16(42, 1, 0);
    const DEVICE_COMMON c = CommonOf(d, 0);
    const std::string empty = PathOf("$Korundex_Device_0_20240506-030405.tmp");
    const std::string kept = PathOf("$Korundex_Device_1_20240506-030405.tmp");
    WriteBytes(empty, {});
    // The settings file has content of its own. It is removed because its record file is empty,
    // not because it is empty itself.
    WriteBytes(CRecordSettings::PathFor(empty), std::vector<uint8_t>(10, 1));
    WriteBytes(kept, std::vector<uint8_t>(c.data(), c.data() + c.size()));
    WriteBytes(PathOf("other.tmp"), {});
    // The result counts record files: one is reported although its settings file went as well. A
    // second call finds nothing more and gives 0.
    EXPECT_EQ(CMeasureFile::RemoveEmptyDeviceTempFiles(), 1);
    EXPECT_FALSE(std::filesystem::exists(empty));
    EXPECT_FALSE(std::filesystem::exists(CRecordSettings::PathFor(empty)));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_TRUE(std::filesystem::exists(PathOf("other.tmp"))) << "only record files go";
    EXPECT_EQ(CMeasureFile::RemoveEmptyDeviceTempFiles(), 0);
}

TEST_F(MeasureFileTest, GathersLeftOverRecordFilesIntoOneFile)
{
    const std::string record = PathOf("$Korundex_Device_0_20240506-030405.tmp");
    WriteBytes(record, RecordFile(4));
    CMeasureFile file;
    const std::string target = PathOf("recovered.smf");
    ASSERT_EQ(file.Save(target.c_str(), nullptr, nullptr, nullptr), 1) << file.GetErrorText();
    // The record file is removed once its recording is in the target; left there, it would be
    // offered for recovery again.
    EXPECT_FALSE(std::filesystem::exists(record));
    CMeasureFile check;
    ASSERT_EQ(OpenDevices(target, check), 1) << check.GetErrorText();
    EXPECT_EQ(check.GetDeviceType(0), 61);
    EXPECT_EQ(m_devices[0]->GetSampleCount(), 4);
    int16_t raw[2] = {};
    ASSERT_EQ(m_devices[0]->Read(3, 1, raw, 0), 1);
    EXPECT_EQ(raw[1], 531);
}

// A record file that could not be gathered is the only copy of its recording:
// so when its target cannot be made, and when the user protected it.
TEST_F(MeasureFileTest, FailedGatheringKeepsTheRecordFiles)
{
    const std::string record = PathOf("$Korundex_Device_0_20240506-030405.tmp");
    WriteBytes(record, RecordFile(2));
    CMeasureFile file;
    // The missing folder means that no file can be created for the target. The record file must
    // survive this, and the second try below needs it again.
    const std::string target = PathOf("no-such-folder/recovered.smf");
    EXPECT_EQ(file.Save(target.c_str(), nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(std::filesystem::exists(record));

    const std::string protectedTarget = PathOf("protected.smf");
    WriteBytes(protectedTarget, {1, 2, 3});
    ASSERT_EQ(chmod(protectedTarget.c_str(), 0444), 0);
    EXPECT_EQ(file.Save(protectedTarget.c_str(), nullptr, nullptr, nullptr), 0);
    // The user has to learn that the protection is the reason, so the text is checked as well as
    // the result.
    EXPECT_NE(file.GetErrorText().find("write-protected"), std::string::npos) << file.GetErrorText();
    EXPECT_TRUE(std::filesystem::exists(record));
    EXPECT_EQ(ReadBytes(protectedTarget), (std::vector<uint8_t>{1, 2, 3}));
}

// The generic device's record file holds its channel records itself: a
// rescued recording keeps every channel's settings and the device record.
TEST_F(MeasureFileTest, GatheredRecordFileKeepsItsChannelAndDeviceRecords)
{
    const std::string record = PathOf("$Korundex_Device_0_20240506-030405.tmp");
    const std::vector<uint8_t> bytes = RecordFile(4);
    WriteBytes(record, bytes);
    CMeasureFile file;
    const std::string target = PathOf("recovered.smf");
    ASSERT_EQ(file.Save(target.c_str(), nullptr, nullptr, nullptr), 1) << file.GetErrorText();
    CMeasureFile check;
    ASSERT_EQ(check.Open(target.c_str()), 1) << check.GetErrorText();
    DEVICE_COMMON common;
    ASSERT_TRUE(check.GetDeviceCommonInf(0, common));
    DEVICE_COMMON left;
    std::memcpy(left.data(), bytes.data(), left.size());
    // The stored offsets are compared too. They count from the device's own start, so they stay
    // valid wherever the section ends up in the new file. Going byte by byte lets a failure name
    // the offset that differs.
    for (size_t off = 0; off < DEVICE_COMMON::size(); ++off)
        EXPECT_EQ(common.U8(off), left.U8(off)) << "DEVICE_COMMON byte " << off;
    ASSERT_EQ(common.GetChannelRecordCount(), 2);
    for (int ch = 0; ch < 2; ++ch) {
        AMP_INF saved;
        ASSERT_TRUE(check.GetAmpInf(0, ch, saved));
        // In the record file the channel records follow the common record directly: channel 0 is
        // at 2336 and channel 1 at 2336 + 1130 = 3466.
        EXPECT_EQ(std::memcmp(saved.data(), bytes.data() + DEVICE_COMMON::size() + size_t(ch) * AMP_INF::size(),
                              AMP_INF::size()),
                  0)
            << "channel " << ch + 1;
    }
}

// The settings file a device keeps beside its record file is no record file
// of its own: it is not listed, and it goes when its record file goes.
TEST_F(MeasureFileTest, SettingsFilesAreNotListedAndGoWithTheirRecordFiles)
{
    const DEVICE_COMMON c = CommonOf(Device16(42, 1, 0), 0);
    const std::vector<uint8_t> head(c.data(), c.data() + c.size());
    const std::vector<uint8_t> settings(100, 1);
    const std::string listed = PathOf("$Korundex_Device_0_20240506-030405.tmp");
    // This record file is too short to be listed. It is kept, and so its settings file has to be
    // kept with it.
    const std::string unsound = PathOf("$Korundex_Device_1_20240506-030405.tmp");
    WriteBytes(listed, head);
    WriteBytes(CRecordSettings::PathFor(listed), settings);
    WriteBytes(unsound, std::vector<uint8_t>(100, 0));
    WriteBytes(CRecordSettings::PathFor(unsound), settings);
    WriteBytes(PathOf("$Korundex_Device_2_20240506-030405.set"), settings); // its record file has gone
    WriteBytes(PathOf("other.set"), settings);

    CMeasureFile file;
    std::vector<std::string> names;
    // Four files with the record name lie in the folder besides the one listed, among them three
    // settings files; none of them may be counted.
    ASSERT_EQ(file.CheckDeviceTempFile(&names, nullptr), 1);
    EXPECT_EQ(names[0], listed);
    std::string error;
    // The result counts the one record file. Its settings file goes with it, and so does the .set
    // file whose record file no longer exists.
    EXPECT_EQ(file.DeleteDeviceTempFile(&error), 1) << error;
    EXPECT_TRUE(OnlyFilesAre({"$Korundex_Device_1_20240506-030405.tmp", "$Korundex_Device_1_20240506-030405.set",
                              "other.set"}))
        << "a record file that is kept keeps its settings; nothing else of the folder goes";
}
