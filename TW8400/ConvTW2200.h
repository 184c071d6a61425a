#pragma once
// CConvTW2200: reads the instrument's own data file ("//TW8400DAT", big-endian
// throughout) and converts it into a common measurement file. The reader
// checks every count and offset of the file against its size before it uses
// one, so a damaged or foreign file is refused with a reason.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TW8400/DateTime.h"
#include "framework/AmpInf.h"
#include "framework/FileEx.h"
#include "platform/core/Pages.h"

class CAmpTW2200General;
class CFileTW2200;

// What a user of a converted instrument file is told when its records' times
// ran back `times` times, the first time at sample firstSample (from 0) of
// the converted recording; empty when they never did.
std::string RunBackNotice(int64_t times, int64_t firstSample);

class CConvTW2200 {
public:
    static constexpr int kHeaderSize = 672;
    static constexpr int kBlockASize = 292;
    static constexpr int kBlockBSize = 40;
    static constexpr int kTimerSize = 36;
    static constexpr int kTriggerSize = 16;
    static constexpr int kAlarmSize = 48;
    static constexpr int kUnitTableSize = 900;
    static constexpr int kMaxChannels = 300;

    // 1 when the file opens and begins with the instrument's tag, else 0.
    static int IsInstrumentFile(const char* path);
    // Writes destination from source: 1 when written; 0 on failure, when
    // nothing is left at destination and the reason is in the log. A
    // destination that is the source itself is refused. What the user is to
    // know of a file converted otherwise than it stands (times that ran
    // back) goes to the conversion's notices (AddConvNotice). The time axis
    // follows the INI key TW8400/DISP_DATA_TYPE (1: sample numbers).
    static int Convert(const char* source, const char* destination);
    static int Convert(const char* source, const char* destination, int dispType);

    // Records of a file of one channel go eight at a step where the
    // processor allows it, with AVX2 or, wider, with AVX-512 VBMI; else one
    // at a time. Tests limit the steps to compare the ways.
    enum class Steps { One, Avx2, Vbmi };
    static bool CanTakeSteps(Steps steps);
    // The widest steps taken from now on (Vbmi, the widest there are, at
    // first).
    static void LimitSteps(Steps widest);

    CConvTW2200() = default;
    ~CConvTW2200();
    CConvTW2200(const CConvTW2200&) = delete;
    CConvTW2200& operator=(const CConvTW2200&) = delete;

    // Reads and checks the header and the fixed blocks; false with the
    // reason in GetErrorText.
    bool Open(const char* path);
    void Close() { m_file.Close(); }
    const std::string& GetErrorText() const { return m_error; }

    int GetChannelCount() const { return m_n; }
    // The records converted: the slots the header claims, or those a file
    // cut short still holds whole.
    int32_t GetSlotCount() const { return m_slots; }
    int32_t GetClaimedSlotCount() const { return m_claimedSlots; }
    bool IsChannelPresent(int ch) const;
    // Channel numbers of the present channels, ascending.
    const std::vector<int>& GetPresentChannels() const { return m_present; }
    // The slot the ring's copy starts at: the first record with time 0 that
    // holds anything (a blank slot was never written), else the first with
    // time 0, else the one with the earliest time; -1 when the records
    // cannot be read.
    int32_t FindOldestSlot();
    // Appends every record to writer in ring order from the oldest, each
    // stamped with the start time plus its own time (with dispType 1 its
    // sample number x 1 s at the given interval). Blank slots other than
    // the oldest are passed over. Where the times run back (the
    // instrument's clock was set back while it recorded), the records from
    // there on are kept in their order, shifted to go on one interval (one
    // second of sample numbers) after the record before them with their
    // own spacing, so that the converted times never run back. The writer,
    // with write-through off, counts the records; their bytes are written
    // here to its file. False with the reason in GetErrorText when a record
    // would lie beyond the calendar, or on a read or write failure.
    bool CopyRecords(CFileTW2200& writer, int dispType, int64_t intervalUs);
    // Of the last CopyRecords: how often the times ran back, and the index
    // (from 0) of the sample of the converted file at which they first did;
    // -1 when they never did.
    int64_t GetRunBackCount() const { return m_runBacks; }
    int64_t GetFirstRunBack() const { return m_firstRunBack; }
    int64_t GetTriggerPosition() const;
    // Start of the recording from the header's calendar fields.
    DATE_TIME GetStartTime() const { return m_start; }
    // The sampling interval in hundredths of a second (header 304).
    int32_t GetHeaderInterval() const;

