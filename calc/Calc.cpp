/*
 * Keeps a numbered list of calculation channels and a list of device readers, and passes a
 * caller's request for values to the channel with that number. Channels are built with a pointer
 * to this manager, which offers them ReadDeviceValue and ReadDeviceValues; these go through the
 * device's reader and turn its answers into calculation codes. Changes to the channel list
 * renumber the channels where places shift and reload the group settings dialog while it runs.
 * Results travel back through return codes, while notices go to the owner given to Init, so
 * nothing is posted before that call.
 */
#include "calc/Calc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <memory>
#include <new>

#include "calc/CalcCh.h"
#include "calc/CalcSetDlg.h"
#include "framework/Device.h"
#include "framework/DeviceData.h"
#include "framework/dialogs/SettingWnd.h"
#include "platform/core/MessageTarget.h"

CCalc::CCalc() = default;

CCalc::~CCalc()
{
    // The channels are destroyed before the readers they take data through. Left to the member
    // destructors, they would go after the loop below had released the readers.
    m_channels.clear();
    for (DeviceEntry& entry : m_devices)
        ReleaseEntry(entry);
}

// Asks the device for a reader first; ownData records which side made it, and ReleaseEntry depends
// on that to free it the right way.
CCalc::DeviceEntry CCalc::MakeEntry(CDevice* device)
{
    DeviceEntry entry;
    entry.device = device;
    entry.data = device->CreateDeviceData();
    if (!entry.data) {
        // A device that makes no reader of its own is read through one made
        // here and freed here.
        entry.data = new CDeviceData(device);
        entry.ownData = true;
    }
    return entry;
}

// A reader goes back to the device that made it, so that device must still exist here. The pointer
// is cleared afterwards, which makes a second call on the same entry do nothing.
void CCalc::ReleaseEntry(DeviceEntry& entry)
{
    if (entry.ownData)
        delete entry.data;
    else if (entry.device && entry.data)
        entry.device->DeleteDeviceData(entry.data);
    entry.data = nullptr;
}

// Stays silent until Init has given both an owner and a nonzero message.
void CCalc::Post(uint32_t code, intptr_t parameter)
{
    if (m_owner && m_message)
        m_owner->Post(m_message, code, parameter);
}

// Restores the rule that a channel's number is its list place plus one. After channel 2 of 4 is
// deleted, the former 3 and 4 become 2 and 3.
void CCalc::Renumber()
{
    for (size_t i = 0; i < m_channels.size(); ++i)
        m_channels[i]->SetChannel(int(i) + 1);
}

// Empties the device list and releases its readers, but leaves the channels in place.
int CCalc::Init(platform::MessageTarget* owner, uint32_t message)
{
    m_owner = owner;
    m_message = message;
    for (DeviceEntry& entry : m_devices)
        ReleaseEntry(entry);
    m_devices.clear();
    return 0;
}

// Answers the device count after the call, so a null device shows as an unchanged count. The entry
// is in the list before the channels hear of it, so a channel that looks at the devices from its
// AddDevice finds the new one.
int CCalc::AddDevice(CDevice* device)
{
    if (!device)
        return GetDeviceCount();
    m_devices.push_back(MakeEntry(device));
    for (auto& channel : m_channels)
        channel->AddDevice();
    RefreshSettingDialog();
    return GetDeviceCount();
}

// Null pointers take no index: A, null, B added to an empty list gives A index 0 and B index 1.
int CCalc::AddDevice(CDevice* const* devices, int count)
{
    for (int i = 0; devices && i < count; ++i)
        if (devices[i])
            m_devices.push_back(MakeEntry(devices[i]));
    return GetDeviceCount();
}

int CCalc::InsertDevice(int index, CDevice* device)
{
    if (!device)
        return GetDeviceCount();
    // A place outside the list is moved to its nearer end: with 3 devices, 9 becomes 3 and
    // appends, -1 becomes 0.
    index = std::clamp(index, 0, GetDeviceCount());
    m_devices.insert(m_devices.begin() + index, MakeEntry(device));
    // Devices from this index on have moved up by one, so the channels are told the index at which
    // that happened.
    for (auto& channel : m_channels)
        channel->InsertDevice(index);
    RefreshSettingDialog();
    return GetDeviceCount();
}

