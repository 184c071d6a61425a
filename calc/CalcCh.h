#pragma once
// CCalcCh: one calculation channel. It computes one value per sample
// position from the devices of its manager (CCalc) or from other calculation
// channels: nine fixed kinds with coefficients, and a free formula run by its
// own CFunction with the channel functions registered below. The last answer
// is remembered, running sums are cached, faults come back as result codes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/CalcCache.h"
#include "calc/CalcInf.h"
#include "calc/Function.h"

class CCalc;
class CCalcChSetDlg;
struct CSize;
namespace platform { class MessageTarget; }

class CCalcCh {
public:
    using CallBack = void (*)(int channel, uint32_t code, intptr_t data, void* context);
    using Evaluator = CFunction::Evaluator;

    CCalcCh(CCalc* manager, const CALC_INF& inf);
    CCalcCh(CCalc* manager, CALC_TYPE type);
    CCalcCh(const CCalcCh&) = delete;
    CCalcCh& operator=(const CCalcCh&) = delete;

    virtual ~CCalcCh();
    virtual void SetChannel(int number);
    virtual int GetChannel();
    virtual void DeleteDevice(int index);
    virtual void AddDevice();
    virtual void InsertDevice(int index);
    virtual int ResetCalc();
    // The value of a fixed kind at a position; error receives a result code.
    virtual double DoCalc(int64_t position, int* error, int valueKind);
    // The public evaluation: a result code, the value through value.
    virtual int DoCalc(int64_t position, double* value, int valueKind, CALC_MODE mode);
    // device is 0-based.
    virtual double DoCalcMoveAve(int64_t position, long device, long channel, long points, int* error, int valueKind);
    virtual double DoCalcRMS(int64_t position, long device, long channel, long count, int* error, int valueKind);
    virtual void SetCalcInf(const CALC_INF& inf);
    virtual const CALC_INF* GetCalcInfPtr();
    // The kind's setting dialog, made on the first call, shown modeless in
    // parent; 0 when no window can be made. HideSetting takes over what was
    // typed first and refuses (0) while a value is refused.
    virtual int ShowSetting(platform::MessageTarget* parent, uint32_t message, platform::MessageTarget* owner);
    virtual int HideSetting();
    virtual int GetSettingSize(CSize& size);
    virtual int IsSettingShow();
    virtual void DoCallBackFunc(uint32_t code, intptr_t data);
    virtual void SetCallBackFunc(CallBack callback, void* context);
    virtual uint32_t SetItemData(uint32_t data);
    virtual uint32_t GetItemData();
    virtual void ClearCalcCount();
    virtual int GetCalcCount();
    virtual long GetDecPoint();
    virtual void SetDecPoint(long places);

    // Positions position .. position + count - 1, each evaluated as the
    // public DoCalc evaluates it, in order: values[i] and codes[i] its value
    // and result code. A formula whose functions all read device samples is
    // run over the block at once, each source channel's samples read in one
    // pass. With stopAtFailure the evaluations end after the first that
    // fails, as a caller asking one position after another would stop; the
    // number evaluated is returned (the entries after them are unwritten).
    int DoCalcBlock(int64_t position, int count, double* values, int* codes, int valueKind, CALC_MODE mode,
                    bool stopAtFailure);

    int IsDoCalc() const { return m_busy ? 1 : 0; }
    CCalc* GetManager() const { return m_manager; }
    // Checks the formula of the record and keeps the result in its sub-kind
    // field: 0 and the formula parsed, or the fault code (and its position)
    // with which the channel refuses to run. 0 for the fixed kinds.
    int CheckFormula(int* position);
    std::string& GetFormulaErrorStr(int code, std::string& text) const;
    // The modeless setting dialog; null before the first ShowSetting.
    CCalcChSetDlg* GetSettingDialog() const { return m_dialog.get(); }
    // The kind's title; null for a kind outside 0 to 9.
    const char* GetFuncTitle(std::string& title) const;
    const char* GetCalcFormula(std::string& text) const;
    // True when this channel's formula reads calculation channel number
    // (through func, difx, ddifx, intx or dintx), or may read it.
    bool RefersToChannel(int number) const;
    // The calculation channels this channel's formula reads; false when it
    // may read channels that cannot be known without running it.
    bool GetChannelReferences(std::vector<int>& numbers) const;
    int GetCacheDeviceIndex() const { return m_cacheDevice; }

private:
    void Construct();
    void RegisterFunctions();
    int ReadValue(int deviceIndex, int channel, int64_t position, double& value, int valueKind);
    int CheckSource(long device, long channel) const;
    double Other(int number, int64_t position, int* error);
    double RunningSum(CCalcCache& cache, int32_t device, int32_t key, int64_t position, int* error,
                      double (*term)(CCalcCh&, int64_t, int*, const void*), const void* termContext, double scale);
    double DoubleSum(CCalcCache& outer, CCalcCache& inner, int32_t device, int32_t outerKey, int32_t innerKey,
                     int64_t position, int* error, double (*term)(CCalcCh&, int64_t, int*, const void*),
                     const void* termContext);
    double SamplingSeconds() const;
    static double TermValue(CCalcCh& self, int64_t i, int* error, const void* term);

