// CDevice: starting and stopping recording and monitoring, the layout of a
// line of samples, the time adjustment and the data readers. The record
// file is in DeviceRecordFile.cpp, triggers in DeviceTrigger.cpp, alarms in
// DeviceAlarm.cpp.

#include <new>

#include "framework/DevConnect.h"
#include "framework/Device.h"
#include "framework/DeviceData.h"
#include "framework/dialogs/DevSetDlg.h"

// The analyse open's reading of the measurement file is in DeviceAnalyzeOpen.cpp.

// ---- line layout ----

namespace {

// Where one channel's sample lies in a line; null when it has no place.
const uint8_t* SampleIn(CDevice& device, const void* line, int ch, int second)
{
    const int offset = line ? device.GetSampleOffset(ch, second) : -1;
    return offset < 0 ? nullptr : static_cast<const uint8_t*>(line) + offset;
}

} // namespace

// A data type that no line layout knows has no offset: its width would not
// match the line's.
int CDevice::GetSampleOffset(int ch, int second)
{
    const int32_t type = GetDeviceCommonInf()->GetDataType();
    if (type < 0 || type > 4)
        return -1;
    const int index = GetChDataIndex(ch, second);
    return index < 0 ? -1 : SizeOfData() * index;
}

int CDevice::GetDataType(int ch) { return IsAmpExist(ch) ? 0 : -1; }

int CDevice::GetValue(void* line, int ch, double& value, int second)
{
    if (!GetAmpEnable(ch))
        return -6;
    const uint8_t* sample = SampleIn(*this, line, ch, second);
    if (!sample)
        return -1;
    int status = 0;
    value = Calc(ch, static_cast<const void*>(sample), &status);
    return status;
}

int CDevice::GetValue(void* line, int ch, uint16_t& raw, int second)
{
    if (!GetAmpEnable(ch))
        return -6;
    const uint8_t* sample = SampleIn(*this, line, ch, second);
    if (!sample)
        return -1;
    // A one-byte sample has no second byte to copy.
    raw = SizeOfData() == 1 ? uint16_t(sample[0]) : platform::GetU16LE(sample);
    return 0;
}

int CDevice::CalcLineBytes()
{
    const int bytes = CountEnableAmp() * GetDataSize();
    return GetDataFormat() == 1 ? bytes * 2 : bytes;
}

int CDevice::SetRecordMode(int mode)
{
    if (mode < 0 || mode > 2)
        return 0;
    m_recordMode = mode;
    return 1;
}

int CDevice::GetRecordMode() { return m_recordMode; }

int CDevice::SetAutoCopyDir(const char* dir)
{
    if (!dir)
        return 0;
    m_autoCopyDir = dir;
    return 1;
}

void CDevice::SetTimeAdjustOffset(int32_t offset)
{
    SetTimeRevisionValue(offset);
    for (int i = 0; i < 2; ++i)
        if (m_devSetDlg[i] && m_devSetDlg[i]->IsWindow())
            m_devSetDlg[i]->UpdateDlgData(0);
}

// ---- starting and stopping ----

int CDevice::MeasureStart(const char* fileName, int64_t limit)
{
    if (m_openMode != 1 || GetRecState() != 0)
        return 0;
    ApplySetting();
    SetLastError(0);
    ChgSamplingRateforPCRec(m_pcSamplingRate);
    if (m_ringRecord && limit <= 0)
        return 0;
    if (!fileName && m_recordMode == 2)
        return 0;
    m_fileName = fileName ? fileName : "";
    m_lineLimit = limit;
    TruncateRecFile();
    SetTriggerAddr(-1);
    ClearDeviceDataBuffer(0);
    SetDevStateEx(0);
    SetTriggerCount(-1);
    if (m_connect)
        m_connect->RecvCancelReset();
    if (m_recordMode != 1) {
        SetDataRecType(0);
        SetChDataIndex();
        // The run's reception tells its trigger's state anew; until then it
        // waits for nothing (not for the trigger an earlier run waited for).
        m_triggerState = 0;
        SetWaitStatus(1);
    }
    const int result = SetCommand(5, nullptr, 0, -1);
    if (result < 0) {
        m_lineLimit = 0;
        SetRecState(0);
        SetWaitStatus(0);
    }
    return result;
}

int CDevice::MeasureStop()
{
    if (m_openMode != 1)
        return 0;
    SetWaitStatus(0);
    const int recState = GetRecState();
    SetLastError(0);
    const int result = SetCommand(6, nullptr, 0, -1);
    if (result && recState == 1 && m_connect)
        m_connect->RecvCancel();
    return result;
}

int CDevice::MonitorStart(const char* fileName, int size)
{
    if (m_openMode != 1)
        return 0;
    m_fileName = fileName ? fileName : ".\\";
    ApplySetting();
    m_monitorBufSize = size;
    SetSampleCount(0);
    m_ringRecord = 0;
    SetWaitStatus(0);
    SetLastError(0);
    SetChDataIndex();
    SetMonitorFlag(1);
    m_triggerInf.Clear();
    ClearDeviceDataBuffer(0);
    DEVICE_TIME now;
    SetCurrentTime(now);
    m_common->SetRecStartTime(now);
    const int result = SetCommand(14, nullptr, 0, m_monitorTimeout);
    if (!result)
        SetMonitorFlag(0);
    return result;
}

int CDevice::MonitorStop()
{
    const int result = SetCommand(13, nullptr, 0, -1);
    SetMonitorFlag(0);
    return result;
}

int CDevice::UpdateData()
{
    if (m_openMode != 1 || !GetMonitorFlag())
        return 0;
    ClearDeviceDataBuffer(0);
    SetWaitStatus(0);
    SetLastError(0);
    return SetCommand(7, nullptr, 0, -1);
}

int CDevice::SendTrigger()
{
    if (m_openMode != 1)
        return 0;
    if (m_recordMode == 2) {
        SetManualTriggerFlag(1);
        return 1;
    }
    if (m_recordMode == 1) {
        SetLastError(0);
        return SetCommand(8, nullptr, 0, -1);
    }
    return 0;
}

// ---- data readers ----

CDeviceData* CDevice::CreateDeviceData()
{
    CDeviceData* data = new (std::nothrow) CDeviceData();
    if (!data)
        return nullptr;
    data->Attach(this);
    m_deviceData.push_back(data);
    return data;
}

void CDevice::DeleteDeviceData(CDeviceData* data)
{
    for (size_t i = m_deviceData.size(); i-- > 0;) {
        if (m_deviceData[i] == data) {
            m_deviceData.erase(m_deviceData.begin() + std::ptrdiff_t(i));
            data->Release();
            delete data;
            return;
        }
    }
}

void CDevice::ClearDeviceDataBuffer(int flag)
{
    for (CDeviceData* data : m_deviceData)
        data->ClearBuffer(flag);
}

void CDevice::DeleteAllDeviceData()
{
    while (!m_deviceData.empty()) {
        delete m_deviceData.back();
        m_deviceData.pop_back();
    }
}
