#pragma once
// DispDevData: the display data of one device of an analysis window, or of
// its calculation channels. Everything that draws or reads out recorded data
// in the window asks it: one sample, the exact extremes over any range, the
// plain values of up to 16,384 samples, and two tables of at most 1,024 block
// summaries, the thumbnail over the whole recording and the sheet table over
// the displayed range. The thumbnail is first filled from single samples and
// then refined by a reader thread of the cache's own.
//
// Threads and locks (read this before using the cache):
// - Every request runs on the user-interface thread. Each takes the document's
//   display-data lock (CAnalyseDoc::DisplayDataLock, re-entrant) while it reads,
//   so a caller may hold it around a whole paint, as the view does.
// - The reader takes that lock once per slice of samples, sized by the time
//   slices take so that one holds it for a few milliseconds (at most
//   kReaderSlice samples), so the user-interface thread never waits long for
//   it; it checks its stop request between slices. It never touches a window: when it has refined the
//   whole thumbnail it posts kRefinedNotice to the document's view.
// - The records of a table may change while the reader runs: read them under
//   the display-data lock, or take a copy with CopyBlockTable.
// - The cache reads the device through the device node's data reader and the
//   calculation channels through the group's CCalc. Anything else that reads
//   the same devices or evaluates the same CCalc holds the display-data lock
//   meanwhile (a device's reads share one file position).
// - A thumbnail request (GetBlockTable with kThumbnail) may stop the reader and
//   wait for it, and a new reader disables the devices' settings while it
//   runs (a device holds a section of its own meanwhile; the document tells
//   the devices once the display-data lock is left, see
//   CAnalyseDoc::DisplayLock). The destructor always stops the reader; no
//   reader outlives its cache.
//
// Channels are 0-based entry indexes here (channel number - 1); the device and
// the calculation manager are always asked with the channel number.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/Amp.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Pages.h"

class CAnalyseDoc;
class CCalc;
class CDevice;
class CDeviceData;
struct CHANNEL_EXTREMES;
class CTreeData;
namespace platform { class Thread; }

// The summary of one block of consecutive samples.
struct DISP_BLOCK {
    int32_t valid = 0;     // 1 when filled
    int64_t first = 0;     // first sample
    int64_t last = 0;      // last sample, clipped to the readable samples
    int32_t dataType = 0;  // the channel's data type (devices)
    int32_t result = 0;    // 0: the extremes hold valid samples; else why not
    int64_t maxPos = 0;
    int64_t minPos = 0;
    double maximum = 0.0;
    double minimum = 0.0;
    // Digital channels: two bits per channel bit k, bit 2k set when bit k was
    // clear and 2k+1 when it was set; bits holds the OR over the block (both
    // set: the bit changed), lastBits the pattern of the block's last sample.
    int32_t bits = 0;
    int32_t lastBits = 0;
};

// One sample as GetSample returns it, or the extremes GetMaxMin returns.
struct DISP_SAMPLE {
    int32_t dataType = 0;
    int32_t result = 0;
    int64_t upperPos = 0;
    int64_t lowerPos = 0;
    double upper = 0.0;
    double lower = 0.0;
    int32_t rawUpper = 0; // 16-bit data
    int32_t rawLower = 0;
};

// One value of a value window.
struct DISP_VALUE {
    int32_t valid = 0; // 1 when the read of that sample succeeded
    double value = 0.0;
};

