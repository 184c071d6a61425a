/*
 * Adapts a calculation manager to the interface that tree nodes use. The object owns the manager,
 * passes device and sampling calls straight on, and exchanges channel records as plain bytes, so
 * that the node needs no knowledge of their layout.
 */
#include "app/shell/TreeCalcObject.h"

#include "calc/Calc.h"
#include "calc/CalcInf.h"

#include <algorithm>
#include <cstring>

CTreeCalcObject::CTreeCalcObject(platform::MessageTarget* owner, uint32_t notice, int decimals)
    : m_calc(std::make_unique<CCalc>())
{
    // The decimals are in place before Init connects the manager to its owner.
    m_calc->SetDecimalPoint(decimals);
    m_calc->Init(owner, notice);
}

CTreeCalcObject::~CTreeCalcObject() = default;

void CTreeCalcObject::Destroy() { delete this; }

int CTreeCalcObject::GetChannelCount() { return m_calc->GetCalcChNum(); }

bool CTreeCalcObject::GetChannelRecord(int ch, uint8_t* out, size_t size)
{
    const CALC_INF* inf = m_calc->GetCalcInfPtr(ch);
    if (!inf || !out)
        return false;
    CopyObjectRecord(out, size, inf->data(), inf->size());
    return true;
}

int CTreeCalcObject::AddStoredChannel(const uint8_t* record, size_t size)
{
    // A record shorter than the current layout adds nothing and gives 0.
    if (!record || size < CALC_INF::kSize)
        return 0;
    CALC_INF inf;
    inf.SetBytes(0, record, CALC_INF::kSize);
    return m_calc->AddCalcCh(&inf, 1);
}

bool CTreeCalcObject::ConvertOldChannel(int oldLayout, const uint8_t* old, size_t oldSize, uint8_t* out,
                                        size_t outSize)
{
    if (!old || !out || outSize < CALC_INF::kSize)
        return false;
    CALC_INF converted;
    const CALC_INF* result = nullptr;
    if (oldLayout == 17) {
        CALC_INF_V17 v17;
        // Copies no more than the old layout holds, so a longer buffer is cut and a shorter one
        // fills only the front.
        v17.SetBytes(0, old, std::min(oldSize, v17.size()));
        result = m_calc->ConvCalcInf(&v17, &converted);
    } else if (oldLayout == 24) {
        CALC_INF_V24 v24;
        v24.SetBytes(0, old, std::min(oldSize, v24.size()));
        result = m_calc->ConvCalcInf(&v24, &converted);
    }
    // Still null for a layout other than 17 or 24.
    if (!result)
        return false;
    CopyObjectRecord(out, outSize, converted.data(), converted.size());
    return true;
}

int CTreeCalcObject::AddDevice(CDevice* device) { return m_calc->AddDevice(device); }
void CTreeCalcObject::RemoveDevice(int number) { m_calc->DeleteDevice(number); }
void CTreeCalcObject::SetSamplingRate(uint32_t intervalUs) { m_calc->SetSamplingRate(intervalUs); }
