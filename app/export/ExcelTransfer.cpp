/*
 * Streams recorded values into an Excel workbook over DDE, on a thread of its own. The requesting
 * side posts a setup and then a start as messages and pushes records into a ring; the thread takes
 * the messages in order and runs one cycle through the states init, head, transfer, flush, stop
 * and disconnected. Each step calls SetState for the next one, so a whole cycle happens inside a
 * single OnTransCycle call. Any step that fails goes through Fail, which keeps the reason and
 * leads straight to disconnected. Begin must come before the first message, and records are
 * accepted only in the transfer state.
 */
#include "app/export/ExcelTransfer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "app/export/ExportPaths.h"
#include "app/export/ExportStrings.h"
#include "framework/Log.h"
#include "framework/Settings.h"
#include "platform/core/Clock.h"
#include "platform/core/DdeClient.h"
#include "platform/core/Event.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Thread.h"

namespace {

constexpr uint32_t kTransactionMs = 60000;
// The number of tries in all, the first one included.
constexpr int kAttempts = 3;
// Rows 1 to 3 take the title, the sample speed and the trigger time, row 5 the channel kinds and
// row 6 the names, so data starts below them.
constexpr int kFirstDataRow = 7;  // on the first sheet
// Further sheets get no header from this code, so their data starts higher up.
constexpr int kNextDataRow = 5;   // on every further sheet
constexpr size_t kMaxPathChars = 259;

// The result is cut at 1023 bytes, so this is for short commands and cell ranges. A std::string
// must be passed as c_str(), since the arguments go to snprintf unchanged.
template <typename... Args>
std::string Format(const char* format, Args... args)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The first n characters of a UTF-8 text (never a part of one).
std::string FirstCharacters(const std::string& text, size_t n)
{
    // Bytes of the form 10xxxxxx continue a character and are not counted. With n = 1 and a
    // two-byte letter followed by "b", the loop stops at "b" and both bytes of the letter are
    // kept.
    size_t end = 0;
    for (size_t count = 0; end < text.size(); ++end)
        if ((uint8_t(text[end]) & 0xC0) != 0x80 && count++ == n)
            break;
    return text.substr(0, end);
}

std::tm SystemNow()
{
    std::tm local{};
    platform::ToLocalTime(platform::UnixTimeNow(), local);
    return local;
}

} // namespace

struct CExcelTransfer::Impl {
    using Record = std::array<char, kRecordSize>;
    struct Message {
        uint32_t msg = 0;
        TransferSetup setup;
        uint32_t intervalUs = 0;
    };

    Impl(std::unique_ptr<platform::DdeClient> client, TransferTiming t) : dde(std::move(client)), timing(std::move(t))
    {
        if (!timing.now)
            timing.now = &SystemNow;
        // Sized once and not resized later, because both threads index into it without a lock.
        ring.resize(kRingSlots);
    }

    // ---- shared with the requesting thread ----
    std::atomic<int> state{kDisconnected};
    std::atomic<int> previousState{kDisconnected};
    // Starts at 1 so that the first cycle reads the program path from the INI file.
    std::atomic<int> reload{1};
    std::atomic<bool> flushRequest{false};
    std::atomic<bool> quitRequest{false};
    // Equal indices mean an empty ring. To tell that from a full one, one slot stays unused, so
    // the ring holds kRingSlots - 1 records.
    std::atomic<uint32_t> readIndex{0};
    std::atomic<uint32_t> writeIndex{0};
    // Counts over all cycles; droppedReported remembers how much of it has been logged.
    std::atomic<int64_t> dropped{0};
    std::atomic<int64_t> recordsSent{0};
    std::vector<Record> ring;
    platform::Event wake{false};
    std::mutex lock; // the messages and the failure text
    std::deque<Message> messages;
    std::string lastFailure;
    platform::Thread thread;