// What the cache keeps per channel. The three arrays are made when first asked for.
struct DISP_CHANNEL {
    CTreeData* pDispSet = nullptr; // the channel's node in the device's subtree, if there is one
    int32_t nDispKind = 0;
    int32_t nBitWidth = 0;         // 8 for data type 1, 16 for 2 to 4, else 0
    int32_t nBitMask = 0;          // the bits of a digital channel that are shown
    int32_t bEnabled = 0;
    int32_t nEnabledIndex = -1;    // running index among the enabled channels
    DISP_RANGE DispRange;          // the device's display range of the channel
    // The grid the sheet table was built for: grid blocks over the whole
    // recording, the grid block in record 0, records.
    int64_t nSheetGridBlocks = 0;
    int64_t nSheetFirstBlock = 0;
    int64_t nSheetBlocks = 0;
    // Extremes of the valid records of each table (auto range); has* is false
    // while no record holds valid samples.
    bool hasThumbExtremes = false;
    double dThumbMax = 0.0;
    double dThumbMin = 0.0;
    bool hasSheetExtremes = false;
    int64_t nSheetMaxPos = 0;
    int64_t nSheetMinPos = 0;
    double dSheetMax = 0.0;
    double dSheetMin = 0.0;
    int32_t bThumbStale = 1;
    int32_t nSheetStale = 2;
    // Filled whole by the paint that asks for them: had with their pages present.
    platform::PageArray<DISP_BLOCK> pThumb;
    platform::PageArray<DISP_BLOCK> pSheet;
    int32_t nValCount = 0;
    int64_t nValFirst = 0;
    int64_t nValLast = -1;
    std::unique_ptr<DISP_VALUE[]> pValues;
    bool hasValueExtremes = false;
    double dValMax = 0.0;
    double dValMin = 0.0;
};

class DispDevData {
public:
    static constexpr int kMaxBlocks = 1024;
    static constexpr int kMaxValues = 16384;
    // Samples the reader summarises per hold of the display-data lock, at
    // most; it takes fewer while a slice holds the lock longer than 20 ms.
    static constexpr int64_t kReaderSlice = 1 << 20;
    static constexpr int64_t kMinReaderSlice = 256;
    enum Table { kThumbnail = 0, kSheet = 1 };
    // Posted to the document's view when the reader has refined the whole
    // thumbnail: repaint (wParam: device index + 1, 0 for the calculation cache).
    static constexpr uint32_t kRefinedNotice = platform::WM_USER + 113;

    // deviceIndex -1 makes the calculation cache.
    DispDevData(CAnalyseDoc& doc, int deviceIndex);
    virtual ~DispDevData();
    DispDevData(const DispDevData&) = delete;
    DispDevData& operator=(const DispDevData&) = delete;

    // Takes the links, counts and channel settings again from the document.
    void Init();

    // One sample; an all-zero record for a bad channel.
    DISP_SAMPLE* GetSample(DISP_SAMPLE& out, int64_t pos, int ch);
    // The extremes of the valid samples over [from, to] (either order), exact
    // for any range; result 0 when there was a valid sample, else why not.
    DISP_SAMPLE* GetMaxMin(DISP_SAMPLE& out, int64_t from, int64_t to, int ch);
    // The count samples ending at last (from sample 0 when the window starts
    // before it); null for a bad channel or a count outside 1..kMaxValues.
    // Valid until the next request of the channel.
    const DISP_VALUE* GetValues(int64_t last, int count, int ch);
    int GetValueCount(int ch) const;
    // The thumbnail (kThumbnail) or sheet (kSheet) table, rebuilt when stale;
    // null for a bad channel, a disabled channel or another table. noReader
    // non-zero: the thumbnail is not refined in the background.
    const DISP_BLOCK* GetBlockTable(int which, int ch, int noReader);
    // A copy taken under the display-data lock (rebuilt like GetBlockTable).
    bool CopyBlockTable(int which, int ch, int noReader, std::vector<DISP_BLOCK>& out);
    int GetThumbBlocks() const { return m_nThumbBlocks; }
    int GetSheetBlocks() const { return m_nSheetBlocks; }

    void SetThumbnailStale();
    // 1: shifted blocks may be reused; 2: every block is recomputed.
    void SetSheetStale(int level);

    // Stops the reader and waits for it.
    void StopReader();
    bool IsReaderRunning() const;
    // User-interface thread: ends a reader that has finished (joins it and
    // gives back its hold on the device settings). Returns true when one ended.
    bool PollReader();

    int GetDevIndex() const { return m_nDevIndex; }
    int GetChannelCount() const { return m_nChannels; }
    const DISP_CHANNEL* GetChannel(int ch) const;
    int64_t GetTotal() const { return m_nTotal; }
    int64_t GetAvail() const { return m_nAvail; }
    CDevice* GetDevice() const { return m_pDevice; }
    CCalc* GetCalc() const { return m_pCalc; }
    // Blocks computed since construction, per table (tests and benchmarks).
    int64_t ComputedBlocks(int which) const { return m_computed[which == kSheet ? 1 : 0].load(); }
    // The longest time a reader of this cache held the display-data lock at
    // once, in milliseconds (benchmarks).
    double LongestReaderHoldMs() const { return double(m_longestHoldUs.load()) / 1000.0; }

private:
    struct Extremes;
    class SliceGuard;
    enum class Pass { Quick, Reader, Sheet };

