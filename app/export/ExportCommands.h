#pragma once
// The data export in the program a user starts: the Data conversion command
// opens the conversion dialog, over the recording of the active analysis
// window when one is active; the acquisition window's Excel transfer command
// opens the transfer's settings.

class ProgramServices;

void RegisterDataExport(ProgramServices& services);
// The Data conversion command.
void RunDataConversion();
// The acquisition window's Excel transfer command: the settings dialog; the
// window re-reads them at its next start, whichever button closed it.
void RunExcelTransferSettings();
