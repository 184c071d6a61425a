// CDevGeneric: a device backed by the data section of a measurement file.

#include "framework/DevGeneric.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "framework/AmpGeneric.h"
#include "framework/FileEx.h"
#include "framework/MeasureFile.h"
#include "framework/Settings.h"
#include "framework/dialogs/DevSetGenericDlg.h"

namespace {

// A chunk buffer of at most `lines` lines, halved while memory runs out.
std::unique_ptr<uint8_t[]> AllocLines(int64_t& lines, int lineBytes)
{
    // Each failed allocation halves the request, so 1000 lines are tried as 1000, 500, 250 and so
    // on down to 1. The reduced number goes back through the reference, and callers must size
    // their reads by it, not by what they asked for. Null means that not even one line fitted, or
    // that the count was below 1 on entry.
    while (lines >= 1) {
        std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[size_t(lines * lineBytes)]);
        if (p)
            return p;
        lines /= 2;
    }
    return nullptr;
}

// Reverses the bytes of each sample in place, so a 4-byte 01 02 03 04 becomes 04 03 02 01. A
// remainder shorter than the width is left untouched.
void SwapSamples(uint8_t* p, int64_t bytes, int width)
{
    for (int64_t i = 0; i + width <= bytes; i += width)
        std::reverse(p + i, p + i + width);
}

} // namespace

CDevGeneric::CDevGeneric() = default;

CDevGeneric::~CDevGeneric()
{
    // The qualified call runs the base class's Close, whatever a derived class may override.
    CDevice::Close();
    m_ampTypes.clear();
    // The base class's dialog slot holds a plain pointer to a window that m_settingWindow owns. It
    // is cleared here because the window goes away with the members, and the base destructor,
    // which runs after that, would otherwise see a dangling pointer.
    if (m_devSetDlg[0] == m_settingWindow.get())
        m_devSetDlg[0] = nullptr;
}

// Target -1 is the window of the device itself, and targets from 1 up are channels. Whatever
// cannot be shown here falls through to the base class: a device not ready, a window that fails to
// create, an empty channel slot or a channel dialog already showing.
int CDevGeneric::ShowSetting(int target, platform::MessageTarget* parent)
{
    m_settingParent = parent;
    if (!(IsInited() || (IsOpen() && m_openMode != 1)))
        return CDevice::ShowSetting(target, parent);
    const int recState = GetRecState();
    // The conditional binds weaker than ||, so any one of the three tests makes the dialog
    // read-only: open mode 2, or a recording state of 1 or 2.
    const int editable = m_openMode == 2 || recState == 1 || recState == 2 ? 0 : 1;
    if (target == -1) {
        // The window is created once and then reused. It moves into the member only after Create
        // succeeds, so a failed attempt is destroyed on return and the next call tries again.
        if (!m_settingWindow) {
            auto window = std::make_unique<CDevSetGenericDlg>(parent);
            window->SetCallBackFunc(&CDevice::DevCallBackFunc, this);
            if (!window->Create(this, parent, m_noticeMsg, m_owner))
                return CDevice::ShowSetting(target, parent);
            m_settingWindow = std::move(window);
        }
        m_devSetDlg[0] = m_settingWindow.get();
        m_settingWindow->ShowWindow(true);
        m_settingWindow->EnableDialog(editable, recState);
        m_settingTarget = -1;
        m_settingWindow->EnableSetting(m_settingEnabled);
        SendMessageToApp(3, 0);
        return 1;
    }
    // Channel numbers count from 1 and the vector from 0. The range test has to come first, since
    // the later conditions index with target - 1.
    if (target >= 1 && size_t(target) <= m_amps.size() && m_amps[size_t(target) - 1] &&
        !m_amps[size_t(target) - 1]->IsSettingShow()) {
        CAmp* amp = m_amps[size_t(target) - 1];
        amp->EnableSettingDlg(editable);
        const int shown = amp->ShowAmpSetting(parent, m_noticeMsg, m_owner);
        // The target is remembered only when the dialog really opened; otherwise the previous one
        // stands and the base class gets the request.
        if (shown)
            m_settingTarget = target;
        amp->EnableSetting(m_settingEnabled);
        if (shown) {
            SendMessageToApp(3, 0);
            return 1;
        }
    }
    return CDevice::ShowSetting(target, parent);
}

