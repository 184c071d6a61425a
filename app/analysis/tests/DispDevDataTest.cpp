// The display-data cache against brute force: thumbnail and sheet blocks,
// exact extremes over any range, value windows, reuse of shifted sheet
// blocks, calculation channels, invalid samples, a recording of 10^10
// samples, paints that reset the calculation channels while the reader
// calculates them, and a reader that ends quickly when its cache goes.

#include "AnalyseTestSupport.h"

#include <chrono>
#include <cmath>
#include <random>

#include "app/analysis/DispDevData.h"
#include "app/shell/TreeData.h"
#include "framework/Device.h"
#include "framework/DeviceData.h"
#include "platform/core/Bytes.h"
#include "testing/WaitUntil.h"

using namespace anatest;

namespace {

// Channel 1: a wave with invalid samples every 101st; channel 2: a wave with
// NaN every 89th; channel 3: a 16-bit digital word.
double Sample(int ch, int64_t i)
{
    switch (ch) {
    case 1:
        return i % 101 == 7 ? MemoryDevice::kInvalid : std::sin(double(i) * 0.001) * 100.0 + double(i % 13);
    case 2:
        return i % 89 == 3 ? std::nan("") : double((i * 7919) % 1000) - 500.0;
    default:
        return double((i / 3) & 0xFFFF);
    }
}

struct Brute {
    bool any = false;
    double max = 0, min = 0;
    int64_t maxPos = 0, minPos = 0;
};

// The reference: valid, non-NaN samples only; ties keep the earliest.
Brute BruteForce(const std::function<double(int64_t)>& value, int64_t first, int64_t last)
{
    Brute b;
    for (int64_t i = first; i <= last; ++i) {
        const double v = value(i);
        if (v == MemoryDevice::kInvalid || std::isnan(v))
            continue;
        if (!b.any || v > b.max)
            b.max = v, b.maxPos = i;
        if (!b.any || v < b.min)
            b.min = v, b.minPos = i;
        b.any = true;
    }
    return b;
}

struct DispDevDataTest : ::testing::Test {
    Folder folder;
    Host host;
    std::shared_ptr<platform::QueueTarget> view = std::make_shared<platform::QueueTarget>();
    std::unique_ptr<CAnalyseDoc> doc;
    MemoryDevice* device = nullptr;