void CCalc::DeleteDevice(int index)
{
    if (index < 0 || index >= GetDeviceCount())
        return;
    // Released before the erase, since the entry holds the reader pointer and the note of who
    // frees it.
    ReleaseEntry(m_devices[size_t(index)]);
    m_devices.erase(m_devices.begin() + index);
    for (auto& channel : m_channels)
        channel->DeleteDevice(index);
    RefreshSettingDialog();
}

CDevice* CCalc::GetDevice(int index) const
{
    return index >= 0 && index < GetDeviceCount() ? m_devices[size_t(index)].device : nullptr;
}

namespace {

// The calculation's code of a device reader's answer for one sample: a
// status the device gives a sample it read counts as a value.
int CodeOfRead(int r)
{
    if (r >= 0)
        return CALC_OK;
    switch (r) {
    case CDeviceData::kChannelDisabled: return CALC_ERROR_CHANNEL;
    case CDeviceData::kNoData: return CALC_ERROR_SAMPLE;
    default: return CALC_ERROR_DATA;
    }
}

// Two values in one register: the compiler's own operators on them.
typedef double Two __attribute__((vector_size(16)));

// The largest and smallest values of a run by the same comparisons, sixteen
// at a time in four-wide registers: max_pd(a, h) is a > h ? a : h.
#if defined(__x86_64__)
__attribute__((target("avx2"))) int WideExtremes(const double* values, int n, double& high, double& low)
{
    // Sixteen running extremes start from the values passed in, so the result can't fall below
    // high or rise above low. The sample is the first operand below because max_pd and min_pd
    // answer the second one when either is a NaN; a NaN sample thus leaves the running value as it
    // was.
    __m256d h[4], l[4];
    for (int k = 0; k < 4; ++k) {
        h[k] = _mm256_set1_pd(high);
        l[k] = _mm256_set1_pd(low);
    }
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 4; ++k) {
            const __m256d a = _mm256_loadu_pd(values + i + 4 * k);
            h[k] = _mm256_max_pd(a, h[k]);
            l[k] = _mm256_min_pd(a, l[k]);
        }
    // The aligned stores need 32-byte alignment, which a plain array of doubles isn't promised.
    alignas(32) double hs[16], ls[16];
    for (int k = 0; k < 4; ++k) {
        _mm256_store_pd(hs + 4 * k, h[k]);
        _mm256_store_pd(ls + 4 * k, l[k]);
    }
    for (const double v : hs)
        high = v > high ? v : high;
    for (const double v : ls)
        low = v < low ? v : low;
    // The number of values consumed, a multiple of 16; the caller goes on from there. For n = 37
    // it is 32, and five values remain.
    return i;
}
#endif

// Values after the first: one strictly greater than the maximum replaces it
// with its position, else one strictly less than the minimum replaces that.
// (As the minimum never exceeds the maximum, the two are followed apart.)
// A NaN compares false both ways and so never becomes an extreme.
// The largest value then is the first one equal to the largest of all; it
// is found in two passes, four values at a time.
void FollowExtremes(const double* values, int n, int64_t first, double& high, int64_t& highPos, double& low,
                    int64_t& lowPos)
{
    // First pass: find the extreme values alone, without positions. Keeping positions in the lanes
    // would cost work on each value, while the search below runs just when an extreme has changed.
    int i = 0;
    double h = high, l = low;
#if defined(__x86_64__)
    // The processor is asked once, at the first call, and the answer is kept.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        i = WideExtremes(values, n, h, l);
#endif
    // Both registers start from the extremes so far, including what the wide pass found, so the
    // narrower loop continues that pass instead of starting anew.
    Two h0 = {h, h}, h1 = h0, l0 = {l, l}, l1 = l0;
    for (; i + 4 <= n; i += 4) {
        Two a, b;
        std::memcpy(&a, values + i, sizeof a);
        std::memcpy(&b, values + i + 2, sizeof b);
        // On vector types the comparison and the choice work lane by lane.
        h0 = a > h0 ? a : h0;
        h1 = b > h1 ? b : h1;
        l0 = a < l0 ? a : l0;
        l1 = b < l1 ? b : l1;
    }
    for (const double v : {h0[0], h0[1], h1[0], h1[1]})
        h = v > h ? v : h;
    for (const double v : {l0[0], l0[1], l1[0], l1[1]})
        l = v < l ? v : l;
    // The last zero to three values, too few for a pair of registers.
    for (; i < n; ++i) {
        h = values[i] > h ? values[i] : h;
        l = values[i] < l ? values[i] : l;
    }
    // The first value equal to target.
    auto firstEqual = [values, n](double target) {
        const Two t = {target, target};
        int at = 0;
        for (; at + 4 <= n; at += 4) {
            Two a, b;
            std::memcpy(&a, values + at, sizeof a);
            std::memcpy(&b, values + at + 2, sizeof b);
            // A lane is all ones where the values are equal and zero elsewhere, so or-ing the two
            // masks tells whether one of the four matches.
            const auto equal = (a == t) | (b == t);
            if (equal[0] | equal[1])
                break;
        }
        // Steps to the exact place inside the four that matched, or through the tail when none
        // did.
        while (at < n && !(values[at] == target))
            ++at;
        return at;
    };
    // Strictly greater, so an equal value in a later run keeps the earlier position. With high 5
    // and the run 5, 7, 7 from position 20, h is 7, the search stops at index 1 and highPos
    // becomes 21. The sample itself is stored, not h, because 0.0 and -0.0 compare equal and h may
    // hold the other one.
    if (h > high) {
        i = firstEqual(h);
        high = values[i], highPos = first + i;
    }
    if (l < low) {
        i = firstEqual(l);
        low = values[i], lowPos = first + i;
    }
}

} // namespace