    // ---- the transfer thread's own ----
    std::unique_ptr<platform::DdeClient> dde;
    // Not changed after construction, which lets Quit read quitWaitMs from another thread without
    // the lock.
    TransferTiming timing;
    TransferSetup setup;
    uint32_t intervalMs = 0;
    std::string title = "Korundex";
    // The last sheet column a row may fill. TransHead sets it, and PokeRecord stops there.
    int lastHeaderColumn = 32;
    // True while DDE is initialized. It stays so from one cycle to the next and is undone when the
    // thread ends.
    bool instance = false;
    std::string excelPath;
    std::string timeText;
    std::string workbookPath;
    // A handle of 0 means none here and in conversations; TransDisconnect relies on this to
    // release each one once.
    std::array<platform::DdeString, kMaxSheets> topics{};
    std::array<platform::DdeConversation, kMaxSheets> conversations{};
    int sheetsConnected = 0;
    // Zero-based, so index 1 belongs to "Sheet2".
    int sheetIndex = 0;
    int nextRow = kNextDataRow;
    // The number shown in the first column. It runs on across sheets, while nextRow starts again
    // on each.
    int64_t nextCount = 1;
    int64_t savedMinutes = 0;
    int64_t droppedReported = 0;

    uint32_t Run();
    bool TakeMessage(Message& m);
    bool HasMessage();
    int SetState(int s);
    int RunState();
    int Fail(const std::string& text);
    void OnSetup(const Message& m);
    void OnTransCycle();
    int TransInit();
    int TransHead();
    int TransData();
    int TransFlush();
    int TransDisconnect();
    bool DrainRing();
    bool PokeRecord(const Record& record);
    bool NewSheet();
    platform::DdeConversation ConnectWorkbook();
    bool Attempt(bool pause, bool onlyRetryErrors, const std::function<bool()>& step);
    bool IsDdeRetryError() const;
    platform::DdeString ItemString(const std::string& item);
    bool Execute(platform::DdeConversation conversation, const std::string& command, uint32_t timeoutMs = kTransactionMs)
    {
        return dde->Execute(conversation, command, timeoutMs);
    }
    bool PokeText(platform::DdeConversation conversation, const std::string& item, const std::string& text);
    void Pause(uint32_t ms)
    {
        if (ms)
            platform::SleepMs(ms);
    }
    std::string Failed(const char* suffix) const
    {
        return ExportString(IDS_EXCEL_TRANSFER_FAILED) + suffix;
    }
};

CExcelTransfer::CExcelTransfer(std::unique_ptr<platform::DdeClient> dde, TransferTiming timing)
    : d(std::make_shared<Impl>(std::move(dde), std::move(timing)))
{
}

CExcelTransfer::~CExcelTransfer() { Quit(); }

bool CExcelTransfer::Begin()
{
    // The thread holds the state too: a Quit that gives up waiting leaves
    // it whatever it still uses.
    std::shared_ptr<Impl> impl = d;
    return d->thread.Start([impl] { return impl->Run(); }, platform::ThreadPriority::BelowNormal, "ExcelTransfer");
}

// ---- requests ------------------------------------------------------------------------------

bool CExcelTransfer::PostSetup(const TransferSetup& setup, uint32_t intervalUs)
{
    if (!d->thread.IsRunning())
        return false;
    {
        std::lock_guard guard(d->lock);
        // The setup is copied into the queue, so the thread does not read the caller's object.
        // Messages are handled in order, so a setup posted before a start applies to that cycle.
        d->messages.push_back({kMsgSetup, setup, intervalUs});
    }
    d->wake.Set();
    return true;
}

bool CExcelTransfer::PostStart()
{
    if (!d->thread.IsRunning())
        return false;
    {
        // A new cycle's reason is its own: an earlier cycle's is forgotten.
        std::lock_guard guard(d->lock);
        d->lastFailure.clear();
        // The setup in this message is empty and is not read; the cycle uses the one from the last
        // PostSetup.
        d->messages.push_back({kMsgCycle, {}, 0});
    }
    d->wake.Set();
    return true;
}

