#pragma once
// CAmpPtrList: an ordered list of channel objects, used where channels live
// outside a device (the file conversion, the channel-list pages). Whether
// the list deletes the channels it holds is fixed when it is made.

#include <vector>

class CAmp;

class CAmpPtrList {
public:
    // deleteChannels: the list deletes every channel it holds when it goes.
    // deleteArray is kept as the callers give it; the list's own array is
    // always freed with it, since nobody else can reach that array.
    explicit CAmpPtrList(bool deleteChannels = true, bool deleteArray = true);
    ~CAmpPtrList();
    CAmpPtrList(const CAmpPtrList&) = delete;
    CAmpPtrList& operator=(const CAmpPtrList&) = delete;

    bool IsOwningChannels() const { return m_deleteChannels; }
    bool IsOwningArray() const { return m_deleteArray; }

    int GetCount() const { return int(m_amps.size()); }
    int GetSize() const { return GetCount(); }
    // The index of the added channel; a null channel keeps its place.
    int Add(CAmp* amp);
    // Null for an index outside 0 .. count - 1, never an exception: the
    // list is used across the library's boundary.
    CAmp* GetAt(int index) const;
    CAmp* operator[](int index) const { return GetAt(index); }
    bool IsIndexValid(int index) const { return index >= 0 && index < GetCount(); }

private:
    std::vector<CAmp*> m_amps;
    bool m_deleteChannels;
    bool m_deleteArray;
};