    void Make(int64_t samples, std::function<double(int, int64_t)> value = Sample, bool realCalc = false)
    {
        host.realCalc = realCalc;
        doc = std::make_unique<CAnalyseDoc>(host);
        doc->SetViewTarget(view);
        doc->OnNewDocument();
        device = new MemoryDevice(3, samples, std::move(value));
        device->types[3] = 2;
        ASSERT_EQ(doc->AddReaderDevice(device, 1234), 0);
        doc->DeviceOpened(0);
        ASSERT_NE(Cache(), nullptr);
    }
    DispDevData* Cache() { return doc->GetDispData(0); }
    void SetRange(int64_t start, int64_t end)
    {
        CTreeRecord& w = doc->GetWindowNode()->Record();
        w.SetI64(CAnalyseDoc::kDisplayStart, start);
        w.SetI64(CAnalyseDoc::kDisplayEnd, end);
    }
    void ExpectBlockIsBrute(const DISP_BLOCK& b, int ch, const std::string& where)
    {
        const Brute r = BruteForce([ch](int64_t i) { return Sample(ch + 1, i); }, b.first, b.last);
        ASSERT_EQ(b.valid, 1) << where;
        if (!r.any) {
            EXPECT_NE(b.result, 0) << where;
            return;
        }
        ASSERT_EQ(b.result, 0) << where;
        EXPECT_EQ(b.maximum, r.max) << where;
        EXPECT_EQ(b.minimum, r.min) << where;
        EXPECT_EQ(b.maxPos, r.maxPos) << where;
        EXPECT_EQ(b.minPos, r.minPos) << where;
    }
    // Two channels (a saw of 1000 and one of 500 stepping by 37) and the
    // calculation channel val(1,1)*2+val(1,2) over them; its display cache.
    void MakeCalculated(int64_t samples, DispDevData*& calc)
    {
        Make(
            samples,
            [](int ch, int64_t i) { return ch == 1 ? double(i % 1000) : ch == 2 ? double((i * 37) % 500) : 0.0; },
            true);
        ASSERT_NE(host.calc, nullptr);
        ASSERT_EQ(host.calc->AddFormula("val(1,1)*2+val(1,2)"), 0);
        calc = doc->GetCalcDispData();
        ASSERT_NE(calc, nullptr);
    }
    static double CalculatedValue(int64_t i) { return double(i % 1000) * 2 + double((i * 37) % 500); }
    bool WaitRefined()
    {
        return view->WaitFor(DispDevData::kRefinedNotice, 30000).has_value();
    }
};

TEST_F(DispDevDataTest, TheRefinedThumbnailIsBruteForceOverEachBlock)
{
    Make(200000);
    std::vector<DISP_BLOCK> quick;
    {
        // The reader publishes its blocks under the display lock: held here,
        // the copy is the quick pass however fast the reader runs.
        const CAnalyseDoc::DisplayLock lock(*doc);
        ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kThumbnail, 0, 0, quick));
    }
    ASSERT_EQ(quick.size(), 1024u);
    // The quick pass: single samples at total * i / blocks.
    for (int i : {0, 1, 500, 1023}) {
        EXPECT_EQ(quick[size_t(i)].first, int64_t(200000) * i / 1024);
        EXPECT_EQ(quick[size_t(i)].last, quick[size_t(i)].first);
    }
    ASSERT_TRUE(WaitRefined());
    std::vector<DISP_BLOCK> refined;
    ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kThumbnail, 0, 0, refined));
    ASSERT_EQ(refined.size(), 1024u);
    for (int i = 0; i < 1024; ++i) {
        EXPECT_EQ(refined[size_t(i)].first, int64_t(200000) * i / 1024);
        EXPECT_EQ(refined[size_t(i)].last, int64_t(200000) * (i + 1) / 1024 - 1);
        ExpectBlockIsBrute(refined[size_t(i)], 0, "thumbnail block " + std::to_string(i));
    }
    // The auto range of the thumbnail holds valid samples only.
    const Brute all = BruteForce([](int64_t i) { return Sample(1, i); }, 0, 199999);
    const DISP_CHANNEL* e = Cache()->GetChannel(0);
    {
        const CAnalyseDoc::DisplayLock lock(*doc);
        EXPECT_TRUE(e->hasThumbExtremes);
        EXPECT_EQ(e->dThumbMax, all.max);
        EXPECT_EQ(e->dThumbMin, all.min);
    }
    // The reader ends soon after its notice and gives back its hold on the
    // device settings.
    EXPECT_TRUE(testing_support::WaitUntil([&] {
        Cache()->PollReader();
        return !Cache()->IsReaderRunning();
    }));
    EXPECT_EQ(doc->GetSettingsLockCount(), 0);
}