// One writer (the acquisition window) moves the write index, the transfer
// thread alone the read index: the slot is filled before the index that
// hands it over is published.
int CExcelTransfer::PushRecord(const char* record)
{
    // Returns -1 when no transfer is running, 1 when the ring is full and the record is dropped,
    // and 0 when it is queued. It does not wait in any of these cases.
    if (!record || d->state.load() != kTransfer)
        return -1;
    const uint32_t write = d->writeIndex.load(std::memory_order_relaxed);
    const uint32_t next = (write + 1) % kRingSlots;
    if (next == d->readIndex.load(std::memory_order_acquire)) {
        d->dropped.fetch_add(1);
        return 1;
    }
    // Copies kRecordSize bytes whatever the content, so the caller's buffer must be at least that
    // long.
    std::memcpy(d->ring[write].data(), record, kRecordSize);
    d->writeIndex.store(next, std::memory_order_release);
    d->wake.Set();
    return 0;
}

int CExcelTransfer::RequestFlush()
{
    // Outside the transfer state the request is not kept, so it cannot end a later cycle.
    if (d->state.load() == kTransfer) {
        d->flushRequest = true;
        d->wake.Set();
    }
    return 0;
}

// Any value but 0 makes the next cycle read and check the program path again.
void CExcelTransfer::SetReloadSettings(int reload) { d->reload = reload; }

void CExcelTransfer::Quit()
{
    d->quitRequest = true;
    d->wake.Set();
    // The thread must not wait for itself, hence the test for the current thread. A second call,
    // such as the destructor's after an explicit Quit, finds the thread ended and does nothing
    // more.
    if (d->thread.IsRunning() && !d->thread.IsCurrent() && !d->thread.Join(d->timing.quitWaitMs))
        PutLog("Excel transfer: the thread did not end within %u ms; it ends on its own\n", d->timing.quitWaitMs);
}

int CExcelTransfer::GetState() const { return d->state.load(); }
int64_t CExcelTransfer::GetDroppedCount() const { return d->dropped.load(); }
int64_t CExcelTransfer::GetRecordsSent() const { return d->recordsSent.load(); }

std::string CExcelTransfer::GetLastFailure() const
{
    std::lock_guard guard(d->lock);
    return d->lastFailure;
}

std::string CExcelTransfer::GetChannelKindName(int connectMode, int kind)
{
    struct Name {
        int code;
        const char* name;
    };
    static const Name kMode1[] = {{0, "None"}, {1, "Voltage"}, {2, "TC"},     {3, "RTD"},
                                  {4, "DI"},   {7, "Strain"},  {8, "Pulse"},  {9, "Contact"}};
    static const Name kMode2[] = {{0, "NONE"}, {1, "HRDC"}, {2, "FFT"},   {3, "HSDC"},  {4, "ACST"},
                                  {5, "EV"},   {6, "TCDC"}, {7, "TDC"},   {8, "FV"},    {9, "RMS"},
                                  {10, "DCST"}, {11, "HRZS"}, {12, "HSTD"}, {-1, "E1"}, {-2, "E2"}};
    // An unlisted connect mode leaves both pointers null and skips the loop. Mode 2 with kind -1
    // gives "E1", while mode 1 with kind 5 is not in its table and gives "None".
    const Name* first = connectMode == 1 ? std::begin(kMode1) : connectMode == 2 ? std::begin(kMode2) : nullptr;
    const Name* last = connectMode == 1 ? std::end(kMode1) : connectMode == 2 ? std::end(kMode2) : nullptr;
    for (const Name* n = first; n && n != last; ++n)
        if (n->code == kind)
            return n->name;
    return "None";
}

// ---- the thread ----------------------------------------------------------------------------

bool CExcelTransfer::Impl::TakeMessage(Message& m)
{
    std::lock_guard guard(lock);
    if (messages.empty())
        return false;
    // The message leaves the queue under the lock but is handled without it, so requests can be
    // posted during a long transfer.
    m = std::move(messages.front());
    messages.pop_front();
    return true;
}

bool CExcelTransfer::Impl::HasMessage()
{
    // Only looks: the message stays queued until the transfer has ended and Run takes it.
    std::lock_guard guard(lock);
    return !messages.empty();
}

