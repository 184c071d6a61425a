#pragma once
// The analysis windows in the program a user starts: one document per file
// format (.smf, and the instruments' .drt, .fpp, .fsd, .dat), each over the
// program's tree host.

class ProgramServices;

void RegisterAnalysisWindows(ProgramServices& services);