// On a failure value is 0.0, whatever the reader left in it.
int CCalc::ReadDeviceValue(int deviceIndex, int channel, int64_t position, double& value, int valueKind)
{
    value = 0.0;
    if (deviceIndex < 0 || deviceIndex >= GetDeviceCount())
        return CALC_ERROR_DEVICE;
    DeviceEntry& entry = m_devices[size_t(deviceIndex)];
    // The reader makes the channel and sample checks itself, with the
    // device's own answers; its codes are translated here.
    const int r = entry.data ? entry.data->GetValue(position, channel, value, valueKind) : CDeviceData::kNoDevice;
    const int code = CodeOfRead(r);
    if (code != CALC_OK)
        value = 0.0;
    return code;
}

// Works through the range in three stretches that share the index i: positions below zero, the run
// the reader delivers at once, and the remainder. For first = -2 and count = 10, indexes 0 and 1
// are asked singly and the run starts at index 2, position 0.
int CCalc::ReadDeviceValues(int deviceIndex, int channel, int64_t first, int count, double* values, int* codes,
                            int valueKind, bool codesIfFailed)
{
    int failed = 0;
    int i = 0;
    // Positions before the recording, one by one.
    for (; i < count && first + i < 0; ++i)
        failed += (codes[i] = ReadDeviceValue(deviceIndex, channel, first + i, values[i], valueKind)) != CALC_OK;
    // The reader's run, when it left its codes unwritten (all CALC_OK).
    int unwrittenFrom = 0, unwritten = 0;
    if (i < count && deviceIndex >= 0 && deviceIndex < GetDeviceCount() && m_devices[size_t(deviceIndex)].data) {
        CDeviceData& data = *m_devices[size_t(deviceIndex)].data;
        bool written = true;
        // A negative answer counts as nothing delivered, so the last loop asks for those positions
        // one by one and gets a code for each.
        const int got = std::max(
            data.GetValuesIfStatus(first + i, channel, values + i, codes + i, count - i, valueKind, written), 0);
        if (!written) {
            unwrittenFrom = i;
            unwritten = got;
        }
        const bool any = written && CFunction::AnyError(codes + i, got);
        for (int k = i; any && k < i + got; ++k) {
            // The reader's own codes are replaced in place by calculation codes, and a failed
            // value by 0.0, to match what ReadDeviceValue would have given.
            codes[k] = CodeOfRead(codes[k]);
            if (codes[k] != CALC_OK) {
                values[k] = 0.0;
                ++failed;
            }
        }
        i += got;
    }
    // What the reader did not deliver (the recording or its reads end, or
    // the channel is refused): one by one, for each sample's own answer.
    for (; i < count; ++i)
        failed += (codes[i] = ReadDeviceValue(deviceIndex, channel, first + i, values[i], valueKind)) != CALC_OK;
    // Codes the run left unwritten hold whatever the caller's array had. They are filled in once
    // the caller may look at them: if six samples came without codes and a later one failed, the
    // first six must read CALC_OK beside that failure.
    if (unwritten > 0 && (failed != 0 || !codesIfFailed))
        std::fill(codes + unwrittenFrom, codes + unwrittenFrom + unwritten, int(CALC_OK));
    return failed;
}