TEST_F(DispDevDataTest, SheetBlocksAreBruteForceAndScrollingReusesWholeBlocks)
{
    Make(100000);
    SetRange(10000, 29999); // 20,000 samples: 1024 blocks of a grid of 5,120 over the recording
    for (int ch : {0, 1}) {
        std::vector<DISP_BLOCK> sheet;
        ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kSheet, ch, 0, sheet));
        ASSERT_EQ(sheet.size(), 1024u);
        EXPECT_LE(sheet.front().first, 10000);
        EXPECT_GE(sheet.back().last, 29999 - 100000 / 5120);
        for (size_t j = 0; j < sheet.size(); ++j)
            ExpectBlockIsBrute(sheet[j], ch, "sheet block " + std::to_string(j));
    }
    const DISP_CHANNEL* e = Cache()->GetChannel(0);
    const int64_t first = e->nSheetFirstBlock;

    struct Case {
        int64_t shiftBlocks;
        int64_t recomputed;
    };
    // Computed blocks per channel and request: one for a one-block scroll
    // either way, all of them for a shift of the table's width or more. The
    // request for channel 1 also builds the stale tables of the device's
    // other enabled channels (2 and the digital 3): they read the same lines.
    const Case cases[] = {{1, 1}, {-1, 1}, {5, 5}, {1024, 1024}, {-1025, 1024}};
    constexpr int kEnabledChannels = 3;
    int64_t shifted = 0;
    for (const Case& c : cases) {
        shifted += c.shiftBlocks;
        const int64_t start = (first + shifted) * 100000 / 5120 + 1;
        SetRange(start, start + 19999);
        const int64_t before = Cache()->ComputedBlocks(DispDevData::kSheet);
        std::vector<DISP_BLOCK> sheet;
        ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kSheet, 0, 0, sheet));
        EXPECT_EQ(Cache()->GetChannel(0)->nSheetFirstBlock, first + shifted);
        EXPECT_EQ(Cache()->ComputedBlocks(DispDevData::kSheet) - before, c.recomputed * kEnabledChannels)
            << c.shiftBlocks;
        for (size_t j = 0; j < sheet.size(); j += 97)
            ExpectBlockIsBrute(sheet[j], 0, "after a shift of " + std::to_string(c.shiftBlocks));
        // Channel 2's table came with channel 1's: asking for it computes nothing.
        const int64_t after = Cache()->ComputedBlocks(DispDevData::kSheet);
        std::vector<DISP_BLOCK> second;
        ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kSheet, 1, 0, second));
        EXPECT_EQ(Cache()->ComputedBlocks(DispDevData::kSheet), after);
        EXPECT_EQ(Cache()->GetChannel(1)->nSheetFirstBlock, first + shifted);
        for (size_t j = 0; j < second.size(); j += 89)
            ExpectBlockIsBrute(second[j], 1, "channel 2 after a shift of " + std::to_string(c.shiftBlocks));
    }
}

TEST_F(DispDevDataTest, ExtremesAreExactForAnyRange)
{
    Make(50000);
    SetRange(20000, 29999);
    std::vector<DISP_BLOCK> sheet;
    ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kSheet, 0, 0, sheet));
    ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kSheet, 1, 0, sheet));
    std::mt19937_64 rng(42);
    for (int n = 0; n < 300; ++n) {
        const int ch = int(rng() % 2);
        // Inside the displayed range, across its edges, and far outside it.
        int64_t a = int64_t(rng() % 50000), b = int64_t(rng() % 50000);
        if (n % 3 == 0)
            b = a + int64_t(rng() % 50);
        DISP_SAMPLE s;
        Cache()->GetMaxMin(s, a, b, ch);
        const Brute r = BruteForce([ch](int64_t i) { return Sample(ch + 1, i); }, std::min(a, b), std::max(a, b));
        if (!r.any) {
            EXPECT_NE(s.result, 0) << a << ".." << b;
            continue;
        }
        ASSERT_EQ(s.result, 0) << a << ".." << b;
        ASSERT_EQ(s.upper, r.max) << ch << ": " << a << ".." << b;
        ASSERT_EQ(s.lower, r.min) << ch << ": " << a << ".." << b;
        ASSERT_EQ(s.upperPos, r.maxPos) << ch << ": " << a << ".." << b;
        ASSERT_EQ(s.lowerPos, r.minPos) << ch << ": " << a << ".." << b;
    }
    // A range of invalid samples only has no extremes; past the end nothing.
    DISP_SAMPLE s;
    Cache()->GetMaxMin(s, 7, 7, 0);
    EXPECT_NE(s.result, 0);
    Cache()->GetMaxMin(s, 50000, 60000, 0);
    EXPECT_EQ(s.result, CDeviceData::kNoData);
}

TEST_F(DispDevDataTest, BadChannelsGiveEmptyAnswers)
{
    Make(100);
    DISP_SAMPLE s;
    s.result = 99;
    Cache()->GetSample(s, 5, -1);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.upperPos, 0);
    Cache()->GetMaxMin(s, 0, 10, -1);
    EXPECT_EQ(s.upper, 0.0);
    Cache()->GetMaxMin(s, 0, 10, 3);
    EXPECT_EQ(s.upper, 0.0);
    EXPECT_EQ(Cache()->GetBlockTable(DispDevData::kThumbnail, 3, 1), nullptr);
    EXPECT_EQ(Cache()->GetBlockTable(2, 0, 1), nullptr);
    EXPECT_EQ(Cache()->GetValues(10, 0, 0), nullptr);
    EXPECT_EQ(Cache()->GetValues(10, DispDevData::kMaxValues + 1, 0), nullptr);
    device->SetEnabled(2, false);
    Cache()->Init();
    EXPECT_EQ(Cache()->GetBlockTable(DispDevData::kSheet, 1, 1), nullptr);
}

