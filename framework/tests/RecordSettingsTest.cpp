// The settings file beside a temporary record file: what is written is read
// back field for field, and a file that is missing, cut, grown, damaged or
// not ours is refused with a reason, never half taken.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "TempIni.h"
#include "framework/RecordSettings.h"
#include "platform/core/Bytes.h"

namespace {

namespace fs = std::filesystem;

// Reads through stream buffer iterators, which skip no white space, so the bytes come as they are.
// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so shorter content leaves no old tail. The stream is a temporary that closes at
// the end of the statement, before a test reads the file.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Settings as a device of 300 channel slots leaves them: three channels of
// their own settings and a setup block of 1,024 bytes.
CRecordSettings Sample()
{
    CRecordSettings s;
    s.common.SetTagForIndex(1);
    s.common.SetDeviceCode(401);
    s.common.SetDeviceType("KV83-522");
    s.common.SetSerialNo("7654321");
    s.common.SetTriggerAddr(17);
    s.common.SetSamplingPeriod(10000);
    s.setup.resize(1024);
    // The product wraps at 256, e.g. 37 * 7 = 259 is stored as 3. As 7 is odd, the 256 byte values
    // each come once before the pattern repeats, so a shifted block would be noticed.
    for (size_t i = 0; i < s.setup.size(); ++i)
        s.setup[i] = uint8_t(i * 7);
    s.channelSlots = 300;
    // The first and the last slot and one between, in rising order as Write demands. Most values
    // depend on the number, so mixed-up entries differ.
    for (int ch : {1, 5, 300}) {
        CRecordSettings::Channel c;
        c.number = ch;
        c.inf.SetTagForChannel(ch);
        c.inf.SetComment("channel " + std::to_string(ch));
        c.inf.SetColor(0x00102030u + uint32_t(ch));
        c.inf.SetCoeffA(0.0001 * ch);
        c.inf.SetCoeffB(-0.5);
        c.inf.SetUserUnit("kPa");
        c.inf.SetDecPoint(ch % 5);
        s.channels.push_back(c);
    }
    s.generalSampleTime = 20000;
    return s;
}

void ExpectSame(const CRecordSettings& a, const CRecordSettings& b)
{
    EXPECT_TRUE(a.common == b.common);
    EXPECT_EQ(a.setup, b.setup);
    EXPECT_EQ(a.channelSlots, b.channelSlots);
    EXPECT_EQ(a.generalSampleTime, b.generalSampleTime);
    // Ends this helper when the sizes differ, before the loop could index past the end of b. The
    // calling test itself goes on.
    ASSERT_EQ(a.channels.size(), b.channels.size());
    for (size_t i = 0; i < a.channels.size(); ++i) {
        EXPECT_EQ(a.channels[i].number, b.channels[i].number);
        EXPECT_TRUE(a.channels[i].inf == b.channels[i].inf) << "channel " << a.channels[i].number;
    }
}

class RecordSettingsTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return (m_ini.Dir() / name).string(); }
    TempIni m_ini;
};

