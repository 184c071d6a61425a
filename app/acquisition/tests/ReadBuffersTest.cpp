// The read buffers of an acquisition window: what a tick reads and what the
// sheets then find in the buffers.

#include "app/acquisition/ChannelReadBuffer.h"
#include "app/acquisition/DeviceReadBuffers.h"
#include "framework/DeviceData.h"
#include "testing/fakes/FakeMemoryDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Sample s of channel ch, as doubles and raw words.
double ValueOf(int ch, int64_t s) { return double(ch) * 100000.0 + double(s); }

// A device whose channels have a chosen data type and format.
class TypedDevice : public FakeMemoryDevice {
public:
    // Every sample is ValueOf(ch, s), so a value names its own channel and position: channel 2,
    // sample 7 gives 200007, and a value read from the wrong place cannot pass for the right one.
    TypedDevice(int channels, int64_t samples) : FakeMemoryDevice(channels, samples, ValueOf) {}
    // Channels are numbered from 1. Any other number answers -1, the same answer a caller gets for
    // a channel without a type.
    int GetDataType(int ch) override { return ch >= 1 && ch <= m_channels ? dataType : -1; }
    int GetDataFormat() override { return dataFormat; }
    // Both are read afresh on each call, so a test can change the type between two Init calls of a
    // channel buffer.
    int dataType = 0;
    int dataFormat = 0;
};

// A reader that hands out the device's values and writes down every request.
class CountingData : public CDeviceData {
public:
    explicit CountingData(CDevice* device) : CDeviceData(device) {}
    struct Request {
        int64_t position;
        int channel;
        int count;
        int kind;
    };
    int GetValues(int64_t position, int channel, double* values, int* status, int count, int kind) override
    {
        // Both overloads differ only in how they store a value; Serve logs the request and cuts it
        // the same way for doubles and raw words.
        return Serve(position, channel, count, kind, [&](int i, double v) { values[i] = v; }, status);
    }
    int GetValues(int64_t position, int channel, uint16_t* values, int* status, int count, int kind) override
    {
        // The raw word keeps the low 16 bits: sample 2 of channel 1 is 100002, which becomes
        // 100002 - 65536 = 34466. The half added for kind 1 is lost in this form.
        return Serve(position, channel, count, kind, [&](int i, double v) { values[i] = uint16_t(int64_t(v)); },
                     status);
    }
    // Adds up what was asked for, not what was delivered, since Serve logs the full count before
    // it cuts it to the samples available.
    int64_t SamplesServed() const
    {
        int64_t n = 0;
        for (const Request& r : requests)
            n += r.count;
        return n;
    }
    std::vector<Request> requests;
    // The position where the data ends. The default lies far beyond the counts used here, so reads
    // come up short only in a test that lowers it.
    int64_t available = 1 << 30;

private:
    template <typename Put>
    int Serve(int64_t position, int channel, int count, int kind, Put put, int* status)
    {
        requests.push_back({position, channel, count, kind});
        // Position 16384 with count 10 and 16387 available gives 3; a position past the end gives
        // 0 rather than a negative count. The slots after n are left untouched, so marking them is
        // up to the caller.
        const int n = int(std::max<int64_t>(0, std::min<int64_t>(count, available - position)));
        for (int i = 0; i < n; ++i) {
            // The half tells a second value from a first one, and the status equal to kind shows
            // which read wrote it last.
            put(i, ValueOf(channel, position + i) + (kind == 1 ? 0.5 : 0.0));
            status[i] = kind;
        }
        return n;
    }
};

// A device with its reader and read buffers, built in that order because each is handed the ones
// before it.
struct Buffers {
    explicit Buffers(int channels, int dataType = 0, int dataFormat = 0)
        : device(new TypedDevice(channels, 0))
    {
        // Type and format are set before the buffers are built, because the channels answer for
        // their type and second value before any read.
        device->dataType = dataType;
        device->dataFormat = dataFormat;
        data = std::make_unique<CountingData>(device);
        buffers = std::make_unique<DeviceReadBuffers>(device, data.get());
    }
    ~Buffers()
    {
        // Taken down in reverse: the buffers hold pointers to the reader and the device, and the
        // reader holds one to the device, so the device goes last.
        buffers.reset();
        data.reset();
        device->Destroy();
    }
    TypedDevice* device;
    std::unique_ptr<CountingData> data;
    std::unique_ptr<DeviceReadBuffers> buffers;
};