int CCalc::GetCalcChNum() { return int(m_channels.size()); }

// Takes ownership only when it answers 1; after a 0 the channel is still the caller's to delete,
// as the two overloads below do.
int CCalc::AddCalcCh(CCalcCh* channel)
{
    if (!channel || GetCalcChNum() >= kMaxChannels)
        return 0;
    channel->SetChannel(GetCalcChNum() + 1);
    m_channels.emplace_back(channel);
    channel->SetCallBackFunc(CalcChCallBackFunc, this);
    RefreshSettingDialog();
    return 1;
}

// The range test relies on the type values lying in order between the arithmetic and the formula
// type.
int CCalc::AddCalcCh(CALC_TYPE type)
{
    if (type < CALC_TYPE_ARITHMETIC || type > CALC_TYPE_FORMULA)
        return 0;
    auto* channel = new CCalcCh(this, type);
    if (!AddCalcCh(channel)) {
        delete channel;
        return 0;
    }
    return 1;
}

// Not all or nothing: records before a bad one stay in the list when 0 is returned. The list limit
// also counts channels already there, so 20 records added to 990 channels give ten new ones and
// then a 0. A null array means nothing to add and is a success.
int CCalc::AddCalcCh(const CALC_INF* records, int count)
{
    if (!records)
        return 1;
    if (count < 0 || count > kMaxChannels)
        return 0;
    for (int i = 0; i < count; ++i) {
        if (!records[i].IsValid())
            return 0;
        auto* channel = new CCalcCh(this, records[i]);
        if (!AddCalcCh(channel)) {
            delete channel;
            return 0;
        }
    }
    return 1;
}

template <typename Old>
static int AddConverted(CCalc& calc, const Old* records, int count)
{
    if (!records)
        return 1;
    if (count < 0 || count > CCalc::kMaxChannels)
        return 0;
    for (int i = 0; i < count; ++i) {
        CALC_INF inf;
        // Converted and added one at a time, so as in the overload above, a record that fails
        // leaves the earlier ones added.
        if (!calc.ConvCalcInf(&records[i], &inf) || calc.AddCalcCh(&inf, 1) != 1)
            return 0;
    }
    return 1;
}

int CCalc::AddCalcCh(const CALC_INF_V24* records, int count) { return AddConverted(*this, records, count); }
int CCalc::AddCalcCh(const CALC_INF_V17* records, int count) { return AddConverted(*this, records, count); }

// Owns the channel from the call on, even when the place is refused, unlike AddCalcCh. Valid
// places run from 1 to the count plus one, the last of which appends.
void CCalc::InsertCalcCh(int number, CCalcCh* channel)
{
    if (!channel)
        return;
    if (number < 1 || number > GetCalcChNum() + 1 || GetCalcChNum() >= kMaxChannels) {
        delete channel; // the list takes what it is given; a bad place must not leak it
        return;
    }
    m_channels.emplace(m_channels.begin() + (number - 1), channel);
    channel->SetCallBackFunc(CalcChCallBackFunc, this);
    Renumber();
    RefreshSettingDialog();
}

void CCalc::InsertCalcCh(int number, CALC_TYPE type)
{
    if (type < CALC_TYPE_ARITHMETIC || type > CALC_TYPE_FORMULA)
        return;
    InsertCalcCh(number, new CCalcCh(this, type));
}

// Destroys the channel and moves later ones down by one. It doesn't check whether another channel
// reads this one; QueryDeleteCalcCh answers that beforehand.
void CCalc::DeleteCalcCh(int number)
{
    if (number < 1 || number > GetCalcChNum())
        return;
    m_channels.erase(m_channels.begin() + (number - 1));
    Renumber();
    RefreshSettingDialog();
}

