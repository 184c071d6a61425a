#pragma once
// CTreeDocument: what a tree node asks of the document that owns its tree.
// The acquisition and analysis documents implement it.

#include <cstdint>
#include <vector>

class CDevice;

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

protected:
    virtual ~CTreeDocument() = default;
};
