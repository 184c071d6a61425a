#pragma once
// CDeviceData: a reader of one device's recorded samples. It keeps a block
// of lines read through the device's Read, hands out single values, runs of
// values and the extremes of a channel over a range. For recordings opened
// for analysis it keeps a block cache of up to three levels with the
// extremes of every block, so that the extremes of a long range cost a few
// block records and two short scans. A level of very many blocks (the
// finest of a long recording) is not kept: its blocks are short, and the
// few a query needs are scanned from the lines in a tight loop.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "framework/BlockData.h"
#include "framework/DeviceDataScan.h"
#include "platform/core/Pages.h"

class CDevice;

// One channel of CDeviceData::GetMaxMinValues: what GetMaxMinValue finds for
// it, with the first status of a sample kept apart from the extremes.
struct CHANNEL_EXTREMES {
    int channel = 0;      // asked for
    int error = 0;        // why the range could not be read; the rest then holds nothing
    int status = 0;       // the first non-zero status of a sample, in reading order
    bool anyLine = false; // the range held lines; the extremes are those of their valid samples
    double maximum = std::numeric_limits<double>::quiet_NaN(); // no number when no sample was valid
    double minimum = std::numeric_limits<double>::quiet_NaN();
    int64_t maxPosition = 0;
    int64_t minPosition = 0;
};

class CDeviceData {
public:
    // Results: a count or 0 on success, negative on failure.
    static constexpr int kBadArgument = -1;
    static constexpr int kNoMemory = -2;
    static constexpr int kReadFailed = -3;
    static constexpr int kNoDevice = -4;
    static constexpr int kNoData = -5;
    static constexpr int kChannelDisabled = -6;
    static constexpr int kMaxLevels = 3;
    static constexpr int kDefaultBlockDivisor = 4;

    CDeviceData();
    explicit CDeviceData(CDevice* device);
    // A reader owns its buffers; copies would have to share or duplicate
    // them, and no caller needs one.
    CDeviceData(const CDeviceData&) = delete;
    CDeviceData& operator=(const CDeviceData&) = delete;

    virtual ~CDeviceData();
    virtual int ClearBuffer(int reset);
    virtual int Read(int64_t position, int count, int lock);
    virtual int Read(int64_t position, int count);
    virtual int GetDataType(int channel);
    virtual int GetValue(int64_t position, int channel, uint16_t& raw, int second);
    virtual int GetValue(int64_t position, int channel, double& value, int second);
    virtual int GetValues(int64_t position, int channel, uint16_t* values, int* status, int count, int second);
    virtual int GetValues(int64_t position, int channel, double* values, int* status, int count, int second);
    // As GetValues, but status may be left as it was where every status is 0:
    // statusWritten tells whether it was written (when false, every status
    // was 0), so a caller reading long runs of sound samples neither fills
    // nor scans it.
    virtual int GetValuesIfStatus(int64_t position, int channel, double* values, int* status, int count,
                                  int second, bool& statusWritten);
    virtual int GetMaxMinValue(int channel, int64_t position, long count, double& maximum, double& minimum,
                               int64_t* maxPosition, int64_t* minPosition, int second);
    virtual int Attach(CDevice* device);
    virtual void Release();

    // The extremes of several channels over one range, each as GetMaxMinValue
    // finds it (GetMaxMinValue's answer: error, else status when anyLine, else
    // status or kNoData), the range's lines read and scanned once for all of
    // them. 0, or why none could be asked (then every error holds it too).
    int GetMaxMinValues(CHANNEL_EXTREMES* channels, int count, int64_t position, int64_t lines, int second);

