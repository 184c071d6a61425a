#pragma once
// CDevTW2200: the device object of the instrument library. It talks to one
// instrument through a driver over serial, TCP or USB, keeps the
// instrument's settings in DEVICE_COMMON and its extension record, and
// records into its own record file. Opened from a measurement file it reads
// the recording back through a driver that talks to no hardware.

#include <cstdint>
#include <memory>
#include <string>

#include "TW8400/DataList.h"
#include "TW8400/DeviceExtTW2200.h"
#include "TW8400/InstrumentModel.h"
#include "framework/Device.h"

class CAmp;
class CDriverTW2200;
class CFileEx;
class CFileTW2200;

class CDevTW2200 : public CDevice {
public:
    static constexpr int32_t kDeviceCode = 401;
    static constexpr int kMaxChannels = 300;
    static constexpr int kDefaultTcpPort = 6100;

    // Makes the device's channel objects; the default makes the
    // instrument's channel on the device's driver.
    using ChannelFactory = CAmp* (*)(int type, int ch, CDevTW2200* device);
    static void SetChannelFactory(ChannelFactory factory);

    explicit CDevTW2200(const CInstrumentModel& model = CInstrumentModel::TW8400());
    ~CDevTW2200() override;

    void Destroy() override;
    uint32_t IsDeviceRecordable() override { return 3; }
    int Open(tConnectInf inf, int index, platform::MessageTarget* owner, uint32_t msg) override;
    int Open(CMeasureFile& file, int index, platform::MessageTarget* owner, uint32_t msg, uint32_t rate,
             int64_t start, int64_t end) override;
    using CDevice::Open;
    int Close() override;
    int Connect() override;
    using CDevice::Connect;
    int Disconnect() override;
    int OpenDataFile(const char* path) override;
    void CloseDataFile() override;
    int ReopenDataFile(const char*, int64_t) override { return 1; }

    std::string GetDevAddrStr() override;
    int SetRecordMode(int mode) override;
    int IsTriggerDevice() override { return 1; }
    int GetDeviceDataType() override { return 1; }
    int SendTrigger() override { return 0; }
    int UpdateData() override;
    int GetDevSetupInfSize() override { return 1024; }
    int GetDevSetupInf(void* setup) override;
    int64_t GetSampleCount() override;
    uint32_t GetMaxSamplingRate() override;
    uint32_t GetMinSamplingRate() override { return 300000000u; }
    int SetSamplingRate(uint32_t rate) override;
    uint32_t GetGeneralSampleRate() override { return m_generalSampleTime; }

    int Read(int64_t pos, int count, int16_t* out, int mode) override;
    int ReadPhysical(const int16_t* raw, float* out, int mode) override;
    int ReadPhysical(int64_t pos, int count, float* out, int mode) override;
    using CDevice::Calc;
    double Calc(int ch, int32_t raw, int* status) override;
    int Save(CFileEx& file, int64_t start, int64_t end, int32_t index) override;

    void GetDeviceSamplingTime(MONITOR_SAMPLING& sampling) override;
    void ClearRecordStatus() override;

    virtual int Init() { return 1; }

    // Record mode and status.
    int IsStatusMeasure();
    int IsStatusEditable();
    // Settings of the extension record.
    int32_t GetMemoryFileSize() const { return m_ext.I32(DEVICE_EXT_TW2200::kMemoryFileSize); }
    void SetMemoryFileSize(int32_t v);
    void SetMemoryFileSizeByByte() { SetMemoryFileSize(5); }
    // Interval in use in ms.
    int32_t GetUseScanInterval(bool multi);
    void SetScanInterval_TW8(int32_t v);
    // The shortest scan interval of an A/D time code, in seconds.
    double GetScanIntervalMin(int32_t code) const;
    int32_t IsInternalFile() const { return m_ext.I32(DEVICE_EXT_TW2200::kInternalFile); }
    void SetDeviceComment(const char* text);
    uint32_t GetDeviceScanTime() const { return m_deviceScanTime; }
    // Samples a channel fits in a memory file of size (in KB, above 4).
    static int64_t CalcMaxLengthPerCH(int64_t size, int64_t channels);
    // Trims and upper-cases a body recording file name into out: 1 changed,
    // 0 unchanged, 254 a character the instrument refuses, 255 a bad length
    // (out then holds the stored name). The TW8 form lets double-byte
    // characters pass.
    int CheckRDFileName(const std::string& name, std::string& out) const;
    int CheckRDFileNameTW8(const std::string& name, std::string& out) const;
    std::string GetBodyFileName() const;

    // The record files of the device, filled by the reception (writer) and
    // read by Read and the views (reader).
    CFileTW2200* GetWriterFile() const { return m_writer.get(); }
    CFileTW2200* GetReaderFile() const { return m_reader.get(); }
    CDriverTW2200* GetDriver() const { return m_driver.get(); }
    const std::string& GetTempFile() const { return m_tmpRecFileName; }
    DEVICE_EXT_TW2200& GetExt() { return m_ext; }
    const CInstrumentModel& GetModel() const { return m_model; }

    // count samples on an even time grid from a record file of unevenly
    // spaced samples; start below 0 reads the latest ones. The samples copied.
    int ReadFileSamples(CFileTW2200* file, int64_t start, int count, int16_t* buffer, uint32_t interval);

    static void InitDeviceCommon(const char* comment, DEVICE_COMMON* common);
    static void InitDeviceExt(DEVICE_EXT_TW2200* ext);
    // TCP_PORT of section TW8400; 6100 when unset or outside 1..65535.
    static int GetTcpPortNo();
    // 1 when destination was written from the instrument file source.
    static int ConvToSmfFile(const char* source, const char* destination);

protected:
    CAmp* CreateAmp(int type, int ch) override;
    void SetChDataIndex() override;

private:
    void InitData(const char* comment);
    bool OpenAnalyzeReader(CMeasureFile& file, int index);
    int SaveSection(CFileEx& out, CFileTW2200& source, DEVICE_COMMON& work, int64_t start, int64_t end,
                    int32_t index);
    void CloseRecordFiles();
    int CheckFileName(const std::string& name, std::string& out, bool doubleByte) const;

    const CInstrumentModel& m_model;
    tConnectInf m_connectInf;
    int m_kind = -1;           // 0 LAN, 1 serial, 2 USB
    uint32_t m_addressNo = 0;  // IPv4 address, COM port or USB device number
    std::string m_address;
    std::unique_ptr<CDriverTW2200> m_driver;
    DEVICE_EXT_TW2200 m_ext;
    std::unique_ptr<CFileTW2200> m_writer;
    std::unique_ptr<CFileTW2200> m_reader;
    std::unique_ptr<CFileEx> m_analyzeFile; // the measurement file an analysed device reads
    int64_t m_analyzeSection = -1;          // its data section's records base
    CDataList m_list;
    uint32_t m_generalSampleTime = 0;
    uint32_t m_deviceScanTime = 0;
};