// A channel may read another through func, difx, ddifx, intx or dintx, and
// through a chain of such channels. Whether it does is read from the
// formulas themselves; evaluating at one position would miss the functions
// that answer 0 there without reading anything.
int CCalc::QueryDeleteCalcCh(int number)
{
    if (number < 1 || number > GetCalcChNum())
        return 0;
    m_channels[size_t(number) - 1]->ClearCalcCount();
    const int count = GetCalcChNum();
    // Each formula is read once: what it reads, or that it may read anything.
    std::vector<std::vector<int>> reads(static_cast<size_t>(count));
    // A channel whose references can't be told is taken to read all others, which errs towards
    // reporting a dependence.
    std::vector<char> readsAny(size_t(count), 0);
    for (int k = 0; k < count; ++k)
        readsAny[size_t(k)] = m_channels[size_t(k)]->GetChannelReferences(reads[size_t(k)]) ? 0 : 1;
    // reaches[k]: channel k+1 reads the asked channel, directly or through others.
    std::vector<char> reaches(size_t(count), 0);
    // Searches backwards from the asked channel: work holds channels whose readers are still to be
    // found. If 3 reads 1 and 2 reads 3, asking for 1 queues 3, then 2.
    std::deque<int> work{number};
    while (!work.empty()) {
        const int target = work.front();
        work.pop_front();
        for (int k = 1; k <= count; ++k) {
            const size_t i = size_t(k) - 1;
            // A channel already marked isn't queued again, so formulas that read each other in a
            // circle still end the search.
            if (k == number || reaches[i])
                continue;
            if (readsAny[i] || std::find(reads[i].begin(), reads[i].end(), target) != reads[i].end()) {
                reaches[i] = 1;
                work.push_back(k);
            }
        }
    }
    // The answer is the lowest dependent number, not the first one found: 2 in the example above.
    // 0 means no channel depends on it.
    for (int k = 1; k <= count; ++k)
        if (reaches[size_t(k) - 1])
            return k;
    return 0;
}

long CCalc::GetDecPoint(int number)
{
    return number >= 1 && number <= GetCalcChNum() ? m_channels[size_t(number) - 1]->GetDecPoint() : -1;
}

CALC_INF* CCalc::ConvCalcInf(const CALC_INF_V24* source, CALC_INF* target)
{
    return source && target ? ConvertCalcInf(*source, *target) : nullptr;
}

CALC_INF* CCalc::ConvCalcInf(const CALC_INF_V17* source, CALC_INF* target)
{
    return source && target ? ConvertCalcInf(*source, *target) : nullptr;
}

int CCalc::ResetCalc()
{
    int result = 0;
    // The results are or-ed together so that each channel is reset even after an earlier one
    // reported something.
    for (auto& channel : m_channels)
        result |= channel->ResetCalc();
    // Reader buffers and the shared caches are emptied together; a cached result left behind could
    // come from data read before the reset.
    for (DeviceEntry& entry : m_devices)
        if (entry.data)
            entry.data->ClearBuffer(0);
    m_intCache.Clear();
    m_dintOuterCache.Clear();
    m_dintInnerCache.Clear();
    return result;
}

// Posts no notice on failure, unlike the single-value overload.
int CCalc::DoCalc(int number, int64_t position, int count, double* values, int valueKind, CALC_MODE mode)
{
    if (number < 1 || number > GetCalcChNum())
        return CALC_ERROR_FUNCCH;
    if (count < 1)
        return 0;
    if (!values)
        return CALC_ERROR_MEMORY;
    // The values up to the first failing position reach the caller, as if
    // one position after another was evaluated until it failed.
    std::unique_ptr<double[]> block;
    std::unique_ptr<int[]> codes;
    try {
        block = std::make_unique_for_overwrite<double[]>(size_t(count));
        codes = std::make_unique_for_overwrite<int[]>(size_t(count));
    } catch (const std::bad_alloc&) {
        return CALC_ERROR_MEMORY;
    }
    CCalcCh& channel = *m_channels[size_t(number) - 1];
    // The block stops after its first failure, and done includes that position. If the third of
    // five fails, done is 3, three values are copied, the caller's last two stay untouched, and
    // the third code is returned.
    const int done = channel.DoCalcBlock(position, count, block.get(), codes.get(), valueKind, mode, true);
    std::copy(block.get(), block.get() + done, values);
    return codes[size_t(done) - 1];
}

int CCalc::DoCalcValues(int number, int64_t position, int count, double* values, int* codes, int valueKind,
                        CALC_MODE mode)
{
    if (number < 1 || number > GetCalcChNum())
        return CALC_ERROR_FUNCCH;
    if (count < 1)
        return 0;
    if (!values || !codes)
        return CALC_ERROR_MEMORY;
    // The last argument is false here, so evaluation continues past failures and both arrays are
    // filled to the end.
    m_channels[size_t(number) - 1]->DoCalcBlock(position, count, values, codes, valueKind, mode, false);
    return 0;
}

