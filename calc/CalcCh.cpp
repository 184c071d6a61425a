/*
 * Computes one calculation channel's value at a sample position, by a fixed conversion of device
 * samples or by a formula run through CFunction. DoCalc and DoCalcBlock put position, value kind
 * and mode into members, because the Fn and Block callbacks get only the channel as context and
 * read the rest from it. The callbacks reach device samples and other channels through the
 * manager, and the integrals keep running sums in CCalcCache columns. A formula must pass
 * CheckFormula or ResetCalc before it is evaluated. The remaining code serves the setting dialog
 * and the descriptive texts.
 */
#include "calc/CalcCh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "calc/Calc.h"
#include "calc/CalcChSetDlg.h"
#include "calc/CalcStrings.h"
#include "framework/Device.h"
#include "framework/DeviceCommon.h"
#include "framework/Texts.h"
#include "platform/core/Strings.h"

namespace {

// vsnprintf returns the length the whole text would have, so a longer result is cut to the buffer:
// n = 600 gives 511 characters. The loaded text's conversions must match the arguments in type and
// order.
std::string Format(uint32_t id, ...)
{
    const std::string format = platform::LoadString(kCalcStringModule, id);
    char buffer[512];
    va_list args;
    va_start(args, id);
    const int n = std::vsnprintf(buffer, sizeof buffer, format.c_str(), args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1));
}

// What one step of a running sum adds.
struct Term {
    enum Kind { DeviceValue, ChannelValue, InnerSum } kind = DeviceValue;
    int device = 0;  // 0-based
    int channel = 0; // device channel, or calculation channel number
    // The inner fields are read for InnerSum only. The pointers own nothing: innerTerm points at a
    // Term on a caller's stack, which outlives the sum.
    CCalcCache* innerCache = nullptr;
    int32_t innerDevice = 0;
    int32_t innerKey = 0;
    const Term* innerTerm = nullptr;
    double innerScale = 1.0;
};

} // namespace

CCalcCh::CCalcCh(CCalc* manager, const CALC_INF& inf) : m_manager(manager), m_inf(inf)
{
    m_inf.SetDecimalPlaces(manager ? manager->GetDefaultDecimalPlaces() : 0);
    Construct();
}

CCalcCh::CCalcCh(CCalc* manager, CALC_TYPE type) : m_manager(manager), m_inf(CALC_INF::MakeDefault(type))
{
    m_inf.SetDecimalPlaces(manager ? manager->GetDefaultDecimalPlaces() : 0);
    Construct();
}

// Picks the device with the fewest samples as the device half of the keys intx and dintx use in
// m_cache. The strict comparison lets the first of equals win: counts of 500, 200, 200 choose
// index 1. Without devices it stays 0.
void CCalcCh::Construct()
{
    m_function = std::make_unique<CFunction>(GetDecimalPointCode());
    RegisterFunctions();
    m_cacheDevice = 0;
    if (m_manager) {
        int64_t fewest = INT64_MAX;
        for (int i = 0; i < m_manager->GetDeviceCount(); ++i) {
            const int64_t n = m_manager->GetDevice(i)->GetSampleCount();
            if (n < fewest)
                fewest = n, m_cacheDevice = i;
        }
    }
    ClearCalcCount();
}

CCalcCh::~CCalcCh()
{
    if (m_dialog) {
        m_dialog->ShowWindow(false);
        m_dialog.reset();
    }
}

void CCalcCh::RegisterFunctions()
{
    // The functions that read device samples have block forms. Those that
    // evaluate other calculation channels have none: a formula using them is
    // evaluated position by position, so that the other channels are asked
    // (and report their failures) as often and in the order they always are;
    // intx and dintx also number their running sums in the order of the calls.
    CFunction& f = *m_function;
    // An entry gives name, argument count, evaluator for one position, context and, if there is
    // one, the block form. The context is this object's bare address, so the channel must not move
    // while m_function is in use.
    f.AddFunc("val", 2, FnVal, this, BlockVal);
    f.AddFunc("val2", 3, FnVal2, this, BlockVal2);
    f.AddFunc("func", 1, FnFunc, this);
    f.AddFunc("MovAvg", 3, FnMovAvg, this, BlockMovAvg);
    f.AddFunc("dif", 2, FnDif, this, BlockDif);
    f.AddFunc("ddif", 2, FnDdif, this, BlockDdif);
    f.AddFunc("int", 2, FnInt, this, BlockInt);
    f.AddFunc("dint", 2, FnDint, this, BlockDint);
    f.AddFunc("pos", 0, FnPos, this, BlockPos);
    f.AddFunc("intx", 1, FnIntx, this);
    f.AddFunc("dintx", 1, FnDintx, this);
    f.AddFunc("difx", 1, FnDifx, this);
    f.AddFunc("ddifx", 1, FnDdifx, this);
    f.AddFunc("RMSx", 3, FnRmsx, this, BlockRmsx);
}

void CCalcCh::SetChannel(int number) { m_number = number; }
int CCalcCh::GetChannel() { return m_number; }

// The setting dialog would refill its device lists here; a channel has none.
// The dialog's lists follow the manager's devices.
void CCalcCh::DeleteDevice(int) { RefreshDialog(); }
void CCalcCh::AddDevice() { RefreshDialog(); }
void CCalcCh::InsertDevice(int) { RefreshDialog(); }

void CCalcCh::RefreshDialog()
{
    if (!m_dialog || !m_dialog->IsWindow())
        return;
    m_dialog->RefreshLists();
    if (m_settingShown)
        m_dialog->Exchange(0);
}