TEST_F(DispDevDataTest, ShortRecordingsGiveOneBlockPerSample)
{
    Make(300);
    SetRange(0, 299);
    std::vector<DISP_BLOCK> thumb, sheet;
    ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kThumbnail, 0, 1, thumb));
    ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kSheet, 0, 1, sheet));
    ASSERT_EQ(thumb.size(), 300u);
    ASSERT_EQ(sheet.size(), 300u);
    for (int64_t i = 0; i < 300; ++i) {
        EXPECT_EQ(thumb[size_t(i)].first, i);
        EXPECT_EQ(sheet[size_t(i)].first, i);
        EXPECT_EQ(sheet[size_t(i)].last, i);
    }
    // Without a reader nothing refines it.
    EXPECT_FALSE(Cache()->IsReaderRunning());
}

TEST_F(DispDevDataTest, ValueWindowsAreReadOnceAndStartAtTheFirstSample)
{
    Make(1000);
    const DISP_VALUE* v = Cache()->GetValues(9, 20, 0); // starts before sample 0
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Cache()->GetValueCount(0), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(v[i].valid, i == 7 ? 0 : 1) << i;
        if (v[i].valid) {
            EXPECT_EQ(v[i].value, Sample(1, i));
        }
    }
    const int64_t reads = device->ReadCalls();
    EXPECT_EQ(Cache()->GetValues(9, 20, 0), v);
    EXPECT_EQ(device->ReadCalls(), reads);
    const DISP_CHANNEL* e = Cache()->GetChannel(0);
    const Brute b = BruteForce([](int64_t i) { return Sample(1, i); }, 0, 9);
    EXPECT_EQ(e->dValMax, b.max);
    EXPECT_EQ(e->dValMin, b.min);
    // Changed data forgets the window.
    Cache()->SetSheetStale(2);
    EXPECT_EQ(Cache()->GetValueCount(0), 0);
}

TEST_F(DispDevDataTest, DigitalBlocksSummariseEveryBit)
{
    Make(3000);
    SetRange(0, 2999);
    std::vector<DISP_BLOCK> sheet;
    ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kSheet, 2, 1, sheet));
    ASSERT_EQ(sheet.size(), 1024u);
    for (const DISP_BLOCK& b : sheet) {
        ASSERT_EQ(b.valid, 1);
        EXPECT_EQ(b.dataType, 2);
        uint32_t bits = 0, last = 0;
        for (int64_t i = b.first; i <= b.last; ++i) {
            const uint32_t word = uint32_t(Sample(3, i));
            last = 0;
            for (int k = 0; k < 16; ++k)
                last |= (word >> k & 1u) ? 2u << (2 * k) : 1u << (2 * k);
            bits |= last;
        }
        EXPECT_EQ(uint32_t(b.bits), bits);
        EXPECT_EQ(uint32_t(b.lastBits), last);
    }
}

