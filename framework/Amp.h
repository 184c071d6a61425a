#pragma once
// CAmp: one measuring channel of a device: its settings record, the
// conversion of raw samples to physical values and back, the display range
// and unit, its alarm conditions with hold timers, and the link to its
// settings window. Device libraries derive their channels from it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/AmpInf.h"
#include "platform/core/Lock.h"
#include "platform/core/TimerThread.h"

class CAmpSetDlg;
class CAlarmTimerSource;
struct CSize;
namespace platform { class MessageTarget; }

// Display range of a channel.
struct DISP_RANGE {
    double upper = 0.0;
    double lower = 0.0;
    std::string unit; // UTF-8, at most 15 bytes
    uint32_t color = 0; // COLORREF
};

// One alarm condition; its field order is shared with every caller of
// GetAlarmCondPtr.
struct tAlarmCond {
    int32_t inUse = 0;
    double upperLevel = 0.0; // alarm when value >= level
    int32_t upperOn = 0;
    int32_t upperLatched = 0; // bit 0: tripped since the last reset
    int32_t upperState = 0;   // 1 while the last value tripped
    double lowerLevel = 0.0;  // alarm when value <= level
    int32_t lowerOn = 0;
    int32_t lowerLatched = 0;
    int32_t lowerState = 0;
    int32_t delay = 0;    // hold time in ms; 0 or less: none
    uint32_t timerId = 0; // running hold timer, 0 when none; under the timer lock
};

class CAmp {
public:
    using AmpCallBack = int (*)(int channel, uint32_t code, int32_t param, void* user);

    // channel: 1 to 999, so that the record's tag fits.
    explicit CAmp(int channel);

    virtual void SetQk5200Code(int code);
    virtual ~CAmp();
    virtual void SetAmpInf(const AMP_INF& inf);
    virtual void GetAmpInf(AMP_INF& inf) const;
    virtual int GetChannelNo() const;
    virtual int ShowAmpSetting(platform::MessageTarget* parent, uint32_t id, platform::MessageTarget* messageWnd);
    virtual int HideAmpSetting(int apply);
    virtual int DestroyAmpSetting();
    virtual int IsSettingShow() const;
    virtual int GetAmpSettingSize(CSize& size) const;
    virtual int GetAmpType() const;
    virtual void EnableSettingDlg(int enable);
    virtual void EnableSetting(int enable);
    virtual std::string GetAmpInfReadCmd(int n);
    virtual void SetDataStr(const char* text, int a, int b);
    virtual std::string GetDataStr(int n);
    virtual std::string GetAmpInfoStr();
    virtual void InitDispInf(int a, int b);
    virtual void SetIniDispInf(double range, int f1, int f2);
    virtual void SetAmpInputOn(int32_t input);
    virtual int32_t GetAmpInputOn() const;
    virtual void SetColor(uint32_t color);
    virtual void SetAmpEnable(int on);
    virtual int GetAmpEnable() const;
    virtual int GetStdUnitCode() const;
    virtual double RoundFractionPart(double x, int n) const;
    virtual double Calc(int32_t raw) const;
    virtual double Calc(double x) const;
    virtual double RevCalc(double y) const;
    virtual int GetRangeStrList(std::vector<std::string>& list);
    virtual std::string GetAmpUnitStr();
    virtual std::string GetChannelComment() const;
    virtual int GetDispInf(DISP_RANGE& range);
    virtual std::string GetValueHdrStr();
    virtual std::string GetValueDispFormat();
    virtual void DispValue(const char* text);
    virtual void DispValue(double value);
    virtual double UserConversion(double x1, double x2, double y1, double y2, double x) const;
    virtual double UserConversion(double x) const;
    virtual double UserRevConversion(double x1, double x2, double y1, double y2, double y) const;
    virtual double UserRevConversion(double y) const;
    virtual void GetCalcUserCoeff();
    virtual int GetCalcCoeff();
    virtual int UpdateUserScale(int notify);
    virtual std::string GetCurrentRngStr();
    virtual std::string GetCurrentModeStr();
    virtual std::string GetLPFilterStr();
    virtual std::string GetLPFilterStr(int n);
    virtual int GetLPFStrList(std::vector<std::string>& list);
    virtual int IsWaitCursorRequier();
    virtual void SetCollectStatus(int status, int toWindow);
    virtual int GetCollectStatus();
    virtual int Apply();
    virtual int ApplyAll();
    virtual int ApplySetting();
    virtual int DoCallBackFunc(uint32_t code, int32_t param);
    virtual void SetCallBackFunc(AmpCallBack func, void* user);
    virtual uint32_t SetItemData(uint32_t value);
    virtual uint32_t GetItemData() const;
    virtual void SetOpenMode(int mode);
    virtual int GetOpenMode() const;
    virtual int GetAlarmCount() const;
    virtual int GetAlarmId(int n) const;
    virtual int IsAlarmEnable(int id) const;
    virtual int AddAlarmInf(int upperOn, double upper, int lowerOn, double lower, int32_t delay);
    virtual int RemoveAlarmInf(int id);
    virtual int SetAlarmInf(int id, int upperOn, double upper, int lowerOn, double lower, int32_t delay);
    virtual int GetAlarmInf(int id, int& upperOn, double& upper, int& lowerOn, double& lower, int32_t& delay) const;
    virtual void AlarmDelayEnd(uint32_t timerId);
    // Starts a one-shot hold timer of delay ms that calls proc; 0 on failure.
    virtual platform::TimerId SetAmpTimer(int32_t delay, std::function<void()> proc, unsigned kind);
    virtual void CheckAlarmCondition(int32_t raw);
    virtual void CheckAlarmCondition(double value);
    virtual void ResetAlarmCondition(int id);
    virtual tAlarmCond* GetAlarmCondPtr(int id);
    virtual int IsModDeviceVal() const;
    virtual int GetDecPoint() const;
    virtual void SetDecPoint(int n);
    virtual CAmp& operator=(const CAmp* src);