// Checks the formula and, if it passes, prepares it for evaluation. The code is kept as the
// subtype, which DoCalc returns as its error for a failed formula. In other types the subtype
// selects the operation, so they leave early and keep theirs.
int CCalcCh::CheckFormula(int* position)
{
    if (position)
        *position = 0;
    if (m_inf.GetType() != CALC_TYPE_FORMULA)
        return 0;
    const std::string formula = m_inf.GetFormula();
    const FORMULA_ERROR_CODE code = m_function->FormulaCheck(formula.c_str(), position);
    m_inf.SetSubType(code);
    m_hasLast = false;
    m_analyzed = false;
    if (code != FORMULA_OK)
        return code;
    m_function->Analize(formula);
    m_analyzed = true;
    return 0;
}

std::string& CCalcCh::GetFormulaErrorStr(int code, std::string& text) const
{
    return m_function->GetErrorStr(FORMULA_ERROR_CODE(code), text);
}

// Drops all results of this channel. The sums in m_cache are numbered by call order and so fit one
// formula only; the manager's int and dint caches are not touched here. A channel of another type
// or without a valid device gives 0 unchecked; a bad formula gives -1 and keeps its code as the
// subtype.
int CCalcCh::ResetCalc()
{
    m_cache.Clear();
    m_hasLast = false;
    ClearCalcCount();
    if (!m_manager || m_inf.GetDeviceIndex() < 0 || m_inf.GetDeviceIndex() >= m_manager->GetDeviceCount() ||
        m_inf.GetType() != CALC_TYPE_FORMULA)
        return 0;
    const std::string formula = m_inf.GetFormula();
    const FORMULA_ERROR_CODE code = m_function->FormulaCheck(formula.c_str());
    m_inf.SetSubType(code);
    if (code != FORMULA_OK) {
        m_analyzed = false;
        return -1;
    }
    m_function->Analize(formula);
    m_analyzed = true;
    return 0;
}

// The factor turns microseconds into seconds: 1000 becomes 0.001.
double CCalcCh::SamplingSeconds() const { return m_manager ? m_manager->GetSamplingRate() * 0.000001 : 0.0; }

int CCalcCh::ReadValue(int deviceIndex, int channel, int64_t position, double& value, int valueKind)
{
    value = 0.0;
    return m_manager ? m_manager->ReadDeviceValue(deviceIndex, channel, position, value, valueKind) : CALC_ERROR_DEVICE;
}

// Handles the types that need only the samples at the position itself. The first channel is read
// before the type is looked at, so a failure there ends the call with that code and 0. An unknown
// type or subtype gives 0 without an error.
double CCalcCh::DoCalc(int64_t position, int* error, int valueKind)
{
    int localError = 0;
    if (!error)
        error = &localError;
    const int device = m_inf.GetDeviceIndex();
    double v = 0.0;
    if (int e = ReadValue(device, m_inf.GetChannel(), position, v, valueKind)) {
        *error = e;
        return 0.0;
    }
    const double a = m_inf.GetA(), b = m_inf.GetB(), c = m_inf.GetC();
    switch (m_inf.GetType()) {
    case CALC_TYPE_ARITHMETIC: {
        double w = 0.0;
        if (int e = ReadValue(device, m_inf.GetChannel2(), position, w, valueKind)) {
            *error = e;
            return 0.0;
        }
        const double x = a * v, y = b * w;
        switch (m_inf.GetSubType()) {
        case 0: return c + x + y;
        case 1: return c + x - y;
        case 2: return c + x * y;
        // A zero divisor drops the quotient: c = 1, x = 6 and y = 0 give 7.
        case 3: return y == 0.0 ? c + x : c + x / y;
        default: return 0.0;
        }
    }
    case CALC_TYPE_POWER: return a * std::pow(v, b) + c;
    case CALC_TYPE_SQRT: return a * std::sqrt(v) + b;
    case CALC_TYPE_ABS: return std::fabs(v);
    case CALC_TYPE_LOG10: return a * std::log10(v) + b;
    case CALC_TYPE_EXP: return a * std::exp(v) + b;
    case CALC_TYPE_RMS: return (a * v) / std::sqrt(2.0) + b;
    case CALC_TYPE_TRIG: {
        static double (*const fn[])(double) = {std::sin, std::cos, std::tan, std::asin, std::acos, std::atan};
        const int32_t k = m_inf.GetSubType();
        return k >= 0 && k <= 5 ? a * fn[k](v) + b : 0.0;
    }
    default: return 0.0;
    }
}

// Evaluates one position; a null value is accepted when only the code matters. Calls refused as
// recursive or answered from memory count in m_calcCount too.
int CCalcCh::DoCalc(int64_t position, double* value, int valueKind, CALC_MODE mode)
{
    double local = 0.0;
    if (!value)
        value = &local;
    *value = 0.0;
    ++m_calcCount;
    // A formula can come back to this channel through func and its relatives by way of the
    // manager. The flag turns such a loop into an error code instead of endless nesting. It is
    // tested before the members below are set, since the outer evaluation still needs them.
    if (m_busy)
        return CALC_ERROR_RECURSIVE;
    m_busy = true;
    m_mode = mode;
    m_valueKind = valueKind;
    m_position = position;
    // intx and dintx take their column numbers from this counter. Without the restart, the same
    // call would get a new, empty column at the next position.
    m_columnCount = 0;
    // The value kind is part of what is remembered: a pair format answers
    // two values at one position.
    if (m_hasLast && position == m_lastPosition && valueKind == m_lastValueKind) {
        *value = m_lastValue;
        m_busy = false;
        return CALC_OK;
    }
    int code = CALC_OK;
    double v = 0.0;
    const int device = m_inf.GetDeviceIndex();
    // Without a manager or a valid device index no branch runs, and the answer is 0 with CALC_OK.
    if (m_manager && device >= 0 && device < m_manager->GetDeviceCount()) {
        switch (m_inf.GetType()) {
        case CALC_TYPE_MOVING_AVERAGE:
            v = DoCalcMoveAve(position, device, m_inf.GetChannel(), m_inf.GetPoints(), &code, valueKind);
            break;
        case CALC_TYPE_FORMULA:
            if (m_inf.GetSubType() != FORMULA_OK)
                code = m_inf.GetSubType();
            else if (!m_analyzed)
                code = FORMULA_NOT_CHECKED; // built from a record and not yet reset
            else
                v = m_function->Calc(&code);
            break;
        default:
            v = DoCalc(position, &code, valueKind);
            break;
        }
    }
    m_busy = false;
    *value = v;
    // Only successes are remembered; after a failure the previous entry stays, and the failing
    // position is computed anew when asked again.
    if (code == CALC_OK) {
        m_hasLast = true;
        m_lastPosition = position;
        m_lastValueKind = valueKind;
        m_lastValue = v;
    }
    return code;
}

