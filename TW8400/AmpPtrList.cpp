#include "TW8400/AmpPtrList.h"

#include "framework/Amp.h"

CAmpPtrList::CAmpPtrList(bool deleteChannels, bool deleteArray)
    : m_deleteChannels(deleteChannels)
    , m_deleteArray(deleteArray)
{
}

CAmpPtrList::~CAmpPtrList()
{
    if (m_deleteChannels)
        for (CAmp* amp : m_amps)
            delete amp;
}

int CAmpPtrList::Add(CAmp* amp)
{
    m_amps.push_back(amp);
    return GetCount() - 1;
}

CAmp* CAmpPtrList::GetAt(int index) const
{
    return IsIndexValid(index) ? m_amps[size_t(index)] : nullptr;
}
