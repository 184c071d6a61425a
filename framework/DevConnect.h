#pragma once
// The connection a device holds to its instrument: TCP or a serial port
// behind one front, with blocking reads that wait for data, a cancel request,
// a receive error or an event of the caller.

#include <cstdint>
#include <memory>

#include "framework/RingBuff.h"
#include "platform/core/Event.h"

class CSocketIF;
class Ccomm;

class CDevConnect {
public:
    // Results of the blocking reads.
    enum : int {
        RECV_EXTRA_EVENT = 0, // the caller's extra event fired
        RECV_TIMEOUT = -1,    // also: no transport
        RECV_CANCELLED = -2,
        RECV_ERROR = -3,      // received bytes could not be stored
        RECV_LOST = -4,       // connection lost, or the wait failed
    };
    // RecvLine's own mapping of them.
    enum : int {
        LINE_OTHER = -1,
        LINE_TIMEOUT = -2,
        LINE_CANCELLED = -3,
        LINE_ERROR = -4,
    };
    // A negative time-out asks for no limit; waits are still bounded by this.
    static constexpr uint32_t kNoLimitMs = 600000;

    CDevConnect();
    virtual ~CDevConnect();
    CDevConnect(const CDevConnect&) = delete;
    CDevConnect& operator=(const CDevConnect&) = delete;

    // TCP client; a buffer size above 0 replaces the stored receive size.
    int Open(const char* address, unsigned short port, int bufferSize);
    // Serial port by name ("COM1", mapped to a device) or device path.
    int Open(const char* portName, unsigned long baud, unsigned char byteSize, unsigned char parity,
             unsigned char stopBits, unsigned long spareTime, int bufferSize);
    void Close();
    int IsOpen() const;
    int GetConnectStatus() const;
    // Size of the ring made at the next open; 0 (and no change) for size <= 0.
    int SetRecvBufferSize(int size);

    // 1 when every byte was written, else 0.
    int Send(const char* data, int length);

    int GetRecvSize();
    int GetRecvData(char* buffer, int size);
    int GetRecvByte(unsigned char& b);

    // 1, or a RECV_ code. timeoutMs < 0: no limit (bounded by kNoLimitMs).
    int BlockRecvByte(unsigned char& b, int timeoutMs, platform::Event* extraEvent);
    // Bytes read (>= 1), or a RECV_ code.
    int BlockRecvData(char* buffer, int size, int timeoutMs, platform::Event* extraEvent);
    // Waits until size bytes are held (the time-out applies to each wait), then
    // reads up to size: after a time-out fewer, even 0. Or a RECV_ code.
    int BlockRecvDataToSize(char* buffer, int size, int timeoutMs, platform::Event* extraEvent);
    // One line up to the terminator, which is replaced by a zero byte: the
    // count of line bytes. A result equal to bufferSize means the line did not
    // fit: the buffer is full, not zero-terminated, and the rest stays
    // buffered. 0 for a null or empty terminator; a LINE_ code otherwise.
    int RecvLine(char* buffer, int bufferSize, const char* terminator, int timeoutMs);
    void RecvCancel();
    void RecvCancelReset();
    // 1 when the buffer ended empty.
    int FlushReadBuffer();

    // The serial reader's callback; context is the CDevConnect.
    static void CommRecvFunc(unsigned long eventMask, unsigned char* data, unsigned long count, void* context);

    // Tests and diagnostics.
    CSocketIF* GetSocket() const { return m_socket.get(); }
    Ccomm* GetComm() const { return m_comm.get(); }

private:
    enum class Source { None, Socket, Serial };
    Source ActiveSource() const;
    // Waits until at least `needed` bytes are held: 1, or a RECV_ code.
    int WaitForBytes(int needed, int timeoutMs, platform::Event* extraEvent);
    int ReadFrom(Source src, char* buffer, int size);
    int PeekFrom(Source src, char* buffer, int size);
    int HeldIn(Source src);
    bool CreateEvents();
    void CloseEvents();

    std::unique_ptr<CSocketIF> m_socket;
    std::unique_ptr<Ccomm> m_comm;
    CRingBuff m_serialBuf;
    std::unique_ptr<platform::Event> m_dataEvent;
    std::unique_ptr<platform::Event> m_errorEvent;
    std::unique_ptr<platform::Event> m_cancelEvent;
    int m_recvBufferSize = 0x80000;
    int m_lineReceiving = 0;
};
