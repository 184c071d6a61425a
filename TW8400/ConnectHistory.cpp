/*
 * Stores and recalls a family's last connections through the INI file. Writes go to the section
 * named by the model, while reads of addresses and the serial port fall back to the older shared
 * entries when that section has none. The first address remembered by the family that owns the
 * shared list also copies that list over, after which the fallback is no longer needed.
 */
#include "TW8400/ConnectHistory.h"

#include <mutex>

#include "TW8400/InstrumentModel.h"
#include "framework/ConnectInf.h"
#include "framework/Device.h"
#include "framework/Settings.h"
#include "platform/core/Profile.h"

namespace {

constexpr const char* kSharedAddresses = "NETWORK";
constexpr const char* kRecentCount = "RECENT_ADDR_NUM";
constexpr const char* kFirstAddress = "DEVICE_ADDRESS_1";
constexpr const char* kLastInterface = "LAST_INTERFACE";

// Devices remember their connection from their own threads: one list is
// read and rewritten at a time.
std::mutex& HistoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool HasOwnAddresses(const char* section)
{
    return !platform::ProfileGetString(section, kFirstAddress, "", GetIniFileName()).empty();
}

} // namespace

std::vector<std::string> CConnectHistory::RecentAddresses() const
{
    std::vector<std::string> list;
    CDevice::GetRecentAddrList(list, m_model.iniSection);
    if (list.empty() && m_model.ownsSharedAddresses)
        CDevice::GetRecentAddrList(list, kSharedAddresses);
    return list;
}

void CConnectHistory::RememberAddress(const std::string& address) const
{
    if (address.empty())
        return;
    // Held from the check for own addresses to the last write, so two threads cannot both copy the
    // shared list. The mutex is not recursive: nothing called under it may call RememberAddress or
    // RememberComPort.
    std::lock_guard lock(HistoryMutex());
    const std::string ini = GetIniFileName();
    // The family's first address of its own starts from the older shared list.
    if (m_model.ownsSharedAddresses && !HasOwnAddresses(m_model.iniSection)) {
        const std::string count = platform::ProfileGetString(kSharedAddresses, kRecentCount, "", ini);
        if (!count.empty())
            platform::ProfileWriteString(m_model.iniSection, kRecentCount, count, ini);
        // Without this copy the older addresses would vanish from RecentAddresses, which ignores
        // the shared list once the family's own is not empty.
        std::vector<std::string> shared;
        CDevice::GetRecentAddrList(shared, kSharedAddresses);
        // Each address put goes to the front, so the list is walked from its oldest: A, B, C is
        // put as C, B, A and ends with A first again.
        for (auto at = shared.rbegin(); at != shared.rend(); ++at)
            CDevice::SetLastConnectAddr(at->c_str(), m_model.iniSection);
    }
    CDevice::SetLastConnectAddr(address.c_str(), m_model.iniSection);
}

std::string CConnectHistory::LastComPort() const
{
    std::string port = CDevice::GetLastConnectComPort(m_model.iniSection);
    // Unlike the addresses, the shared port serves either family, so ownsSharedAddresses is not
    // asked.
    return port.empty() ? CDevice::GetLastConnectComPort(nullptr) : port;
}

void CConnectHistory::RememberComPort(const std::string& port) const
{
    if (port.empty())
        return;
    std::lock_guard lock(HistoryMutex());
    CDevice::SetLastConnectComPort(port.c_str(), m_model.iniSection);
}

int16_t CConnectHistory::LastInterface() const
{
    const int32_t type = platform::ProfileGetInt(m_model.iniSection, kLastInterface, 0, GetIniFileName());
    const bool known = type == tConnectInf::kLan || type == tConnectInf::kSerial || type == tConnectInf::kUsb;
    // Tested before narrowing to 16 bits: a stored 65537 gives 0 and is not cut down to 1.
    return known ? int16_t(type) : int16_t(0);
}

void CConnectHistory::RememberInterface(int16_t type) const
{
    platform::ProfileWriteInt(m_model.iniSection, kLastInterface, type, GetIniFileName());
}