    bool IsCalc() const { return m_nDevIndex < 0; }
    bool DeviceChanged();
    bool Usable(int ch) const;
    DISP_CHANNEL* Entry(int ch);
    static constexpr int kValueWindow = 2; // EnsureTables: the value window
    bool EnsureTables(DISP_CHANNEL& e, int which);
    void FreeEntries();
    void SyncCalcChannels();
    void TakeRange();
    void ApplyStaleFlags();
    void RaiseThumbStale();
    void RaiseSheetStale(int level);

    const DISP_BLOCK* BlockTable(int which, int ch, int noReader);
    void BuildThumbnail(int ch);
    void BuildSheetTable(int ch);
    void StartReader(int ch);
    uint32_t ReaderThreadProc(int ch, int64_t total, int64_t avail, int blocks);

    // body over [first, last]: at once without a guard (the caller holds the
    // display-data lock), else in slices, each under the guard; false when
    // the reader was told to stop.
    bool ForSlices(int64_t first, int64_t last, int64_t slice, SliceGuard* guard,
                   const std::function<void(int64_t, int64_t)>& body);
    // Block i of a table over [first, last]; false when the reader was stopped.
    bool ComputeBlock(DISP_BLOCK& out, int ch, int64_t first, int64_t last, int64_t avail, SliceGuard* guard);
    bool DeviceAnalogBlock(DISP_BLOCK& out, int ch, int64_t first, int64_t last, SliceGuard* guard);
    bool DeviceDigitalBlock(DISP_BLOCK& out, int ch, int64_t first, int64_t last, SliceGuard* guard);
    bool CalcBlock(DISP_BLOCK& out, int ch, int64_t first, int64_t last, SliceGuard* guard);
    void FollowThumbExtremes(DISP_CHANNEL& e, const DISP_BLOCK& b, bool restart);
    // Exact extremes of the valid samples of [first, last] into acc.
    bool RangeExtremes(int ch, int64_t first, int64_t last, Extremes& acc, SliceGuard* guard);
    bool ScanDevice(int ch, int64_t first, int64_t last, Extremes& acc);
    void TakeDeviceExtremes(int ch, int64_t a, int64_t b, const CHANNEL_EXTREMES& x, Extremes& acc);
    void ComputeSheetBlocks(const std::vector<int>& channels, int j, int64_t first, int64_t last);
    // The calculation manager's extremes of count samples into acc; its result.
    int CalcExtremes(int ch, int64_t first, int count, Extremes& acc);
    bool ScanCalc(int ch, int64_t first, int64_t last, Extremes& acc);

    void ShowProgress(const char* text, int done, int total, bool repaint);
    void ClearProgress(bool repaint);

    CAnalyseDoc& m_doc;
    int m_nValid = 1;
    int m_nDevIndex;
    bool m_bNoReader = false;
    int m_nReaderChannel = -1;
    bool m_bThumbStale = true;
    int m_nSheetStale = 2;
    CTreeData* m_pNode = nullptr;
    CDevice* m_pDevice = nullptr;
    CDeviceData* m_pDevData = nullptr;
    CCalc* m_pCalc = nullptr;
    int m_nDataFormat = 0;
    int64_t m_nTotal = 0;
    int64_t m_nAvail = 0;
    int64_t m_nTriggerAddr = -1;
    int64_t m_LastRange[2] = {-1, -1};
    int m_nChannels = 0;
    int m_nSampleChannels = 0;
    int m_nThumbBlocks = 0;
    int m_nSheetBlocks = 0;
    std::vector<DISP_CHANNEL> m_pChannels;

    std::unique_ptr<platform::Thread> m_pReader;
    std::atomic<bool> m_bStopReader{false};
    std::atomic<bool> m_bReaderDone{false};
    int64_t m_readerSlice = 4096; // the reader's own: grows while slices are quick
    bool m_bHoldsSettingsLock = false;
    std::atomic<int64_t> m_computed[2] = {0, 0};
    std::atomic<int64_t> m_longestHoldUs{0};
};
