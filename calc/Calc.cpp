#include "calc/Calc.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "calc/CalcCh.h"
#include "framework/Device.h"
#include "framework/DeviceData.h"
#include "platform/core/MessageTarget.h"

CCalc::CCalc() = default;

CCalc::~CCalc()
{
    m_channels.clear();
    for (DeviceEntry& entry : m_devices)
        ReleaseEntry(entry);
}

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

void CCalc::ReleaseEntry(DeviceEntry& entry)
{
    if (entry.ownData)
        delete entry.data;
    else if (entry.device && entry.data)
        entry.device->DeleteDeviceData(entry.data);
    entry.data = nullptr;
}

void CCalc::Post(uint32_t code, intptr_t parameter)
{
    if (m_owner && m_message)
        m_owner->Post(m_message, code, parameter);
}

void CCalc::Renumber()
{
    for (size_t i = 0; i < m_channels.size(); ++i)
        m_channels[i]->SetChannel(int(i) + 1);
}

int CCalc::Init(platform::MessageTarget* owner, uint32_t message)
{
    m_owner = owner;
    m_message = message;
    for (DeviceEntry& entry : m_devices)
        ReleaseEntry(entry);
    m_devices.clear();
    return 0;
}

int CCalc::AddDevice(CDevice* device)
{
    if (!device)
        return GetDeviceCount();
    m_devices.push_back(MakeEntry(device));
    for (auto& channel : m_channels)
        channel->AddDevice();
    return GetDeviceCount();
}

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
    index = std::clamp(index, 0, GetDeviceCount());
    m_devices.insert(m_devices.begin() + index, MakeEntry(device));
    for (auto& channel : m_channels)
        channel->InsertDevice(index);
    return GetDeviceCount();
}

void CCalc::DeleteDevice(int index)
{
    if (index < 0 || index >= GetDeviceCount())
        return;
    ReleaseEntry(m_devices[size_t(index)]);
    m_devices.erase(m_devices.begin() + index);
    for (auto& channel : m_channels)
        channel->DeleteDevice(index);
}

CDevice* CCalc::GetDevice(int index) const
{
    return index >= 0 && index < GetDeviceCount() ? m_devices[size_t(index)].device : nullptr;
}

int CCalc::ReadDeviceValue(int deviceIndex, int channel, int64_t position, double& value, int valueKind)
{
    value = 0.0;
    if (deviceIndex < 0 || deviceIndex >= GetDeviceCount())
        return CALC_ERROR_DEVICE;
    DeviceEntry& entry = m_devices[size_t(deviceIndex)];
    // The reader makes the channel and sample checks itself, with the
    // device's own answers; its codes are translated here.
    const int r = entry.data ? entry.data->GetValue(position, channel, value, valueKind) : CDeviceData::kNoDevice;
    if (r >= 0)
        return CALC_OK;
    value = 0.0;
    switch (r) {
    case CDeviceData::kChannelDisabled: return CALC_ERROR_CHANNEL;
    case CDeviceData::kNoData: return CALC_ERROR_SAMPLE;
    default: return CALC_ERROR_DATA;
    }
}

int CCalc::GetCalcChNum() { return int(m_channels.size()); }

int CCalc::AddCalcCh(CCalcCh* channel)
{
    if (!channel || GetCalcChNum() >= kMaxChannels)
        return 0;
    channel->SetChannel(GetCalcChNum() + 1);
    m_channels.emplace_back(channel);
    channel->SetCallBackFunc(CalcChCallBackFunc, this);
    return 1;
}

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
        if (!calc.ConvCalcInf(&records[i], &inf) || calc.AddCalcCh(&inf, 1) != 1)
            return 0;
    }
    return 1;
}

int CCalc::AddCalcCh(const CALC_INF_V24* records, int count) { return AddConverted(*this, records, count); }
int CCalc::AddCalcCh(const CALC_INF_V17* records, int count) { return AddConverted(*this, records, count); }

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
}

void CCalc::InsertCalcCh(int number, CALC_TYPE type)
{
    if (type < CALC_TYPE_ARITHMETIC || type > CALC_TYPE_FORMULA)
        return;
    InsertCalcCh(number, new CCalcCh(this, type));
}