uint32_t CExcelTransfer::Impl::Run()
{
    title = "Korundex";
    for (;;) {
        // Tested before the queue, so messages still waiting at a quit are not carried out.
        if (quitRequest)
            break;
        Message m;
        if (!TakeMessage(m)) {
            wake.Wait(timing.idleWaitMs);
            continue;
        }
        if (m.msg == kMsgSetup)
            OnSetup(m);
        else if (m.msg == kMsgCycle)
            OnTransCycle();
    }
    // The end of the thread: what is queued is written and the workbook saved.
    if (state.load() == kTransfer)
        SetState(kFlush);
    if (conversations[0])
        Execute(conversations[0], "[Save]");
    // Conversations and strings are released first, because they belong to the DDE instance that
    // is closed next.
    TransDisconnect();
    if (instance)
        dde->Uninitialize();
    instance = false;
    return 0;
}

// Enters a state and runs its step at once. As the steps call this again, SetState(kInit) returns
// only when the cycle is over. Asking for the current state returns 0 without running its step
// again; a value outside the range gives -1.
int CExcelTransfer::Impl::SetState(int s)
{
    if (s < kInit || s > kDisconnected)
        return -1;
    if (s == state.load())
        return 0;
    previousState = state.load();
    // Disconnected is told only once every conversation has ended: a caller
    // that sees it may start the next cycle at once.
    if (s == kDisconnected) {
        TransDisconnect();
        state = s;
        return 0;
    }
    state = s;
    return RunState();
}

int CExcelTransfer::Impl::RunState()
{
    switch (state.load()) {
    case kInit: return TransInit();
    case kHead: return TransHead();
    case kTransfer: return TransData();
    case kFlush: return TransFlush();
    case kStop: return SetState(kDisconnected);
    default: return -1;
    }
}

// The reason is stored before the state changes, so a caller that sees the disconnected state can
// already read it. On return all conversations in the array are closed, and the callers must leave
// without using them. The result is -1 so that a step can return it directly.
int CExcelTransfer::Impl::Fail(const std::string& text)
{
    {
        std::lock_guard guard(lock);
        lastFailure = text;
    }
    PutLog("Excel transfer: %s\n", text.c_str());
    SetState(kStop);
    return -1;
}

void CExcelTransfer::Impl::OnSetup(const Message& m)
{
    setup = m.setup;
    // Whole milliseconds, rounded down: 2500 us become 2 ms. The time column is calculated from
    // this value.
    intervalMs = m.intervalUs / 1000;
    for (TransferChannel& c : setup.channels)
        c.name = FirstCharacters(c.name, 15);
    title = setup.deviceCode == 13 ? "VN6900" : setup.deviceCode == 401 ? "TW8400" : "Korundex";
}

void CExcelTransfer::Impl::OnTransCycle()
{
    if (state.load() != kDisconnected)
        SetState(kFlush);
    // A flush request left from before would end the new transfer as soon as it began.
    flushRequest = false;
    SetState(kInit);
}

// Runs the step until it succeeds, at most three times. With pause set it waits between tries but
// not after the last, so three failures cost two pauses. With onlyRetryErrors set, an error
// outside IsDdeRetryError ends the tries at once.
bool CExcelTransfer::Impl::Attempt(bool pause, bool onlyRetryErrors, const std::function<bool()>& step)
{
    for (int i = 0; i < kAttempts; ++i) {
        if (step())
            return true;
        if (onlyRetryErrors && !IsDdeRetryError())
            return false;
        if (pause && i + 1 < kAttempts)
            Pause(timing.retryPauseMs);
    }
    return false;
}

bool CExcelTransfer::Impl::IsDdeRetryError() const
{
    const uint32_t e = dde->LastError();
    return e == platform::DMLERR_BUSY || e == platform::DMLERR_NOTPROCESSED || e == platform::DMLERR_POSTMSG_FAILED;
}

// Gives 0 when no string could be made. Otherwise the caller owns the handle and must free it.
platform::DdeString CExcelTransfer::Impl::ItemString(const std::string& item)
{
    platform::DdeString handle = 0;
    Attempt(true, true, [&] { return (handle = dde->CreateString(item)) != 0; });
    return handle;
}

bool CExcelTransfer::Impl::PokeText(platform::DdeConversation conversation, const std::string& item,
                                    const std::string& text)
{
    // A single try without a pause, unlike the header cells that go through Attempt. The handle is
    // freed whether or not the poke succeeds.
    const platform::DdeString handle = dde->CreateString(item);
    if (!handle)
        return false;
    const bool ok = dde->Poke(conversation, handle, text, kTransactionMs);
    dde->FreeString(handle);
    return ok;
}