bool CCalcCh::CanCalcBlock() const
{
    const int device = m_inf.GetDeviceIndex();
    return m_manager && device >= 0 && device < m_manager->GetDeviceCount() && m_inf.GetType() == CALC_TYPE_FORMULA &&
           m_inf.GetSubType() == FORMULA_OK && m_analyzed && m_function->CanCalcBlock();
}

// Evaluates count positions from position on and returns how many were handled. With stopAtFailure
// the failing one is included: a first failure at i = 4 returns 5, and entries past that count are
// not to be used.
int CCalcCh::DoCalcBlock(int64_t position, int count, double* values, int* codes, int valueKind, CALC_MODE mode,
                         bool stopAtFailure)
{
    if (count < 1)
        return 0;
    // A few positions (a live display asks one at a time) cost less one by one.
    constexpr int kFewPositions = 8;
    // While busy, the loop lets DoCalc report each position as recursive, so the state of the
    // running evaluation is not overwritten by the block path.
    if (m_busy || count < kFewPositions || !CanCalcBlock()) {
        for (int i = 0; i < count; ++i) {
            codes[i] = DoCalc(position + i, &values[i], valueKind, mode);
            if (codes[i] != CALC_OK && stopAtFailure)
                return i + 1;
        }
        return count;
    }
    int first = 0;
    bool failed = false;
    if (m_hasLast && position == m_lastPosition && valueKind == m_lastValueKind) {
        values[0] = m_lastValue; // as DoCalc answers a position asked again
        codes[0] = CALC_OK;
        first = 1;
    }
    if (first < count) {
        m_busy = true;
        m_mode = mode;
        m_valueKind = valueKind;
        // Block functions take m_position as the position of their first entry, so it must skip an
        // entry already answered from memory.
        m_position = position + first;
        m_columnCount = 0;
        std::fill(codes + first, codes + count, CALC_OK);
        m_function->CalcBlock(count - first, values + first, codes + first, &failed, true);
        m_position = position + first;
        m_busy = false;
    }
    int done = count;
    if (stopAtFailure && failed)
        for (int i = 0; i < count; ++i)
            if (codes[i] != CALC_OK) {
                done = i + 1;
                break;
            }
    m_calcCount += done;
    // Walks back to the newest success, leaving the same memory as single DoCalc calls would:
    // after a stop at i = 4 it remembers i = 3. If nothing new succeeded, the old entry stays.
    for (int i = done; i-- > first;)
        if (codes[i] == CALC_OK) {
            m_hasLast = true;
            m_lastPosition = position + i;
            m_lastValueKind = valueKind;
            m_lastValue = values[i];
            break;
        }
    return done;
}

int CCalcCh::ReadValues(int deviceIndex, int channel, int64_t first, int count, double* values, int* codes,
                        int valueKind, bool codesIfFailed)
{
    if (!m_manager) {
        std::fill(values, values + count, 0.0);
        std::fill(codes, codes + count, int(CALC_ERROR_DEVICE));
        return count;
    }
    return m_manager->ReadDeviceValues(deviceIndex, channel, first, count, values, codes, valueKind, codesIfFailed);
}

// Runs a single-position evaluator over a block by moving m_position along, where the evaluator
// looks for it, and putting it back at the end. Positions already in error are skipped and keep
// their first code. Returns how many failed here, which the block forms pass on as their own
// result.
int CCalcCh::EachSample(Evaluator fn, int argCount, const CFunction::BlockArgs& args, int count, double* out,
                        int* error)
{
    const int64_t first = m_position;
    double one[CFunction::kMaxArgs];
    int stopped = 0;
    for (int i = 0; i < count; ++i) {
        if (error[i] != 0)
            continue;
        for (int k = 0; k < argCount; ++k)
            one[k] = args.At(k, i);
        m_position = first + i;
        int e = 0;
        out[i] = fn(argCount, one, this, &e);
        if (e != 0)
            error[i] = e, ++stopped;
    }
    m_position = first;
    return stopped;
}

// CALC_OK when the device exists and its channel is enabled, else the error
// the channel functions report.
int CCalcCh::CheckSource(long device, long channel) const
{
    if (!m_manager || device < 0 || device >= m_manager->GetDeviceCount())
        return CALC_ERROR_DEVICE;
    if (!m_manager->GetDevice(int(device))->GetAmpEnable(int(channel)))
        return CALC_ERROR_CHANNEL;
    return CALC_OK;
}

