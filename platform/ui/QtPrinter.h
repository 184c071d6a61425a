#pragma once
// Moves the layer's printer set-up into a QPrinter and back, for the Qt side
// of printing and of the print set-up dialog.

#include "platform/ui/Printing.h"

class QPrinter;

namespace platform {

void ToQPrinter(const PrinterSetup& setup, QPrinter& printer);
// Takes the printer or PDF file, paper and orientation chosen on printer
// into setup. A paper this layer has no name for leaves setup's paper as it
// was; resolution and margin stay the program's.
void FromQPrinter(const QPrinter& printer, PrinterSetup& setup);

} // namespace platform
