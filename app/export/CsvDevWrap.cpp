/*
 * Answers the questions about channels, selection and data kind from whichever source is attached,
 * asking the device first and the calculation manager otherwise. Both Attach calls detach first,
 * so at most one source is held; with none, counts are 0 and the data type is -1.
 */
#include "app/export/CsvDevWrap.h"

#include "calc/Calc.h"
#include "framework/Device.h"
#include "framework/DeviceData.h"

CCsvDevWrap::~CCsvDevWrap() { Detach(); }

bool CCsvDevWrap::Attach(CDevice* device)
{
    Detach();
    if (!device)
        return false;
    m_reader = device->CreateDeviceData();
    if (!m_reader)
        return false;
    // Set only once a reader exists, so a failed attach leaves no source at all.
    m_device = device;
    return true;
}

void CCsvDevWrap::Attach(CCalc* calc)
{
    Detach();
    m_calc = calc;
}

void CCsvDevWrap::Detach()
{
    // The reader goes back to the device that made it, which must therefore still exist here.
    if (m_device && m_reader)
        m_device->DeleteDeviceData(m_reader);
    m_device = nullptr;
    m_reader = nullptr;
    m_calc = nullptr;
}

int CCsvDevWrap::GetChNum() const
{
    if (m_device)
        return m_device->GetAmpNum();
    return m_calc ? m_calc->GetCalcChNum() : 0;
}

bool CCsvDevWrap::IsChannelInUse(CDevice* device, int ch)
{
    return device && device->GetAmpEnable(ch) != 0 && device->GetAmpType(ch) != kInputNone;
}

bool CCsvDevWrap::IsChEnable(int ch) const
{
    if (m_device)
        return IsChannelInUse(m_device, ch);
    return m_calc != nullptr;
}

bool CCsvDevWrap::IsSelected() const
{
    // Exactly 1 counts here, whereas a channel's word counts when nonzero.
    if (m_device)
        return m_device->GetItemData() == 1;
    return m_calc != nullptr;
}

bool CCsvDevWrap::IsChSelected(int ch) const
{
    if (m_device)
        return m_device->GetItemData(ch) != 0;
    return m_calc && m_calc->GetItemData(ch) != 0;
}

int CCsvDevWrap::GetDataFormat() const { return m_device ? m_device->GetDataFormat() : 0; }

int CCsvDevWrap::GetDataType(int ch) const
{
    if (m_device)
        return m_reader ? m_reader->GetDataType(ch) : -1;
    return m_calc ? 0 : -1;
}
