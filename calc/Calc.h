#pragma once
// CCalc: the calculation group of a project-tree node. It holds the
// calculation channels (numbered from 1 in list order), the devices whose
// data they read with one reader per device, three shared result caches, the
// sampling interval and the default decimal places, and posts its notices to
// the window that owns it.

#include <cstdint>
#include <memory>
#include <vector>

#include "calc/CalcCache.h"
#include "calc/CalcInf.h"

class CCalcCh;
class CCalcSetDlg;
class CDevice;
class CDeviceData;
struct CSize;
namespace platform { class MessageTarget; }

class CCalc {
public:
    // Notice codes posted as wParam with the message given to Init.
    static constexpr uint32_t kNoticeShown = 1;
    static constexpr uint32_t kNoticeAddRequest = 2;
    static constexpr uint32_t kNoticeChanged = 5;
    static constexpr uint32_t kNoticeFailed = 6;
    static constexpr uint32_t kDefaultSamplingRate = 100000; // microseconds
    // Beyond this many channels a stored list is refused as damaged.
    static constexpr int kMaxChannels = 1000;

    CCalc();
    CCalc(const CCalc&) = delete;
    CCalc& operator=(const CCalc&) = delete;

    virtual ~CCalc();
    virtual int Init(platform::MessageTarget* owner, uint32_t message);
    virtual int AddDevice(CDevice* device);
    virtual int AddDevice(CDevice* const* devices, int count);
    virtual int InsertDevice(int index, CDevice* device);
    virtual void DeleteDevice(int index);
    virtual int GetCalcChNum();
    virtual int AddCalcCh(CCalcCh* channel);
    virtual int AddCalcCh(CALC_TYPE type);
    virtual int AddCalcCh(const CALC_INF_V24* records, int count);
    virtual int AddCalcCh(const CALC_INF_V17* records, int count);
    virtual int AddCalcCh(const CALC_INF* records, int count);
    virtual void InsertCalcCh(int number, CCalcCh* channel);
    virtual void InsertCalcCh(int number, CALC_TYPE type);
    virtual void DeleteCalcCh(int number);
    virtual int QueryDeleteCalcCh(int number);
    virtual long GetDecPoint(int number);
    virtual CALC_INF* ConvCalcInf(const CALC_INF_V24* source, CALC_INF* target);
    virtual CALC_INF* ConvCalcInf(const CALC_INF_V17* source, CALC_INF* target);
    virtual int ResetCalc();
    virtual int DoCalc(int number, int64_t position, int count, double* values, int valueKind, CALC_MODE mode);
    virtual int DoCalc(int number, int64_t position, double* value, int valueKind, CALC_MODE mode);
    virtual int GetMaxMinVal(int number, int64_t position, int count, double* maximum, int64_t* maxPosition,
                             double* minimum, int64_t* minPosition, int valueKind, CALC_MODE mode);
    virtual int SetSamplingRate(uint32_t interval);
    virtual int GetSettingChannel();
    virtual int ShowSetting(int number, platform::MessageTarget* parent);
    virtual int HideSetting();
    virtual int GetSettingSize(CSize& size);
    virtual uint32_t SetItemData(int number, uint32_t data);
    virtual uint32_t GetItemData(int number);
    virtual int CalcCallBackProc(uint32_t code, intptr_t data);
    virtual void CalcChCallBackProc(int channel, uint32_t code, intptr_t data);

    static int CalcCallBackFunc(uint32_t code, intptr_t data, void* manager);
    static void CalcChCallBackFunc(int channel, uint32_t code, intptr_t data, void* manager);

    void SetDecimalPoint(int places) { m_decimalPlaces = places; }
    int GetDefaultDecimalPlaces() const { return m_decimalPlaces; }
    // Null for a number outside 1..count.
    const CALC_INF* GetCalcInfPtr(int number);
    // Every channel's record, one after another: what a settings dialog
    // compares to tell whether it changed anything.
    std::vector<uint8_t> RecordBytes();
    CCalcCh* GetCalcCh(int number);
    // The notice parameter; the library never changes it.
    void SetIdentifier(int32_t id) { m_identifier = id; }
    int32_t GetIdentifier() const { return m_identifier; }

    // What the channels use.
    int GetDeviceCount() const { return int(m_devices.size()); }
    CDevice* GetDevice(int index) const;
    // One device value: -3 no such device, -4 channel not enabled, -5 no such
    // sample, -8 the read failed.
    int ReadDeviceValue(int deviceIndex, int channel, int64_t position, double& value, int valueKind);
    // The values of positions first .. first + count - 1, each with the code
    // ReadDeviceValue gives it, read in one pass where the device has them;
    // the number of positions with a code other than CALC_OK. codesIfFailed:
    // codes may be left unwritten when that number is 0.
    int ReadDeviceValues(int deviceIndex, int channel, int64_t first, int count, double* values, int* codes,
                          int valueKind, bool codesIfFailed = false);
    // Positions position .. position + count - 1 evaluated each as the one
    // position DoCalc evaluates it (nothing posted): values[i] and codes[i]
    // its value and result code; the evaluations go on after a failure. -6
    // for a number outside the list, -7 without arrays, else 0.
    int DoCalcValues(int number, int64_t position, int count, double* values, int* codes, int valueKind,
                     CALC_MODE mode);
    uint32_t GetSamplingRate() const { return m_samplingRate; }
    CCalcCache& GetIntCache() { return m_intCache; }
    CCalcCache& GetDintOuterCache() { return m_dintOuterCache; }
    CCalcCache& GetDintInnerCache() { return m_dintInnerCache; }

private:
    struct DeviceEntry {
        CDevice* device = nullptr;
        CDeviceData* data = nullptr;
        bool ownData = false; // made here because the device made none
    };
    DeviceEntry MakeEntry(CDevice* device);
    void ReleaseEntry(DeviceEntry& entry);
    void Renumber();
    void Post(uint32_t code, intptr_t parameter);
    void RefreshSettingDialog();

    int32_t m_identifier = 0;
    platform::MessageTarget* m_owner = nullptr;
    uint32_t m_message = 0;
    int m_settingChannel = -1;
    CCalcSetDlg* m_setDialog = nullptr; // while it runs
    std::vector<std::unique_ptr<CCalcCh>> m_channels;
    std::vector<DeviceEntry> m_devices;
    CCalcCache m_intCache;
    CCalcCache m_dintOuterCache;
    CCalcCache m_dintInnerCache;
    int m_decimalPlaces = 0;
    uint32_t m_samplingRate = kDefaultSamplingRate;
};