CDevice* CDevGeneric::Create() { return new (std::nothrow) CDevGeneric(); }

// The object must come from new, as Create makes it, and must not be touched after this call.
void CDevGeneric::Destroy() { delete this; }

// The type argument is ignored: a channel from 1 to kMaxChannels gets a CAmpGeneric. Null means a
// channel out of range or no memory, and OpenChannels then leaves the slot empty.
CAmp* CDevGeneric::CreateAmp(int, int ch)
{
    if (ch < 1 || ch > kMaxChannels)
        return nullptr;
    return new (std::nothrow) CAmpGeneric(ch);
}

// ---- opening ----

int CDevGeneric::Open(CMeasureFile& file, int index, platform::MessageTarget* owner, uint32_t msg, uint32_t rate,
                      int64_t start, int64_t count)
{
    PutLog("CDevGeneric::Open(): Analyze Mode Start:Index=%d\n", index);
    if (!CDevice::Open(file, index, owner, msg, rate, start, count))
        return 0;
    // Both values come from the device record, so they can be read only after the base class has
    // opened it. The byte order decides later whether ReadLines and WriteData swap samples.
    m_samplingRate = m_common->GetSamplingPeriod();
    m_sourceLittleEndian = m_common->IsSampleLittleEndian() ? 1 : 0;
    if (!OpenChannels(file, index)) {
        Close();
        return 0;
    }
    // Bytes of one stored line, holding one sample per enabled channel, or two in data format 1.
    // With 4 enabled channels of 2-byte samples that is 8 bytes, or 16 in format 1. It is computed
    // after OpenChannels because the channels must exist to be counted.
    m_lineBytes = CountEnableAmp() * SizeOfData() * (GetDataFormat() == 1 ? 2 : 1);

    CFileEx* data = file.GetDataFile(index);
    uint8_t head[20];
    // Reading the 20-byte head leaves the file at the first sample. DataBytesOf measures what
    // remains from that position and LoadData starts copying there, so nothing may move the file
    // in between.
    if (!data || data->Read(head, 20) != 20) {
        PutErrorLog("CDevGeneric::Open(): no data section for device %d\n", index);
        Close();
        SetLastError(3);
        return 0;
    }
    // With this tag no samples are loaded: the device opens successfully with a sample count of 0.
    if (SmfTagIs(head, "//DATA-PATH")) {
        SetSampleCount(0);
    } else {
        const int64_t bytes = DataBytesOf(*data, head);
        if (bytes < 0) {
            PutErrorLog("CDevGeneric::Open(): bad data length in device %d\n", index);
            Close();
            SetLastError(3);
            return 0;
        }
        // Only whole lines count: 100 bytes at 16 bytes a line give 6 lines. The total must be set
        // before LoadData, which takes its limits from GetSampleCount.
        const int64_t total = m_lineBytes >= 1 ? bytes / m_lineBytes : 0;
        SetSampleCount(total);
        AdjustRecTime(m_common.get(), start, count);
        const int64_t loaded = LoadData(data, start, count);
        if (loaded < 0) {
            Close();
            return 0;
        }
        SetSampleCount(m_lineBytes >= 1 ? loaded / m_lineBytes : 0);
    }
    SetChDataIndex();
    SendProgressMsg(100, 100);
    SendMessageToApp(1, 0);
    PutLog("CDevGeneric::Open(): Normal End :Index=%d AmpNum=%d SampleCount=%lld\n", index, GetAmpNum(),
           static_cast<long long>(GetSampleCount()));
    return 1;
}