// ---- state steps -----------------------------------------------------------------------------

int CExcelTransfer::Impl::TransInit()
{
    // PokeRecord derives the elapsed time from this count, so each cycle must start at 0.
    recordsSent = 0;
    savedMinutes = 0;
    readIndex.store(writeIndex.load()); // nothing of an earlier cycle is written into this one
    const int sheetsToConnect = 1;
    std::string error;
    if (!instance) {
        if (!dde->Initialize(error))
            return Fail(Failed("(DdeInitialize failed) ") + error);
        instance = true;
    }
    if (reload.load()) {
        // A missing key falls back to the path used before. The flag is cleared only after all
        // three checks pass, so a refused path is read again in the next cycle.
        std::string path = platform::ProfileGetString("DDE_EXCEL", "EXCEL_PATH", excelPath, GetIniFileName());
        if (path.size() > kMaxPathChars)
            path.resize(kMaxPathChars);
        excelPath = path;
        if (path.empty())
            return Fail(ExportString(IDS_EXCEL_PATH_EMPTY));
        if (!platform::FileExists(path) || platform::IsDirectory(path))
            return Fail(ExportString(IDS_EXCEL_PATH_MISSING));
        if (!exportpaths::EndsWithNoCase(path, "EXCEL.EXE"))
            return Fail(ExportString(IDS_EXCEL_PATH_INVALID));
        reload = 0;
    }
    if (!dde->StartServer(excelPath, error))
        return Fail(Failed("(Excel start error!) ") + error);
    // Gives the started program time to answer before the first connection is tried.
    Pause(timing.startWaitMs);

    // One clock reading serves both the folder and the file name, so the two agree even around
    // midnight. At 14:07:09 the workbook is "DDE140709.xls".
    const std::tm now = timing.now();
    const std::string folder = platform::JoinPath(platform::JoinPath(setup.dataFolder, "DDE"),
                                                  Format("%04d%02d%02d", now.tm_year + 1900, now.tm_mon + 1,
                                                         now.tm_mday));
    if (!platform::CreateFolderPath(folder, &error)) {
        PutLog("Excel transfer: %s\n", error.c_str());
        return Fail(ExportString(IDS_EXCEL_FOLDER_FAILED));
    }
    timeText = Format("%02d%02d%02d", now.tm_hour, now.tm_min, now.tm_sec);
    workbookPath = platform::JoinPath(folder, "DDE" + timeText + ".xls");

    const platform::DdeString service = dde->CreateString("Excel");
    sheetsConnected = 0;
    // Stops at the first sheet that fails, so sheetsConnected counts an unbroken run from
    // "Sheet1". The other sheets are added by NewSheet.
    for (int k = 1; k <= sheetsToConnect; ++k) {
        topics[size_t(k - 1)] = dde->CreateString(Format("Sheet%d", k));
        if (!topics[size_t(k - 1)])
            break;
        conversations[size_t(k - 1)] = dde->Connect(service, topics[size_t(k - 1)]);
        if (!conversations[size_t(k - 1)])
            break;
        sheetsConnected = k;
    }
    // Later connections name no service.
    dde->FreeString(service);
    for (platform::DdeString& t : topics)
        if (t) {
            dde->FreeString(t);
            t = 0;
        }
    if (sheetsConnected == 0)
        return Fail(Failed("(Excel Init error!) ") + dde->LastErrorText());

    const platform::DdeConversation first = conversations[0];
    // The workbook must have its name before NewSheet is needed, because ConnectWorkbook uses this
    // path as the topic.
    if (!Attempt(false, false, [&] { return Execute(first, Format("[Save.As(\"%s\")]", workbookPath.c_str())); }))
        return Fail(Failed(""));
    if (!Attempt(false, false, [&] { return Execute(first, "[APP.ACTIVATE]"); }))
        return Fail(Failed("(APP.ACTIVATE FAILED)"));
    sheetIndex = 0;
    return SetState(kHead);
}