// Sample i of the window holds sample First() + i of the device.
void ExpectWindow(const DeviceReadBuffers& b, int ch, int64_t first, int64_t end)
{
    // A failed assertion leaves only this helper; the calling test goes on with its next
    // statement.
    const ChannelReadBuffer* c = b.Channel(ch);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->First(), first);
    ASSERT_EQ(c->End(), end);
    for (int i = 0; i < c->Count(); ++i)
        ASSERT_EQ(c->Value(i), ValueOf(ch, first + i)) << "channel " << ch << " sample " << i;
}

TEST(ReadBuffers, ATickReadsOnlyTheNewSamplesAndHoldsTheNewest16384)
{
    Buffers b(3);
    // Counts of a run: small steps, a step past the capacity, a step larger
    // than the capacity (a gap), then small steps again.
    const int64_t counts[] = {5, 900, 16384, 16400, 20000, 60000, 60001, 61234};
    int64_t previous = 0;
    for (int64_t count : counts) {
        b.data->requests.clear();
        const int64_t fresh = b.buffers->ReadNew(count);
        // The steps bring 5, 895, 15484, 16, 3600, 16384, 1 and 1233 new samples. From 20000 to
        // 60000 only the newest 16384 of the 40000 are read.
        EXPECT_EQ(fresh, std::min<int64_t>(count - previous, ChannelReadBuffer::kCapacity)) << count;
        // Only samples not read before are asked for, each once per channel.
        EXPECT_EQ(b.data->SamplesServed(), 3 * fresh) << count;
        // For count 60000 the lowest position allowed is 60000 - 16384 = 43616, as the samples
        // between 20000 and there would not fit the window.
        for (const CountingData::Request& r : b.data->requests)
            EXPECT_GE(r.position, std::max(previous, count - ChannelReadBuffer::kCapacity)) << count;
        const int64_t first = std::max<int64_t>(0, count - ChannelReadBuffer::kCapacity);
        EXPECT_EQ(b.buffers->First(), first);
        EXPECT_EQ(b.buffers->End(), count);
        for (int ch = 1; ch <= 3; ++ch)
            ExpectWindow(*b.buffers, ch, first, count);
        previous = count;
    }
    // The same contents as a whole re-read of the last window.
    Buffers fresh(3);
    fresh.buffers->Read(61234 - 16384, 16384);
    for (int i = 0; i < ChannelReadBuffer::kCapacity; ++i)
        ASSERT_EQ(fresh.buffers->Channel(2)->Value(i), b.buffers->Channel(2)->Value(i));
}

TEST(ReadBuffers, ACountThatGoesBackReadsTheWindowAnew)
{
    Buffers b(1);
    b.buffers->ReadNew(30000);
    // 100 is below the 30000 already read, so it counts as a new series: all 100 samples are fresh
    // and none of the old window remains.
    EXPECT_EQ(b.buffers->ReadNew(100), 100);
    ExpectWindow(*b.buffers, 1, 0, 100);
    b.buffers->Reset();
    EXPECT_EQ(b.buffers->End(), 0);
    EXPECT_EQ(b.buffers->ReadNew(7), 7);
    ExpectWindow(*b.buffers, 1, 0, 7);
}

TEST(ReadBuffers, ReadIsCappedAndChannelsChosenByTypeAndNumber)
{
    Buffers b(4);
    b.buffers->Read(0, 20000);
    EXPECT_EQ(b.buffers->Channel(1)->Count(), ChannelReadBuffer::kCapacity);
    // The cap is applied before the reader is asked: 4 channels of 16384 samples are requested,
    // not of 20000. Without a channel number, Read covers every channel.
    EXPECT_EQ(b.data->SamplesServed(), 4 * ChannelReadBuffer::kCapacity);

    b.data->requests.clear();
    b.buffers->Read(0, 10, 5);
    b.buffers->Read(0, 10, -1);
    EXPECT_TRUE(b.data->requests.empty()) << "channel 5 of a 4-channel device, channel -1: nothing";
    b.buffers->Read(0, 10, 2);
    ASSERT_EQ(b.data->requests.size(), 1u);
    EXPECT_EQ(b.data->requests[0].channel, 2);

    // A channel of an unknown type has no buffers and is never read.
    Buffers odd(2, 7);
    // The device reports type 7, but the buffer turns it into -1, which then keeps ReadNew from
    // asking the reader at all.
    EXPECT_EQ(odd.buffers->Channel(1)->GetDataType(), -1);
    odd.buffers->ReadNew(50);
    EXPECT_TRUE(odd.data->requests.empty());
}