    CAmp(const CAmp&) = delete;
    CAmp& operator=(const CAmp&) = delete;

    AMP_INF* GetAmpInfPtr() { return m_inf.get(); }
    const AMP_INF* GetAmpInfPtr() const { return m_inf.get(); }
    uint32_t GetAlarmTimerID(int id) const;
    void SetAlarmTimerID(int id, uint32_t timer);
    // Where hold timers come from (the platform timer thread unless set).
    // Set it before any alarm runs.
    void SetAlarmTimerSource(CAlarmTimerSource* source);
    // The settings window; derived classes create it, the channel owns it.
    CAmpSetDlg* GetSettingDlg() const { return m_settingDlg; }
    void SetSettingDlg(CAmpSetDlg* dlg);

protected:
    // Posts the reload message to the settings window when there is one.
    void NotifySettingDlg();
    // Stops the hold timer of the entry at index, if any (outside the lock).
    void KillEntryTimer(size_t index);

    int32_t m_remoteUnitCode = 0;
    CAmpSetDlg* m_valueDlg = nullptr; // second value window, not owned
    std::unique_ptr<AMP_INF> m_inf;
    int m_channel = 0;
    int m_openMode = 0;
    void* m_callBackUser = nullptr;
    CAmpSetDlg* m_settingDlg = nullptr; // owned
    int m_settingShow = 0;
    int32_t m_derivedWord = 0;
    double m_a = 1.0; // device gain
    double m_b = 0.0; // device offset
    double m_c = 1.0; // user gain
    double m_d = 0.0; // user offset
    double m_spare = 0.0;
    int m_settingDlgEnable = 1;
    uint32_t m_itemData = 0;
    int m_collectStatus = 0;
    int m_modDeviceVal = 0;
    int m_settingEnable = 1;
    std::vector<tAlarmCond> m_alarms;
    // Guards the timer-id field of every alarm entry, the size of the alarm
    // list and the map of running timers: the hold timer's callback runs on
    // the timer thread and looks at exactly these.
    mutable platform::CriticalSection m_timerLock;
    AmpCallBack m_callBack = nullptr;

private:
    void OnHoldTimer(uint32_t key);
    void EndHoldTimer(uint32_t key);
    void StartHoldTimer(size_t index);
    static tAlarmCond MakeAlarm(int upperOn, double upper, int lowerOn, double lower, int32_t delay);

    CAlarmTimerSource* m_timerSource = nullptr;
    // Hold timers are named by a key of this channel so that a timer that ends
    // before its platform id is known still finds its entry.
    uint32_t m_nextTimerKey = 0;
    std::map<uint32_t, platform::TimerId> m_runningTimers; // key -> platform timer
};
