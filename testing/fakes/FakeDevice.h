#pragma once
// A device for tests of the device core: it records the commands its worker
// runs, can hold a command until the test lets it go, and opens up the
// protected operations the device libraries use.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "framework/Amp.h"
#include "framework/Device.h"

class FakeDevice : public CDevice {
public:
    struct RunCommand {
        int code = 0;
        std::string text;
        int length = 0;
        bool terminated = false; // the text reached the worker NUL-terminated
    };

    FakeDevice() = default;
    ~FakeDevice() override;

    void Destroy() override { delete this; }
    uint32_t IsDeviceRecordable() override { return 0; }
    int Read(int64_t, int, int16_t*, int) override { return 0; }
    int ReadPhysical(const int16_t*, float*, int) override { return 0; }
    int ReadPhysical(int64_t, int, float*, int) override { return 0; }
    int Save(CFileEx&, int64_t, int64_t, int32_t) override { return 0; }
    CAmp* CreateAmp(int type, int ch) override;
    using CDevice::CreateAmp;

    bool failDataFile = false;
    int OpenDataFile(const char* path) override { return failDataFile ? 0 : CDevice::OpenDataFile(path); }

    // Puts a channel of the given amplifier type into slot ch (1-based),
    // growing the channel table when needed.
    CAmp* AddChannel(int ch, int type);
    void SetMaxChannels(int n) { m_maxAmpNum = n; }
    DEVICE_COMMON& Common() { return *m_common; }
    void SetOpenModeForTest(int mode) { m_openMode = mode; }
    void SetInitedForTest(int inited) { m_inited = inited; }
    void SetSettingTarget(int target) { m_settingTarget = target; }
    int GetCmdWaitTimeout() const { return m_cmdWaitTimeout; }
    void SetCmdWaitTimeout(int ms) { m_cmdWaitTimeout = ms; }
    const std::string& ErrorLogPath() const { return m_errorLogPath; }
    const std::string& TmpRecFileName() const { return m_tmpRecFileName; }
    int WorkBufferSize(int i) const { return m_work[i].size; }
    void SetLineBytes(int n) { m_lineBytes = n; }
    void SetBlockBufSize(int n) { m_blockBufSize = n; }
    bool WorkerRunning() const { return m_worker.IsRunning(); }

    int CheckAlarm(int ch, int32_t raw) { return CheckAlarmCondition(ch, raw); }

    using CDevice::BusyCancel;
    using CDevice::BusyWait;
    using CDevice::CheckMeasureStopCommand;
    using CDevice::CommandBusyWait;
    using CDevice::ExpandWorkBuffer;
    using CDevice::GetCancelFlg;
    using CDevice::GetCommand;
    using CDevice::GetCommandState;
    using CDevice::GetDataRecType;
    using CDevice::GetRecState;
    using CDevice::GetWaitStatus;
    using CDevice::InitWorkBuffer;
    using CDevice::SendInitPhaseMsg;
    using CDevice::SendMessageToApp;
    using CDevice::SendProgressMsg;
    using CDevice::SetChDataIndex;
    using CDevice::SetCommand;
    using CDevice::SetCommandState;
    using CDevice::SetDataRecType;
    using CDevice::SetLastError;
    using CDevice::SetRecState;

    // While held, a command stays inside OnCommandEvent (command state 1)
    // until Release, or until the device's cancel flag is set when
    // honourCancel is true.
    void Hold(bool honourCancel = true);
    void Release();
    // Waits until the worker has entered a held command.
    bool WaitUntilHeld(int timeoutMs);
    // Commands run so far, in order.
    std::vector<RunCommand> Commands();
    size_t CommandCount();
    bool WaitForCommands(size_t count, int timeoutMs);
    int MaxConcurrent() const { return m_maxConcurrent.load(); }
    // The channel event (set for settings commands).
    bool AmpEventSet() const { return m_ampEvent && m_ampEvent->IsSet(); }
    // When set, closing's cancel of the exchange in progress lets a held
    // command go, as a transport's cancelled wait would.
    std::atomic<bool> releaseOnCancelExchange{false};
    int CancelExchangeCount() const { return m_cancelExchanges.load(); }

protected:
    int OnCommandEvent(int code, const char* text, int length) override;
    void CancelExchange() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<RunCommand> m_commands;
    bool m_hold = false;
    bool m_honourCancel = true;
    bool m_inHeld = false;
    std::atomic<int> m_running{0};
    std::atomic<int> m_maxConcurrent{0};
    std::atomic<int> m_cancelExchanges{0};
};
