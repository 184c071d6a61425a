/*
 * Turns a sheet entry's device and channel pair into unit, colour, range and the place of its
 * samples. A device index equal to the device count selects the calculation manager, a lower one
 * the device tables; a pair found in neither returns early, marked missing.
 */
#include "app/sheetview/SheetChannels.h"

#include "app/draw/ChannelWalk.h"
#include "calc/Calc.h"
#include "calc/CalcInf.h"
#include "framework/Amp.h"

int CalcDecimalsOf::GetDecPoint(int ch) { return m_calc ? int(m_calc->GetDecPoint(ch)) : -1; }

SheetChannelSource ResolveSheetChannel(const SheetChannelTables& tables, int d, int c)
{
    SheetChannelSource s;
    s.device = s.dataDevice = d;
    s.channel = s.dataChannel = c;
    const int devices = tables.TableDeviceCount();
    if (d == devices) {
        s.calc = true;
        CCalc* calc = tables.TableCalc();
        // Entries count calculation channels from 0 and GetCalcInfPtr from 1, so entry 0 asks for
        // 1.
        const CALC_INF* inf = calc && c >= 0 && c < calc->GetCalcChNum() ? calc->GetCalcInfPtr(c + 1) : nullptr;
        if (!inf) {
            s.missing = true;
            return s;
        }
        s.unit = inf->GetUnit();
        s.colour = inf->GetColour();
        s.high = inf->GetScaleMax();
        s.low = inf->GetScaleMin();
        if (inf->GetType() == CALC_TYPE_FORMULA) {
            // A formula follows the first enabled channel of the document.
            int fd = 0, fc = 0;
            // Without a document both indices stay 0, naming the first channel of the first
            // device.
            if (ChannelDocument* doc = tables.TableChannelDocument())
                FindFirstEnabledChannel(*doc, fd, fc);
            s.dataDevice = fd;
            s.dataChannel = fc;
        } else {
            s.dataDevice = inf->GetDeviceIndex();
            s.dataChannel = inf->GetChannel() - 1;
        }
        return s;
    }
    const DISP_RANGE* range = d >= 0 && d < devices ? tables.TableRange(d, c) : nullptr;
    if (!range) {
        s.missing = true;
        return s;
    }
    s.unit = range->unit;
    s.colour = range->color;
    s.high = range->upper;
    s.low = range->lower;
    return s;
}
