#pragma once
// CTreeProgramHost: the project tree's host in the running program: devices
// from the device plug-ins (by device code or by connection), calculation
// managers, spectrum-analysis objects, spectrum displays and map sheets,
// the global settings object's decimals, run state, design mode, message
// line and default rectangles, and the application object's current
// device, connection dialog and channel limit.

#include "app/shell/TreeHost.h"

class CTreeProgramHost : public CTreeHost {
public:
    CDevice* CreateDeviceByCode(int32_t deviceCode) override;
    CDevice* CreateDeviceForConnection(uint8_t* connectBlock, int* error) override;
    CTreeObject* CreateObject(const TreeObjectInit& init) override;
    bool EditConnection(uint8_t* connectBlock) override;
    int DefaultDecimals() override;
    int RunState() override;
    bool IsDesignMode() override;
    void SetLastErrorText(const std::string& utf8, uint32_t background) override;
    void OnAcquisitionDocumentBound() override;
    void SetCurrentDevice(CDevice* device) override;
    void GetDefaultRect(int index, int32_t* rect4) override;
    int AutoMakeSheetNum() override;
    int ArrowSize() override;
    int MaxChannelCount() override;
    void GetVersionRecord(uint8_t* out272) override;
};
