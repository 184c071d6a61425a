#pragma once
// CDeviceData: a reader of one device's recorded samples. It keeps a block
// of lines read through the device's Read, hands out single values, runs of
// values and the extremes of a channel over a range. For recordings opened
// for analysis it keeps a block cache of up to three levels with the
// extremes of every block, so that the extremes of a long range cost a few
// block records and two short scans.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CDevice;

// One level of the block cache.
class CBlockData {
public:
    struct ChannelRecord {
        double maximum = 0.0;
        double minimum = 0.0;
        int64_t maxPosition = 0;
        int64_t minPosition = 0;
        int32_t status = 0;
    };
    struct Block {
        int32_t computed = 0;
        std::vector<ChannelRecord> channels; // one per data channel once computed
    };

    CBlockData(int32_t linesPerBlock, int32_t blockCount, int32_t channelCount);
    virtual ~CBlockData() = default;

    int32_t GetLinesPerBlock() const { return m_linesPerBlock; }
    int32_t GetBlockCount() const { return m_blockCount; }
    int32_t GetChannelCount() const { return m_channelCount; }
    Block& GetBlock(int32_t i) { return m_blocks[size_t(i)]; }

private:
    int32_t m_linesPerBlock;
    int32_t m_blockCount;
    int32_t m_channelCount;
    std::vector<Block> m_blocks;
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
    virtual int GetMaxMinValue(int channel, int64_t position, long count, double& maximum, double& minimum,
                               int64_t* maxPosition, int64_t* minPosition, int second);
    virtual int Attach(CDevice* device);
    virtual void Release();

    CDevice* GetDevice() const { return m_device; }
    int GetBlockLevels() const { return m_levels; }
    int GetBlockDivisor() const { return m_blockDivisor; }
    int64_t GetCachedFirst() const { return m_cachedFirst; }
    int GetCachedCount() const { return m_cachedCount; }

protected:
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
    struct Extremes;
    int ReadType();
    bool IsCached(int64_t position, int64_t count) const;
    void* LineAt(int64_t position);
    int LoadLine(int64_t position);
    int LineForValue(int64_t position, int channel, void*& line);
    int ReadLine(void* line, int channel, double& high, double& low);
    int ChannelRecordIndex(int channel);
    int ScanBlockLevel(int level, int channel, int64_t position, int64_t count, Extremes& result, int second);

    CDevice* m_device = nullptr;
    std::vector<uint8_t> m_buffer;
    int m_capacity = 0;  // lines
    int m_lineBytes = 0;
    int64_t m_cachedFirst = -1;
    int m_cachedCount = 0;
    std::recursive_mutex m_lock;
    bool m_blockBuilt = false;
    int m_levels = 0;
    std::vector<std::unique_ptr<CBlockData>> m_blocks;
    int m_blockDivisor = kDefaultBlockDivisor;
};