TEST_F(RecordSettingsTest, WrittenSettingsAreReadBackFieldForField)
{
    const CRecordSettings written = Sample();
    const std::string path = PathOf("$Korundex_Device_1_20260102-030405.set");
    std::string error;
    ASSERT_TRUE(written.Write(path, &error)) << error;
    // The head, the common record, the setup block and three entries of a 4-byte number with a
    // 1130-byte record: 6826 bytes. Only the channels in use are stored, not the 300 slots.
    EXPECT_EQ(fs::file_size(path), 64u + 2336u + 1024u + 3u * (4u + 1130u));
    // Nothing but the file itself is left in the folder.
    int files = 0;
    for (const auto& e : fs::directory_iterator(m_ini.Dir()))
        files += e.path().extension() == ".set" || e.path().filename().string().rfind('.', 0) == 0;
    EXPECT_EQ(files, 1);

    CRecordSettings read;
    ASSERT_TRUE(read.Read(path, &error)) << error;
    ExpectSame(read, written);
    // Find goes by channel number, not by position: 5 is the second entry, 4 is a slot without
    // settings of its own, and 301 lies beyond the slots.
    ASSERT_NE(read.Find(5), nullptr);
    EXPECT_EQ(read.Find(5)->GetComment(), "channel 5");
    EXPECT_EQ(read.Find(4), nullptr);
    EXPECT_EQ(read.Find(301), nullptr);

    // The check sum is the CRC-32 of zip and PNG (its check value).
    const std::string check = "123456789";
    EXPECT_EQ(CRecordSettings::Checksum(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);

    // Written again, the file is replaced whole.
    CRecordSettings fewer = written;
    // A shorter file than the one it replaces: bytes left over from the longer one would make Read
    // refuse it.
    fewer.channels.resize(1);
    ASSERT_TRUE(fewer.Write(path, &error)) << error;
    ASSERT_TRUE(read.Read(path, &error)) << error;
    ExpectSame(read, fewer);
}

TEST_F(RecordSettingsTest, TheSettingsFileIsNamedAfterItsRecordFile)
{
    // The extension .tmp is exchanged in upper or lower case, a name without one gets .set
    // appended, and an empty path stays empty.
    struct Case {
        const char* record;
        const char* settings;
    } cases[] = {
        {"/w/$Korundex_Device_0_20260102-030405.tmp", "/w/$Korundex_Device_0_20260102-030405.set"},
        {"/w/$Korundex_Device_2_20260102-030405-1.TMP", "/w/$Korundex_Device_2_20260102-030405-1.set"},
        {"/w/record", "/w/record.set"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRecordSettings::PathFor(c.record), c.settings) << c.record;
    EXPECT_TRUE(CRecordSettings::IsSettingsName("$Korundex_Device_0_20260102-030405.set"));
    EXPECT_TRUE(CRecordSettings::IsSettingsName("$Korundex_Device_0_20260102-030405.SET"));
    EXPECT_FALSE(CRecordSettings::IsSettingsName("$Korundex_Device_0_20260102-030405.tmp"));
    EXPECT_FALSE(CRecordSettings::IsSettingsName("other.set"));
    // A temporary name holds the same text but starts with a dot, so a search for the text
    // anywhere in the name would wrongly accept it.
    EXPECT_FALSE(CRecordSettings::IsSettingsName(".$Korundex_Device_0_20260102-030405.set.tmp-12-0"));
}

// Every way a file can be other than written is refused, with a reason, and
// leaves what was read before untouched.
TEST_F(RecordSettingsTest, AMissingDamagedOrForeignFileIsRefused)
{
    const std::string path = PathOf("$Korundex_Device_1_20260102-030405.set");
    ASSERT_TRUE(Sample().Write(path));
    const std::vector<uint8_t> good = ReadAll(path);
    // The check sum made right again after a change of the body, so that
    // the other checks are the ones that refuse.
    const auto reseal = [](std::vector<uint8_t>& b) {
        platform::PutU32LE(b.data() + RECORD_SETTINGS_HEAD::kBodyCrc,
                           CRecordSettings::Checksum(b.data() + 64, b.size() - 64));
    };
    // 3424, where the number of the first channel stands; the entries follow 1134 bytes apart.
    const size_t firstEntry = 64 + 2336 + 1024;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        // Part of the expected message, which proves that the intended check refused. A setup size
        // of 1 << 30 also contradicts the file size, yet "unsound" is expected, so the bounds are
        // tested before the lengths are compared.
        const char* reason;
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "0 bytes"},
        {"cut inside the head", [](auto& b) { b.resize(40); }, "40 bytes"},
        {"cut by one byte", [](auto& b) { b.pop_back(); }, "its head needs"},
        {"grown by one byte", [](auto& b) { b.push_back(0); }, "its head needs"},
        {"another tag", [](auto& b) { b[3] = 'Y'; }, "does not begin"},
        {"a later version", [](auto& b) { platform::PutI32LE(b.data() + 16, 2); }, "version 2"},
        {"another channel record size", [](auto& b) { platform::PutI32LE(b.data() + 40, 1131); }, "record sizes"},
        {"a setup block beyond bounds", [](auto& b) { platform::PutI32LE(b.data() + 28, 1 << 30); }, "unsound"},
        {"a negative channel count", [](auto& b) { platform::PutI32LE(b.data() + 36, -1); }, "unsound"},
        {"more channels than slots", [](auto& b) { platform::PutI32LE(b.data() + 36, 301); }, "unsound"},
        {"slots beyond bounds", [](auto& b) { platform::PutI32LE(b.data() + 32, 1000); }, "unsound"},
        {"a body length that disagrees", [](auto& b) { platform::PutI64LE(b.data() + 48, 5); }, "its head needs"},
        {"a damaged byte", [&](auto& b) { b[firstEntry + 500] ^= 0x10; }, "damaged"},
        {"channels out of order",
         [&](auto& b) {
             // The second entry's 5 becomes 1, giving 1, 1, 300: the numbers have to rise
             // strictly, so a repeated one is refused too.
             platform::PutI32LE(b.data() + firstEntry + 1134, 1);
             reseal(b);
         },
         "out of order"},
        {"a channel beyond the slots",
         [&](auto& b) {
             // The third entry's 300 becomes 301. The order still rises, so only the range check
             // against the 300 slots can refuse it.
             platform::PutI32LE(b.data() + firstEntry + 2 * 1134, 301);
             reseal(b);
         },
         "out of order or range"},
        {"channel number 0",
         [&](auto& b) {
             // 0, 5, 300 still rises as well, but channel numbers begin at 1.
             platform::PutI32LE(b.data() + firstEntry, 0);
             reseal(b);
         },
         "out of order or range"},
    };
    for (const Case& c : cases) {
        // Each case starts from the intact bytes, so the changes do not add up.
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        WriteAll(path, bytes);
        CRecordSettings read = Sample();
        // The file holds 20000, so a 1 that survives the failed Read shows that this object was
        // not filled from it.
        read.generalSampleTime = 1;
        std::string error;
        EXPECT_FALSE(read.Read(path, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(read.generalSampleTime, 1u) << c.what << ": nothing is taken from a refused file";
    }

    // Missing, and too large to be one of ours (never read whole).
    CRecordSettings read;
    std::string error;
    EXPECT_FALSE(read.Read(PathOf("none.set"), &error));
    EXPECT_NE(error.find("none.set"), std::string::npos) << error;
    WriteAll(path, good);
    // The content in front is intact and only the length passes the limit, by one byte. The
    // message names the limit and not a length that disagrees, so the size is checked first.
    fs::resize_file(path, uint64_t(CRecordSettings::kMaxFileSize) + 1);
    EXPECT_FALSE(read.Read(path, &error));
    EXPECT_NE(error.find("none of ours"), std::string::npos) << error;
}

TEST_F(RecordSettingsTest, SettingsAFileCouldNotHoldAreNotWritten)
{
    // The rules Read enforces hold for Write too. From the channels 1, 5, 300 the cases make 5, 1,
    // 300, then 1, 1, 300, then a channel 300 with only 299 slots; the last two go one past a
    // maximum.
    struct Case {
        const char* what;
        std::function<void(CRecordSettings&)> change;
    } cases[] = {
        {"channels out of order", [](auto& s) { std::swap(s.channels[0], s.channels[1]); }},
        {"a channel twice", [](auto& s) { s.channels[1].number = 1; }},
        {"a channel beyond the slots", [](auto& s) { s.channelSlots = 299; }},
        {"too many slots", [](auto& s) { s.channelSlots = CRecordSettings::kMaxChannelSlots + 1; }},
        {"a setup block beyond bounds", [](auto& s) { s.setup.resize(CRecordSettings::kMaxSetupSize + 1); }},
    };
    for (const Case& c : cases) {
        CRecordSettings s = Sample();
        c.change(s);
        const std::string path = PathOf("refused.set");
        std::string error;
        EXPECT_FALSE(s.Write(path, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // None of the cases may create the file, so finding it would mean that a refused Write had
        // already begun.
        EXPECT_FALSE(fs::exists(path)) << c.what;
    }
}

TEST_F(RecordSettingsTest, RemovedWithItsRecordFile)
{
    const std::string record = PathOf("$Korundex_Device_0_20260102-030405.tmp");
    // The record file itself is never created: both paths are derived from its name alone.
    ASSERT_TRUE(Sample().Write(CRecordSettings::PathFor(record)));
    EXPECT_TRUE(CRecordSettings::RemoveFor(record));
    EXPECT_FALSE(fs::exists(CRecordSettings::PathFor(record)));
    // A second removal still succeeds, so a caller need not know whether the recording had
    // settings.
    EXPECT_TRUE(CRecordSettings::RemoveFor(record)) << "no settings file is nothing to remove";
}

} // namespace
