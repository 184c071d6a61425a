#pragma once
// CSheetCHHolder: the channels of a sheet in order. It owns them: removing
// or clearing deletes them, and so does its destruction.

#include <memory>
#include <vector>

class CSheetChannel;

class CSheetCHHolder {
public:
    CSheetCHHolder();
    virtual ~CSheetCHHolder();
    CSheetCHHolder(const CSheetCHHolder&) = delete;
    CSheetCHHolder& operator=(const CSheetCHHolder&) = delete;

    // Takes channel (null is not added).
    void Add(CSheetChannel* channel);
    // Deletes the channel at position index; nothing outside the list.
    void Remove(int index);
    void Clear();
    // Null outside the list.
    CSheetChannel* GetItem(int index) const;
    int GetCount() const;

private:
    std::vector<std::unique_ptr<CSheetChannel>> m_channels;
};