int CDevGeneric::OpenChannels(CMeasureFile& file, int index)
{
    const int32_t count = m_common->GetChannelRecordCount();
    // The count comes from the file and sizes three vectors, so it is checked before use.
    if (count < 0 || count > kMaxChannels) {
        PutErrorLog("CDevGeneric::Open(): bad channel count %d\n", count);
        SetLastError(3);
        return 0;
    }
    if (!ResizeMaxAmpNum(std::max(count, 1)))
        return 0;
    // The loop variable is a reference, so each slot is nulled as its object is deleted. The
    // vectors are then rebuilt with one slot per channel record.
    for (CAmp*& amp : m_amps) {
        delete amp;
        amp = nullptr;
    }
    m_amps.assign(size_t(count), nullptr);
    m_ampArray.assign(size_t(count), 0);
    m_ampTypes.assign(size_t(count), 0);
    for (int n = 1; n <= count; ++n) {
        AMP_INF rec;
        // Records count from 0 and channels from 1. A failure here leaves the channels made so far
        // in place, and Open clears up by calling Close.
        if (!file.GetAmpInf(index, n - 1, rec)) {
            PutErrorLog("CDevGeneric::Open(): channel record %d cannot be read\n", n);
            SetLastError(3);
            return 0;
        }
        const int32_t type = rec.GetAmpType();
        // A record of type 0 leaves its slot null but keeps its number, so channel n always sits
        // in slot n - 1. Code that walks m_amps has to expect null entries.
        if (type == 0)
            continue;
        CAmp* amp = CreateAmp(type, n);
        if (!amp)
            continue;
        m_amps[size_t(n) - 1] = amp;
        m_ampTypes[size_t(n) - 1] = type;
        amp->SetOpenMode(m_openMode);
        // The unit code must be cleared before SetAmpInf hands the record to the channel; a later
        // change to this local copy would not be part of that call.
        if (rec.GetUserScaleOn() == 0)
            rec.SetUnitCode(0);
        amp->SetAmpInf(rec);
        amp->SetCallBackFunc(&CDevice::AmpCallBackFunc, this);
        amp->GetCalcCoeff();
        amp->InitDispInf(1, 1);
    }
    return 1;
}

// The bytes of samples behind the data head, never more than the file holds.
int64_t CDevGeneric::DataBytesOf(CFileEx& data, const uint8_t* head)
{
    int64_t bytes = platform::GetI64LE(head + 12);
    const int64_t length = data.GetLength();
    const int64_t pos = data.GetPosition();
    // A negative length, file size or position makes the section unusable and Open fails. A length
    // that is merely too large is cut to what the file holds, so a truncated file still opens.
    if (bytes < 0 || length < 0 || pos < 0)
        return -1;
    const int64_t available = length > pos ? length - pos : 0;
    // Some writers store the length of the tag text instead of the data
    // length; the record's own line count then tells the size.
    const int64_t recorded = m_common->GetSampleCount();
    // The length is bounded because a tag may fill its field with no terminating zero.
    const int64_t tagLength = int64_t(strnlen(reinterpret_cast<const char*>(head), kSmfTagSize));
    // With an 11-character tag, a stored length of 11, 1000 recorded lines and 8 bytes a line, the
    // length becomes 8000, or what the file holds if that is less. Dividing the available bytes,
    // instead of multiplying first, keeps an oversized line count from overflowing.
    if (m_lineBytes >= 1 && bytes == tagLength && recorded > 0 && bytes != recorded * m_lineBytes)
        bytes = recorded <= available / m_lineBytes ? recorded * m_lineBytes : available;
    if (bytes > available) {
        PutErrorLog("CDevGeneric::Open(): data section claims %lld bytes, the file holds %lld\n",
                    static_cast<long long>(bytes), static_cast<long long>(available));
        bytes = available;
    }
    return bytes;
}

// Whole lines per buffer, at least one: a line longer than the block size still gets through, one
// at a time. The test on m_lineBytes also avoids a division by zero. Because chunks are whole
// lines, a sample never straddles two buffers.
int64_t CDevGeneric::ChunkLines() const
{
    return m_lineBytes >= 1 ? std::max<int64_t>(1, m_blockBufSize / m_lineBytes) : 1;
}

