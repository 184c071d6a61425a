/*
 * Plays a device whose commands a test can record, hold back and count. A command arriving in
 * OnCommandEvent is noted, waits there while a hold is set, joins the record and then goes on to
 * the base class. One mutex guards the hold flags and the record, and one condition variable wakes
 * both the held command and the waiting test. A test calls Hold before sending a command, and
 * Release to let it finish.
 */
#include "testing/fakes/FakeDevice.h"

#include <chrono>
#include <cstring>

FakeDevice::~FakeDevice()
{
    // Comes before Close, so that a held command is not left polling while the device closes.
    Release();
    Close();
}

CAmp* FakeDevice::CreateAmp(int type, int ch)
{
    CAmp* amp = new CAmp(ch);
    amp->GetAmpInfPtr()->SetAmpType(type);
    return amp;
}

CAmp* FakeDevice::AddChannel(int ch, int type)
{
    if (ch < 1)
        return nullptr;
    // Channel numbers start at 1 and use slot ch - 1. Adding channel 3 first makes three slots,
    // the first two null.
    if (m_amps.size() < size_t(ch))
        m_amps.resize(size_t(ch), nullptr);
    delete m_amps[size_t(ch) - 1];
    m_amps[size_t(ch) - 1] = CreateAmp(type, ch);
    m_amps[size_t(ch) - 1]->SetCallBackFunc(&CDevice::AmpCallBackFunc, this);
    return m_amps[size_t(ch) - 1];
}

void FakeDevice::Hold(bool honourCancel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hold = true;
    m_honourCancel = honourCancel;
}

void FakeDevice::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = false;
    }
    m_cv.notify_all();
}

void FakeDevice::CancelExchange()
{
    ++m_cancelExchanges;
    if (releaseOnCancelExchange)
        Release();
    CDevice::CancelExchange();
}

bool FakeDevice::WaitUntilHeld(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // False means the time ran out before a command was being held.
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_inHeld; });
}

std::vector<FakeDevice::RunCommand> FakeDevice::Commands()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

size_t FakeDevice::CommandCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands.size();
}

bool FakeDevice::WaitForCommands(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_commands.size() >= count; });
}

int FakeDevice::OnCommandEvent(int code, const char* text, int length)
{
    const int now = ++m_running;
    // Raises the recorded peak without a lock. A failed exchange reloads seen, so the loop ends
    // once this count is stored or another thread has stored one at least as high.
    int seen = m_maxConcurrent.load();
    while (now > seen && !m_maxConcurrent.compare_exchange_weak(seen, now)) {
    }
    RunCommand run;
    run.code = code;
    run.length = length;
    if (text && length >= 0) {
        run.text.assign(text, size_t(length));
        // Reads one byte past the given length, so the caller's buffer must extend that far.
        run.terminated = text[length] == '\0';
    }
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_hold) {
            m_inHeld = true;
            m_cv.notify_all();
            // Poll so that the device's cancel flag is seen; the test bounds
            // how long it holds.
            while (m_hold && !(m_honourCancel && GetCancelFlg()))
                m_cv.wait_for(lock, std::chrono::milliseconds(5));
            m_inHeld = false;
        }
        // Recorded after the hold, so a command still held is not yet in Commands or CommandCount.
        m_commands.push_back(run);
    }
    m_cv.notify_all();
    --m_running;
    return CDevice::OnCommandEvent(code, text, length);
}
