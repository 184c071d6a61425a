#pragma once
// DeviceReadBuffers: the read buffers of one device of an acquisition
// window, one ChannelReadBuffer per channel, all over the same window of the
// device's newest samples. Made when a device is opened in a slot; every
// display tick brings the window up to the device's sample count, reading
// only the samples that arrived since.

#include "app/acquisition/ChannelReadBuffer.h"

#include <cstdint>
#include <memory>

class CDevice;
class CDeviceData;

class DeviceReadBuffers {
public:
    DeviceReadBuffers(CDevice* device, CDeviceData* data);
    ~DeviceReadBuffers();
    DeviceReadBuffers(const DeviceReadBuffers&) = delete;
    DeviceReadBuffers& operator=(const DeviceReadBuffers&) = delete;

    // Reads count samples from start (at most the capacity, the newest) into
    // channel (1-based), or into every read channel with channel 0; a channel
    // outside the device reads nothing.
    void Read(int64_t start, int64_t count, int channel = 0);
    // Brings every read channel's window up to sampleCount: only samples
    // after the window's end are read (all of them anew when the count went
    // back, as after a restart). The number of new samples read.
    int64_t ReadNew(int64_t sampleCount);
    // Empties every window (a new run counts its samples from 0).
    void Reset();

    CDevice* GetDevice() const { return m_device; }
    CDeviceData* GetDeviceData() const { return m_data; }
    int GetChannelCount() const { return m_count; }
    // Channel ch (1-based); null outside the device.
    const ChannelReadBuffer* Channel(int ch) const;
    // The window all read channels share.
    int64_t First() const { return m_first; }
    int64_t End() const { return m_end; }

private:
    CDevice* m_device;
    CDeviceData* m_data;
    int m_count = 0;
    std::unique_ptr<ChannelReadBuffer[]> m_channels;
    int64_t m_first = 0;
    int64_t m_end = 0;
};