    // The extension record of the device as this file sets it.
    void FillExtension(uint8_t* ext) const;
    // The channel object of channel ch (1 to 300) with its record as this
    // file sets it, tagged for its section; with the extension record, the
    // calibration channel's entries in it become real values.
    std::unique_ptr<CAmpTW2200General> MakeChannel(int ch, uint8_t* ext = nullptr);
    // The records of channels 1 to 300, each as MakeChannel(ch, ext) makes
    // it, into records.
    void MakeChannelRecords(std::vector<AMP_INF>& records, uint8_t* ext);

    int32_t HeaderI32(size_t off) const;
    int16_t HeaderI16(size_t off) const;
    uint8_t HeaderU8(size_t off) const { return m_header[off]; }

private:
    bool Fail(const std::string& text);
    bool ReadAt(int64_t pos, void* out, int64_t n);
    // Holds the records of slots [first, first + count) in m_chunk (kept
    // when already held); false on a read failure.
    bool LoadSlots(int32_t first, int32_t count);
    uint8_t* Slot(int32_t i) { return ChunkBytes() + (i - m_chunkFirst) * m_recordSize; }
    uint8_t* ChunkBytes() { return m_chunk.Data(); }
    int32_t SlotsPerChunk() const;
    // Calls visit(first slot, slot count, their bytes) for the slots
    // [from, to), a chunk at a time; false when a chunk cannot be read or
    // visit returns false.
    template <class Visit>
    bool VisitChunks(int32_t from, int32_t to, Visit visit);
    // A record's time in hundredths of a second since the start. The time
    // word counts up from the start: unsigned, and the factor is positive
    // (checked at Open), so a time never comes out negative.
    static int64_t RecordTime(const uint8_t* record, int64_t factor)
    {
        const int64_t word = (uint32_t(record[2]) << 24) | (uint32_t(record[3]) << 16) | (record[4] << 8) | record[5];
        return factor == 10000 ? word : word * factor / 10000;
    }
    bool IsBlank(const uint8_t* record) const;
    // Block index of a present channel's blocks; -1 for an absent channel.
    int BlockIndex(int ch) const;
    bool LoadBlocks(int index);
    void FreeBlocks();
    // The byte at file position pos of the blocks held since Open.
    const uint8_t* Fixed(int64_t pos) const { return m_fixed.data() + (pos - kHeaderSize); }
    int64_t BlockAPos() const { return kHeaderSize; }
    int64_t BlockBPos() const { return kHeaderSize + int64_t(kBlockASize) * m_n; }
    int64_t TimerPos() const { return 672 + 332LL * m_n; }
    int64_t StartTrigPos() const { return 716 + 332LL * m_n; }
    int64_t StopTrigPos() const { return 724 + 348LL * m_n; }
    int64_t EightPos() const { return 724 + 364LL * m_n; }
    int64_t PreTrigPos() const { return 732 + 364LL * m_n; }
    int64_t AlarmPos() const { return 732 + 380LL * m_n; }
    int64_t UnitTablePos() const { return 732 + 428LL * m_n; }

    CFileEx m_file;
    int64_t m_position = -1; // of m_file after the last read; -1 unknown
    std::string m_error;
    std::array<uint8_t, kHeaderSize> m_header{};
    // The bytes from the end of the header to the end of the unit table.
    std::vector<uint8_t> m_fixed;
    std::array<uint8_t, kTimerSize> m_timer{};
    std::array<uint8_t, 8> m_eight{};
    std::array<uint8_t, kUnitTableSize> m_unitTable{};
    int m_n = 0;
    int32_t m_slots = 0;
    int32_t m_claimedSlots = 0;
    int64_t m_dataStart = 0;
    int64_t m_recordSize = 0;
    int32_t m_timeFactor = 0;
    // Records read at once: the whole ring when it is small.
    platform::CopyBuffer m_chunk;
    int32_t m_chunkFirst = 0, m_chunkCount = 0;
    DATE_TIME m_start;
    int64_t m_runBacks = 0, m_firstRunBack = -1;
    std::vector<int> m_present;
    std::vector<int> m_blockIndex; // by channel - 1
    // The blocks of the channel being converted; loaded when asked for.
    struct Blocks {
        std::array<uint8_t, kBlockASize> a{};
        std::array<uint8_t, kBlockBSize> b{};
        std::array<uint8_t, kTriggerSize> start{}, stop{}, pre{};
        std::array<uint8_t, kAlarmSize> alarm{};
    };
    std::unique_ptr<Blocks> m_blocks;
    int m_blocksOf = -1;
};