// Averages the samples that end at position. With points = 3, position 10 reads 8, 9 and 10;
// position 1 has only 0 and 1 and divides by 2. Fewer than one point gives 0 without an error. A
// failed read is reported as CALC_ERROR_DATA whatever its own code, and the mean of the samples
// before it is still returned.
double CCalcCh::DoCalcMoveAve(int64_t position, long device, long channel, long points, int* error, int valueKind)
{
    int localError = 0;
    if (!error)
        error = &localError;
    if (const int code = CheckSource(device, channel); code != CALC_OK) {
        *error = code;
        return 0.0;
    }
    if (points < 1)
        return 0.0;
    double sum = 0.0;
    int64_t count = 0;
    for (int64_t i = std::max<int64_t>(0, position - points + 1); i <= position; ++i) {
        double v = 0.0;
        if (ReadValue(int(device), int(channel), i, v, valueKind) != 0) {
            *error = CALC_ERROR_DATA;
            break;
        }
        sum += v;
        ++count;
    }
    return count > 0 ? sum / double(count) : 0.0;
}

// Takes the root mean square from position forward, not backward as the moving average does:
// position 10 with count 3 reads 10 to 13. Samples 3 and 4 alone would give sqrt((9 + 16) / 2),
// about 3.54. A failed read reports CALC_ERROR_DATA together with the value of the samples before
// it.
double CCalcCh::DoCalcRMS(int64_t position, long device, long channel, long count, int* error, int valueKind)
{
    int localError = 0;
    if (!error)
        error = &localError;
    if (const int code = CheckSource(device, channel); code != CALC_OK) {
        *error = code;
        return 0.0;
    }
    // count + 1 samples are read: a negative count names no samples at all.
    if (count < 0) {
        *error = CALC_ERROR_SYNTAX;
        return 0.0;
    }
    double squares = 0.0;
    int64_t n = 0;
    for (int64_t i = std::max<int64_t>(0, position); i <= position + count; ++i) {
        double v = 0.0;
        if (ReadValue(int(device), int(channel), i, v, valueKind) != 0) {
            *error = CALC_ERROR_DATA;
            break;
        }
        squares += v * v;
        ++n;
    }
    return n > 0 ? std::sqrt(squares / double(n)) : 0.0;
}

// A formula set here answers with an error code until CheckFormula or ResetCalc has analysed it.
// The sums in m_cache stay until ResetCalc.
void CCalcCh::SetCalcInf(const CALC_INF& inf)
{
    m_inf = inf;
    m_analyzed = false;
    m_hasLast = false;
}

const CALC_INF* CCalcCh::GetCalcInfPtr() { return &m_inf; }

// The dialog is made on the first call and reused later. It is stored only after Create has
// succeeded, so a failure returns 0 and leaves m_dialog empty for another try.
int CCalcCh::ShowSetting(platform::MessageTarget* parent, uint32_t message, platform::MessageTarget* owner)
{
    if (!m_dialog) {
        std::unique_ptr<CCalcChSetDlg> dialog = CCalcChSetDlg::Make(m_inf.GetType(), false);
        if (!dialog || !dialog->Create(this, parent, message, owner))
            return 0;
        m_dialog = std::move(dialog);
    }
    m_dialog->Refresh(0);
    m_dialog->Exchange(0);
    m_dialog->ShowWindow(true);
    m_settingShown = 1;
    return 1;
}

int CCalcCh::HideSetting()
{
    if (!m_dialog || !m_settingShown)
        return 1;
    // What the user typed is taken over first; a refused value keeps it shown.
    if (!m_dialog->IsWindow() || !m_dialog->Apply())
        return 0;
    m_dialog->ShowWindow(false);
    m_settingShown = 0;
    return 1;
}

int CCalcCh::GetSettingSize(CSize& size) { return m_dialog && m_dialog->GetClientSize(size) ? 1 : 0; }
int CCalcCh::IsSettingShow() { return m_settingShown; }

void CCalcCh::DoCallBackFunc(uint32_t code, intptr_t data)
{
    if (m_callBack)
        m_callBack(m_number, code, data, m_callBackContext);
}

void CCalcCh::SetCallBackFunc(CallBack callback, void* context)
{
    m_callBack = callback;
    m_callBackContext = context;
}

// Returns the new value, not the one it replaces.
uint32_t CCalcCh::SetItemData(uint32_t data) { return m_itemData = data; }
uint32_t CCalcCh::GetItemData() { return m_itemData; }
void CCalcCh::ClearCalcCount() { m_calcCount = 0; }
int CCalcCh::GetCalcCount() { return m_calcCount; }
long CCalcCh::GetDecPoint() { return m_inf.GetDecimalPlaces(); }
void CCalcCh::SetDecPoint(long places) { m_inf.SetDecimalPlaces(int32_t(places)); }

// Types 0 to 8 use strings 3501 to 3509, while type 9 has its own at 3524. The result points into
// title and is valid until title changes; an unknown type gives null and leaves title alone.
const char* CCalcCh::GetFuncTitle(std::string& title) const
{
    const int32_t type = m_inf.GetType();
    if (type < 0 || type > 9)
        return nullptr;
    title = platform::LoadString(kCalcStringModule, type == 9 ? 3524 : uint32_t(3501 + type));
    return title.c_str();
}

