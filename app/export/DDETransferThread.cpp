#include "app/export/DDETransferThread.h"

#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/export/ExcelTransfer.h"
#include "app/shell/PlatformApp.h"
#include "framework/Device.h"
#include "framework/Settings.h"
#include "platform/core/DdeClient.h"
#include "platform/core/Paths.h"

#include <algorithm>

TransferSetup TransferSetupOf(const CMeasureDoc& doc)
{
    TransferSetup setup;
    if (const std::unique_ptr<RecordingSettings> recording = doc.Recording())
        setup.dataFolder = platform::NormalizeSeparators(recording->Folder());
    if (setup.dataFolder.empty())
        setup.dataFolder = GetDataDir();
    if (const CPlatformApp* app = GetPlatformApp()) {
        setup.deviceCode = app->GetCurrentDeviceCode();
        setup.connectMode = app->GetConnectMode();
        setup.maxChannels = app->GetMaxChannelCount();
    }
    // The channel tables of the window follow the device's switches; the
    // device is asked itself, as they may not be filled before a run starts.
    CDevice* device = doc.DeviceCount() > 0 ? doc.Device(0) : nullptr;
    if (!device)
        return setup;
    const int channels = std::clamp(device->GetAmpNum(), 0, TransferSetup::kChannels);
    for (int i = 0; i < channels; ++i) {
        const int ch = i + 1;
        if (!device->GetAmpEnable(ch))
            continue;
        // The channel's input kind is its input type; the record's first byte
        // is the section tag's, the same for every channel.
        setup.channels[size_t(i)].kind = int8_t(device->GetAmpType(ch));
        setup.channels[size_t(i)].name = device->GetChComment(ch);
    }
    return setup;
}

namespace {

class SpreadsheetTransfer : public CDDETransferThread {
public:
    SpreadsheetTransfer() : m_transfer(platform::MakeSystemDdeClient()) {}
    bool Start() { return m_transfer.Begin(); }

    bool IsTransferring() const override { return m_transfer.IsTransferring(); }
    bool IsDisconnected() const override { return m_transfer.IsDisconnected(); }
    // A record the full ring drops is counted by the transfer; the
    // recording goes on.
    int PushRecord(const char* record) override { return m_transfer.PushRecord(record) < 0 ? -1 : 0; }
    int RequestFlush() override { return m_transfer.RequestFlush(); }
    void SetReloadSettings(int reload) override { m_transfer.SetReloadSettings(reload); }
    bool PostSetup(const void* document, uint32_t intervalUs) override
    {
        if (!document)
            return false;
        return m_transfer.PostSetup(TransferSetupOf(*static_cast<const CMeasureDoc*>(document)), intervalUs);
    }
    bool PostStart() override { return m_transfer.PostStart(); }
    void Quit() override { m_transfer.Quit(); }
    std::string LastFailure() const override { return m_transfer.GetLastFailure(); }

private:
    CExcelTransfer m_transfer;
};

} // namespace

std::unique_ptr<CDDETransferThread> CDDETransferThread::Begin()
{
    auto transfer = std::make_unique<SpreadsheetTransfer>();
    if (!transfer->Start())
        return nullptr;
    return transfer;
}