TEST_F(DispDevDataTest, CalculationChannelsAreEvaluatedWithRealExtremes)
{
    DispDevData* calc = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeCalculated(40000, calc));
    const auto formula = CalculatedValue;
    std::vector<DISP_BLOCK> thumb;
    ASSERT_TRUE(calc->CopyBlockTable(DispDevData::kThumbnail, 0, 0, thumb));
    ASSERT_TRUE(WaitRefined());
    ASSERT_TRUE(calc->CopyBlockTable(DispDevData::kThumbnail, 0, 0, thumb));
    ASSERT_EQ(thumb.size(), 1024u);
    for (size_t i = 0; i < thumb.size(); i += 31) {
        const Brute r = BruteForce(formula, thumb[i].first, thumb[i].last);
        EXPECT_EQ(thumb[i].maximum, r.max) << i;
        EXPECT_EQ(thumb[i].minimum, r.min) << i;
        EXPECT_EQ(thumb[i].maxPos, r.maxPos) << i;
    }
    const Brute all = BruteForce(formula, 0, 39999);
    {
        const CAnalyseDoc::DisplayLock lock(*doc);
        EXPECT_TRUE(calc->GetChannel(0)->hasThumbExtremes);
        EXPECT_EQ(calc->GetChannel(0)->dThumbMax, all.max);
        EXPECT_EQ(calc->GetChannel(0)->dThumbMin, all.min);
    }
    DISP_SAMPLE s;
    calc->GetMaxMin(s, 123, 4567, 0);
    const Brute r = BruteForce(formula, 123, 4567);
    EXPECT_EQ(s.upper, r.max);
    EXPECT_EQ(s.lowerPos, r.minPos);
    calc->GetSample(s, 777, 0);
    EXPECT_EQ(s.upper, formula(777));
    // A channel added to the manager appears in the cache.
    ASSERT_EQ(host.calc->AddFormula("val(1,2)"), 0);
    EXPECT_NE(calc->GetValues(10, 11, 1), nullptr);
    EXPECT_EQ(calc->GetChannelCount(), 2);
}

// Every paint starts the calculation channels afresh while the reader may be
// calculating them for the thumbnail: the reset waits for the reader's
// slice, and the refined blocks stay exact however often the paints come.
TEST_F(DispDevDataTest, PaintsResettingTheCalculationChannelsLeaveTheReaderExact)
{
    DispDevData* calc = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeCalculated(400000, calc));
    std::vector<DISP_BLOCK> thumb;
    ASSERT_TRUE(calc->CopyBlockTable(DispDevData::kThumbnail, 0, 0, thumb));
    int resets = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!view->WaitFor(DispDevData::kRefinedNotice, 1).has_value()) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the reader never finished";
        doc->ResetSheetCalc();
        ++resets;
    }
    EXPECT_GT(resets, 0);
    ASSERT_TRUE(calc->CopyBlockTable(DispDevData::kThumbnail, 0, 0, thumb));
    ASSERT_EQ(thumb.size(), 1024u);
    for (size_t i = 0; i < thumb.size(); i += 7) {
        const Brute r = BruteForce(CalculatedValue, thumb[i].first, thumb[i].last);
        ASSERT_EQ(thumb[i].result, 0) << i;
        EXPECT_EQ(thumb[i].maximum, r.max) << i;
        EXPECT_EQ(thumb[i].minimum, r.min) << i;
    }
}

// A recording of 10^10 samples: the block grid of a short display near the
// end and of the whole recording stays exact (products reach 10^23).
TEST_F(DispDevDataTest, GridsOfTenBillionSamplesStayExact)
{
    const int64_t total = 10000000000LL;
    Make(total, [](int ch, int64_t i) { return double(ch) + double(i % 7); });
    for (const auto& [start, end] : std::vector<std::pair<int64_t, int64_t>>{
             {total - 4, total - 1}, {total - 2000, total - 1}, {123456789012LL % total, 123456789012LL % total + 5000}}) {
        SetRange(start, end);
        std::vector<DISP_BLOCK> sheet;
        ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kSheet, 0, 1, sheet));
        ASSERT_FALSE(sheet.empty());
        EXPECT_LE(sheet.front().first, start);
        EXPECT_GE(sheet.front().last, start);
        int64_t expect = sheet.front().first;
        for (const DISP_BLOCK& b : sheet) {
            if (!b.valid)
                continue; // past the end
            ASSERT_EQ(b.first, expect);
            ASSERT_GE(b.last, b.first);
            ASSERT_LT(b.last, total);
            expect = b.last + 1;
        }
        EXPECT_GE(expect, start + (end - start + 1) * 9 / 10);
    }
    // The whole recording: 1,024 blocks of about 10^7 samples each.
    SetRange(0, total - 1);
    const DISP_BLOCK* quick = Cache()->GetBlockTable(DispDevData::kThumbnail, 0, 1);
    ASSERT_NE(quick, nullptr);
    const CAnalyseDoc::DisplayLock lock(*doc);
    EXPECT_EQ(quick[1023].first, int64_t(__int128(total) * 1023 / 1024));
}