// Returns the bytes now available to the device, or -1. The file must stand at the first sample.
// Samples are copied to the temporary file in their original byte order; swapping is left to the
// readers.
int64_t CDevGeneric::LoadData(CFileEx* file, int64_t start, int64_t count)
{
    if (!file)
        return -1;
    // Without a copy the samples are read where they lie, in the measurement file.
    if (!IsAnalyzeTmpFileUse())
        return CDevice::LoadData(file, start, count) < 0 ? -1 : int64_t(m_lineBytes) * GetSampleCount();
    // The copy begins at offset 0 of the temporary file, and readers add m_recStartPos to each
    // position, so it has to be 0 here.
    m_recStartPos = 0;
    if (m_lineBytes < 1) {
        SetDataRecType(2);
        return 0;
    }
    std::string error;
    if (::SeekFile(m_recWriteFile, 0, 0) != 0) {
        PutErrorLog("CDevGeneric::LoadData():Seek Error: %s\n", GetErrorStr(uint32_t(errno), error).c_str());
        SetLastError(19);
        return -1;
    }
    const int64_t total = GetSampleCount();
    // The lower limit of 1 matters when there are no lines: AllocLines gives null for 0, and an
    // empty section would be reported as a memory error.
    int64_t chunk = std::max<int64_t>(1, std::min(ChunkLines(), total));
    std::unique_ptr<uint8_t[]> buffer = AllocLines(chunk, m_lineBytes);
    if (!buffer) {
        PutErrorLog("CDevGeneric::LoadData():Alloc Buffer Error\n");
        SetLastError(23);
        return -1;
    }
    const int64_t before = file->GetPosition();
    if (start > 0) {
        // The offset is relative to the current position, the first sample. A start equal to the
        // total is accepted and loads 0 lines.
        if (total - start < 0 || file->Seek(start * m_lineBytes, 1) < 0) {
            SetLastError(19);
            return -1;
        }
    }
    // Clips the request to what follows the start: with 1000 lines, start 900 and count 200, 100
    // lines are loaded. A count of 0 or less means everything from the start on.
    const int64_t available = total - std::max<int64_t>(start, 0);
    const int64_t lines = count <= 0 || count > available ? available : count;
    int64_t done = 0;
    while (done < lines) {
        const int64_t n = std::min(chunk, lines - done);
        const int64_t bytes = n * m_lineBytes;
        if (file->Read(buffer.get(), bytes) != bytes) {
            PutErrorLog("CDevGeneric::LoadData():Read File Error: %s\n", GetErrorStr(uint32_t(errno), error).c_str());
            SetLastError(17);
            return -1;
        }
        const int64_t written = platform::WriteFile(m_recWriteFile, buffer.get(), bytes);
        if (written != bytes) {
            PutErrorLog("CDevGeneric::LoadData():Write Tmp File Error: %s\n",
                        GetErrorStr(uint32_t(errno), error).c_str());
            // Code 18 stands for a failed write and 25 for one that stored fewer bytes than asked.
            SetLastError(written < 0 ? 18 : 25);
            return -1;
        }
        done += n;
        // A negative answer to the progress message stops the copy, and Open then fails as it does
        // for a read error.
        if (SendProgressMsg(done, lines) < 0)
            return -1;
    }
    // After a partial load the file is moved to the end of the section's last whole line, where a
    // full load leaves it by itself. This is why the position was noted before the seek to the
    // start line.
    if (start != 0 || count > 0)
        file->Seek(before + total * m_lineBytes, 0);
    SetDataRecType(2);
    return done * m_lineBytes;
}

// ---- samples ----

void CDevGeneric::CopySample(const uint8_t* raw, uint8_t* out)
{
    // Whatever the source order, 2-byte and 4-byte integers come out little-endian. Types 3 and 4
    // are copied unchanged, and a type not listed is handled as a 2-byte sample.
    switch (m_common->GetDataType()) {
    case 0: out[0] = raw[0]; break;
    case 2:
        platform::PutU32LE(out, m_sourceLittleEndian ? platform::GetU32LE(raw) : platform::GetU32BE(raw));
        break;
    case 3: std::memcpy(out, raw, 4); break;
    case 4: std::memcpy(out, raw, 8); break;
    default:
        platform::PutU16LE(out, m_sourceLittleEndian ? platform::GetU16LE(raw) : platform::GetU16BE(raw));
        break;
    }
}

