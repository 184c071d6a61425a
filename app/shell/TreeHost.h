#pragma once
// CTreeHost: what the project tree asks of the program around it: the makers
// of the objects its nodes own, the program-wide settings it reads and the
// message line it writes. The program installs one backed by the plug-in
// loader and the global settings; tests inject their own. The base does
// nothing: it makes no objects.

#include <cstdint>
#include <string>

#include "app/shell/TreeObject.h"

class CDevice;

enum class TreeText {
    ConnectionError,
    TransmissionError,
    ResponseTimeout,
    ResponseError,
    DeviceTypeError,
    InstrumentRecording,
    PcRecording,
    Device,
    Report,
    Memo,
    DeviceOpenError,
    Analysis,
    Alarm,
    Display,
    BackgroundImage,
    Sheet,
    YtSheet,      // "Y-T%d"
    XySheet,      // "X-Y%d"
    DigitalSheet, // "Digital%d"
    BarSheet,     // "Graph %d"
    CameraSheet,
    FftSheet,     // "Analysis sheet%d"
    YAxisData,
    Image,
    Comment,
    Line,
};

class CTreeHost {
public:
    virtual ~CTreeHost() = default;

    // A device of that device code (plug-in loader's CreateProc).
    virtual CDevice* CreateDeviceByCode(int32_t /*deviceCode*/) { return nullptr; }
    // A device for a 644-byte connection block whose device code it fills in
    // (CreateDevice); error: -1 .. -4 as the loader defines, other values for
    // an unknown device type.
    virtual CDevice* CreateDeviceForConnection(uint8_t* /*connectBlock*/, int* error)
    {
        *error = -5;
        return nullptr;
    }
    // The object of a calculation group, FFT analysis group, FFT graph sheet,
    // map sheet or picture; null when it cannot be made.
    virtual CTreeObject* CreateObject(const TreeObjectInit& /*init*/) { return nullptr; }

    virtual int DefaultDecimals() { return 0; }
    // Global run state: 0 idle, other values monitoring or recording.
    virtual int RunState() { return 0; }
    virtual bool IsDesignMode() { return false; }
    // The program's message line: UTF-8 text on a COLORREF background.
    virtual void SetLastErrorText(const std::string& /*utf8*/, uint32_t /*background*/) {}
    virtual void OnAcquisitionDocumentBound() {}
    // The program's current device (the one last opened by a project load).
    virtual void SetCurrentDevice(CDevice* /*device*/) {}
    // Settings of new objects: a default layout rectangle (index 0..12,
    // thousandths of the client area), the number of channels a new window's
    // automatic sheets get, the arrow size of new lines, the channel limit.
    virtual void GetDefaultRect(int /*index*/, int32_t* rect4) { rect4[0] = rect4[1] = rect4[2] = rect4[3] = 0; }
    virtual int AutoMakeSheetNum() { return 0; }
    virtual int ArrowSize() { return 0; }
    virtual int MaxChannelCount() { return 32; }
    // The label of device d, channel c (both 0-based), UTF-8.
    virtual std::string MakeChannelLabel(int d, int c);
    // The connection dialog on a 644-byte block that failed to open, asked
    // for again with what it holds; true on OK (the block then holds the
    // user's choice).
    virtual bool EditConnection(uint8_t* /*connectBlock*/) { return false; }
    // The running program's 272-byte version record (written into the root).
    virtual void GetVersionRecord(uint8_t* out272);
    // String-table texts, UTF-8.
    virtual std::string Text(TreeText id);

    // The host used by trees that were given none.
    static CTreeHost& Default();
};