// A recording of raw 16-bit samples, as a recorder writes it: the sheet
// tables of all its channels, asked for at once as a view does, and a
// calculation channel's sheet and thumbnail, against every sample as the
// device reads it one by one.
TEST_F(DispDevDataTest, ARecordingOfRawSamplesGivesTheExtremesOfEverySample)
{
    folder.Ini().Write("SYSTEM", "BLOCK_DIV_PARAM", "2"); // small blocks: every level of the reader's cache
    constexpr int kLines = 230000, kChannels = 4;
    smftest::DeviceSpec spec = Device16(kLines, kChannels);
    std::mt19937 rng(5);
    for (size_t i = 0; i + 1 < spec.data.size(); i += 2) // few values on channel 2: ties everywhere
        platform::PutI16LE(spec.data.data() + i, int16_t(i / 2 % kChannels == 1 ? int(rng() % 31) - 15
                                                                                 : int(rng() % 60001) - 30000));
    const std::string path = folder / "raw.smf";
    WriteSmf(path, {spec});
    host.realCalc = true;
    doc = std::make_unique<CAnalyseDoc>(host);
    doc->SetViewTarget(view);
    ASSERT_TRUE(doc->OnOpenDocument(path));
    DispDevData& cache = *doc->GetDispData(0);
    ASSERT_EQ(doc->GetDeviceNode(0)->DeviceData()->Read(0, 1), 1);
    ASSERT_GE(doc->GetDeviceNode(0)->DeviceData()->GetBlockLevels(), 2);
    // Every sample as the device reads it alone.
    CDevice* device = cache.GetDevice();
    CDeviceData* single = device->CreateDeviceData();
    std::vector<std::vector<double>> values(kChannels, std::vector<double>(kLines));
    for (int ch = 0; ch < kChannels; ++ch)
        for (int64_t i = 0; i < kLines; ++i)
            ASSERT_EQ(single->GetValue(i, ch + 1, values[size_t(ch)][size_t(i)], 0), 0);
    device->DeleteDeviceData(single);
    auto expectBlocks = [&](const std::function<double(int64_t)>& value, const DISP_BLOCK* table, int blocks,
                            const std::string& where) {
        for (int j = 0; j < blocks; ++j) {
            const DISP_BLOCK& b = table[j];
            const Brute r = BruteForce(value, b.first, b.last);
            ASSERT_EQ(b.valid, 1) << where << " block " << j;
            ASSERT_EQ(b.result, 0) << where << " block " << j;
            ASSERT_EQ(b.maximum, r.max) << where << " block " << j;
            ASSERT_EQ(b.minimum, r.min) << where << " block " << j;
            ASSERT_EQ(b.maxPos, r.maxPos) << where << " block " << j;
            ASSERT_EQ(b.minPos, r.minPos) << where << " block " << j;
        }
    };
    // The displayed range walked forward, sought, and the whole recording.
    for (const auto& [start, end] : std::vector<std::pair<int64_t, int64_t>>{
             {0, 28749}, {3, 28752}, {150001, 178750}, {777, 1776}, {0, kLines - 1}, {kLines - 5000, kLines - 1}}) {
        SetRange(start, end);
        const CAnalyseDoc::DisplayLock lock(*doc);
        for (int ch = 0; ch < kChannels; ++ch) {
            const DISP_BLOCK* table = cache.GetBlockTable(DispDevData::kSheet, ch, 1);
            ASSERT_NE(table, nullptr);
            expectBlocks([&](int64_t i) { return values[size_t(ch)][size_t(i)]; }, table, cache.GetSheetBlocks(),
                         "channel " + std::to_string(ch + 1) + " at " + std::to_string(start));
        }
    }
    // A calculation channel over two of the channels.
    ASSERT_EQ(host.calc->AddFormula("val(1,1)*2+val(1,2)"), 0);
    DispDevData* calc = doc->GetCalcDispData();
    ASSERT_NE(calc, nullptr);
    auto formula = [&](int64_t i) { return values[0][size_t(i)] * 2 + values[1][size_t(i)]; };
    SetRange(1000, 29749);
    {
        const CAnalyseDoc::DisplayLock lock(*doc);
        const DISP_BLOCK* sheet = calc->GetBlockTable(DispDevData::kSheet, 0, 1);
        ASSERT_NE(sheet, nullptr);
        expectBlocks(formula, sheet, calc->GetSheetBlocks(), "calculation sheet");
    }
    ASSERT_NE(calc->GetBlockTable(DispDevData::kThumbnail, 0, 0), nullptr);
    ASSERT_TRUE(WaitRefined());
    std::vector<DISP_BLOCK> thumb;
    ASSERT_TRUE(calc->CopyBlockTable(DispDevData::kThumbnail, 0, 0, thumb));
    ASSERT_EQ(thumb.size(), 1024u);
    expectBlocks(formula, thumb.data(), int(thumb.size()), "calculation thumbnail");
    const DISP_VALUE* window = calc->GetValues(5000, 4000, 0);
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 4000; ++i) {
        ASSERT_EQ(window[i].valid, 1);
        ASSERT_EQ(window[i].value, formula(1001 + i)) << i;
    }
}

