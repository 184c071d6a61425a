/*
 * Keeps a sheet's channels in a vector of owning pointers, where removing one moves the later ones
 * down a position.
 */
#include "sheet/SheetCHHolder.h"

#include "sheet/SheetChannel.h"

CSheetCHHolder::CSheetCHHolder() = default;
// Defined here because deleting the channels needs the complete CSheetChannel type, which the
// header only declares.
CSheetCHHolder::~CSheetCHHolder() = default;

void CSheetCHHolder::Add(CSheetChannel* channel)
{
    if (channel)
        m_channels.emplace_back(channel);
}

void CSheetCHHolder::Remove(int index)
{
    if (index >= 0 && size_t(index) < m_channels.size())
        m_channels.erase(m_channels.begin() + index);
}

void CSheetCHHolder::Clear() { m_channels.clear(); }

CSheetChannel* CSheetCHHolder::GetItem(int index) const
{
    return index >= 0 && size_t(index) < m_channels.size() ? m_channels[size_t(index)].get() : nullptr;
}

int CSheetCHHolder::GetCount() const { return int(m_channels.size()); }