    CDevice* GetDevice() const { return m_device; }
    int GetBlockLevels() const { return m_levels; }
    int GetBlockDivisor() const { return m_blockDivisor; }
    int64_t GetCachedFirst() const { return m_cachedFirst; }
    int GetCachedCount() const { return m_cachedCount; }

protected:
    // Bytes of lines read at a time while blocks are built (at least one
    // line is read); readers for tests make it small.
    void SetBulkBytes(int64_t bytes) { m_bulkBytes = bytes; }
    virtual int64_t CalcBlockSize(int level, int64_t lines);
    virtual int CreateBlockData();
    virtual void ReleaseBlockData();
    virtual int CheckBuffer(int64_t position, int count, int readType);
    virtual int64_t GetPosDataOffset(int64_t position);
    virtual int GetMaxMinValuePlain(int channel, int64_t position, int64_t count, double& maximum, double& minimum,
                                    int64_t* maxPosition, int64_t* minPosition, int second);
    virtual int GetBlockMaxMinValue(int level, int block, int second);
    virtual int GetMaxMinValueBlock(int level, int channel, int64_t position, int64_t count, double& maximum,
                                    double& minimum, int64_t* maxPosition, int64_t* minPosition, int second);

private:
    // The extremes found so far by a scan.
    struct Extremes {
        bool set = false; // both extremes hold a value (NaN only when every value was NaN)
        bool hasMax = false;
        bool hasMin = false;
        double maximum = std::numeric_limits<double>::quiet_NaN();
        double minimum = std::numeric_limits<double>::quiet_NaN();
        int64_t maxPosition = 0;
        int64_t minPosition = 0;

        // Values of a later part of the range: only a strictly better one wins,
        // so ties keep the earliest position. NaN never enters.
        void Later(double high, int64_t highPos, double low, int64_t lowPos)
        {
            if (!set)
                maxPosition = highPos, minPosition = lowPos;
            set = true;
            if (!std::isnan(high) && (!hasMax || high > maximum))
                maximum = high, maxPosition = highPos, hasMax = true;
            if (!std::isnan(low) && (!hasMin || low < minimum))
                minimum = low, minPosition = lowPos, hasMin = true;
        }
        // Values of an earlier part of the range: an equal one wins too.
        void Earlier(const Extremes& e)
        {
            if (!e.set)
                return;
            if (!set) {
                *this = e;
                return;
            }
            if (e.hasMax && (!hasMax || e.maximum >= maximum))
                maximum = e.maximum, maxPosition = e.maxPosition, hasMax = true;
            if (e.hasMin && (!hasMin || e.minimum <= minimum))
                minimum = e.minimum, minPosition = e.minPosition, hasMin = true;
        }
    };

    // How the block cache compares the samples of a data channel: by raw
    // sample when they are 8- or 16-bit samples whose conversion rises or
    // falls strictly over one run of raw values, every one of which converts
    // without a status to a number; by converted value otherwise. Samples
    // outside the run are invalid: never extremes, their status kept. The
    // raw values are looked at as samples meet them (see CoverRaws).
    struct SlotOrder {
        enum Kind { kByValue, kRaw };
        Kind kind = kByValue;
        int channel = 0;
        int values = 1;           // 2 for pairs
        int offset[2] = {-1, -1}; // of each value in a read line
        int slot[2] = {-1, -1};   // the same in samples
        int width = 0;            // bytes of a sample: 1 unsigned, 2 signed little-endian
        int direction = 0;        // 1 rising, -1 falling, 0 while a single valid raw value is known
        int32_t checkedLow = 1;   // the raw values looked at
        int32_t checkedHigh = 0;
        int32_t validLow = 1;     // the run of valid ones among them
        int32_t validHigh = 0;
        double valueLow = 0.0;    // their values at the run's ends
        double valueHigh = 0.0;

        bool Rising() const { return direction >= 0; }
        bool Valid(int32_t raw) const { return raw >= validLow && raw <= validHigh; }
    };
    // The raw scan's output for runs of lines, and the run's first slot.
    struct Scan {
        int width = 0;
        int slots = 0; // scanned per line
        int firstSlot = 0;
        std::vector<int16_t> high16, low16;
        std::vector<uint8_t> high8, low8;
        std::vector<int16_t> highAt, lowAt;

        int32_t High(size_t i) const { return width == 2 ? int32_t(high16[i]) : int32_t(high8[i]); }
        int32_t Low(size_t i) const { return width == 2 ? int32_t(low16[i]) : int32_t(low8[i]); }

