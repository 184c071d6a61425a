#include "app/export/DDETransferThread.h"

namespace {

// No spreadsheet can be reached here: the transfer never connects, so it
// is always in its disconnected state and stores no record.
class DisconnectedTransfer : public CDDETransferThread {
public:
    bool IsTransferring() const override { return false; }
    bool IsDisconnected() const override { return true; }
    int PushRecord(const char*) override { return -1; }
    int RequestFlush() override { return 0; }
    void SetReloadSettings(int) override {}
    bool PostSetup(const void*, uint32_t) override { return true; }
    bool PostStart() override { return true; }
    void Quit() override {}
};

} // namespace

std::unique_ptr<CDDETransferThread> CDDETransferThread::Begin()
{
    return std::make_unique<DisconnectedTransfer>();
}
