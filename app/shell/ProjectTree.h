#pragma once
// CProjectTree: the acquisition document's project tree with what the
// document keeps beside it: the standard group nodes, the 16 device slots
// (device node, device code, connection block, saved channel settings) and
// the running numbers of new sheets. It owns the root. AddObject puts one new
// object with its default settings under the selected node.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDevice;
class CTreeData;
class CTreeDocument;
class CTreeHost;
namespace platform { class MessageTarget; }

class CProjectTree {
public:
    static constexpr int kMaxDevices = 16;
    static constexpr size_t kConnectBlockSize = 644;
    static constexpr size_t kAmpSettingSize = 1130;
    // Channel settings a device may ask to have kept; beyond this its answer is not believed.
    static constexpr int kMaxAmpSettings = 4096;

    // What a window keeps per device slot beside the tree (read buffers, run
    // state): it travels with the device when the slots move.
    struct SlotState {
        virtual ~SlotState() = default;
    };

    struct DeviceSlot {
        CTreeData* node = nullptr;
        int32_t deviceCode = 0;
        std::array<uint8_t, kConnectBlockSize> connect{};
        int runMode = 0;
        int ampSettingMax = 0;
        int ampSettingCount = 0;
        std::vector<uint8_t> ampSettings; // ampSettingMax records of kAmpSettingSize bytes
        std::unique_ptr<SlotState> state;
    };

    // A device of the project that could not be opened and left the window:
    // its number as the user knows it (1-based), its node's name, its
    // connection and why it did not open. Its settings are still in the
    // project's file until the file is saved again.
    struct LeftOutDevice {
        int number = 0;
        std::string name;
        std::string connection;
        std::string reason;
        // False for a device the user was adding: the file never held it.
        bool inFile = true;
    };
    std::vector<LeftOutDevice> leftOut;

    // Running sheet numbers, in the document's order.
    enum SheetNumber { kYtNumber, kXyNumber, kDigitalNumber, kBarNumber, kUnusedNumber, kFftNumber, kMapNumber };

    CProjectTree(CTreeHost& host, platform::MessageTarget* owner, CTreeDocument* doc);
    ~CProjectTree();
    CProjectTree(const CProjectTree&) = delete;
    CProjectTree& operator=(const CProjectTree&) = delete;

    // Deletes the tree (closing and destroying its objects) and forgets slots and numbers.
    void Reset();
    // Takes ownership of a root.
    void SetRoot(CTreeData* root);

    CTreeHost& Host() const { return m_host; }
    platform::MessageTarget* Owner() const { return m_owner; }
    // Where the nodes made from now on post their notices.
    void SetOwner(platform::MessageTarget* owner) { m_owner = owner; }
    CTreeDocument* Document() const { return m_doc; }
    CTreeData* Root() const { return m_root; }

    CTreeData* deviceRoot = nullptr;
    CTreeData* calcRoot = nullptr;
    CTreeData* analysisRoot = nullptr;
    CTreeData* windowRoot = nullptr;
    CTreeData* alarmRoot = nullptr;

    int DeviceCount() const { return m_deviceCount; }
    DeviceSlot& Slot(int i) { return m_slots[size_t(i)]; }
    const DeviceSlot& Slot(int i) const { return m_slots[size_t(i)]; }
    // A new slot at the end (the device count grows); -1 when all 16 are taken.
    int AppendSlot();
    // Deletes the slot's device node and moves the later devices down, each
    // with all it keeps in its slot (renumbered in its record and device).
    void RemoveDevice(int slot);
    std::vector<CDevice*> Devices() const;

    int GetSheetNumber(SheetNumber which) const { return m_sheetNumbers[which]; }
    int NextSheetNumber(SheetNumber which) { return ++m_sheetNumbers[which]; }

    // The first enabled channel of the devices in slot order: device slot and
    // channel, both 0-based; false (both 0) when there is none.
    bool FindFirstEnabledChannel(int& d, int& c) const;

    // Adds one object under `selected`: connectBlock (644 bytes) when it is
    // the device root, a sheet kind when it is a sheet group, a report child
    // kind when it is a report. The node made, null when none was.
    CTreeData* AddObject(CTreeData* selected, const uint8_t* connectBlock = nullptr, int32_t kind = 0);

private:
    CTreeData* AddDevice(CTreeData* root, const uint8_t* connectBlock);
    CTreeData* AddDisplayWindow(CTreeData* windowRoot);
    // The device slots and channels (0-based) a new window's automatic
    // sheets list, at most limit: a recording's recorded channels, or the
    // first device's channels for an acquisition window (and for a
    // recording's window made before its devices).
    std::vector<std::pair<int, int>> AutoSheetChannels(const CTreeData& windows, int limit) const;
    CTreeData* AddSheet(CTreeData* group, int32_t kind);
    void MakeRoomForSheet(CTreeData* group, int32_t* rect4);
    CTreeData* AddSheetChannel(CTreeData* sheet, int d, int c, bool fromSheetGroup);

    CTreeHost& m_host;
    platform::MessageTarget* m_owner;
    CTreeDocument* m_doc;
    CTreeData* m_root = nullptr;
    int m_deviceCount = 0;
    std::array<DeviceSlot, kMaxDevices> m_slots{};
    std::array<int, 7> m_sheetNumbers{};
};
