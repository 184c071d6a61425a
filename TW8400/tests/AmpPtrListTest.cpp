// The channel list: what it deletes when it goes, and indexed access that
// never throws.

#include <gtest/gtest.h>

#include <climits>

#include "TW8400/AmpPtrList.h"
#include "framework/Amp.h"

namespace {

// A channel that counts its destruction.
class CountedAmp : public CAmp {
public:
    CountedAmp(int ch, int& deleted) : CAmp(ch), m_deleted(deleted) {}
    ~CountedAmp() override { ++m_deleted; }

private:
    // Refers to the test's counter, which has to outlive the channel.
    int& m_deleted;
};

} // namespace

TEST(AmpPtrListTest, OwningListDeletesItsChannelsOnce)
{
    int deleted = 0;
    {
        // Built without arguments, the list owns both the array and the channels.
        CAmpPtrList list;
        EXPECT_TRUE(list.IsOwningChannels());
        EXPECT_TRUE(list.IsOwningArray());
        EXPECT_EQ(list.Add(new CountedAmp(1, deleted)), 0);
        EXPECT_EQ(list.Add(nullptr), 1); // an absent channel keeps its place
        EXPECT_EQ(list.Add(new CountedAmp(3, deleted)), 2);
        EXPECT_EQ(list.GetCount(), 3);
        EXPECT_EQ(list.GetAt(0)->GetChannelNo(), 1);
        EXPECT_EQ(list[1], nullptr);
        EXPECT_EQ(list[2]->GetChannelNo(), 3);
        EXPECT_EQ(deleted, 0);
    }
    // Two and not three: the null entry holds a place in the count but has nothing to delete.
    EXPECT_EQ(deleted, 2);
}

TEST(AmpPtrListTest, ListThatDoesNotOwnLeavesTheChannelsAlone)
{
    int deleted = 0;
    // These live on the stack, so a list that deleted them would free memory that did not come
    // from new. They are read again after the list is gone.
    CountedAmp a(1, deleted), b(2, deleted);
    {
        CAmpPtrList list(false, true);
        EXPECT_FALSE(list.IsOwningChannels());
        list.Add(&a);
        list.Add(&b);
        EXPECT_EQ(list.GetSize(), 2);
    }
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(a.GetChannelNo(), 1);
    EXPECT_EQ(b.GetChannelNo(), 2);
}

TEST(AmpPtrListTest, IndexOutsideTheListGivesNull)
{
    // Declared before the lists, so the counter still exists when the owning list deletes its
    // channels.
    int deleted = 0;
    CAmpPtrList empty;
    EXPECT_EQ(empty.GetAt(0), nullptr);
    EXPECT_FALSE(empty.IsIndexValid(0));

    CAmpPtrList list;
    list.Add(new CountedAmp(1, deleted));
    list.Add(new CountedAmp(2, deleted));
    // Two channels make 0 and 1 valid. 2 is the first index past the end, and the two extremes
    // catch a check that looks at one side only.
    for (int index : {-1, 2, 3, INT_MAX, INT_MIN}) {
        EXPECT_FALSE(list.IsIndexValid(index)) << index;
        EXPECT_EQ(list.GetAt(index), nullptr) << index;
        EXPECT_EQ(list[index], nullptr) << index;
    }
    EXPECT_TRUE(list.IsIndexValid(1));
}