// Writes a readable form of the calculation into text and returns a pointer into it. An unknown
// type, or an arithmetic or trigonometric subtype out of range, leaves text as the caller passed
// it.
const char* CCalcCh::GetCalcFormula(std::string& text) const
{
    const int device = m_inf.GetDeviceIndex();
    std::string part;
    if (m_manager && device >= 0 && device < m_manager->GetDeviceCount()) {
        DEVICE_COMMON common;
        m_manager->GetDevice(device)->GetDeviceCommonInf(common);
        part = Format(3590, device + 1, common.GetComment().c_str());
    } else {
        part = platform::LoadString(kCalcStringModule, 3591);
    }
    const char* p = part.c_str();
    const double a = m_inf.GetA(), b = m_inf.GetB(), c = m_inf.GetC();
    const int ch = m_inf.GetChannel();
    const int32_t sub = m_inf.GetSubType();
    switch (m_inf.GetType()) {
    case CALC_TYPE_ARITHMETIC: {
        static const uint32_t ids[] = {3510, 3525, 3526, 3527};
        if (sub < 0 || sub > 3)
            return text.c_str();
        text = Format(ids[sub], a, p, ch, b, m_inf.GetChannel2(), c);
        break;
    }
    case CALC_TYPE_POWER: text = Format(3511, a, p, ch, b, c); break;
    case CALC_TYPE_SQRT: text = Format(3512, a, p, ch, b); break;
    case CALC_TYPE_ABS: text = Format(3513, p, ch); break;
    case CALC_TYPE_LOG10: text = Format(3514, a, p, ch, b); break;
    case CALC_TYPE_EXP: text = Format(3515, a, p, ch, b); break;
    case CALC_TYPE_RMS: text = Format(3516, a, p, ch, b); break;
    case CALC_TYPE_TRIG:
        if (sub < 0 || sub > 5)
            return text.c_str();
        text = Format(3517 + uint32_t(sub), a, p, ch, b);
        break;
    case CALC_TYPE_MOVING_AVERAGE: text = Format(3523, p, ch, m_inf.GetPoints()); break;
    case CALC_TYPE_FORMULA: text = m_inf.GetFormula(); break;
    default: break;
    }
    return text.c_str();
}

