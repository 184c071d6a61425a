#pragma once
// CMeasureFile: writes and reads a whole common measurement file (.smf). The
// framework writes the shared sections itself; each device writes and reads
// its own sections through its Save and analyse Open. It also lists and
// gathers the temporary record files that devices leave behind when a
// recording was not saved.
//
// A save never replaces the target before the new file is complete: it is
// written to a temporary file in the target's folder and renamed into place.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/AmpInf.h"
#include "framework/DeviceCommon.h"
#include "framework/FileEx.h"
#include "framework/MeasureFileSections.h"

class CDevice;
namespace platform { class MessageTarget; }

class CDlgProgress;

class CMeasureFile {
public:
    // Creates a device object for a device code; the generic device when no
    // library knows the code. The plug-in loader installs its own.
    using DeviceFactory = CDevice* (*)(int32_t deviceCode);
    static void SetDeviceFactory(DeviceFactory factory);
    static DeviceFactory GetDeviceFactory();

    // Size of the common record in files older than 2.0.
    static constexpr size_t kOldCommonSize = 2352;

    CMeasureFile();
    ~CMeasureFile();
    CMeasureFile(const CMeasureFile&) = delete;
    CMeasureFile& operator=(const CMeasureFile&) = delete;

    // Reads the data code, the head, the configuration header and the
    // directory; 0 (with GetErrorText) when any is missing or unsound.
    int Open(const char* path);
    // Opens the file and a device object for each recorded device.
    int Open(const char* path, CDevice** devices, int maxDevices, int64_t start, int64_t end,
             platform::MessageTarget* wnd, uint32_t msg);
    int Open(const char* path, CDevice** devices, int maxDevices, platform::MessageTarget* wnd, uint32_t msg);
    // Closes the second file of a device whose sections lie elsewhere.
    void Close();

    int GetDeviceNum() const { return m_head.GetDeviceNum(); }
    int32_t GetDeviceType(int i) const { return m_head.GetDeviceType(i); }
    const CDataHead& GetHead() const { return m_head; }
    void GetDataCode(int32_t& first, int32_t& second) const { m_code.GetDataCode(first, second); }
    int64_t GetInfAddr(int i) const { return m_inf.GetInfAddr(i); }
    int GetConfig(CDataPubMeas& meas, CDataPubTrig& trig, CDataPubAlrm& alrm);

    // The file holding device i's sections, positioned at its first section.
    CFileEx* GetDeviceCommonFile(int i);
    // Device i's common record, converted from older layouts; null on failure.
    DEVICE_COMMON* GetDeviceCommonInf(int i, DEVICE_COMMON& out);
    static bool ReadDevCommonInf(CFileEx& file, DEVICE_COMMON& out);
    // The main file positioned at the head of device i's "//DATA-" section.
    CFileEx* GetDataFile(int i);
    // Channel record ch (0-based) of device i; null on failure.
    AMP_INF* GetAmpInf(int i, int ch, AMP_INF& out);

    // The recording save: through a temporary file in the target's folder.
    int Save(const char* path, CDataPubMeas& meas, CDataPubTrig& trig, CDataPubAlrm& alrm, int n,
             CDevice* const* devices, const _DEVICE_REC_RANGE* ranges, int useTemp);
    int Save(const char* path, CDataPubMeas& meas, CDataPubTrig& trig, CDataPubAlrm& alrm, int n,
             CDevice* const* devices, int64_t start, int64_t end, int useTemp);
    // Gathers the left-over temporary record files into one file; 0 when
    // there are none.
    int Save(const char* path, const CDataPubMeas* meas, const CDataPubTrig* trig, const CDataPubAlrm* alrm);
    // Writes the file at path itself (no temporary file).
    int Save2(const char* path, CDataPubMeas& meas, CDataPubTrig& trig, CDataPubAlrm& alrm, int n,
              CDevice* const* devices, const _DEVICE_REC_RANGE* ranges);

    // Lists the plain files "$Korundex_Device_*.tmp" of the work folder whose
    // head is a device common record (full paths in name order, with their
    // device codes); returns the number appended. The settings files beside
    // them (CRecordSettings) are not record files and are not listed.
    int CheckDeviceTempFile(std::vector<std::string>* names, std::vector<int32_t>* codes);
    // Deletes every file CheckDeviceTempFile lists with its settings file,
    // and the settings files whose record file has gone; 0 (with why each
    // one that stays could not be deleted in error) when any stays, else 1.
    int DeleteDeviceTempFile(std::string* error = nullptr);
    // Removes the record files of the work folder that are empty (a start
    // that ended before it wrote the record's header): they hold nothing to
    // rescue and would stay forever. The number removed.
    static int RemoveEmptyDeviceTempFiles();

    std::string GetFileName() const { return m_file.GetFileName(); }
    static int32_t SetMergeError(int a, int b) { return int32_t((uint32_t(a) << 16) | (uint32_t(b) & 0xFFFF)); }
    // Progress of the devices' Save and Open; 1 (go on).
    static int ProgressCallBackFunc(int index, int percent, void* self);

    // Why the last Open or Save failed, for the caller's message; the name
    // of a kept temporary file after a failed move.
    const std::string& GetErrorText() const { return m_error; }
    const std::string& GetKeptTempFile() const { return m_keptTemp; }

private:
    int Fail(const std::string& text);
    bool ReadOldCommonInf(CFileEx& file, int64_t start, DEVICE_COMMON& out);
    std::string MakeTempName(const std::string& folder) const;

    CDataCode m_code;
    CDataHead m_head;
    CDataConfig m_config;
    CDataInf m_inf;
    CFileEx m_file;
    std::unique_ptr<CFileEx> m_pathFile; // sections of a device lying in another file
    // Where the last channel record found lies: devices ask for their
    // channels in order, and a walk from the first record for each would
    // read a device of hundreds of channels hundreds of times over.
    struct AmpWalk {
        int device = -1;
        std::string file;
        int64_t first = -1; // the device's first channel record
        int channel = -1;
        int64_t position = -1;
    };
    AmpWalk m_ampWalk;
    int m_temporary = 0;
    // The progress window of the running save or open: shown only where
    // windows run (the user-interface thread).
    void ShowProgress(uint32_t title, uint32_t text);
    std::unique_ptr<CDlgProgress> m_progress;
    int m_progressDevices = 0;
    std::string m_error;
    std::string m_keptTemp;
};
