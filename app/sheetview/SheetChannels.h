#pragma once
// Where a sheet's channel entry takes its label, colour and range from: a
// device channel of the document's channel tables, or a calculation channel
// (device index = the document's device count) of its calculation manager,
// whose data lie with the channel it names.

#include "app/shell/ValueTexts.h"
#include "platform/ui/GdiTypes.h"

#include <string>

class CCalc;
class ChannelDocument;
struct DISP_RANGE;

// What a sheet reads of its document's channel tables (both views' documents give them).
class SheetChannelTables {
public:
    virtual int TableDeviceCount() const = 0;
    // Channels in device d's table; 0 for a device without one.
    virtual int TableChannelCount(int d) const = 0;
    // Channel c (from 0) of device d; null when there is none.
    virtual const DISP_RANGE* TableRange(int d, int c) const = 0;
    virtual CCalc* TableCalc() const = 0;
    // Resolves calculation channels that follow the first enabled channel; may be null.
    virtual ChannelDocument* TableChannelDocument() const { return nullptr; }

protected:
    virtual ~SheetChannelTables() = default;
};

struct SheetChannelSource {
    bool calc = false;       // a calculation channel
    bool missing = false;    // no such channel: labelled, never drawn
    std::string unit;        // UTF-8
    platform::COLORREF colour = 0;
    double high = 0.0;       // the channel's own range
    double low = 0.0;
    int device = 0;          // the entry's pair
    int channel = 0;
    int dataDevice = 0;      // where the channel's samples lie (a calculation: its source)
    int dataChannel = 0;
};

// The calculation manager as the value texts ask it for decimals.
class CalcDecimalsOf : public CalcDecimals {
public:
    explicit CalcDecimalsOf(CCalc* calc) : m_calc(calc) {}
    int GetDecPoint(int ch) override;

private:
    CCalc* m_calc;
};

// The source of the pair (d, c). A device channel beyond its table, or a
// calculation channel the manager does not have, is missing, black and
// without unit.
SheetChannelSource ResolveSheetChannel(const SheetChannelTables& tables, int d, int c);
