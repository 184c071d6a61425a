/*
 * Test doubles that keep what the project tree passes to them in public fields and take their
 * answers from fields a test sets beforehand. The host lends its one event log by reference to the
 * objects and devices it makes, so closes and destroys of both kinds land in a single list in call
 * order. Objects and devices delete themselves in Destroy while the host keeps plain pointers to
 * them, so the host has to outlive the tree. The failure switches are read at the moment of the
 * call, so a test sets them before it builds the node.
 */
#pragma once
// Counting fakes for the project-tree tests: a host that makes devices and
// objects, objects that count their Close/Destroy calls, and a device that
// opens without an instrument.

#include <map>
#include <string>
#include <vector>

#include "app/shell/TreeData.h"
#include "app/shell/TreeDocument.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "testing/fakes/FakeDevice.h"

struct TreeEvents {
    std::vector<std::string> log; // "close:<kind>", "destroy:<kind>", "devclose:<n>", "devdestroy:<n>"
    // Matches at the start of an entry only, so "close:" does not count "devclose:0". A prefix
    // without its end also takes longer numbers: "close:1" counts "close:12" too.
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const auto& e : log)
            if (e.rfind(prefix, 0) == 0)
                ++n;
        return n;
    }
};

class CountingObject : public CTreeObject {
public:
    // The settings bytes are copied here, because init keeps only the caller's pointer to them.
    // Tests should read settings, not init.settings, once the node is built.
    CountingObject(TreeEvents& events, const TreeObjectInit& init) : m_events(events), init(init)
    {
        if (init.settings)
            settings.assign(init.settings, init.settings + init.settingsSize);
    }
    void Close() override { m_events.log.push_back("close:" + std::to_string(init.kind)); }
    // Logs before the delete, as the entry needs init.kind and nothing of the object may be
    // touched afterwards.
    void Destroy() override
    {
        m_events.log.push_back("destroy:" + std::to_string(init.kind));
        delete this;
    }
    int GetChannelCount() override { return int(channels.size()); }
    // With no settings stored it returns false and leaves out untouched. Otherwise the rest of out
    // is zeroed: 3 stored bytes read into 8 leave five zeros, and a longer block is cut to size.
    bool GetSettings(uint8_t* out, size_t size) override
    {
        if (settings.empty())
            return false;
        std::memset(out, 0, size);
        std::memcpy(out, settings.data(), std::min(size, settings.size()));
        return true;
    }
    // Channels count from 1, so channel 1 is channels[0]; 0 and anything past the last are
    // refused.
    bool GetChannelRecord(int ch, uint8_t* out, size_t size) override
    {
        if (ch < 1 || ch > int(channels.size()))
            return false;
        std::memset(out, 0, size);
        std::memcpy(out, channels[size_t(ch - 1)].data(), std::min(size, channels[size_t(ch - 1)].size()));
        return true;
    }
    // Takes a record of whatever size and reports one channel added, so tests can look at exactly
    // the bytes the tree handed over.
    int AddStoredChannel(const uint8_t* record, size_t size) override
    {
        channels.emplace_back(record, record + size);
        return 1;
    }
    // The result holds the low byte of the layout number at 0, zeros at 1 to 3 and the old bytes
    // from 4 on. outSize must be at least 4, since outSize - 4 is unsigned.
    bool ConvertOldChannel(int oldLayout, const uint8_t* old, size_t oldSize, uint8_t* out, size_t outSize) override
    {
        // Marks the layout it converted and keeps the old bytes behind it.
        conversions.push_back(oldLayout);
        convertedFrom.assign(old, old + oldSize + (oldLayout == 17 ? 2 : 0));
        std::memset(out, 0, outSize);
        out[0] = uint8_t(oldLayout);
        std::memcpy(out + 4, old, std::min(oldSize, outSize - 4));
        return true;
    }
    void SetDefaultDecimals(int n) override { decimals = n; }

    TreeEvents& m_events;
    TreeObjectInit init;
    std::vector<uint8_t> settings;
    std::vector<std::vector<uint8_t>> channels;
    std::vector<int> conversions;
    std::vector<uint8_t> convertedFrom;
    // -1 until the tree sets the decimals, which tells "not called" from a real setting of 0.
    int decimals = -1;

protected:
    // Protected, so an object can live only on the heap and a test has to end it through Destroy,
    // which leaves its log entry.
    ~CountingObject() override = default;
};

class CountingDevice : public FakeDevice {
public:
    CountingDevice(TreeEvents& events, int id) : m_events(events), m_id(id) {}
    // The arguments are kept before the outcome is decided, so a test can check them after a
    // refused open as well.
    int Open(tConnectInf inf, int index, platform::MessageTarget* owner, uint32_t msg) override
    {
        openedWith = inf;
        openIndex = index;
        openOwner = owner;
        openMessage = msg;
        if (!openSucceeds)
            return 0;
        m_open = 1;
        return 1;
    }
    int Close() override
    {
        m_events.log.push_back("devclose:" + std::to_string(m_id));
        m_open = 0;
        return 1;
    }
    // The suffix tells whether Close came first: "devdestroy:0:closed" after a proper close,
    // "devdestroy:0:open" without one.
    void Destroy() override
    {
        m_events.log.push_back("devdestroy:" + std::to_string(m_id) + (m_open ? ":open" : ":closed"));
        delete this;
    }
    CDeviceData* CreateDeviceData() override { return nullptr; }
    int GetMaxAmpNum() override { return maxAmp; }
    int GetAmpNum() override { return maxAmp; }
    int GetDevSetupInfSize() override { return int(setup.size()); }
    // Copies the whole block without a size check; the caller makes room by asking
    // GetDevSetupInfSize first.
    int GetDevSetupInf(void* out) override
    {
        std::memcpy(out, setup.data(), setup.size());
        return int(setup.size());
    }
    void SetDevComment(const char* c) override { comment = c; ++commentSets; }
    std::string GetDevComment() override { return comment; }
    // A channel that was not set yet is entered in the map as 0 and so reads as off.
    int GetAmpEnable(int ch) override { return enabled[ch]; }
    int SetAmpEnable(int ch, int on) override
    {
        enabled[ch] = on;
        return 1;
    }