uint16_t CDevGeneric::GetSampleWord(const uint8_t* raw)
{
    switch (m_common->GetDataType()) {
    case 0: return raw[0];
    case 1: return m_sourceLittleEndian ? platform::GetU16LE(raw) : platform::GetU16BE(raw);
    // Both branches yield the low 16 bits of the 4-byte value. For 0x00012345 the little-endian
    // bytes are 45 23 01 00 and the first two give 0x2345; the big-endian value is read whole and
    // then cut to 0x2345.
    case 2: return m_sourceLittleEndian ? platform::GetU16LE(raw) : uint16_t(platform::GetU32BE(raw));
    case 3: return uint16_t(int64_t(double(platform::GetF32LE(raw)) + 0.5));
    case 4: return uint16_t(int64_t(platform::GetF64LE(raw) + 0.5));
    default: return m_sourceLittleEndian ? platform::GetU16LE(raw) : platform::GetU16BE(raw);
    }
}

int CDevGeneric::OutLineBytes(int mode)
{
    // Mode 2 doubles the line only when the data is stored in pairs. Three channels of 2-byte
    // samples give 6 bytes, or 12 for pairs in mode 2.
    const bool both = GetDataFormat() == 1 && mode == 2;
    return GetDataChannelCount() * SizeOfData() * (both ? 2 : 1);
}

// Returns the lines delivered, 0 when the request lies outside the data, or -1 on an error. For
// paired data, mode 1 picks the second value of each pair, mode 2 both, and any other mode the
// first. The caller's buffer must hold OutLineBytes(mode) for each line.
int CDevGeneric::ReadLines(int64_t start, int count, uint8_t* out, int mode)
{
    const int64_t total = GetSampleCount();
    if (m_lineBytes < 1 || start < 0 || start >= total || count <= 0 || !out)
        return 0;
    const int size = SizeOfData();
    const bool pair = GetDataFormat() == 1;
    const int channels = GetDataChannelCount();
    // The channel list must fit in the stored line.
    if (int64_t(channels) * size * (pair ? 2 : 1) > m_lineBytes) {
        PutErrorLog("CDevGeneric::Read(): line of %d bytes too short for %d channels\n", m_lineBytes, channels);
        SetLastError(20);
        return -1;
    }
    // A request running past the end is shortened: with 1000 lines, start 990 and count 50, 10
    // lines are read.
    const int64_t lines = std::min<int64_t>(count, total - start);
    std::string error;
    const int64_t position = m_recStartPos + start * m_lineBytes;
    // Lines whose samples are already little-endian and laid out as the
    // caller wants them are read straight into its buffer, in one system
    // call: a recording is read in the analysis at the speed of the file,
    // not of a sample loop.
    const int outLine = channels * size * (pair && mode == 2 ? 2 : 1);
    const bool asStored = (!pair || mode == 2) && (m_sourceLittleEndian || size == 1 ||
                                                  m_common->GetDataType() == 3 || m_common->GetDataType() == 4);
    // The direct read also needs equal line lengths. If the stored line is longer than the channel
    // list, the surplus bytes would land between the caller's lines, so that case goes through the
    // buffer below.
    if (asStored && outLine == m_lineBytes) {
        const int64_t bytes = lines * m_lineBytes;
        if (platform::ReadFileAt(m_recReadFile, position, out, bytes) != bytes) {
            PutErrorLog("CDevGeneric::Read():Read Tmp File Error: %s\n", GetErrorStr(uint32_t(errno), error).c_str());
            SetLastError(17);
            return -1;
        }
        return int(lines);
    }
    if (::SeekFile(m_recReadFile, position, 0) != position) {
        PutErrorLog("CDevGeneric::Read():Seek Error: %s\n", GetErrorStr(uint32_t(errno), error).c_str());
        SetLastError(19);
        return -1;
    }
    int64_t chunk = std::min(ChunkLines(), lines);
    std::unique_ptr<uint8_t[]> buffer = AllocLines(chunk, m_lineBytes);
    if (!buffer) {
        PutErrorLog("CDevGeneric::Read():Alloc Buffer Error\n");
        SetLastError(23);
        return -1;
    }
    // Alarms belong to a live recording; a device read for analysis only
    // reads.
    const bool alarms = IsAnalyzeMode() == 0;
    uint8_t* o = out;
    for (int64_t done = 0; done < lines;) {
        const int64_t n = std::min(chunk, lines - done);
        const int64_t bytes = n * m_lineBytes;
        if (platform::ReadFile(m_recReadFile, buffer.get(), bytes) != bytes) {
            PutErrorLog("CDevGeneric::Read():Read Tmp File Error: %s\n", GetErrorStr(uint32_t(errno), error).c_str());
            SetLastError(17);
            return -1;
        }
        for (int64_t l = 0; l < n; ++l) {
            const uint8_t* line = buffer.get() + l * m_lineBytes;
            // The samples need no conversion here, but the stored line is longer than the
            // requested one: the leading bytes are kept and the rest is dropped.
            if (asStored) {
                std::memcpy(o, line, size_t(outLine));
                o += outLine;
                continue;
            }
            for (int i = 0; i < channels; ++i) {
                // In paired data channel i starts at 2 * i samples. For i = 2 and 2-byte samples
                // that is offset 8, and mode 1 moves on to the second value at offset 10.
                const uint8_t* sample = line + int64_t(pair ? 2 * i : i) * size;
                if (pair && mode == 1)
                    sample += size;
                CopySample(sample, o);
                if (alarms)
                    CheckAlarmCondition(GetDataChannel(i), static_cast<const void*>(o));
                o += size;
                if (pair && mode == 2) {
                    CopySample(sample + size, o);
                    o += size;
                }
            }
        }
        done += n;
    }
    return int(lines);
}