TEST(ReadBuffers, PairFormatsFillTheSecondValueOthersHaveNone)
{
    Buffers single(1);
    EXPECT_FALSE(single.buffers->Channel(1)->HasSecondValue()) << "no second buffer for a single format";
    single.buffers->ReadNew(10);
    for (const auto& r : single.data->requests)
        EXPECT_EQ(r.kind, 0);

    Buffers pair(1, 0, 1);
    EXPECT_TRUE(pair.buffers->Channel(1)->HasSecondValue());
    pair.buffers->ReadNew(10);
    // A pair format costs two requests for the one channel, first kind 0 and then kind 1. The
    // order matters, because both write the same statuses and the later one stays.
    ASSERT_EQ(pair.data->requests.size(), 2u);
    EXPECT_EQ(pair.data->requests[0].kind, 0);
    EXPECT_EQ(pair.data->requests[1].kind, 1);
    const ChannelReadBuffer* c = pair.buffers->Channel(1);
    EXPECT_EQ(c->Value(3), ValueOf(1, 3));
    EXPECT_EQ(c->Value(3, 1), ValueOf(1, 3) + 0.5);
    EXPECT_EQ(c->Status(3), 1) << "the second read's statuses are the ones kept";

    Buffers raw(1, 2, 1);
    raw.buffers->ReadNew(4);
    // A channel of type 2 is read through the raw overload, so the expected word is the wrapped
    // 34466.
    EXPECT_EQ(raw.buffers->Channel(1)->Raw(2), uint16_t(int64_t(ValueOf(1, 2))));
    EXPECT_TRUE(raw.buffers->Channel(1)->HasSecondValue());
}

TEST(ReadBuffers, SamplesTheReaderCannotGiveAreMarkedNotLeftOver)
{
    Buffers b(1);
    b.buffers->ReadNew(ChannelReadBuffer::kCapacity);
    // The window now covers samples 10 to 16393, while the data ends after 16386: of the 10 new
    // samples 3 arrive and 7 do not.
    b.data->available = ChannelReadBuffer::kCapacity + 3;
    b.buffers->ReadNew(ChannelReadBuffer::kCapacity + 10);
    const ChannelReadBuffer* c = b.buffers->Channel(1);
    const int last = c->Count() - 1;
    // With last at 16383, index 16376 holds sample 16386, the last one delivered, and index 16377
    // holds 16387, the first one missing.
    EXPECT_EQ(c->Status(last - 7), 0);
    EXPECT_EQ(c->Status(last - 6), ChannelReadBuffer::kNoDataStatus);
    EXPECT_EQ(c->Value(last), 0.0) << "not the value an earlier pass left in that slot";
}

TEST(ReadBuffers, DevicesWithoutChannelsAndReinitialisedChannels)
{
    Buffers none(0);
    EXPECT_EQ(none.buffers->GetChannelCount(), 0);
    EXPECT_EQ(none.buffers->Channel(1), nullptr);
    none.buffers->ReadNew(100);
    none.buffers->Read(0, 100);
    EXPECT_TRUE(none.data->requests.empty());

    Buffers b(1);
    ChannelReadBuffer c;
    c.Init(1, b.device, b.data.get(), false);
    EXPECT_EQ(c.GetDataType(), 0);
    c.Read(0, 5);
    EXPECT_EQ(c.Value(4), ValueOf(1, 4));
    b.device->dataType = 2;
    // A changed type takes effect only through Init, which also empties the buffer, so the samples
    // must be read again.
    c.Init(1, b.device, b.data.get(), false);
    EXPECT_EQ(c.GetDataType(), 2);
    EXPECT_EQ(c.Count(), 0);
    c.Read(0, 5);
    EXPECT_EQ(c.Raw(4), uint16_t(int64_t(ValueOf(1, 4))));
    EXPECT_EQ(c.Value(4), 0.0) << "no double buffer any more";
}

} // namespace
