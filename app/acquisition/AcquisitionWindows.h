#pragma once
// The acquisition window family of the program: project documents (.smp)
// open in an acquisition frame with its view.

class ProgramServices;

void RegisterAcquisitionWindows(ProgramServices& services);