// The pointer type does not set the sample size: bytes are written as SizeOfData tells, so a
// 4-byte sample fills two int16_t elements and the buffer must be sized accordingly.
int CDevGeneric::Read(int64_t start, int count, int16_t* out, int mode)
{
    return ReadLines(start, count, reinterpret_cast<uint8_t*>(out), mode);
}

// Converts one line in the layout ReadLines produces, so the mode must be the one the line was
// read with. Returns the channel count, not the number of floats: 3 channels of pairs in mode 2
// write 6 floats and return 3.
int CDevGeneric::ReadPhysical(const int16_t* line, float* out, int mode)
{
    const int channels = GetDataChannelCount();
    if (channels <= 0 || !line || !out)
        return channels > 0 ? 0 : channels;
    const int size = SizeOfData();
    const bool both = GetDataFormat() == 1 && mode == 2;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(line);
    for (int i = 0; i < channels; ++i) {
        const int ch = GetDataChannel(i);
        *out++ = float(Calc(ch, static_cast<const void*>(p)));
        p += size;
        if (both) {
            *out++ = float(Calc(ch, static_cast<const void*>(p)));
            p += size;
        }
    }
    return channels;
}

// Reads raw lines in chunks through ReadLines and converts them one by one. Returns the lines
// converted; an error in any chunk gives -1, although earlier chunks are already in the output.
int CDevGeneric::ReadPhysical(int64_t start, int count, float* out, int mode)
{
    const int outLine = OutLineBytes(mode);
    const int64_t total = GetSampleCount();
    if (outLine < 1 || start < 0 || start >= total || count <= 0 || !out)
        return 0;
    const int64_t lines = std::min<int64_t>(count, total - start);
    int64_t chunk = std::min(ChunkLines(), lines);
    std::unique_ptr<uint8_t[]> buffer = AllocLines(chunk, std::max(outLine, m_lineBytes));
    if (!buffer) {
        SetLastError(23);
        return -1;
    }
    const int perLine = GetDataChannelCount() * (GetDataFormat() == 1 && mode == 2 ? 2 : 1);
    int64_t done = 0;
    while (done < lines) {
        const int n = int(std::min(chunk, lines - done));
        const int got = ReadLines(start + done, n, buffer.get(), mode);
        // The range was clipped above, so a chunk that yields no lines counts as a failure;
        // accepting 0 would keep the loop running forever.
        if (got <= 0)
            return -1;
        for (int l = 0; l < got; ++l) {
            ReadPhysical(reinterpret_cast<const int16_t*>(buffer.get() + int64_t(l) * outLine), out, mode);
            out += perLine;
        }
        done += got;
    }
    return int(done);
}

// ---- saving ----

