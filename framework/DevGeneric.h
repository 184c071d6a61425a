#pragma once
// CDevGeneric: the framework's own device for recorded data whose device
// type no loaded device library knows, and for imported text files. It is
// opened from a measurement file in analyse mode only, hands out its samples
// through the usual read operations and writes itself back into a
// measurement file. It carries the device code of the file it came from.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Device.h"

class CDevSetGenericDlg;

class CDevGeneric : public CDevice {
public:
    // The device code of devices built by the text-file import.
    static constexpr int32_t kImportDeviceCode = 2000;
    // Channel numbers end at 999 (the channel record's tag has room for three digits).
    static constexpr int kMaxChannels = 999;

    CDevGeneric();
    ~CDevGeneric() override;

    // For the plug-in loader's fallback (SetGenericDeviceFactory).
    static CDevice* Create();

    void Destroy() override;
    uint32_t IsDeviceRecordable() override { return 0; }
    using CDevice::Open;
    int Open(CMeasureFile& file, int index, platform::MessageTarget* owner, uint32_t msg, uint32_t rate,
             int64_t start, int64_t count) override;
    int Read(int64_t start, int count, int16_t* out, int mode) override;
    // Its Calc is the base device's own.
    void CalcRaws(int ch, int32_t first, int count, double* values, int* statuses) override
    {
        CalcRawsByAmp(ch, first, count, values, statuses);
    }
    int ReadPhysical(const int16_t* line, float* out, int mode) override;
    int ReadPhysical(int64_t start, int count, float* out, int mode) override;
    int Save(CFileEx& file, int64_t start, int64_t count, int32_t index) override;
    // -1: the device's own settings window (made on first use); a channel
    // number: that channel's window; anything else as every device does.
    int ShowSetting(int target, platform::MessageTarget* parent) override;
    // After a save onto its own file the device reads the new, little-endian data.
    int ReopenDataFile(const char* path, int64_t position) override;

    // One sample from file byte order into little-endian host order at out.
    virtual void CopySample(const uint8_t* raw, uint8_t* out);
    // One sample as a 16-bit value.
    virtual uint16_t GetSampleWord(const uint8_t* raw);

    // Whether the samples as loaded are little-endian (the flag of the
    // common record they came with); big-endian samples are swapped when
    // read and when saved, so saved files are always little-endian.
    int IsSourceLittleEndian() const { return m_sourceLittleEndian; }

protected:
    CAmp* CreateAmp(int type, int ch) override;
    int SaveData(CFileEx* file, int64_t start, int64_t count) override;
    int64_t LoadData(CFileEx* file, int64_t start, int64_t count) override;

private:
    int OpenChannels(CMeasureFile& file, int index);
    int64_t DataBytesOf(CFileEx& data, const uint8_t* head);
    int64_t WriteData(CFileEx* file, int64_t start, int64_t count);
    int64_t ChunkLines() const;
    int ReadLines(int64_t start, int count, uint8_t* out, int mode);
    int OutLineBytes(int mode);

    std::vector<int32_t> m_ampTypes;
    int m_sourceLittleEndian = 1;
    // The device's settings window; the device core only borrows it.
    std::unique_ptr<CDevSetGenericDlg> m_settingWindow;
};
