#pragma once
// A tree object for the fuzz targets of the tree files: it accepts whatever
// channels and settings a file gives it and answers with bytes that make the
// writers work hard (names of lead bytes only).

#include <cstring>

#include "app/shell/TreeObject.h"

class AcceptingObject : public CTreeObject {
public:
    void Destroy() override { delete this; }
    int GetChannelCount() override { return m_channels; }
    bool GetSettings(uint8_t* out, size_t size) override
    {
        std::memset(out, 'S', size);
        out[size - 1] = 0;
        return true;
    }
    bool GetChannelRecord(int ch, uint8_t* out, size_t size) override
    {
        if (ch < 1 || ch > m_channels)
            return false;
        std::memset(out, 0x82, size); // lead bytes everywhere: names must still be cut cleanly
        return true;
    }
    int AddStoredChannel(const uint8_t*, size_t) override
    {
        if (m_channels < 64)
            ++m_channels;
        return 1;
    }
    bool ConvertOldChannel(int, const uint8_t* old, size_t oldSize, uint8_t* out, size_t outSize) override
    {
        std::memset(out, 0, outSize);
        std::memcpy(out, old, oldSize < outSize ? oldSize : outSize);
        return true;
    }

private:
    ~AcceptingObject() override = default;
    int m_channels = 0;
};
