/*
 * Stands in for a transport where there is no instrument: opening, closing and both transfers
 * report success without touching the answer buffer, while SendOnly returns TRANSPORT_READ because
 * nothing is sent.
 */
#include "TW8400/DriverTW2200Virtual.h"

CDriverTW2200Virtual::CDriverTW2200Virtual(int32_t series)
    : CDriverTW2200(series)
{
    m_noHardware = 0;
}

CDriverTW2200Virtual::~CDriverTW2200Virtual() = default;

bool CDriverTW2200Virtual::Open() { return true; }

bool CDriverTW2200Virtual::Close() { return true; }

bool CDriverTW2200Virtual::IsAvailable() { return true; }

int CDriverTW2200Virtual::TransferBinary(const char*, char*, int, int) { return TRANSPORT_OK; }

int CDriverTW2200Virtual::SendOnly(const char*) { return TRANSPORT_READ; }

int CDriverTW2200Virtual::TransferText(const char*, char*, int) { return TRANSPORT_OK; }
