#pragma once
// A serial port with its reader thread: each arrival of bytes is handed to a
// callback and, when set, posted as a notice to a window.

#include <cstdint>
#include <string>

#include "platform/core/Lock.h"
#include "platform/core/Serial.h"
#include "platform/core/Thread.h"

namespace platform { class MessageTarget; }

class Ccomm {
public:
    // Port event bits handed to the callback and the notice.
    enum : unsigned long { EV_RXCHAR = 0x0001, EV_ERR = 0x0080 };
    using RecvFunc = void (*)(unsigned long eventMask, unsigned char* data, unsigned long count, void* context);

    Ccomm() = default;
    virtual ~Ccomm();
    Ccomm(const Ccomm&) = delete;
    Ccomm& operator=(const Ccomm&) = delete;

    // Line settings taken by the next OpenPort.
    void SetBaudRate(uint32_t baud) { m_baud = baud; }
    void SetByteSize(uint8_t size) { m_byteSize = size; }
    void SetParity(uint8_t parity) { m_parity = parity; }
    void SetStopBits(uint8_t stopBits) { m_stopBits = stopBits; }
    void SetSpareTime(uint32_t value) { m_spareTime = value; }
    uint32_t GetSpareTime() const { return m_spareTime; }

    // Opens the device (a path, or a name such as "COM1" mapped to one) in raw
    // mode with DTR and RTS raised. 1 / 0 with the reason in error.
    int OpenPort(const std::string& portName, std::string* error = nullptr);
    // Drops what is queued both ways and closes; the reader must be stopped.
    void ClosePort();
    int IsOpen() const { return m_port.IsOpen() ? 1 : 0; }
    // Bytes written: length, or 0 when the port took them not all.
    int WritePort(const char* data, int length);

    // 1 when the reader runs (or already ran), 0 when it could not start.
    int StartReader(platform::MessageTarget* noticeTarget, uint32_t noticeMsg);
    void StopReader();
    // Returns the previous callback.
    RecvFunc SetCallback(RecvFunc func, void* context);
    int GetThreadStatus() const;
    void SetThreadStatus(int status);

    // Bound for the wait on the reader at StopReader; the reader is woken at
    // once, so it ends long before.
    static constexpr uint32_t kJoinTimeoutMs = 60000;

private:
    uint32_t ReaderProc();

    mutable platform::CriticalSection m_lock; // thread status, run flag, notice target, callback
    platform::SerialPort m_port;
    platform::Thread m_reader;
    int m_runFlag = 1;
    int m_threadStatus = 0;
    uint32_t m_baud = 19200;
    uint8_t m_byteSize = 8;
    uint8_t m_parity = 0;
    uint8_t m_stopBits = 0;
    uint32_t m_spareTime = 2000; // kept for callers; the port code does not use it
    uint32_t m_noticeMsg = 0;
    platform::MessageTarget* m_noticeTarget = nullptr;
    RecvFunc m_callback = nullptr;
    void* m_callbackContext = nullptr;
};
