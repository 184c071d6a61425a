/*
 * Builds a project tree in memory whose device and calculation nodes are backed by fakes, so that
 * code working on the tree runs without an instrument. KitTree joins one host and one document to
 * the root node. AddDevice puts a device into the host's queue and then creates a device node,
 * which fetches it through the host or, in an analysis document, through the document; both draw
 * on the same queue. The document presents the nodes in the order they were added, and that index
 * also selects the list of enables. Devices count channels from 1, the document from 0.
 */
#pragma once
// Fakes for the drawing kit's tests: devices with real channels and alarm
// lists whose hold timers run only when the test says so, a host that hands
// them to device nodes, a document that presents its devices and
// calculation channels as positions, and a tree builder.

#include "app/draw/ChannelDocument.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeDocument.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "framework/Device.h"
#include "platform/core/Text.h"
#include "testing/fakes/FakeAlarmTimers.h"
#include "testing/fakes/FakeDevice.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A device that opens without an instrument, with real channels 1..n.
class KitDevice : public FakeDevice {
public:
    // One recorded OutputData call; the last three fields take its last three arguments in order.
    // The defaulted comparison lets a test check the whole call at once, with value compared
    // exactly.
    struct Output {
        int ch;
        double value;
        int device, channel, currentOff;
        bool operator==(const Output&) const = default;
    };

    // Channels are numbered 1 to channels. With timers null they keep their own timer source;
    // otherwise their hold delays run on the fake clock that the test advances.
    KitDevice(int channels, FakeAlarmTimers* timers)
    {
        for (int ch = 1; ch <= channels; ++ch)
            if (CAmp* amp = AddChannel(ch, 1); amp && timers)
                amp->SetAlarmTimerSource(timers);
        SetMaxChannels(channels);
        SetInitedForTest(1);
    }
    int Open(tConnectInf, int, platform::MessageTarget*, uint32_t) override
    {
        m_open = 1;
        return 1;
    }
    int Close() override
    {
        m_open = 0;
        return 1;
    }
    CDeviceData* CreateDeviceData() override { return nullptr; }
    uint32_t IsDeviceRecordable() override { return recordable; }
    int64_t GetSampleCount() override { return samples; }
    int IsOutputDevice() override { return output; }
    // Without an image the answer is 0 and info is left untouched, so the caller must look at the
    // result before using it.
    int GetImageInfo(DEVICE_IMAGE_INFO* info) override
    {
        if (!image)
            return 0;
        *info = *image;
        return 1;
    }
    int OutputData(int ch, double value, int a, int b, int c) override
    {
        outputs.push_back({ch, value, a, b, c});
        return 1;
    }
    // The call is counted and then passed on, so the limits take effect in the real channel alarms
    // while a test can still tell whether they were sent again.
    int SetAlarmInf(int ch, int upperOn, double upper, int lowerOn, double lower, int32_t delay) override
    {
        ++alarmSends;
        return FakeDevice::SetAlarmInf(ch, upperOn, upper, lowerOn, lower, delay);
    }
    using CDevice::OutputData;
    using CDevice::SetAlarmInf;

    uint32_t recordable = 1;
    int64_t samples = 100;
    int output = 0;
    std::optional<DEVICE_IMAGE_INFO> image;
    std::vector<Output> outputs;
    int alarmSends = 0;
};

// A calculation manager with named channels (name at offset 218 of its 512-byte record).
class KitCalc : public CTreeObject {
public:
    explicit KitCalc(std::vector<std::string> names) : m_names(std::move(names)) {}
    void Destroy() override { delete this; }
    int GetChannelCount() override { return int(m_names.size()); }
    // ch counts from 1. A number outside the list or a buffer under 512 bytes gives false before
    // anything is written to out.
    bool GetChannelRecord(int ch, uint8_t* out, size_t size) override
    {
        if (ch < 1 || ch > int(m_names.size()) || size < 512)
            return false;
        // All bytes of the buffer are cleared, not just the first 512, so what surrounds the name
        // does not depend on the caller's memory.
        std::memset(out, 0, size);
        platform::PutCp932Field(out + 218, 64, m_names[size_t(ch - 1)]);
        return true;
    }

private:
    // Being private, the destructor rules out objects on the stack and a delete from outside;
    // Destroy is the way to end one.
    ~KitCalc() override = default;
    std::vector<std::string> m_names;
};

// Hands the next prepared device to each device node.
class KitHost : public CTreeHost {
public:
    CDevice* CreateDeviceByCode(int32_t) override
    {
        if (pending.empty())
            return nullptr;
        KitDevice* d = pending.front();
        pending.pop_front();
        return d;
    }
    // The manager receives calcNames at this moment, so the names must be set before the group
    // node is created; later changes do not reach it.
    CTreeObject* CreateObject(const TreeObjectInit& init) override
    {
        return init.kind == TreeKind::kCalcGroup ? new KitCalc(calcNames) : nullptr;
    }
    // Plain pointers in the order of the nodes to come; the queue does not delete a device that
    // stays in it.
    std::deque<KitDevice*> pending;
    std::vector<std::string> calcNames;
};