    void RefreshDialog();
    bool CanCalcBlock() const;
    // Device values of positions first .. first + count - 1 as ReadValue gives each.
    // The number of positions with a code other than CALC_OK; codesIfFailed:
    // codes may be left unwritten when that number is 0.
    int ReadValues(int deviceIndex, int channel, int64_t first, int count, double* values, int* codes,
                   int valueKind, bool codesIfFailed = false);
    // A function's block form that evaluates sample after sample.
    int EachSample(Evaluator fn, int argCount, const CFunction::BlockArgs& args, int count, double* out,
                   int* error);

    static double FnVal(int, const double*, void*, int*);
    static double FnVal2(int, const double*, void*, int*);
    static double FnFunc(int, const double*, void*, int*);
    static double FnMovAvg(int, const double*, void*, int*);
    static double FnDif(int, const double*, void*, int*);
    static double FnDdif(int, const double*, void*, int*);
    static double FnInt(int, const double*, void*, int*);
    static double FnDint(int, const double*, void*, int*);
    static double FnPos(int, const double*, void*, int*);
    static double FnIntx(int, const double*, void*, int*);
    static double FnDintx(int, const double*, void*, int*);
    static double FnDifx(int, const double*, void*, int*);
    static double FnDdifx(int, const double*, void*, int*);
    static double FnRmsx(int, const double*, void*, int*);
    static int BlockVal(int, const CFunction::BlockArgs&, int, double*, int*, void*);
    static int BlockVal2(int, const CFunction::BlockArgs&, int, double*, int*, void*);
    static int BlockPos(int, const CFunction::BlockArgs&, int, double*, int*, void*);
    static int BlockDif(int, const CFunction::BlockArgs&, int, double*, int*, void*);
    static int BlockDdif(int, const CFunction::BlockArgs&, int, double*, int*, void*);
    static int BlockMovAvg(int, const CFunction::BlockArgs&, int, double*, int*, void*);
    static int BlockInt(int, const CFunction::BlockArgs&, int, double*, int*, void*);
    static int BlockDint(int, const CFunction::BlockArgs&, int, double*, int*, void*);
    static int BlockRmsx(int, const CFunction::BlockArgs&, int, double*, int*, void*);

    int m_number = 0;
    uint32_t m_itemData = 0;
    CCalc* m_manager;
    CALC_INF m_inf;
    int m_calcCount = 0;
    bool m_busy = false;
    std::unique_ptr<CFunction> m_function;
    bool m_analyzed = false; // the formula has been checked and parsed since the record last changed
    int64_t m_position = 0;
    int m_valueKind = 0;
    CALC_MODE m_mode = 0;
    // The last answer. Whether there is one is a flag of its own: any
    // position, -1 too, may be asked for.
    bool m_hasLast = false;
    int64_t m_lastPosition = -1;
    int m_lastValueKind = 0;
    double m_lastValue = 0.0;
    CCalcCache m_cache;
    std::vector<double> m_blockReads; // the block forms' device values and their codes
    std::vector<int> m_blockCodes;
    int m_cacheDevice = 0;
    int m_columnCount = 0;
    CallBack m_callBack = nullptr;
    void* m_callBackContext = nullptr;
    std::unique_ptr<CCalcChSetDlg> m_dialog;
    int m_settingShown = 0;
};