        // Runs of runLines lines; slots from firstSlot on.
        void Run(const uint8_t* lines, int64_t count, int stride, int runLines)
        {
            const size_t n = size_t((count + runLines - 1) / runLines) * size_t(slots);
            highAt.resize(n);
            lowAt.resize(n);
            if (width == 2) {
                high16.resize(n);
                low16.resize(n);
                ScanRunExtremes(reinterpret_cast<const int16_t*>(lines) + firstSlot, count, stride, slots, runLines,
                                high16.data(), highAt.data(), low16.data(), lowAt.data());
            } else {
                high8.resize(n);
                low8.resize(n);
                ScanRunExtremes(lines + firstSlot, count, stride, slots, runLines, high8.data(), highAt.data(),
                                low8.data(), lowAt.data());
            }
        }
    };

    int ReadType();
    template <typename T>
    int ValuesOf(int64_t position, int channel, T* values, int* status, int count, int second,
                 bool* written = nullptr);
    // Values of a channel (or of one value of its pairs) decoded in bulk from
    // its raw samples: each raw value converted by the device once, when it is
    // first met, and kept (see DecodeValues).
    struct Decoder {
        SlotOrder order; // the channel, the sample's offset and width
        int second = 0;
        int lineBytes = 0;
        int readType = 0;
        bool usable = false;
        int bias = 0; // added to a raw value to index the tables
        std::unique_ptr<double[]> values;
        std::vector<uint64_t> known, flagged; // per raw value: converted; converted with a status
        std::unordered_map<int32_t, int32_t> statuses;
        int32_t learntLow = 1, learntHigh = 0; // every raw value between them is converted (none while low > high)
        int64_t asked = 0; // values asked for through GetValues
        uint64_t used = 0; // when last asked for

        bool Known(int32_t raw) const { return (known[size_t(raw + bias) / 64] >> (size_t(raw + bias) % 64)) & 1; }
        void Forget(); // every converted value
        void Drop();   // the tables too
    };
    Decoder* DecoderFor(int channel, int second, int count);
    // skipZeros: status is left alone where every status is 0.
    bool DecodeValues(Decoder& d, int64_t first, int64_t end, double* values, int* status, bool skipZeros = false);
    bool DecoderHolds(Decoder& d, const uint8_t* line);
    void LearnRaw(Decoder& d, int32_t raw);
    void KeepRaw(Decoder& d, int32_t raw, double value, int status);
    bool IsCached(int64_t position, int64_t count) const;
    void* LineAt(int64_t position);
    int LoadLine(int64_t position, int64_t wanted);
    int LineForValue(int64_t position, int channel, void*& line, int64_t wanted = 1);
    int ReadLine(void* line, int channel, double& high, double& low);
    int ChannelRecordIndex(int channel);
    int StoredLevels() const { return int(m_blocks.size()); }
    // One channel of a query over a range.
    struct Wanted {
        int channel = 0;
        int record = -1; // its block record
        Extremes found;
        int status = 0;
        int error = 0;
    };
    int PlainExtremes(int channel, int64_t position, int64_t count, Extremes& out, int& status);
    // The extremes of each wanted channel over the range from the blocks of
    // a level and the finer ones, or from the lines below the kept levels.
    void BlockExtremes(int level, int64_t position, int64_t count, const std::vector<Wanted*>& wanted);
    void LineExtremes(int64_t position, int64_t count, const std::vector<Wanted*>& wanted);
    void FewLineExtremes(int64_t position, int64_t count, const std::vector<Wanted*>& wanted);
    void PlainChannel(Wanted& w, int64_t position, int64_t count);
    void FindPositionsInBlocks(Wanted& w, const Extremes& whole, int64_t maxBlock, int64_t minBlock, int64_t lines);
    int ComputeBlocks(int level, int64_t first, int64_t last);
    int BuildStoredBlocks(int64_t first, int64_t last, bool coarser, int64_t ahead);
    struct RawRunKeeper;
    void KeepRawRun(const Scan& scan, int64_t run, int64_t block, CBlockData& data, RawRunKeeper* above,
                    std::vector<uint8_t>& kept);
    bool KeepRawRunTogether(const Scan& scan, int64_t run, int64_t block, CBlockData& data, RawRunKeeper* above,
                            std::vector<uint8_t>& kept);
    int ReadLines(int64_t position, int64_t count, const uint8_t*& lines, bool bulk = false);
    bool ScanRun(Scan& scan, int run, int64_t start, int64_t count, const uint8_t* lines, int record, Extremes& found,
                 int32_t& status);
    void ScanLines(const SlotOrder& order, const uint8_t* lines, int64_t firstLine, int64_t count, Extremes& found,
                   int32_t& status);
    void PrepareSlotOrders();
    void SetColumns(const std::vector<CBlockData::ColumnKind>& kinds);
    void SwitchToValues(int record);
    void LayOutSlot(SlotOrder& order, int channel);
    bool CoverRaws(int record, int32_t low, int32_t high);
    bool LookAtRaw(SlotOrder& order, int32_t raw, bool upward, double value, int status, bool& valid);
    bool WidenRaws(SlotOrder& order, int32_t to, bool upward, bool tentative);
    bool SlotOrdersHold(const uint8_t* line);
    int ConvertRaw(const SlotOrder& order, int32_t raw, double& value);
    static int32_t RawAt(const SlotOrder& order, int second, const uint8_t* line);
    double KeyToValue(const SlotOrder& order, double key);
    int SampleWidth();