class KitDocument : public CTreeDocument, public ChannelDocument {
public:
    int DocumentType() const override { return type; }
    int GetDeviceCount() const override { return int(deviceNodes.size()); }
    CTreeData* GetDeviceNode(int d) const override
    {
        return d >= 0 && d < int(deviceNodes.size()) ? deviceNodes[size_t(d)] : nullptr;
    }
    // The pointer leads into enables and can dangle after the next AddDevice, which may move the
    // lists when it appends one.
    std::vector<int32_t>* GetChannelEnables(int d) override
    {
        return d >= 0 && d < int(enables.size()) ? &enables[size_t(d)] : nullptr;
    }
    CTreeData* GetCalcGroup() const override { return calcGroup; }
    // Without an entry the answer is false and name keeps its old content. Whether the device has
    // such a channel is not checked here, which lets a test enter a name for one that does not
    // exist.
    bool GetChannelName(int d, int c, std::string& name) const override
    {
        auto it = channelNames.find({d, c});
        if (it == channelNames.end())
            return false;
        name = it->second;
        return true;
    }
    // Works for any pair without looking at the devices: (0, 2) gives "D1-CH3".
    std::string GetChannelNodeName(int d, int c) const override
    {
        return "D" + std::to_string(d + 1) + "-CH" + std::to_string(c + 1);
    }
    void RefreshTreeItem(CTreeData& node) override { refreshed.push_back(&node); }
    // An analysis document's reader hands its devices to the device nodes.
    CDevice* TakeReaderDevice(int) override
    {
        if (!readerDevices || readerDevices->empty())
            return nullptr;
        KitDevice* d = readerDevices->front();
        readerDevices->pop_front();
        return d;
    }
    // A missing node leaves a null entry instead of being skipped, so an index means the same
    // device here as in deviceNodes.
    std::vector<CDevice*> Devices() override
    {
        std::vector<CDevice*> out;
        for (CTreeData* n : deviceNodes)
            out.push_back(n ? n->Device() : nullptr);
        return out;
    }

    // 0 is an acquisition document; KitTree attaches any other value as an analysis document.
    int type = 0;
    std::vector<CTreeData*> deviceNodes;
    std::vector<std::vector<int32_t>> enables;
    CTreeData* calcGroup = nullptr;
    std::map<std::pair<int, int>, std::string> channelNames;
    std::vector<CTreeData*> refreshed;
    std::deque<KitDevice*>* readerDevices = nullptr;
};

inline CTreeRecord KitRecord(int32_t kind, const std::string& name = {}, int32_t check = kTreeChecked)
{
    CTreeRecord r;
    r.SetKind(kind);
    r.SetCheck(check);
    r.SetName(name);
    return r;
}

// A project tree with devices and a calculation group, and the document that presents them.
struct KitTree {
    FakeAlarmTimers timers; // outlives the devices, whose channels stop their timers
    KitHost host;
    KitDocument doc;
    std::unique_ptr<CTreeData> root;
    CTreeData* deviceRoot = nullptr;

    explicit KitTree(int type = 0)
    {
        doc.type = type;
        // Document and host share one queue, so AddDevice need not know which of the two will be
        // asked for the device.
        doc.readerDevices = &host.pending;
        TreeNodeInput in;
        in.host = &host;
        root.reset(new CTreeData(nullptr, nullptr, nullptr, std::move(in)));
        if (type == 0)
            root->SetMeasureDoc(&doc);
        else
            root->SetAnalyseDoc(&doc);
        deviceRoot = Add(root.get(), TreeKind::kDeviceRoot);
    }
    // The tree goes first, while the document, the host and the timers that its nodes and devices
    // may still use exist.
    ~KitTree() { root.reset(); }

    // A device of `channels` channels, all enabled, next in the document's
    // order; its node is in the opened state (2).
    KitDevice* AddDevice(int channels, const std::string& name = {})
    {
        auto* device = new KitDevice(channels, &timers);
        // The device must be waiting in the queue before the node is created below, or the node
        // would find none to take.
        host.pending.push_back(device);
        CTreeRecord r = KitRecord(TreeKind::kDeviceA, name);
        r.SetI32(CTreeRecord::kConnectBlock + CTreeRecord::kBlockDeviceCode, 401);
        // The size before the push below is the index this node will get, so the first device has
        // number 0.
        r.SetI32(CTreeRecord::kDeviceNumber, int32_t(doc.deviceNodes.size()));
        auto* node = new CTreeData(deviceRoot, &r, nullptr);
        if (!name.empty())
            node->SetName(name);
        node->Record().SetI32(CTreeRecord::kOpened, 2);
        doc.deviceNodes.push_back(node);
        // Parentheses make this a count and a value: 4 channels give {1, 1, 1, 1}. The entry is
        // added in step with deviceNodes so that both share an index.
        doc.enables.emplace_back(size_t(channels), 1);
        for (int ch = 1; ch <= channels; ++ch)
            device->SetAmpEnable(ch, 1);
        return device;
    }
    CTreeData* AddCalcGroup(const std::vector<std::string>& names)
    {
        // The names go to the host first, because adding the group node in the next step makes the
        // host build its calculation manager from them.
        host.calcNames = names;
        doc.calcGroup = Add(root.get(), TreeKind::kCalcGroup);
        doc.calcGroup->Record().SetI32(CTreeRecord::kGroupCount, int32_t(names.size()));
        for (const std::string& n : names)
            Add(doc.calcGroup, TreeKind::kCalcChannel, "F:" + n);
        return doc.calcGroup;
    }
    CTreeData* Add(CTreeData* parent, int32_t kind, const std::string& name = {})
    {
        CTreeRecord r = KitRecord(kind, name);
        return new CTreeData(parent, &r, nullptr);
    }
    CTreeData* AddChannel(CTreeData* sheet, int32_t kind, int d, int c)
    {
        CTreeRecord r = KitRecord(kind);
        // Device and channel, both counted from 0, are written before the node is created, so it
        // does not exist without its source.
        r.SetI32(256, d);
        r.SetI32(260, c);
        return new CTreeData(sheet, &r, nullptr);
    }
};
