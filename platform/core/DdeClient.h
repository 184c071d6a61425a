#pragma once
// The client side of Dynamic Data Exchange, as the spreadsheet transfer uses
// it: a client-only instance, string handles, conversations with a service
// and topic, executes and pokes of text, the instance's last error, and the
// start of the server program. This system has no DDE: its client starts and
// ends an instance, but every conversation fails with the system's own
// message; the transfer logic is tested against a fake workbook behind this
// same interface.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Errors of a DDE instance (the classic DMLERR_* values).
constexpr uint32_t DMLERR_NO_ERROR = 0;
constexpr uint32_t DMLERR_BUSY = 0x4001;
constexpr uint32_t DMLERR_DATAACKTIMEOUT = 0x4002;
constexpr uint32_t DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr uint32_t DMLERR_EXECACKTIMEOUT = 0x4006;
constexpr uint32_t DMLERR_NOTPROCESSED = 0x4009;
constexpr uint32_t DMLERR_NO_CONV_ESTABLISHED = 0x400A;
constexpr uint32_t DMLERR_POKEACKTIMEOUT = 0x400B;
constexpr uint32_t DMLERR_POSTMSG_FAILED = 0x400C;
constexpr uint32_t DMLERR_SYS_ERROR = 0x400F;

// The time-out that makes a transaction asynchronous.
constexpr uint32_t kDdeAsync = 0xFFFFFFFFu;

using DdeString = uint32_t;       // 0: none
using DdeConversation = uint32_t; // 0: none

class DdeClient {
public:
    virtual ~DdeClient() = default;

    // A client-only instance; false with the reason in error.
    virtual bool Initialize(std::string& error) = 0;
    virtual void Uninitialize() = 0;
    // Starts the server program at path; false with the reason in error.
    virtual bool StartServer(const std::string& path, std::string& error) = 0;

    // A string handle of text; 0 on failure.
    virtual DdeString CreateString(const std::string& text) = 0;
    virtual void FreeString(DdeString handle) = 0;
    // A conversation with service (0: any) on topic; 0 on failure.
    virtual DdeConversation Connect(DdeString service, DdeString topic) = 0;
    virtual void Disconnect(DdeConversation conversation) = 0;
    // The command text (sent with its NUL); timeoutMs may be kDdeAsync.
    virtual bool Execute(DdeConversation conversation, const std::string& command, uint32_t timeoutMs) = 0;
    // The text (sent with its NUL, as CF_TEXT) into item.
    virtual bool Poke(DdeConversation conversation, DdeString item, const std::string& text, uint32_t timeoutMs) = 0;

    // The instance's last error (DMLERR_*) and a text for the log.
    virtual uint32_t LastError() const = 0;
    virtual std::string LastErrorText() const = 0;
};

// The system's client.
std::unique_ptr<DdeClient> MakeSystemDdeClient();

} // namespace platform