int CExcelTransfer::Impl::TransHead()
{
    const platform::DdeConversation first = conversations[0];
    const char* headError = "(Excel TransHead error!)";
    if (!Execute(first, Format("[ACTIVATE(\"SHEET%d\")]", sheetsConnected), platform::kDdeAsync) ||
        !Execute(first, "[COLUMN.WIDTH(12,\"R7C2:R65536C2\")]") || !Execute(first, "[SELECT(\"R7C1\")]"))
        return Fail(Failed(headError));
    // Read anew after the start of Excel, so the trigger time can be later than the time in the
    // file name.
    const std::tm now = timing.now();
    const std::string trigger = Format("%04d/%02d/%02d %02d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1,
                                       now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    if (!PokeText(first, "R1C1", title) ||
        !PokeText(first, "R2C1", "Sample Speed = " + std::to_string(intervalMs) + "ms") ||
        !PokeText(first, "R3C1", "Trigger Time = " + trigger))
        return Fail(Failed(headError));
    nextRow = kFirstDataRow;
    nextCount = 1;

    // Row 5: the channels' kinds, one cell each from column 3; the sheet's
    // last column refuses the 257th.
    lastHeaderColumn = setup.maxChannels;
    int column = 3;
    for (int i = 0; i < TransferSetup::kChannels; ++i) {
        const TransferChannel& c = setup.channels[size_t(i)];
        // A channel of kind 0 is left out and leaves no gap: with only channels 1 and 4 in use,
        // "CH1-" goes to column 3 and "CH4-" to column 4.
        if (!c.kind)
            continue;
        const std::string item = Format("R5C%d:R5C%d", column, column);
        const platform::DdeString handle = ItemString(item);
        if (!handle)
            return Fail(Failed("(DdeCreateStringHandle return NULL)"));
        const std::string text = Format("CH%d-", i + 1) + GetChannelKindName(setup.connectMode, c.kind);
        const bool ok = Attempt(true, false, [&] { return dde->Poke(first, handle, text, kTransactionMs); });
        dde->FreeString(handle);
        if (!ok) {
            // A refusal just past the last column means that the sheet is full, and the remaining
            // channels are left out. At any other column it is an error that stops the transfer.
            if (column == kMaxColumns + 1) {
                lastHeaderColumn = kMaxColumns;
                break;
            }
            PutLog("Excel transfer: DdeClientTransaction failed. ErrorCode:0x%x\n", dde->LastError());
            return Fail(Failed("(DdeClientTransaction return NULL)"));
        }
        lastHeaderColumn = column++;
    }

    // Row 6: "Count", "Time" and the channels' names.
    if (!PokeText(first, "R6C1:R6C2", "Count\tTime"))
        return Fail(Failed(headError));
    std::string names;
    // Starts at 2 for the count and time columns; two channels end at 4 and give "R6C3:R6C4". On a
    // full sheet the loop steps one past the last column before it breaks, which std::min takes
    // back.
    int columns = 2;
    for (const TransferChannel& c : setup.channels) {
        if (!c.kind)
            continue;
        if (++columns > lastHeaderColumn)
            break;
        names += c.name + "\t";
    }
    if (!names.empty()) {
        // Tabs separate the cells, so the one after the last name has to go.
        names.pop_back();
        const platform::DdeString handle = ItemString(Format("R6C3:R6C%d", std::min(columns, lastHeaderColumn)));
        if (!handle)
            return Fail(Failed("(DdeCreateStringHandle return NULL)"));
        const bool ok = Attempt(true, false, [&] { return dde->Poke(first, handle, names, kTransactionMs); });
        dde->FreeString(handle);
        if (!ok)
            return Fail(Failed("(DdeClientTransaction return NULL)"));
    }
    return SetState(kTransfer);
}

bool CExcelTransfer::Impl::DrainRing()
{
    for (;;) {
        const uint32_t read = readIndex.load(std::memory_order_relaxed);
        if (read == writeIndex.load(std::memory_order_acquire))
            return true;
        // The slot is handed back only after the record has been written, so PushRecord cannot
        // overwrite it meanwhile. After a failure the index must stay alone, since TransDisconnect
        // has already emptied the ring.
        if (!PokeRecord(ring[read]))
            return false;
        readIndex.store((read + 1) % kRingSlots, std::memory_order_release);
    }
}

// Stays here for the whole transfer, sleeping while the ring is empty. The wait is limited by
// idleWaitMs, so requests are looked at even without a wake.
int CExcelTransfer::Impl::TransData()
{
    for (;;) {
        if (!DrainRing())
            return -1; // the failed step has stopped the transfer
        // A request, or a message that may need the transfer ended first.
        if (flushRequest.exchange(false) || quitRequest || HasMessage())
            return SetState(kFlush);
        wake.Wait(timing.idleWaitMs);
    }
}

// The rest of the ring is written, the workbook saved, and the transfer ends.
int CExcelTransfer::Impl::TransFlush()
{
    // Picks up records pushed between the last drain and the change of state. PushRecord refuses
    // new ones from here on.
    if (!DrainRing())
        return -1;
    if (conversations[size_t(sheetIndex)] && !Execute(conversations[size_t(sheetIndex)], "[Save]"))
        return Fail(Failed("(save data error!)"));
    return SetState(kStop);
}

// Can run repeatedly, as each handle is set to 0 once released. Records still in the ring, for
// example after a failure, are discarded.
int CExcelTransfer::Impl::TransDisconnect()
{
    for (platform::DdeConversation& c : conversations)
        if (c) {
            dde->Disconnect(c);
            c = 0;
        }
    for (platform::DdeString& t : topics)
        if (t) {
            dde->FreeString(t);
            t = 0;
        }
    readIndex.store(writeIndex.load());
    sheetIndex = 0;
    sheetsConnected = 0;
    // Logs only what is new: with 5 dropped in all and 3 already logged, the message says 2.
    if (const int64_t n = dropped.load(); n != droppedReported) {
        PutLog("%s\n", Format(ExportString(IDS_EXCEL_DROPPED).c_str(), int(n - droppedReported)).c_str());
        droppedReported = n;
    }
    return 0;
}

// Opens a conversation with the workbook itself, named by its file path, for commands that concern
// its sheets. The caller must disconnect it. On 0, Fail has already run.
platform::DdeConversation CExcelTransfer::Impl::ConnectWorkbook()
{
    platform::DdeString topic = 0;
    if (!Attempt(true, false, [&] { return (topic = dde->CreateString(workbookPath)) != 0; })) {
        Fail(Failed("(DdeCreateStringHandle return NULL)"));
        return 0;
    }
    platform::DdeConversation c = 0;
    Attempt(true, false, [&] { return (c = dde->Connect(0, topic)) != 0; });
    dde->FreeString(topic);
    if (!c)
        Fail(Failed("(DdeConnect(...) failed)"));
    return c;
}

// Row 65,537 of a sheet: a new sheet is inserted after the current one,
// connected and activated; the workbook ends after its 255th sheet.
bool CExcelTransfer::Impl::NewSheet()
{
    nextRow = kNextDataRow;
    ++sheetIndex;
    if (sheetIndex >= kMaxSheets) {
        sheetIndex = kMaxSheets - 1;
        // Saved before Fail, which closes the conversation needed for it.
        Execute(conversations[0], "[Save]");
        Fail(ExportString(IDS_EXCEL_SHEETS_FULL));
        return false;
    }
    const int s = sheetIndex + 1;
    platform::DdeConversation book = ConnectWorkbook();
    if (!book)
        return false;
    // The workbook conversation is held only in a local variable, so TransDisconnect would not
    // close it; this does so before failing.
    auto failIn = [&](platform::DdeConversation c, const char* suffix) {
        dde->Disconnect(c);
        Fail(Failed(suffix));
        return false;
    };
    if (!Attempt(true, false, [&] { return Execute(book, "[WORKBOOK.INSERT(1)]"); }))
        return failIn(book, "(WORKBOOK.INSERT FAILED)");
    // For the second sheet s is 2 and the position sent is 3. The workbook name is built again
    // from timeText and must match the one in TransInit.
    if (!Attempt(true, false,
                 [&] { return Execute(book, Format("[WORKBOOK.MOVE(, \"DDE%s.xls\",%d )]", timeText.c_str(), s + 1)); }))
        return failIn(book, "(WORKBOOK.MOVE FAILED)");
    dde->Disconnect(book);

    platform::DdeString& topic = topics[size_t(sheetIndex)];
    if (topic)
        dde->FreeString(topic);
    topic = 0;
    Attempt(true, false, [&] { return (topic = dde->CreateString(Format("Sheet%d", s))) != 0; });
    // A reference into the array, so that PokeRecord and TransDisconnect find the new
    // conversation. If the topic could not be made it stays 0, and the test below covers both
    // failures.
    platform::DdeConversation& sheet = conversations[size_t(sheetIndex)];
    if (topic)
        Attempt(true, false, [&] { return (sheet = dde->Connect(0, topic)) != 0; });
    if (!sheet) {
        Fail(Failed("NULL == gDDeHConv[sheet-1]"));
        return false;
    }
    book = ConnectWorkbook();
    if (!book)
        return false;
    if (!Attempt(true, false, [&] { return Execute(book, Format("[WORKBOOK.ACTIVATE(\"Sheet%d\")]", s)); }))
        return failIn(book, "(WORKBOOK.ACTIVATE FAILED)");
    dde->Disconnect(book);
    return true;
}

// Writes one record as one row, moving to a new sheet first when the current one is full. On
// false, Fail has already run and the transfer is over.
bool CExcelTransfer::Impl::PokeRecord(const Record& record)
{
    // Taken before the count goes up: at 100 ms the first record shows 0 and the third 200.
    const int64_t elapsedMs = int64_t(intervalMs) * recordsSent.load();
    if (nextRow > timing.rowsPerSheet && !NewSheet())
        return false;
    if (sheetIndex == 0 && nextRow < kFirstDataRow)
        nextRow = kFirstDataRow;

    // A row: the count, the recorded time and each transferred channel's
    // field, as far as the sheet has columns for them.
    std::string row;
    int columns = 2;
    bool any = false;
    // Here columns is the last column used so far. With lastHeaderColumn at 4, two channels fit
    // and a third is left out.
    for (int i = 0; i < TransferSetup::kChannels && columns < lastHeaderColumn; ++i) {
        if (!setup.channels[size_t(i)].kind)
            continue;
        // The field is found by channel number, not by sheet column, since a record also has room
        // for unused channels. The length limit keeps a field without a terminator from running
        // into the next.
        const char* field = record.data() + size_t(i) * kFieldSize;
        row.append(field, strnlen(field, kFieldSize - 1));
        row += '\t';
        ++columns;
        any = true;
    }
    // Without any channel there is nothing to show in a row.
    if (any) {
        row.pop_back();
        row = std::to_string(nextCount) + "\t" + std::to_string(elapsedMs) + "\t" + row;
        platform::DdeString item = 0;
        // Row 7 with two channels gives "R7C1:R7C4".
        Attempt(true, false, [&] { return (item = dde->CreateString(Format("R%dC1:R%dC%d", nextRow, nextRow, columns))) != 0; });
        if (!item) {
            Fail(Failed("(DdeCreateStringHandle return NULL)"));
            return false;
        }
        const platform::DdeConversation sheet = conversations[size_t(sheetIndex)];
        // Only busy, not processed and post failures are tried again; any other error stops the
        // transfer at once.
        const bool ok = Attempt(true, true, [&] { return dde->Poke(sheet, item, row, kTransactionMs); });
        dde->FreeString(item);
        if (!ok) {
            Fail(Failed("(DdeClientTransaction return NULL)"));
            return false;
        }
    }
    // Advances even when no channel is in use, so the time and the saves below go on.
    ++nextCount;
    ++nextRow;
    recordsSent.fetch_add(1);
    // Saved each time the recorded time passes another whole minute.
    if (const int64_t minutes = elapsedMs / 60000; minutes > savedMinutes) {
        savedMinutes = minutes;
        if (!Execute(conversations[size_t(sheetIndex)], "[Save]")) {
            Fail(Failed("(save data error!)"));
            return false;
        }
    }
    return true;
}
