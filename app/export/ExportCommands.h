#pragma once
// The data export in the program a user starts: the Data conversion command
// opens the conversion dialog, over the recording of the active analysis
// window when one is active.

class ProgramServices;

void RegisterDataExport(ProgramServices& services);
// The Data conversion command.
void RunDataConversion();
