#pragma once
// CTreeProgramHost: the project tree's host in the running program: the
// global settings object's decimals, run state, design mode, message line and
// default rectangles, and the application object's current device and
// channel limit. Devices come from the plug-in loader once it is there; until
// then no device is made and the node reports its error like any failure.

#include "app/shell/TreeHost.h"

class CTreeProgramHost : public CTreeHost {
public:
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
