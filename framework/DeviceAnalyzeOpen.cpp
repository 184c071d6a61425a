// CDevice: the part of the analyse open that reads the measurement file: the
// device's data section and common record, and the file its samples are
// read from afterwards.

#include "framework/Device.h"
#include "framework/FileEx.h"
#include "framework/MeasureFile.h"
#include "platform/core/Paths.h"

int CDevice::OpenAnalyzeData(CMeasureFile& file, int index)
{
    m_fileName = file.GetFileName();
    CFileEx* data = file.GetDataFile(index);
    // The section head (12-byte tag, 64-bit length) stands before the first sample.
    const int64_t dataStart = data ? data->Seek(20, 1) : -1;
    if (!data || dataStart < 0) {
        PutErrorLog("CDevice::Open(): Error End (Analyze Mode)\n");
        Close();
        SetLastError(3);
        return 0;
    }
    // The samples may lie in another file than the measurement file itself.
    const std::string dataPath = data->GetFileName();
    DEVICE_COMMON common;
    if (!file.GetDeviceCommonInf(index, common)) {
        PutErrorLog("CDevice::Open(): Error End (Analyze Mode)\n");
        Close();
        return 0;
    }
    *m_common = common;
    m_index = common.GetIndex();
    m_lineBytes = RecordLineBytes();
    if (!InitWorkBuffer(0)) {
        Close();
        return 0;
    }
    std::string path;
    if (IsAnalyzeTmpFileUse()) {
        if (!m_tmpRecFileName.empty())
            platform::RemoveFile(m_tmpRecFileName);
        m_tmpRecFileName = GetTmpRecFIleName(index);
        path = m_tmpRecFileName;
        m_recStartPos = 0;
    } else {
        m_tmpRecFileName.clear();
        path = dataPath;
        m_recStartPos = dataStart;
    }
    CloseDataFile();
    if (!OpenDataFile(path.c_str())) {
        PutErrorLog("CDevice::Open(): Error End (Analyze Mode)\n");
        Close();
        SetLastError(16);
        SendMessageToApp(uint32_t(-4), 16);
        return 0;
    }
    m_open = 1;
    SetDeviceStatus(0);
    return 1;
}
