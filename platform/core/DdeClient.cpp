#include "platform/core/DdeClient.h"

#include <cerrno>

#include "platform/core/Paths.h"

namespace platform {

namespace {

// Linux has no DDE management library and no DDE server to talk to. An
// instance holds nothing; there is no server program to start, so the
// conversation that follows is where the transfer fails, with the system's
// reason.
class NoDdeClient : public DdeClient {
public:
    bool Initialize(std::string&) override { return true; }
    void Uninitialize() override {}
    bool StartServer(const std::string&, std::string&) override { return true; }
    DdeString CreateString(const std::string&) override { return ++m_strings; }
    void FreeString(DdeString) override {}
    DdeConversation Connect(DdeString, DdeString) override
    {
        m_error = DMLERR_NO_CONV_ESTABLISHED;
        return 0;
    }
    void Disconnect(DdeConversation) override {}
    bool Execute(DdeConversation, const std::string&, uint32_t) override
    {
        m_error = DMLERR_NO_CONV_ESTABLISHED;
        return false;
    }
    bool Poke(DdeConversation, DdeString, const std::string&, uint32_t) override
    {
        m_error = DMLERR_NO_CONV_ESTABLISHED;
        return false;
    }
    uint32_t LastError() const override { return m_error; }
    std::string LastErrorText() const override
    {
        if (m_error == DMLERR_NO_ERROR)
            return {};
        return "Dynamic Data Exchange is not available on this system: " + SystemErrorText(ENOTSUP);
    }

private:
    DdeString m_strings = 0;
    uint32_t m_error = DMLERR_NO_ERROR;
};

} // namespace

std::unique_ptr<DdeClient> MakeSystemDdeClient() { return std::make_unique<NoDdeClient>(); }

} // namespace platform