void CCalc::DeleteCalcCh(int number)
{
    if (number < 1 || number > GetCalcChNum())
        return;
    m_channels.erase(m_channels.begin() + (number - 1));
    Renumber();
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
    std::vector<char> readsAny(size_t(count), 0);
    for (int k = 0; k < count; ++k)
        readsAny[size_t(k)] = m_channels[size_t(k)]->GetChannelReferences(reads[size_t(k)]) ? 0 : 1;
    // reaches[k]: channel k+1 reads the asked channel, directly or through others.
    std::vector<char> reaches(size_t(count), 0);
    std::deque<int> work{number};
    while (!work.empty()) {
        const int target = work.front();
        work.pop_front();
        for (int k = 1; k <= count; ++k) {
            const size_t i = size_t(k) - 1;
            if (k == number || reaches[i])
                continue;
            if (readsAny[i] || std::find(reads[i].begin(), reads[i].end(), target) != reads[i].end()) {
                reaches[i] = 1;
                work.push_back(k);
            }
        }
    }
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
    for (auto& channel : m_channels)
        result |= channel->ResetCalc();
    for (DeviceEntry& entry : m_devices)
        if (entry.data)
            entry.data->ClearBuffer(0);
    m_intCache.Clear();
    m_dintOuterCache.Clear();
    m_dintInnerCache.Clear();
    return result;
}

int CCalc::DoCalc(int number, int64_t position, int count, double* values, int valueKind, CALC_MODE mode)
{
    if (number < 1 || number > GetCalcChNum())
        return CALC_ERROR_FUNCCH;
    if (count < 1)
        return 0;
    if (!values)
        return CALC_ERROR_MEMORY;
    CCalcCh& channel = *m_channels[size_t(number) - 1];
    for (int i = 0; i < count; ++i)
        if (int code = channel.DoCalc(position + i, &values[i], valueKind, mode))
            return code;
    return 0;
}

int CCalc::DoCalc(int number, int64_t position, double* value, int valueKind, CALC_MODE mode)
{
    double local = 0.0;
    if (!value)
        value = &local;
    int code = CALC_ERROR_FUNCCH;
    if (number >= 1 && number <= GetCalcChNum())
        code = m_channels[size_t(number) - 1]->DoCalc(position, value, valueKind, mode);
    else
        *value = 0.0;
    if (code != 0) {
        const uint32_t packed = (uint32_t(number) & 0xFFFFu) | ((uint32_t(code) & 0xFFFFu) << 16);
        Post(kNoticeFailed, intptr_t(packed));
    }
    return code;
}

int CCalc::GetMaxMinVal(int number, int64_t position, int count, double* maximum, int64_t* maxPosition,
                        double* minimum, int64_t* minPosition, int valueKind, CALC_MODE mode)
{
    if (number < 1 || number > GetCalcChNum())
        return CALC_ERROR_FUNCCH;
    if (count < 1)
        return CALC_ERROR_SAMPLE; // no value to compare
    // Evaluated in pieces, so a long range needs no buffer of its own size.
    constexpr int kPiece = 4096;
    std::vector<double> values;
    try {
        values.resize(size_t(std::clamp(count, 1, kPiece)));
    } catch (const std::bad_alloc&) {
        return CALC_ERROR_MEMORY;
    }
    bool found = false;
    double high = NAN, low = NAN;
    int64_t highPos = position, lowPos = position;
    for (int done = 0; done < count;) {
        const int n = std::min(kPiece, count - done);
        if (int code = DoCalc(number, position + done, n, values.data(), valueKind, mode))
            return code;
        for (int i = 0; i < n; ++i) {
            const double v = values[size_t(i)];
            if (std::isnan(v))
                continue; // a NaN would stop every later comparison
            const int64_t at = position + done + i;
            if (!found) {
                high = low = v;
                highPos = lowPos = at;
                found = true;
            } else if (v > high) {
                high = v, highPos = at;
            } else if (v < low) {
                low = v, lowPos = at;
            }
        }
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

// The settings dialog and the channel dialogs belong to the program's dialog
// layer; without one there is nothing to show.
int CCalc::ShowSetting(int number, platform::MessageTarget* parent)
{
    if (number == -1)
        return 0;
    if (number < 1 || number > GetCalcChNum())
        return 0;
    if (!m_channels[size_t(number) - 1]->ShowSetting(parent, m_message, m_owner))
        return 0;
    m_settingChannel = number;
    Post(kNoticeShown, m_identifier);
    return 1;
}

int CCalc::HideSetting()
{
    if (m_settingChannel == -1)
        return 1;
    if (m_settingChannel >= 1 && m_settingChannel <= GetCalcChNum() &&
        !m_channels[size_t(m_settingChannel) - 1]->HideSetting())
        return 0;
    m_settingChannel = -1;
    return 1;
}

int CCalc::GetSettingSize(CSize& size)
{
    if (m_settingChannel >= 1 && m_settingChannel <= GetCalcChNum())
        return m_channels[size_t(m_settingChannel) - 1]->GetSettingSize(size);
    return 0;
}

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
    if (code == 1)
        Post(kNoticeShown, m_identifier);
    else if (code == 5)
        Post(kNoticeChanged, m_identifier);
}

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

CCalcCh* CCalc::GetCalcCh(int number)
{
    return number >= 1 && number <= GetCalcChNum() ? m_channels[size_t(number) - 1].get() : nullptr;
}
