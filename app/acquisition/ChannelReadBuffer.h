#pragma once
// ChannelReadBuffer: the newest samples of one channel of a device, as the
// acquisition window's sheets draw them: at most kCapacity samples with their
// status words, as doubles (data type 0) or raw 16-bit words (types 1-4), and
// a second value per sample for devices of the pair format (1). The samples
// sit in a ring so that a tick appends only what arrived since the last one;
// sample i of the window (0 the oldest) is the same value a fresh read of the
// whole window would give.

#include <cstdint>
#include <memory>

class CDevice;
class CDeviceData;

class ChannelReadBuffer {
public:
    static constexpr int kCapacity = 16384;
    // Status word of a sample the device could not give.
    static constexpr int32_t kNoDataStatus = -5;

    ChannelReadBuffer() = default;
    ChannelReadBuffer(const ChannelReadBuffer&) = delete;
    ChannelReadBuffer& operator=(const ChannelReadBuffer&) = delete;
    ~ChannelReadBuffer() { Free(); }

    // Stores the three, asks the channel's data type and allocates the
    // buffers of that type (the second value buffer only for pairFormat).
    void Init(int channel, CDevice* device, CDeviceData* data, bool pairFormat);
    void Free();
    // Empties the window, keeping the buffers.
    void Clear();

    // Replaces the window by count samples from start (count is capped at
    // kCapacity, the newest kept). The first read's result: the samples
    // read or the reader's negative error; 0 when nothing is read.
    int Read(int64_t start, int count);
    // Appends count samples from start, which must be the window's end
    // (start == End()); the oldest drop out past kCapacity.
    int Append(int64_t start, int count);

    int GetChannel() const { return m_channel; }
    // -1: a channel that is not read.
    int GetDataType() const { return m_dataType; }
    bool HasSecondValue() const { return m_second != nullptr || m_raw2 != nullptr; }

    // The window: samples [First(), End()).
    int64_t First() const { return m_first; }
    int64_t End() const { return m_first + m_count; }
    int Count() const { return m_count; }
    // Sample i of the window, 0 the oldest; kind 1 the second value of a pair.
    double Value(int i, int kind = 0) const;
    uint16_t Raw(int i, int kind = 0) const;
    int32_t Status(int i) const;

private:
    int Fill(int64_t start, int at, int count);
    int Slot(int i) const { return (m_head + i) % kCapacity; }

    CDevice* m_device = nullptr;
    CDeviceData* m_data = nullptr;
    int m_channel = 0;
    int m_dataType = -1;
    std::unique_ptr<int32_t[]> m_status;
    std::unique_ptr<double[]> m_value;
    std::unique_ptr<double[]> m_second;
    std::unique_ptr<uint16_t[]> m_raw;
    std::unique_ptr<uint16_t[]> m_raw2;
    int64_t m_first = 0;
    int m_count = 0;
    int m_head = 0; // ring slot of sample First()
};
