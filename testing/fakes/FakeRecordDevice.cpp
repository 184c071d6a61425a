/*
 * Plays a whole recording on the device's command thread, from a scripted source into the record
 * file. Command 5 enters RecordProc, which writes the header, picks the plain or the triggered
 * loop, saves the result and then wakes WaitRecordingDone. Both loops build their lines with
 * MakeLines and hand them to WriteRecordData, while Read fetches lines back from the file. Line
 * building and recording depend on m_lineBytes, so each channel change here recomputes it after
 * the channel index.
 */
#include "testing/fakes/FakeRecordDevice.h"

#include <algorithm>
#include <chrono>

#include "platform/core/File.h"

namespace {

constexpr int kWaiting = 1;

} // namespace

// Closing here, not in the base destructor, happens while this class's members and overrides still
// exist.
FakeRecordDevice::~FakeRecordDevice() { Close(); }

CAmp* FakeRecordDevice::CreateAmp(int type, int ch)
{
    if (type == refusedAmpType)
        return nullptr;
    CAmp* amp = new CAmp(ch);
    amp->GetAmpInfPtr()->SetAmpType(type);
    return amp;
}

void FakeRecordDevice::SetUpChannels(int count, int dataType, int dataFormat)
{
    for (CAmp*& amp : m_amps)
        delete amp;
    m_amps.assign(size_t(count), nullptr);
    for (int ch = 1; ch <= count; ++ch) {
        CAmp* amp = CreateAmp(1, ch);
        amp->SetAmpEnable(1);
        amp->SetCallBackFunc(&CDevice::AmpCallBackFunc, this);
        m_amps[size_t(ch) - 1] = amp;
    }
    m_common->SetDataType(dataType);
    m_common->SetDataFormat(dataFormat);
    SetChDataIndex();
    m_lineBytes = CalcLineBytes();
}

void FakeRecordDevice::ReplaceAmp(int ch, CAmp* amp)
{
    // The amplifier is owned from the call on, so one meant for a slot that does not exist is
    // deleted rather than leaked.
    if (ch < 1 || size_t(ch) > m_amps.size()) {
        delete amp;
        return;
    }
    delete m_amps[size_t(ch) - 1];
    amp->SetAmpEnable(1);
    amp->SetCallBackFunc(&CDevice::AmpCallBackFunc, this);
    m_amps[size_t(ch) - 1] = amp;
    SetChDataIndex();
    m_lineBytes = CalcLineBytes();
}

void FakeRecordDevice::EnableChannel(int ch, int on)
{
    if (CAmp* amp = GetAmpPtr(ch))
        amp->SetAmpEnable(on);
    SetChDataIndex();
    m_lineBytes = CalcLineBytes();
}

void FakeRecordDevice::SetSource(int64_t lines, int chunk, Source source)
{
    std::lock_guard lock(m_sourceLock);
    m_sourceLines = lines;
    // RecordPlain advances by this amount, so a chunk of 0 would keep it looping for ever.
    m_sourceChunk = chunk > 0 ? chunk : 1;
    m_source = std::move(source);
}

std::vector<uint8_t> FakeRecordDevice::MakeLines(int64_t first, int count) const
{
    const int lineBytes = m_lineBytes;
    std::vector<uint8_t> out(size_t(lineBytes) * size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        uint8_t* line = out.data() + size_t(i) * size_t(lineBytes);
        int slot = 0;
        for (size_t ch = 1; ch <= m_amps.size(); ++ch) {
            if (!m_amps[ch - 1] || !m_amps[ch - 1]->GetAmpEnable())
                continue;
            // Without a source the sample is the line number cut to 16 bits, the same for all
            // channels of a line.
            const int16_t v = m_source ? m_source(int(ch), first + i) : int16_t(first + i);
            // Keeps writes inside the line: with 6 bytes a line, slot 2 fills bytes 4 and 5, and a
            // slot 3 would be skipped.
            if (slot * 2 + 2 <= lineBytes)
                platform::PutI16LE(line + slot * 2, v);
            ++slot;
        }
    }
    return out;
}

int FakeRecordDevice::WriteRecordData(uint8_t* lines, int count)
{
    ++m_writeCalls;
    return CDevice::WriteRecordData(lines, count);
}

void FakeRecordDevice::ReplaceWriteFile(platform::FileHandle file)
{
    if (m_recWriteFile != platform::kInvalidFile)
        platform::CloseFile(m_recWriteFile);
    m_recWriteFile = file;
}

int FakeRecordDevice::Read(int64_t pos, int count, int16_t* out, int mode)
{
    const int64_t lineBytes = GetReadLineBytes(mode);
    if (!out || pos < 0 || count < 0 || lineBytes < 1)
        return -1;
    std::lock_guard lock(m_readLock);
    int64_t filePos = 0;
    int64_t rest = 0;
    const int first = CalcRingReadCount(pos, count, filePos, rest);
    if (first <= 0)
        return first;
    auto* dst = reinterpret_cast<uint8_t*>(out);
    auto readLines = [&](int64_t at, int64_t n) {
        const int64_t offset = m_recStartPos + at * lineBytes;
        if (platform::SeekFile(m_recReadFile, offset, 0) != offset)
            return false;
        const int64_t bytes = n * lineBytes;
        if (platform::ReadFile(m_recReadFile, dst, bytes) != bytes)
            return false;
        dst += bytes;
        return true;
    };
    if (!readLines(filePos, first) || (rest > 0 && !readLines(0, rest)))
        return -1;
    return int(first + rest);
}