int CDevGeneric::Save(CFileEx& file, int64_t start, int64_t count, int32_t index)
{
    // The device record goes out twice: first to take up its place, then again once the positions
    // of the channel records and the data are known. The data head is treated the same way for its
    // length. A failure returns 0 and leaves what was already written in the file.
    const int64_t total = GetSampleCount();
    if (total <= 0) {
        count = 0;
    } else {
        if (start < 0) {
            PutErrorLog("CDevGeneric::Save():Bad Start Position %lld\n", static_cast<long long>(start));
            return 0;
        }
        const int64_t available = std::max<int64_t>(total - start, 0);
        if (count <= 0 || count > available)
            count = available;
    }
    if (SendProgressMsg(0, count) < 0)
        return 0;
    const int64_t commonPos = file.GetPosition();
    if (commonPos < 0) {
        PutErrorLog("CDevGeneric::Save():Get Common Position\n");
        return 0;
    }
    // The saved record describes the saved part; the device's own record
    // stays as it is for the data it still serves.
    DEVICE_COMMON common = *m_common;
    // A negative index keeps the one in the record. The tag is derived from the index, so it is
    // set after this.
    if (index >= 0)
        common.SetIndex(index);
    common.SetTagForIndex(common.GetIndex());
    common.SetWord128(1);
    if (file.Write(common.data(), int64_t(common.size())) != int64_t(common.size())) {
        PutErrorLog("CDevGeneric::Save():Write Error\n");
        SetLastError(18);
        return 0;
    }
    const int64_t dependPos = file.GetPosition();
    if (dependPos < 0) {
        PutErrorLog("CDevGeneric::Save():Get Depend Position\n");
        return 0;
    }
    // Positions are stored relative to the start of the device record: with the record at 1000 and
    // the channel records at 1300, the value is 300.
    common.SetChannelRecordPosition(int32_t(dependPos - commonPos));
    common.SetSamplingPeriod(m_samplingRate);
    common.SetChannelRecordCount(GetAmpNum());
    common.SetSampleCount(count);
    AdjustRecTime(&common, start, count);

    std::string error;
    // An empty slot still gets a record, so that the record of channel n stays the nth one, as
    // OpenChannels reads them back.
    for (int n = 1; n <= GetAmpNum(); ++n) {
        AMP_INF rec;
        CAmp* amp = m_amps[size_t(n) - 1];
        if (amp && common.GetDeviceCode() == kImportDeviceCode)
            amp->GetAmpInf(rec);
        else if (amp)
            rec = static_cast<CAmpGeneric*>(amp)->GetSavedAmpInf();
        rec.SetTagForChannel(n);
        rec.SetLength(AMP_INF::kBodyLength);
        if (file.Write(rec.data(), int64_t(rec.size())) != int64_t(rec.size())) {
            PutErrorLog("CDevGeneric::Save():AMP_INF %d Write Error: %s\n", n,
                        GetErrorStr(uint32_t(errno), error).c_str());
            SetLastError(18);
            return 0;
        }
    }
    const int64_t dataPos = file.GetPosition();
    if (dataPos < 0) {
        PutErrorLog("CDevGeneric::Save():Get Data Position\n");
        return 0;
    }
    common.SetDataPosition(int32_t(dataPos - commonPos));
    if (file.Seek(commonPos, 0) != commonPos) {
        PutErrorLog("CDevGeneric::Save():Seek To Common Position\n");
        return 0;
    }
    if (file.Write(common.data(), int64_t(common.size())) != int64_t(common.size())) {
        PutErrorLog("CDevGeneric::Save():Write Error\n");
        SetLastError(18);
        return 0;
    }
    if (file.Seek(dataPos, 0) != dataPos) {
        PutErrorLog("CDevGeneric::Save():Seek To Data Position\n");
        return 0;
    }
    uint8_t head[20] = {};
    char tag[32];
    // The number in the tag is the index plus one, so index 0 gives //DATA-0001.
    std::snprintf(tag, sizeof tag, "%s%04d", "//DATA-", common.GetIndex() + 1);
    PutSmfTag(head, tag);
    if (file.Write(head, 20) != 20) {
        PutErrorLog("CDevGeneric::Save():Data Tag Write Error\n");
        return 0;
    }
    // The head just written carries length 0 until the real number of bytes is known from this
    // call.
    const int64_t written = WriteData(&file, start, count);
    if (written < 0)
        return 0;
    const int64_t endPos = file.GetPosition();
    if (endPos < 0) {
        PutErrorLog("CDevGeneric::Save():Get Data End Position\n");
        return 0;
    }
    if (file.Seek(dataPos, 0) != dataPos) {
        PutErrorLog("CDevGeneric::Save():Seek To Data Top Position\n");
        return 0;
    }
    // The length goes to offset 12 of the head, where DataBytesOf looks for it on opening.
    platform::PutI64LE(head + 12, written);
    if (file.Write(head, 20) != 20) {
        PutErrorLog("CDevGeneric::Save():Data Tag Write Error\n");
        return 0;
    }
    // Leaves the file behind the samples, so that whatever the caller writes next does not
    // overwrite them.
    if (file.Seek(endPos, 0) != endPos) {
        PutErrorLog("CDevGeneric::Save():Seek To Data End Position\n");
        return 0;
    }
    SendProgressMsg(100, 100);
    return 1;
}