    TreeEvents& m_events;
    int m_id;
    bool openSucceeds = true;
    tConnectInf openedWith;
    int openIndex = -1;
    platform::MessageTarget* openOwner = nullptr;
    uint32_t openMessage = 0;
    int maxAmp = 4;
    std::vector<uint8_t> setup;
    std::string comment;
    int commentSets = 0;
    std::map<int, int> enabled;
};

class TestTreeHost : public CTreeHost {
public:
    // The code is noted even when creation fails. The new device's id is its index in devices, so
    // "devclose:1" belongs to devices[1]. failOpen is copied into the device here; changing it
    // later does not affect devices already made.
    CDevice* CreateDeviceByCode(int32_t code) override
    {
        codesAsked.push_back(code);
        if (failCreate)
            return nullptr;
        auto* d = new CountingDevice(events, int(devices.size()));
        d->openSucceeds = !failOpen;
        d->setup = setupBlock;
        devices.push_back(d);
        return d;
    }
    CDevice* CreateDeviceForConnection(uint8_t* block, int* error) override
    {
        *error = connectError;
        if (connectError != 0)
            return nullptr;
        // Stores a device code in the block for the caller to find, then takes the common path, so
        // 77 shows up in codesAsked and failCreate applies here too.
        platform::PutI32LE(block + 4, 77);
        return CreateDeviceByCode(77);
    }
    CTreeObject* CreateObject(const TreeObjectInit& init) override
    {
        if (noObjects)
            return nullptr;
        auto* o = new CountingObject(events, init);
        objects.push_back(o);
        return o;
    }
    int DefaultDecimals() override { return 3; }
    int RunState() override { return runState; }
    bool IsDesignMode() override { return designMode; }
    void SetLastErrorText(const std::string& t, uint32_t bg) override
    {
        messages.push_back(t);
        lastBackground = bg;
    }
    void SetCurrentDevice(CDevice* d) override { current = d; }
    void GetDefaultRect(int index, int32_t* r) override
    {
        for (int i = 0; i < 4; ++i)
            r[i] = index * 100 + i; // recognisable per index
    }
    int AutoMakeSheetNum() override { return autoSheetChannels; }
    int ArrowSize() override { return arrowSize; }
    int MaxChannelCount() override { return channelLimit; }
    // Plays back connectionAnswers from the front, one for each call; an empty list acts as a
    // cancelled dialog. Only an accepted dialog changes the block, writing 555 at offset 4.
    bool EditConnection(uint8_t* block) override
    {
        ++connectionDialogs;
        if (connectionAnswers.empty())
            return false;
        const bool ok = connectionAnswers.front();
        connectionAnswers.erase(connectionAnswers.begin());
        if (ok) {
            failOpen = false; // the user picked a connection that works
            platform::PutI32LE(block + 4, 555);
        }
        return ok;
    }
    // Version 3.1 as two 32-bit numbers at offsets 0 and 4, the rest zero; out must hold 272
    // bytes.
    void GetVersionRecord(uint8_t* out) override
    {
        std::memset(out, 0, 272);
        platform::PutI32LE(out, 3);
        platform::PutI32LE(out + 4, 1);
    }

    TreeEvents events;
    // Entries stay in the list after Destroy, so indexes remain steady but the pointer of a
    // destroyed device must not be followed.
    std::vector<CountingDevice*> devices; // not owned; valid while their nodes live
    std::vector<CountingObject*> objects; // likewise
    std::vector<int32_t> codesAsked;
    std::vector<uint8_t> setupBlock;
    std::vector<std::string> messages;
    uint32_t lastBackground = 0;
    CDevice* current = nullptr;
    bool failCreate = false;
    bool failOpen = false;
    bool noObjects = false;
    int connectError = 0;
    int runState = 0;
    int autoSheetChannels = 0;
    int arrowSize = 0;
    int channelLimit = 32;
    int connectionDialogs = 0;
    std::vector<bool> connectionAnswers;
    bool designMode = false;
};

class TestTreeDocument : public CTreeDocument {
public:
    void SetModifiedFlag() override { ++modified; }
    void UpdateAllViews() override { ++viewUpdates; }
    int modified = 0;
    int viewUpdates = 0;
};

// A record of a kind with a name, checked, as tests build them.
inline CTreeRecord MakeTreeRecord(int32_t kind, const std::string& name = {}, int32_t check = kTreeChecked)
{
    CTreeRecord r;
    r.SetKind(kind);
    r.SetCheck(check);
    if (!name.empty())
        r.SetName(name);
    return r;
}
