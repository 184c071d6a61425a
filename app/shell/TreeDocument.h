#pragma once
// CTreeDocument: what a tree node asks of the document that owns its tree.
// The acquisition and analysis documents implement it.

#include <cstdint>
#include <vector>

class CDevice;
namespace platform { class MessageTarget; }

class CTreeDocument {
public:
    virtual void SetModifiedFlag() {}
    virtual void UpdateAllViews() {}
    // Running numbers given to the display of an FFT graph sheet and to a map sheet.
    virtual int FftSheetNumber() { return 1; }
    virtual int MapSheetNumber() { return 1; }
    // The value a map sheet is initialised with.
    virtual uintptr_t MapSheetValue() { return 0; }
    // Analysis document: the device its reader made for the device node of
    // that number; the node takes ownership.
    virtual CDevice* TakeReaderDevice(int /*deviceNumber*/) { return nullptr; }
    // The document's device objects in slot order.
    virtual std::vector<CDevice*> Devices() { return {}; }
    // The recording settings' flag: sheet channel names follow their channels.
    virtual int32_t NamesFollowChannels() { return 0; }
    // Where a device made for the document posts its notices: the owner
    // window itself, or a relay that tags them with the device's identity.
    virtual platform::MessageTarget* DeviceNoticeTarget(platform::MessageTarget* owner) { return owner; }
    // Acquisition document: whether the pre-trigger of a request (the device
    // root's trigger block, its first 128 bytes) fits the devices' buffers:
    // 0 when it does, else non-zero with the largest count that fits in
    // largest (the user is told). Other documents take any.
    virtual int CheckPreTriggerRequest(const uint8_t* /*block128*/, int32_t* /*largest*/) { return 0; }

protected:
    virtual ~CTreeDocument() = default;
};