int CDevGeneric::ReopenDataFile(const char* path, int64_t position)
{
    if (!CDevice::ReopenDataFile(path, position))
        return 0;
    // The byte order is taken from the record again after the reopening, because the conversions
    // depend on it matching the data now being read.
    m_sourceLittleEndian = m_common->IsSampleLittleEndian() ? 1 : 0;
    return 1;
}

int CDevGeneric::SaveData(CFileEx* file, int64_t start, int64_t count)
{
    const int64_t written = WriteData(file, start, count);
    // The result is capped to fit an int: 3000000000 bytes are reported as 2147483647, though all
    // were written. Save calls WriteData directly because it stores the full length.
    return written > INT32_MAX ? INT32_MAX : int(written);
}

// Returns the bytes written, 0 when there is nothing to write, or -1. Unlike Save, which shortens
// a count that is too large, this treats it as an error; a count of 0 or less means the rest of
// the data.
int64_t CDevGeneric::WriteData(CFileEx* file, int64_t start, int64_t count)
{
    const int64_t total = GetSampleCount();
    if (!file || total < 1 || m_lineBytes < 1 || start >= total)
        return 0;
    if (start < 0) {
        PutErrorLog("CDevGeneric::SaveData():Bad Start Position %lld\n", static_cast<long long>(start));
        return -1;
    }
    const int64_t available = total - start;
    if (count <= 0)
        count = available;
    if (count > available) {
        PutErrorLog("CDevGeneric::SaveData():Bad Sample Count %lld\n", static_cast<long long>(count));
        return -1;
    }
    std::string error;
    const int64_t position = m_recStartPos + start * m_lineBytes;
    if (::SeekFile(m_recReadFile, position, 0) != position) {
        PutErrorLog("CDevGeneric::SaveData():Seek Error: %s\n", GetErrorStr(uint32_t(errno), error).c_str());
        SetLastError(19);
        return -1;
    }
    int64_t chunk = std::min(ChunkLines(), count);
    std::unique_ptr<uint8_t[]> buffer = AllocLines(chunk, m_lineBytes);
    if (!buffer) {
        PutErrorLog("CDevGeneric::SaveData():Alloc Buffer Error\n");
        SetLastError(23);
        return -1;
    }
    const int type = m_common->GetDataType();
    // Big-endian integers of types 1 and 2 are turned to little-endian on the way out; other types
    // are written as they lie. The swap works on the buffer, so the source keeps its order.
    const bool swap = !m_sourceLittleEndian && (type == 1 || type == 2);
    int64_t done = 0;
    while (done < count) {
        const int64_t n = std::min(chunk, count - done);
        const int64_t bytes = n * m_lineBytes;
        if (platform::ReadFile(m_recReadFile, buffer.get(), bytes) != bytes) {
            PutErrorLog("CDevGeneric::SaveData():Read Tmp File Error: %s\n",
                        GetErrorStr(uint32_t(errno), error).c_str());
            SetLastError(17);
            return -1;
        }
        if (swap)
            SwapSamples(buffer.get(), bytes, type == 1 ? 2 : 4);
        const int64_t written = file->Write(buffer.get(), bytes);
        if (written != bytes) {
            PutErrorLog("CDevGeneric::SaveData():Write Data Error: %s\n", GetErrorStr(uint32_t(errno), error).c_str());
            SetLastError(written <= 0 ? 18 : 25);
            return -1;
        }
        done += n;
        if (SendProgressMsg(done, count) < 0)
            return -1;
    }
    return done * m_lineBytes;
}