int CCalc::DoCalc(int number, int64_t position, double* value, int valueKind, CALC_MODE mode)
{
    // A caller that wants just the code may pass null; the value then lands here.
    double local = 0.0;
    if (!value)
        value = &local;
    int code = CALC_ERROR_FUNCCH;
    if (number >= 1 && number <= GetCalcChNum())
        code = m_channels[size_t(number) - 1]->DoCalc(position, value, valueKind, mode);
    else
        *value = 0.0;
    if (code != 0) {
        // Channel number in the low 16 bits, code in the high 16. Channel 3 with code -5 gives
        // 0xFFFB0003, so the receiver has to sign-extend the upper half to get the code back.
        const uint32_t packed = (uint32_t(number) & 0xFFFFu) | ((uint32_t(code) & 0xFFFFu) << 16);
        Post(kNoticeFailed, intptr_t(packed));
    }
    return code;
}

// The outputs are written at the very end, so a failure anywhere in the range leaves them
// untouched. Each output pointer may be null.
int CCalc::GetMaxMinVal(int number, int64_t position, int count, double* maximum, int64_t* maxPosition,
                        double* minimum, int64_t* minPosition, int valueKind, CALC_MODE mode)
{
    if (number < 1 || number > GetCalcChNum())
        return CALC_ERROR_FUNCCH;
    if (count < 1)
        return CALC_ERROR_SAMPLE; // no value to compare
    // Evaluated in pieces, so a long range needs no buffer of its own size;
    // as the block DoCalc, each piece up to its first failure.
    constexpr int kPiece = 4096;
    const size_t piece = size_t(std::clamp(count, 1, kPiece));
    std::unique_ptr<double[]> values;
    std::unique_ptr<int[]> codes;
    try {
        values = std::make_unique_for_overwrite<double[]>(piece);
        codes = std::make_unique_for_overwrite<int[]>(piece);
    } catch (const std::bad_alloc&) {
        return CALC_ERROR_MEMORY;
    }
    CCalcCh& channel = *m_channels[size_t(number) - 1];
    bool found = false;
    // These stay if the range holds nothing but NaN: both extremes are then NaN, both positions
    // the start of the range, and the result is still 0.
    double high = NAN, low = NAN;
    int64_t highPos = position, lowPos = position;
    for (int done = 0; done < count;) {
        const int n = std::min(kPiece, count - done);
        const int evaluated = channel.DoCalcBlock(position + done, n, values.get(), codes.get(), valueKind, mode, true);
        // A piece cut short has its failure in the last code, so checking that one is enough to
        // know all n values are there.
        if (const int code = codes[size_t(evaluated) - 1])
            return code;
        int i = 0;
        // The first number that isn't NaN seeds both extremes, however many pieces that takes. For
        // NaN, 3, 5 from position 100, the seed is 3 at 101, i ends at 2, and the comparison goes
        // on from position 102.
        for (; !found && i < n; ++i) {
            const double v = values[size_t(i)];
            if (std::isnan(v))
                continue; // a NaN would stop every later comparison
            high = low = v;
            highPos = lowPos = position + done + i;
            found = true;
        }
        FollowExtremes(values.get() + i, n - i, position + done + i, high, highPos, low, lowPos);
        done += n;
    }
    if (maximum)
        *maximum = high;
    if (maxPosition)
        *maxPosition = highPos;
    if (minimum)
        *minimum = low;
    if (minPosition)
        *minPosition = lowPos;
    return 0;
}

int CCalc::SetSamplingRate(uint32_t interval)
{
    m_samplingRate = interval;
    return 1;
}

int CCalc::GetSettingChannel() { return m_settingChannel; }

// The pointer is set only while ShowSetting runs the modal dialog, so at other times a list change
// reloads nothing.
void CCalc::RefreshSettingDialog()
{
    if (m_setDialog)
        m_setDialog->Reload();
}

// Number -1 runs the dialog for the whole group and returns when it closes; a channel number opens
// that channel's own settings.
int CCalc::ShowSetting(int number, platform::MessageTarget* parent)
{
    if (number == -1) {
        if (m_setDialog)
            return 0; // it runs already
        CCalcSetDlg dialog(this, parent, m_message, m_owner);
        dialog.SetCallBack(CalcCallBackFunc, this);
        // The dialog lives on this stack frame. The pointer lets list changes made while it runs
        // reach it, and has to be cleared before the frame ends.
        m_setDialog = &dialog;
        m_settingChannel = -1;
        dialog.DoModal();
        m_setDialog = nullptr;
        m_settingChannel = -1;
        Post(kNoticeShown, m_identifier);
        return 1;
    }
    if (number < 1 || number > GetCalcChNum())
        return 0;
    if (!m_channels[size_t(number) - 1]->ShowSetting(parent, m_message, m_owner))
        return 0;
    // Remembered only after the channel's settings opened, as HideSetting and GetSettingSize use
    // it to find them.
    m_settingChannel = number;
    Post(kNoticeShown, m_identifier);
    return 1;
}