    CDevice* m_device = nullptr;
    std::vector<uint8_t> m_buffer;
    int m_capacity = 0;  // lines
    int m_lineBytes = 0;
    int64_t m_cachedFirst = -1;
    int m_cachedCount = 0;
    std::recursive_mutex m_lock;
    bool m_blockBuilt = false;
    int m_levels = 0;                                  // of the cache's layout
    std::vector<std::unique_ptr<CBlockData>> m_blocks; // the levels kept, coarsest first
    std::vector<std::unique_ptr<CBlockData>> m_spareBlocks; // of the last layout, while a new one is made
    int m_blockDivisor = kDefaultBlockDivisor;
    std::vector<SlotOrder> m_slots;    // per block record; empty until blocks are built
    // Lines read at a time for the cache. The last few short reads are kept:
    // the queries of the channels of a device over one range read the same
    // lines, one channel after another.
    struct Piece {
        platform::PageArray<int16_t> data; // filled by the read that has it
        size_t size = 0;                // samples it holds
        const uint8_t* lines = nullptr; // the first line, aligned
        int64_t first = -1;             // lines held; -1 none
        int64_t count = 0;
        uint64_t used = 0;              // when last asked for
    };
    static constexpr int kPieces = 4;     // piece 0 takes the long reads
    static constexpr int64_t kShortPieceBytes = int64_t(1) << 20;
    void ForgetPieces();
    Piece m_pieces[kPieces];
    uint64_t m_pieceClock = 0;
    int64_t m_piecesTotal = -1; // what the pieces were read with
    int m_piecesType = -1;
    int m_piecesLineBytes = 0;
    bool m_keptRead = false; // the last ReadLines was served by a kept piece
    Scan m_rangeScan;        // of LineExtremes
    std::vector<int16_t> m_keptRaw;       // of KeepRawRun: a run's records before they are written
    std::vector<uint32_t> m_keptOffsets;
    std::vector<int16_t> m_validLow16, m_validHigh16; // the channels' valid raw samples, as the scan has them
    bool m_validStale = true;     // the channels' orders changed since they were laid out
    bool m_validTogether = false; // they suit KeepRisingRun16
    std::vector<std::unique_ptr<Decoder>> m_decoders; // per channel and value of a pair asked for
    uint64_t m_decoderClock = 0;
    int64_t m_queryEnd = -1; // where the last extremes query ended
    bool m_walking = false;  // the current one starts there
    int m_blockGeneration = 0;         // counts the times every block was forgotten
    // Large enough that a read costs little besides its bytes (the system
    // call, the stretch of blocks it serves), small enough that the piece the
    // system copies the lines into, and the scan then reads, stays in the
    // processor's second-level cache: longer reads into a larger piece
    // measured slower on the first paint and the reader's passes.
    int64_t m_bulkBytes = int64_t(768) << 10;
};
