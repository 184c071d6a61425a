#pragma once
// A device that records into its temporary record file the way a device
// library does: its worker's command 5 writes the header, then lines from a
// scripted source through WriteRecordData, running the trigger checks and
// the pre-trigger ring for every line, and its Read takes lines back from
// the record file through CalcRingReadCount. It opens up the protected
// recording and trigger operations for tests.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/Amp.h"
#include "framework/Device.h"
#include "framework/RingRecBuff.h"

class FakeRecordDevice : public CDevice {
public:
    // The sample of channel ch (1-based) in line `line` of the source.
    using Source = std::function<int16_t(int ch, int64_t line)>;

    FakeRecordDevice() = default;
    ~FakeRecordDevice() override;

    void Destroy() override { delete this; }
    uint32_t IsDeviceRecordable() override { return recordable; }
    int IsTriggerDevice() override { return triggerDevice; }
    int Read(int64_t pos, int count, int16_t* out, int mode) override;
    int ReadPhysical(const int16_t*, float*, int) override { return 0; }
    int ReadPhysical(int64_t, int, float*, int) override { return 0; }
    int Save(CFileEx&, int64_t, int64_t, int32_t) override { return 0; }
    CAmp* CreateAmp(int type, int ch) override;
    using CDevice::CreateAmp;
    int WriteRecordData(uint8_t* lines, int count) override;

    uint32_t recordable = 1;
    int triggerDevice = 1;
    // CreateAmp refuses this amplifier type (a channel a library cannot make).
    int refusedAmpType = -100;

    // Puts `count` enabled channels of type 1 into slots 1..count with the
    // given data type (0-4) and data format, and sizes a line for them.
    void SetUpChannels(int count, int dataType = 1, int dataFormat = 0);
    void EnableChannel(int ch, int on);
    // Puts amp (owned from now on, enabled) into slot ch in place of what was there.
    void ReplaceAmp(int ch, CAmp* amp);

    // What command 5 records: `lines` lines from `source`, `chunk` lines per
    // write when no trigger is set up (one line at a time otherwise).
    void SetSource(int64_t lines, int chunk, Source source);
    // Waits until command 5 has ended; its result: 0 all written or stopped,
    // 1 the record limit was reached, -1 a failure.
    bool WaitRecordingDone(int timeoutMs);
    int RecordingResult() const { return m_recordResult.load(); }
    int64_t WriteCalls() const { return m_writeCalls.load(); }
    void ResetWriteCalls() { m_writeCalls = 0; }

    // Lines of the source as they lie in the record file (enabled channels
    // in order, little-endian 16-bit).
    std::vector<uint8_t> MakeLines(int64_t first, int count) const;

    DEVICE_COMMON& Common() { return *m_common; }
    void SetOpenModeForTest(int mode) { m_openMode = mode; }
    void SetLineLimit(int64_t limit) { m_lineLimit = limit; }
    int64_t LineLimit() const { return m_lineLimit; }
    int64_t RingPosition()
    {
        platform::Lock lock(m_sampleLock);
        return m_ringPosition;
    }
    int64_t RecStartPos() const { return m_recStartPos; }
    const std::string& TmpRecFileName() const { return m_tmpRecFileName; }
    void SetTmpRecFileName(const std::string& name) { m_tmpRecFileName = name; }
    // Replaces the write handle (the old one is closed), e.g. with a full disk.
    void ReplaceWriteFile(platform::FileHandle file);
    platform::FileHandle WriteFileHandle() const { return m_recWriteFile; }
    platform::FileHandle ReadFileHandle() const { return m_recReadFile; }
    CRingRecBuff* PreTriggerRing() { return m_priTrigRing.get(); }
    int TriggerState() const { return m_triggerState.load(); }
    int TriggerFlags() const { return m_triggerFlags.load(); }

    using CDevice::AdjustRecTime;
    using CDevice::CalcRingReadCount;
    using CDevice::CheckAlarmCondition;
    using CDevice::CheckStopTriggerCount;
    using CDevice::CheckStopTriggerSampleCount;
    using CDevice::CheckTrigger;
    using CDevice::CheckTriggerStatus;
    using CDevice::CheckTriggerVal;
    using CDevice::CreatePriTriggerRingBuf;
    using CDevice::GetDataRecType;
    using CDevice::GetManualTriggerFlag;
    using CDevice::GetWaitStatus;
    using CDevice::InitCheckTrigger;
    using CDevice::LoadData;
    using CDevice::SetDataRecType;
    using CDevice::SetLastError;
    using CDevice::SetManualTriggerFlag;
    using CDevice::SetRecState;
    using CDevice::SetWaitStatus;
    using CDevice::TruncateRecFile;
    using CDevice::WaitStartTrigCancel;
    using CDevice::WritePriTrigger;
    using CDevice::AmpCallBackProc;

protected:
    int OnCommandEvent(int code, const char* text, int length) override;

private:
    void RecordProc();
    int RecordPlain(int64_t lines, int chunk);
    int RecordWithTriggers(int64_t lines);

    std::mutex m_readLock; // one reader at a time on the read handle's position
    std::mutex m_sourceLock;
    int64_t m_sourceLines = 0;
    int m_sourceChunk = 1;
    Source m_source;
    std::atomic<bool> m_recordDone{false};
    std::atomic<int> m_recordResult{0};
    std::atomic<int64_t> m_writeCalls{0};
    std::mutex m_doneLock;
    std::condition_variable m_doneCv;
};