int CCalc::HideSetting()
{
    if (m_settingChannel == -1)
        return 1;
    // A remembered number beyond the list has no settings left to hide and is simply forgotten. If
    // the channel refuses to hide, the number is kept.
    if (m_settingChannel >= 1 && m_settingChannel <= GetCalcChNum() &&
        !m_channels[size_t(m_settingChannel) - 1]->HideSetting())
        return 0;
    m_settingChannel = -1;
    return 1;
}

int CCalc::GetSettingSize(CSize& size)
{
    // -1 alone also means that nothing is shown, so the dialog pointer decides between the two.
    if (m_settingChannel == -1 && m_setDialog) {
        const platform::Size s = m_setDialog->GetChildClientSize();
        size = CSize{s.cx, s.cy};
        return 1;
    }
    if (m_settingChannel >= 1 && m_settingChannel <= GetCalcChNum())
        return m_channels[size_t(m_settingChannel) - 1]->GetSettingSize(size);
    return 0;
}

// Answers 0xFFFFFFFF for a number outside the list, as GetItemData does.
uint32_t CCalc::SetItemData(int number, uint32_t data)
{
    if (number < 1 || number > GetCalcChNum())
        return uint32_t(-1);
    return m_channels[size_t(number) - 1]->SetItemData(data);
}

uint32_t CCalc::GetItemData(int number)
{
    if (number < 1 || number > GetCalcChNum())
        return uint32_t(-1);
    return m_channels[size_t(number) - 1]->GetItemData();
}

// Requests from the group dialog. Code 2 carries a channel type in data, code 3 a pointer to a
// record; the latter is posted as 2, so the owner sees the same notice for both ways of adding.
// Other codes are passed on unchanged.
int CCalc::CalcCallBackProc(uint32_t code, intptr_t data)
{
    if (code == 2) {
        AddCalcCh(CALC_TYPE(data));
    } else if (code == 3) {
        const auto* inf = reinterpret_cast<const CALC_INF*>(data);
        if (!inf)
            return 0;
        AddCalcCh(inf, 1);
        code = 2;
    }
    Post(code, 0);
    return 0;
}

void CCalc::CalcChCallBackProc(int, uint32_t code, intptr_t)
{
    if (code == 1) {
        Post(kNoticeShown, m_identifier);
    } else if (code == 5) {
        // The dialog is reloaded before the owner is told, so it already shows the change when the
        // notice is handled.
        RefreshSettingDialog();
        Post(kNoticeChanged, m_identifier);
    }
}

// A plain function for the callback slot: manager is the CCalc pointer registered with it, through
// which the call returns to the object.
int CCalc::CalcCallBackFunc(uint32_t code, intptr_t data, void* manager)
{
    return manager ? static_cast<CCalc*>(manager)->CalcCallBackProc(code, data) : 0;
}

void CCalc::CalcChCallBackFunc(int channel, uint32_t code, intptr_t data, void* manager)
{
    if (manager)
        static_cast<CCalc*>(manager)->CalcChCallBackProc(channel, code, data);
}

const CALC_INF* CCalc::GetCalcInfPtr(int number)
{
    return number >= 1 && number <= GetCalcChNum() ? m_channels[size_t(number) - 1]->GetCalcInfPtr() : nullptr;
}

std::vector<uint8_t> CCalc::RecordBytes()
{
    std::vector<uint8_t> bytes;
    for (int n = 1; n <= GetCalcChNum(); ++n)
        if (const CALC_INF* inf = GetCalcInfPtr(n))
            bytes.insert(bytes.end(), inf->data(), inf->data() + inf->size());
    return bytes;
}

// The list keeps ownership; the pointer is good until the channel is deleted or the manager
// destroyed.
CCalcCh* CCalc::GetCalcCh(int number)
{
    return number >= 1 && number <= GetCalcChNum() ? m_channels[size_t(number) - 1].get() : nullptr;
}