TEST_F(DispDevDataTest, ClosingWhileTheReaderRunsEndsItQuickly)
{
    // Slow enough that the reader is certainly still at work.
    Make(50000000, [](int ch, int64_t i) { return double(ch) * std::sin(double(i) * 1e-4); });
    ASSERT_NE(Cache()->GetBlockTable(DispDevData::kThumbnail, 0, 0), nullptr);
    ASSERT_TRUE(testing_support::WaitUntil([&] { return Cache()->ComputedBlocks(DispDevData::kThumbnail) > 1024; },
                                           30000));
    EXPECT_TRUE(Cache()->IsReaderRunning());
    EXPECT_EQ(doc->GetSettingsLockCount(), 1);
    const auto t0 = std::chrono::steady_clock::now();
    doc.reset(); // stops the reader, then deletes the caches and the tree
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    RecordProperty("close_ms", std::to_string(ms));
    std::printf("[ figure ] closing with the reader running took %.1f ms\n", ms);
    // No repaint is asked for afterwards.
    EXPECT_FALSE(view->Pop().has_value());
}

} // namespace

// A paint holds the display-data lock while it asks for a thumbnail, which
// starts a reader (the devices' settings are disabled: each device takes a
// section of its own) or stops one (they come back). The devices hear of it
// once the paint has left the lock, so the sections always come first and no
// two threads can take the two locks in opposite orders.
TEST_F(DispDevDataTest, DeviceSettingsAreHeldAndGivenBackOutsideTheDisplayLock)
{
    Make(400000);
    std::vector<DISP_BLOCK> blocks;
    {
        CAnalyseDoc::DisplayLock paint(*doc);
        ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kThumbnail, 0, 0, blocks));
        EXPECT_TRUE(device->enableCalls.empty()) << "told under the display lock";
    }
    EXPECT_EQ(device->enableCalls, (std::vector<int>{0}));
    EXPECT_EQ(doc->GetSettingsLockCount(), 1);
    {
        // Painting while the reader runs and the device's section is held.
        CAnalyseDoc::DisplayLock paint(*doc);
        ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kSheet, 0, 0, blocks));
    }
    {
        // A thumbnail without a reader: the running one is stopped.
        CAnalyseDoc::DisplayLock paint(*doc);
        Cache()->SetThumbnailStale();
        ASSERT_TRUE(Cache()->CopyBlockTable(DispDevData::kThumbnail, 0, 1, blocks));
        EXPECT_EQ(device->enableCalls, (std::vector<int>{0}));
    }
    EXPECT_FALSE(Cache()->IsReaderRunning());
    EXPECT_EQ(doc->GetSettingsLockCount(), 0);
    EXPECT_EQ(device->enableCalls, (std::vector<int>{0, 1}));
    EXPECT_FALSE(device->enabledUnderDisplayLock);
}