// If the references cannot be listed the answer is true, so a dependence is assumed rather than
// missed.
bool CCalcCh::RefersToChannel(int number) const
{
    std::vector<int> numbers;
    if (!GetChannelReferences(numbers))
        return true;
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// Collects the channel numbers that the formula passes to its channel functions. True means the
// list can be relied on; it is empty for a fixed type or a formula that fails the check.
bool CCalcCh::GetChannelReferences(std::vector<int>& numbers) const
{
    if (m_inf.GetType() != CALC_TYPE_FORMULA)
        return true;
    // A parse of its own: the channel's program may be stale or not built yet.
    CFunction probe(m_function->GetDecimalMark());
    // FnPos takes the place of each evaluator: with a null context it touches no channel. Names
    // and argument counts must follow RegisterFunctions, or a good formula fails the check and
    // counts as reading nothing. A new function that reads channels belongs in the
    // CollectArguments list too.
    for (const char* name : {"func", "difx", "ddifx", "intx", "dintx"})
        probe.AddFunc(name, 1, FnPos, nullptr);
    for (const char* name : {"val", "dif", "ddif", "int", "dint"})
        probe.AddFunc(name, 2, FnPos, nullptr);
    for (const char* name : {"val2", "movavg", "rmsx"})
        probe.AddFunc(name, 3, FnPos, nullptr);
    probe.AddFunc("pos", 0, FnPos, nullptr);
    const std::string formula = m_inf.GetFormula();
    if (probe.FormulaCheck(formula.c_str()) != FORMULA_OK)
        return true; // it cannot run, so it reads nothing
    probe.Analize(formula);
    return probe.CollectArguments({"func", "difx", "ddifx", "intx", "dintx"}, numbers);
}

// ---- channel functions ----

double CCalcCh::Other(int number, int64_t position, int* error)
{
    double v = 0.0;
    const int code = m_manager ? m_manager->DoCalc(number, position, &v, m_valueKind, m_mode) : CALC_ERROR_FUNCCH;
    if (code != 0)
        *error = code;
    return v;
}

// Entry i of a column holds the scaled sum of terms 0 to i, so a position below the filled count
// is a lookup and a higher one extends the column. With 5 entries filled, position 7 starts from
// entry 4 and adds terms 5, 6 and 7. Each entry is stored before the next term is asked for, so
// after a failure at 6 the next call resumes there. A negative position gives 0 without an error.
double CCalcCh::RunningSum(CCalcCache& cache, int32_t device, int32_t key, int64_t position, int* error,
                           double (*term)(CCalcCh&, int64_t, int*, const void*), const void* termContext, double scale)
{
    if (position < 0)
        return 0.0;
    // The pointer is held across the term calls, which may add columns to the same cache, as dintx
    // does; it stays valid because the map owns each column on the heap.
    CCalcCacheData* column = cache.GetColumn(device, key, true);
    if (!column) {
        *error = CALC_ERROR_MEMORY;
        return 0.0;
    }
    double sum = 0.0;
    if (position < column->GetFilled()) {
        column->Read(position, sum);
        return sum;
    }
    // Where the sum ends is the terms' own business: a device value ends at
    // its device's last sample, a calculation channel wherever its formula
    // stops answering. Summing up to the position reports the first fault
    // in reading order (a disabled channel or a failed read before the end of
    // the samples) and keeps every sum computed before it.
    if (position >= CCalcCacheData::kMaxEntries) {
        *error = CALC_ERROR_MEMORY;
        return 0.0;
    }
    const int64_t start = column->GetFilled();
    if (start > 0)
        column->Read(start - 1, sum);
    for (int64_t i = start; i <= position; ++i) {
        int e = 0;
        const double t = term(*this, i, &e, termContext);
        if (e != 0) {
            *error = e;
            return 0.0;
        }
        sum += t * scale;
        if (!column->Write(i, sum)) {
            *error = CALC_ERROR_MEMORY;
            return 0.0;
        }
    }
    return sum;
}

// Sums a running sum: the outer column adds up the entries of the inner one. All of dt * dt sits
// in the inner scale, so the outer scale is 1. With dt = 0.5 and terms 4, 4, 4 the inner entries
// are 1, 2, 3 and the outer ones 1, 3, 6. term is handed a Term of kind InnerSum and must unpack
// it as TermValue does.
double CCalcCh::DoubleSum(CCalcCache& outer, CCalcCache& inner, int32_t device, int32_t outerKey, int32_t innerKey,
                          int64_t position, int* error, double (*term)(CCalcCh&, int64_t, int*, const void*),
                          const void* termContext)
{
    Term innerSum;
    innerSum.kind = Term::InnerSum;
    innerSum.innerCache = &inner;
    innerSum.innerDevice = device;
    innerSum.innerKey = innerKey;
    innerSum.innerTerm = static_cast<const Term*>(termContext);
    const double dt = SamplingSeconds();
    innerSum.innerScale = dt * dt;
    return RunningSum(outer, device, outerKey, position, error, term, &innerSum, 1.0);
}

// Supplies RunningSum with the term at position i. For InnerSum it calls RunningSum again on the
// inner column; the nesting ends there, as innerTerm is a device or channel value.
double CCalcCh::TermValue(CCalcCh& self, int64_t i, int* error, const void* context)
{
    const Term& term = *static_cast<const Term*>(context);
    switch (term.kind) {
    case Term::DeviceValue: {
        double v = 0.0;
        if (int e = self.ReadValue(term.device, term.channel, i, v, self.m_valueKind))
            *error = e;
        return v;
    }
    case Term::ChannelValue:
        return self.Other(term.channel, i, error);
    case Term::InnerSum:
        return self.RunningSum(*term.innerCache, term.innerDevice, term.innerKey, i, error, TermValue, term.innerTerm,
                               term.innerScale);
    }
    return 0.0;
}

#define KX_SELF static_cast<CCalcCh*>(context)

// INT_MIN marks a value that gives no usable int. Callers test a device number for it before
// subtracting 1, which would overflow, and pass -1 instead.
static int ArgInt(double v) { return TruncateArgument(v, INT_MIN); }

// Formulas number devices from 1: val(2, 5) reads channel 5 of device index 1 at the current
// position.
double CCalcCh::FnVal(int, const double* args, void* context, int* error)
{
    CCalcCh* self = KX_SELF;
    double v = 0.0;
    const int device = ArgInt(args[0]);
    if (int e = self->ReadValue(device == INT_MIN ? -1 : device - 1, ArgInt(args[1]), self->m_position, v,
                                self->m_valueKind)) {
        *error = e;
        return 0.0;
    }
    return v;
}

// Reads at an offset from the current position: at 100, an offset of -5 reads 95.
// CALC_ERROR_SAMPLE becomes 0 without an error, so a formula may reach beyond the samples; other
// codes are passed on.
double CCalcCh::FnVal2(int, const double* args, void* context, int* error)
{
    CCalcCh* self = KX_SELF;
    const int device = ArgInt(args[0]);
    const int offset = ArgInt(args[2]);
    double v = 0.0;
    const int64_t at = offset == INT_MIN ? -1 : self->m_position + offset;
    const int e = self->ReadValue(device == INT_MIN ? -1 : device - 1, ArgInt(args[1]), at, v, self->m_valueKind);
    if (e == CALC_ERROR_SAMPLE)
        return 0.0;
    if (e != 0)
        *error = e;
    return e != 0 ? 0.0 : v;
}

double CCalcCh::FnFunc(int, const double* args, void* context, int* error)
{
    CCalcCh* self = KX_SELF;
    return self->Other(ArgInt(args[0]), self->m_position, error);
}

// A negative or unusable point count becomes 0, for which DoCalcMoveAve answers 0 without an
// error. The value kind is fixed at 0, whatever the evaluation asked for; FnRmsx does the same.
double CCalcCh::FnMovAvg(int, const double* args, void* context, int* error)
{
    CCalcCh* self = KX_SELF;
    const int device = ArgInt(args[0]);
    return self->DoCalcMoveAve(self->m_position, device == INT_MIN ? -1 : device - 1, ArgInt(args[1]),
                               std::max(ArgInt(args[2]), 0), error, 0);
}

// Backward difference per second: samples 5 and then 8, 0.001 s apart, give 3000. Position 0 has
// no predecessor and yields 0 before the arguments are looked at, so a wrong device is reported
// only from position 1 on.
double CCalcCh::FnDif(int, const double* args, void* context, int* error)
{
    CCalcCh* self = KX_SELF;
    const int64_t p = self->m_position;
    if (p <= 0)
        return 0.0;
    const int device = ArgInt(args[0]);
    const int d = device == INT_MIN ? -1 : device - 1;
    double now = 0.0, before = 0.0;
    int e = self->ReadValue(d, ArgInt(args[1]), p, now, self->m_valueKind);
    if (e == 0)
        e = self->ReadValue(d, ArgInt(args[1]), p - 1, before, self->m_valueKind);
    if (e != 0) {
        *error = e;
        return 0.0;
    }
    return (now - before) / self->SamplingSeconds();
}

// Second backward difference: samples 1, 4, 9 ending at p make v {9, 4, 1} and the numerator (9 -
// 4) - (4 - 1) = 2. Positions 0 and 1 lack the samples for it and give 0.
double CCalcCh::FnDdif(int, const double* args, void* context, int* error)
{
    CCalcCh* self = KX_SELF;
    const int64_t p = self->m_position;
    if (p < 2)
        return 0.0;
    const int device = ArgInt(args[0]);
    const int d = device == INT_MIN ? -1 : device - 1;
    double v[3] = {};
    for (int k = 0; k < 3; ++k) {
        if (int e = self->ReadValue(d, ArgInt(args[1]), p - k, v[k], self->m_valueKind)) {
            *error = e;
            return 0.0;
        }
    }
    const double dt = self->SamplingSeconds();
    return ((v[0] - v[1]) - (v[1] - v[2])) / (dt * dt);
}

// Integrates a device channel from sample 0: samples 2 and 3 at 0.001 s give 0.002, then 0.005.
// The column lies in the manager's cache under device and channel, so channels of that manager
// share it. m_manager needs no test, since DoCalc and DoCalcBlock run a formula only when there is
// one.
double CCalcCh::FnInt(int, const double* args, void* context, int* error)
{
    CCalcCh* self = KX_SELF;
    const int device = ArgInt(args[0]);
    Term t;
    t.kind = Term::DeviceValue;
    t.device = device == INT_MIN ? -1 : device - 1;
    t.channel = ArgInt(args[1]);
    if (t.device < 0 || t.device >= self->m_manager->GetDeviceCount()) {
        *error = CALC_ERROR_DEVICE;
        return 0.0;
    }
    return self->RunningSum(self->m_manager->GetIntCache(), t.device, t.channel, self->m_position, error, TermValue,
                            &t, self->SamplingSeconds());
}

// The outer and inner sums lie in separate caches, so both can use the channel number as key
// without clashing.
double CCalcCh::FnDint(int, const double* args, void* context, int* error)
{
    CCalcCh* self = KX_SELF;
    const int device = ArgInt(args[0]);
    Term t;
    t.kind = Term::DeviceValue;
    t.device = device == INT_MIN ? -1 : device - 1;
    t.channel = ArgInt(args[1]);
    if (t.device < 0 || t.device >= self->m_manager->GetDeviceCount()) {
        *error = CALC_ERROR_DEVICE;
        return 0.0;
    }
    return self->DoubleSum(self->m_manager->GetDintOuterCache(), self->m_manager->GetDintInnerCache(), t.device,
                           t.channel, t.channel, self->m_position, error, TermValue, &t);
}

double CCalcCh::FnPos(int, const double*, void* context, int*)
{
    // GetChannelReferences registers this function with a null context, hence the test.
    return context ? double(KX_SELF->m_position) : 0.0;
}

// The column number counts the columns taken earlier in this evaluation, so a call finds its own
// sum again only if the calls come in the same order at each position.
double CCalcCh::FnIntx(int, const double* args, void* context, int* error)
{
    CCalcCh* self = KX_SELF;
    Term t;
    t.kind = Term::ChannelValue;
    t.channel = ArgInt(args[0]);
    const int column = self->m_columnCount++;
    return self->RunningSum(self->m_cache, self->m_cacheDevice, column, self->m_position, error, TermValue, &t,
                            self->SamplingSeconds());
}

// Both sums share m_cache, so a call takes two numbers, outer first. Calls in the order intx,
// dintx, intx get columns 0, then 1 and 2, then 3.
double CCalcCh::FnDintx(int, const double* args, void* context, int* error)
{
    CCalcCh* self = KX_SELF;
    Term t;
    t.kind = Term::ChannelValue;
    t.channel = ArgInt(args[0]);
    const int column = self->m_columnCount;
    self->m_columnCount += 2;
    return self->DoubleSum(self->m_cache, self->m_cache, self->m_cacheDevice, column, column + 1, self->m_position,
                           error, TermValue, &t);
}

// Works like dif on another calculation channel. Returning after the first failed call keeps its
// code, which a second failure would overwrite.
double CCalcCh::FnDifx(int, const double* args, void* context, int* error)
{
    CCalcCh* self = KX_SELF;
    const int64_t p = self->m_position;
    if (p <= 0)
        return 0.0;
    const int n = ArgInt(args[0]);
    const double now = self->Other(n, p, error);
    if (*error)
        return 0.0;
    const double before = self->Other(n, p - 1, error);
    if (*error)
        return 0.0;
    return (now - before) / self->SamplingSeconds();
}

double CCalcCh::FnDdifx(int, const double* args, void* context, int* error)
{
    CCalcCh* self = KX_SELF;
    const int64_t p = self->m_position;
    if (p < 2)
        return 0.0;
    const int n = ArgInt(args[0]);
    double v[3] = {};
    for (int k = 0; k < 3; ++k) {
        v[k] = self->Other(n, p - k, error);
        if (*error)
            return 0.0;
    }
    const double dt = self->SamplingSeconds();
    return ((v[0] - v[1]) - (v[1] - v[2])) / (dt * dt);
}

double CCalcCh::FnRmsx(int, const double* args, void* context, int* error)
{
    CCalcCh* self = KX_SELF;
    const int device = ArgInt(args[0]);
    // A count that is no whole number in range arrives as INT_MIN: refused
    // as any negative count is.
    return self->DoCalcRMS(self->m_position, device == INT_MIN ? -1 : device - 1, ArgInt(args[1]),
                           ArgInt(args[2]), error, 0);
}

// ---- block forms ----

int CCalcCh::BlockVal(int n, const CFunction::BlockArgs& args, int count, double* out, int* error, void* context)
{
    CCalcCh* self = KX_SELF;
    if (!args.Same(0) || !args.Same(1))
        return self->EachSample(FnVal, n, args, count, out, error);
    const int device = ArgInt(args.At(0, 0));
    self->m_blockCodes.resize(size_t(count));
    const int failed = self->ReadValues(device == INT_MIN ? -1 : device - 1, ArgInt(args.At(1, 0)), self->m_position,
                                        count, out, self->m_blockCodes.data(), self->m_valueKind, true);
    const int* c = self->m_blockCodes.data();
    int stopped = 0;
    for (int i = 0; failed != 0 && i < count; ++i) {
        if (c[i] != 0 && error[i] == 0) {
            error[i] = c[i];
            out[i] = 0.0;
            ++stopped;
        }
    }
    return stopped;
}

int CCalcCh::BlockVal2(int n, const CFunction::BlockArgs& args, int count, double* out, int* error, void* context)
{
    CCalcCh* self = KX_SELF;
    // INT_MIN here covers both an offset that varies within the block and an unusable one; either
    // way FnVal2 handles the samples singly.
    const int offset = args.Same(2) ? ArgInt(args.At(2, 0)) : INT_MIN;
    if (!args.Same(0) || !args.Same(1) || offset == INT_MIN)
        return self->EachSample(FnVal2, n, args, count, out, error);
    const int device = ArgInt(args.At(0, 0));
    // The read goes to a separate buffer, so out is left alone at positions already in error.
    self->m_blockReads.resize(size_t(count));
    self->m_blockCodes.resize(size_t(count));
    self->ReadValues(device == INT_MIN ? -1 : device - 1, ArgInt(args.At(1, 0)), self->m_position + offset, count,
                     self->m_blockReads.data(), self->m_blockCodes.data(), self->m_valueKind);
    const double* v = self->m_blockReads.data();
    const int* c = self->m_blockCodes.data();
    int stopped = 0;
    for (int i = 0; i < count; ++i) {
        if (error[i] != 0)
            continue;
        if (c[i] == CALC_ERROR_SAMPLE) {
            out[i] = 0.0; // beyond the samples: 0 without error
        } else if (c[i] != 0) {
            error[i] = c[i];
            out[i] = 0.0;
            ++stopped;
        } else {
            out[i] = v[i];
        }
    }
    return stopped;
}

int CCalcCh::BlockPos(int, const CFunction::BlockArgs&, int count, double* out, int* error, void* context)
{
    CCalcCh* self = KX_SELF;
    for (int i = 0; i < count; ++i)
        if (error[i] == 0)
            out[i] = double(self->m_position + i);
    return 0;
}

// dif and ddif read the samples of their positions and of one or two before
// each: the block's samples and those before it, read once.
int CCalcCh::BlockDif(int n, const CFunction::BlockArgs& args, int count, double* out, int* error, void* context)
{
    CCalcCh* self = KX_SELF;
    if (!args.Same(0) || !args.Same(1))
        return self->EachSample(FnDif, n, args, count, out, error);
    const int device = ArgInt(args.At(0, 0));
    const int64_t first = self->m_position;
    // The extra entry holds the sample before the block. When first is 0 that is position -1,
    // whose code is not looked at, as the loop answers position 0 itself.
    self->m_blockReads.resize(size_t(count) + 1);
    self->m_blockCodes.resize(size_t(count) + 1);
    self->ReadValues(device == INT_MIN ? -1 : device - 1, ArgInt(args.At(1, 0)), first - 1, count + 1,
                     self->m_blockReads.data(), self->m_blockCodes.data(), self->m_valueKind);
    const double* v = self->m_blockReads.data() + 1; // v[i]: the sample of position first + i
    const int* c = self->m_blockCodes.data() + 1;
    const double dt = self->SamplingSeconds();
    int stopped = 0;
    for (int i = 0; i < count; ++i) {
        if (error[i] != 0)
            continue;
        if (first + i <= 0) {
            out[i] = 0.0;
            continue;
        }
        // The newer sample's code comes first, because FnDif reads p before p - 1; both paths then
        // report the same error.
        const int e = c[i] != 0 ? c[i] : c[i - 1];
        if (e != 0) {
            error[i] = e;
            ++stopped;
            out[i] = 0.0;
            continue;
        }
        out[i] = (v[i] - v[i - 1]) / dt;
    }
    return stopped;
}

int CCalcCh::BlockDdif(int n, const CFunction::BlockArgs& args, int count, double* out, int* error, void* context)
{
    CCalcCh* self = KX_SELF;
    if (!args.Same(0) || !args.Same(1))
        return self->EachSample(FnDdif, n, args, count, out, error);
    const int device = ArgInt(args.At(0, 0));
    const int64_t first = self->m_position;
    // Two extra entries make v[-1] and v[-2] below the samples of first - 1 and first - 2.
    self->m_blockReads.resize(size_t(count) + 2);
    self->m_blockCodes.resize(size_t(count) + 2);
    self->ReadValues(device == INT_MIN ? -1 : device - 1, ArgInt(args.At(1, 0)), first - 2, count + 2,
                     self->m_blockReads.data(), self->m_blockCodes.data(), self->m_valueKind);
    const double* v = self->m_blockReads.data() + 2;
    const int* c = self->m_blockCodes.data() + 2;
    const double dt = self->SamplingSeconds();
    int stopped = 0;
    for (int i = 0; i < count; ++i) {
        if (error[i] != 0)
            continue;
        if (first + i < 2) {
            out[i] = 0.0;
            continue;
        }
        // Newest sample first, in the order FnDdif reads them.
        const int e = c[i] != 0 ? c[i] : c[i - 1] != 0 ? c[i - 1] : c[i - 2];
        if (e != 0) {
            error[i] = e;
            ++stopped;
            out[i] = 0.0;
            continue;
        }
        out[i] = ((v[i] - v[i - 1]) - (v[i - 1] - v[i - 2])) / (dt * dt);
    }
    return stopped;
}

// These read windows of samples or running sums of their own: sample by
// sample, with the rest of the formula over the block.
int CCalcCh::BlockMovAvg(int n, const CFunction::BlockArgs& args, int count, double* out, int* error, void* context)
{
    return KX_SELF->EachSample(FnMovAvg, n, args, count, out, error);
}

// Positions are taken in rising order, so each one can build on the sum stored for the one before
// it.
int CCalcCh::BlockInt(int n, const CFunction::BlockArgs& args, int count, double* out, int* error, void* context)
{
    return KX_SELF->EachSample(FnInt, n, args, count, out, error);
}

int CCalcCh::BlockDint(int n, const CFunction::BlockArgs& args, int count, double* out, int* error, void* context)
{
    return KX_SELF->EachSample(FnDint, n, args, count, out, error);
}

int CCalcCh::BlockRmsx(int n, const CFunction::BlockArgs& args, int count, double* out, int* error, void* context)
{
    return KX_SELF->EachSample(FnRmsx, n, args, count, out, error);
}

#undef KX_SELF