int FakeRecordDevice::OnCommandEvent(int code, const char* text, int length)
{
    if (code == 5) {
        RecordProc();
        return 1;
    }
    if (code == 6) { // seen by a running recording, which then ends
        SetCommandState(0, 0);
        return 1;
    }
    return CDevice::OnCommandEvent(code, text, length);
}

bool FakeRecordDevice::WaitRecordingDone(int timeoutMs)
{
    std::unique_lock lock(m_doneLock);
    // The flag is tested before sleeping, so a recording that has already ended is not missed. A
    // timeout gives false.
    return m_doneCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_recordDone.load(); });
}

// Command 5 as a device library runs it: the worker is free for a stop
// command while the lines come in.
void FakeRecordDevice::RecordProc()
{
    m_recordDone = false;
    SetRecState(2);
    SetCommandState(0, 0);
    int64_t lines = 0;
    int chunk = 1;
    {
        std::lock_guard lock(m_sourceLock);
        lines = m_sourceLines;
        chunk = m_sourceChunk;
    }
    int result = -1;
    // The file is emptied and given its header before any line is written; if either step fails,
    // nothing is recorded and the result stays -1.
    if (TruncateRecFile() && SaveRecordHeader(nullptr, 0)) {
        InitCheckTrigger();
        // A pre-trigger alone, with no trigger flags, also selects the line-by-line loop.
        const bool triggers = TriggerFlags() != 0 || m_triggerInf.GetPreTriggerOn();
        result = triggers ? RecordWithTriggers(lines) : RecordPlain(lines, chunk);
        if (!SaveRecordResult())
            result = -1;
    }
    // Stored before m_recordDone is set, so a test that has seen the recording end reads this
    // run's result.
    m_recordResult = result;
    SetRecState(0);
    SendMessageToApp(8, 0);
    {
        // Setting the flag under the lock keeps the notification from falling between a waiter's
        // test of the flag and its sleep.
        std::lock_guard lock(m_doneLock);
        m_recordDone = true;
    }
    m_doneCv.notify_all();
}

int FakeRecordDevice::RecordPlain(int64_t lines, int chunk)
{
    for (int64_t i = 0; i < lines;) {
        if (CheckMeasureStopCommand())
            return 0;
        // The last write takes what is left: 10 lines in chunks of 4 are written as 4, 4 and 2.
        const int n = int(std::min<int64_t>(chunk, lines - i));
        std::vector<uint8_t> buf = MakeLines(i, n);
        const int r = WriteRecordData(buf.data(), n);
        if (r != 0)
            return r;
        i += n;
    }
    return 0;
}

// One line at a time: the trigger checks for every enabled channel, the
// pre-trigger ring while the start is awaited, the history written once it
// fires, the trigger line marked, and the stop decision.
int FakeRecordDevice::RecordWithTriggers(int64_t lines)
{
    bool started = false;
    bool first = true;
    int state = TriggerState();
    for (int64_t i = 0; i < lines; ++i) {
        if (CheckMeasureStopCommand())
            return 0;
        std::vector<uint8_t> line = MakeLines(i, 1);
        // Before the start, the channels are checked only if bit 0 of the trigger flags is set;
        // once started, they are checked for every line. The state kept is the one returned for
        // the last enabled channel.
        if (started || (TriggerFlags() & 1)) {
            for (size_t ch = 1; ch <= m_amps.size(); ++ch)
                if (m_amps[ch - 1] && m_amps[ch - 1]->GetAmpEnable())
                    state = CheckTrigger(int(ch), double(m_source ? m_source(int(ch), i) : int16_t(i)), first);
            first = false;
        }
        // In stop mode 2 the count decides, replacing the state the channel checks gave for this
        // line.
        if (started && m_triggerInf.GetStopMode() == 2)
            state = CheckStopTriggerCount();
        if (!started) {
            // A line that arrives while waiting goes only to the ring, if there is one. The line
            // that ends the wait skips the ring and is written below, so it is not recorded twice.
            if (state == kWaiting) {
                if (m_priTrigRing)
                    m_priTrigRing->Write(line.data(), 1);
                continue;
            }
            SendStartTriggerMessage();
            // The history has to reach the file before the current line, or the samples would be
            // out of time order.
            const int pre = WritePriTrigger();
            if (pre != 0)
                return pre;
            WaitStartTrigCancel();
            started = true;
        }
        const int r = WriteRecordData(line.data(), 1);
        if (r != 0)
            return r;
        if (IsTriggerPos())
            SetTriggerAddr(GetSampleCount() - 1);
        // How a re-armed recording waits again is the library's business;
        // this one records on.
        if (CheckTriggerStatus(state) < 0)
            return 0;
    }
    return 0;
}
