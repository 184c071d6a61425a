/*
 * Lets end-to-end tests record from a simulated instrument and check the saved files by value
 * alone. The signals count up by one a scan from a start that depends on the channel, so a saved
 * value tells which scan it came from. A test starts the instrument, which writes its port to the
 * ini file, then the program, and waits until the device is opened. Channels and run settings are
 * set after that, because they go through the open project's device and its root node's record. A
 * run is then started from the menu and followed by the shared run state and the message line, and
 * its file is read back and compared with the ramps.
 */
#include "RecordingRoad.h"

#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/settings/SettingsPane.h"
#include "app/shell/MessageLine.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/RecordingSettings.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"
#include "platform/ui/DocTemplate.h"
#include "testing/records/SavedRows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

// Channel 1 starts at -19000 and channel 10 at -10000. Starts lie 1000 counts apart, so in one
// scan no two channels have the same value and a swapped column shows.
int32_t RampStart(int ch) { return -20000 + ch * 1000; }

// Searches depth first: a node, then its subtree, then its next sibling. The siblings after the
// node passed in are searched too, not just what lies below it. A null node gives nullptr, which
// also ends the recursion at a leaf.
CTreeData* FirstNodeOfKind(CTreeData* node, int32_t kind)
{
    for (; node; node = node->Next()) {
        if (node->Kind() == kind)
            return node;
        if (CTreeData* found = FirstNodeOfKind(node->FirstChild(), kind))
            return found;
    }
    return nullptr;
}

// Counts columns, not pixels: a vertical line one pixel wide and 50 high gives 1. The rectangle's
// right and bottom are exclusive, and it is clipped to the image so that no pixel outside is read.
int ColumnsWithColour(const QImage& img, platform::COLORREF colour, const platform::Rect& r)
{
    int n = 0;
    for (int x = std::max(0, r.left); x < std::min(img.width(), r.right); ++x)
        for (int y = std::max(0, r.top); y < std::min(img.height(), r.bottom); ++y) {
            const QRgb p = img.pixel(x, y);
            if (platform::RGB(qRed(p), qGreen(p), qBlue(p)) == colour) {
                ++n;
                // One hit is enough for this column; going on would count it again.
                break;
            }
        }
    return n;
}
// Returns false if the release was not delivered within five seconds after the press returned.
bool DragOn(QWidget* client, QPoint from, QPoint to)
{
    bool released = false;
    // Queued before the press, because a press that runs its own event loop until the button comes
    // up would never return if the release were sent after it.
    QTimer::singleShot(0, client, [&] {
        QTest::mouseMove(client, to);
        QTest::mouseRelease(client, Qt::LeftButton, {}, to);
        released = true;
    });
    QTest::mousePress(client, Qt::LeftButton, {}, from);
    // Outside design mode the press returns at once: the release follows it.
    QElapsedTimer waited;
    waited.start();
    while (!released && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return released;
}

kxsim::SimSignal RampOf(int ch) { return kxsim::SimSignal::Ramp(RampStart(ch), 1); }

bool InProcessInstrument::Start(int units, int scanMs, const std::string& ini)
{
    // As the kx-sim program sets its units up: every channel of a unit
    // measures voltage on the ±2 V range (a channel left at input None would
    // be a place the instrument does not measure).
    // A TW2200 holds its one unit of channels in the main body (unit 0).
    const int firstUnit = sim.Dialect().FirstUnit();
    // Asking for more units than the instrument's family has is cut down, not refused: with first
    // and last unit both 0, a request for 3 becomes min(3, 0 - 0 + 1) = 1.
    units = std::min(units, sim.Dialect().LastUnit() - firstUnit + 1);
    for (int unit = firstUnit; unit < firstUnit + units; ++unit) {
        if (unit > 0)
            sim.SetUnit(unit, 1, "TW-V10", "1.00");
        std::vector<std::string> inputs;
        for (int ch = 0; ch < 10; ++ch) {
            inputs.push_back("1"); // voltage
            inputs.push_back("2"); // ±2 V
        }
        sim.SetSetting("SCA", {unit}, std::move(inputs));
    }
    // Channels are numbered from 1 whatever the first unit's number is: two units have channels 1
    // to 20.
    for (int ch = 1; ch <= units * 10; ++ch)
        sim.SetSignal(ch, RampOf(ch));
    // The interval goes out as text in seconds: 100 ms becomes "0.100000".
    sim.SetSetting("SSI", {}, {"0", std::to_string(scanMs / 1000.0)});
    sim.Clock().SetWallTime(true);
    lan = std::make_unique<kxsim::SimTcpServer>(sim);
    std::string error;
    if (!lan->Start(&error)) {
        ADD_FAILURE() << error;
        return false;
    }
    // The connection a user chose for it: a LAN connection to this computer
    // (the program's defaults) of the instrument's family.
    const bool tw2200 = &sim.Dialect() == &kxsim::SimDialect::Tw2200();
    // Written only now, since the port is read from the server once it has started. The program
    // must be started after this to find the instrument.
    return platform::ProfileWriteInt("TW8400", "TCP_PORT", lan->Port(), ini) &&
           platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", tw2200 ? 0x400 : 0x40, ini) &&
           platform::ProfileWriteInt("DEV_CONNECT_INFO", "DEV_CODE", tw2200 ? 400 : 401, ini);
}

// Splits at every comma and knows no quoting. "a,,b" gives three fields, the middle one empty, but
// "a,b," gives two. The file is read as binary, so a carriage return before the line end stays in
// the last field. A file that cannot be opened gives no rows.
std::vector<std::vector<std::string>> CsvRows(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, ','))
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// A read error fails the test but does not stop it: the caller gets the rows read so far, so it
// must check for an empty result before indexing.
std::vector<SavedSample> ReadSavedSamples(const std::string& smf, std::vector<int32_t>* channels)
{
    std::vector<testing_support::SavedRow> rows;
    std::string error;
    if (!testing_support::ReadSavedRows(smf, rows, channels, &error))
        ADD_FAILURE() << error;
    std::vector<SavedSample> samples;
    for (testing_support::SavedRow& row : rows)
        samples.push_back(std::move(row.values));
    return samples;
}

// Expects sample i to hold scan first + i in every channel, and returns first, or -1 if there is
// nothing to check. Every sample must have a value for each entry of channels, in the same order.
int64_t ExpectUnbrokenRamps(const std::vector<SavedSample>& samples, const std::vector<int32_t>& channels,
                            const std::string& what)
{
    if (samples.empty() || channels.empty()) {
        ADD_FAILURE() << what << ": no samples";
        return -1;
    }
    // A first value of -18950 on channel 1 is scan -18950 + 19000 = 50. Sample 3 must then be scan
    // 53: -18947 on channel 1 and -17947 on channel 2.
    const int64_t first = int64_t(samples[0][0]) - RampStart(channels[0]);
    int64_t lost = 0;
    int64_t repeated = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        for (size_t c = 0; c < channels.size(); ++c) {
            const int64_t scan = int64_t(samples[i][c]) - RampStart(channels[c]);
            const int64_t expected = first + int64_t(i);
            if (scan > expected)
                ++lost;
            else if (scan < expected)
                ++repeated;
            EXPECT_EQ(scan, expected) << what << ": sample " << i << ", channel " << channels[c];
            EXPECT_GE(scan, 0) << what << ": not a value of the channel's ramp";
            if (scan != expected)
                return first; // one report is enough to see what went wrong
        }
    EXPECT_EQ(lost, 0) << what;
    EXPECT_EQ(repeated, 0) << what;
    return first;
}

// Gives nullptr while no project is open. EnableChannels and SetRuns use the result unchecked, so
// they may be called only once the device has been opened.
CMeasureDoc* RecordingRoad::Project()
{
    platform::DocTemplate* measure = App().Docs().FindTemplate("Measure");
    return measure && measure->GetDocumentCount() > 0 ? dynamic_cast<CMeasureDoc*>(measure->GetDocument(0))
                                                      : nullptr;
}

// The order matters: the ini file must name the port before the program starts. A failed assertion
// leaves only this function, with doc as the caller passed it, so the caller has to check for the
// failure.
void RecordingRoad::StartConnected(InProcessInstrument& instrument, int intervalMs, CMeasureDoc*& doc)
{
    ASSERT_TRUE(instrument.Start(1, intervalMs, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    doc = Project();
    ASSERT_NE(doc, nullptr);
}

bool RecordingRoad::WaitDeviceOpened(int slot, int deadlineMs)
{
    return WaitFor(
        [&] {
            // Looked up anew at each try, because the project and its device node may not exist
            // yet when the waiting begins.
            CMeasureDoc* doc = Project();
            CTreeData* node = doc ? doc->DeviceNode(slot) : nullptr;
            if (!node || node->Record().I32(CMeasureDoc::kDeviceNodeState) != CMeasureDoc::kNodeOpened)
                return false;
            // Opened as the user sees it: the opening's progress window is
            // gone too (it has the keyboard while it stands, and a busy
            // machine closes it a moment after the device said so).
            CMeasureFrame* frame = doc->Frame();
            return !frame || frame->OpenProgress() == nullptr;
        },
        deadlineMs);
}

// Leaves channels 1 to n on and the others off, sending a command only where the state differs:
// with ten channels on and n = 2, eight commands go out, for channels 3 to 10.
void RecordingRoad::EnableChannels(int n)
{
    CDevice* device = Project()->Device(0);
    ASSERT_NE(device, nullptr);
    // Each channel is read before its command is queued: the worker changes
    // it only after (what the recorded files hold is checked by the tests).
    for (int ch = 1; ch <= device->GetAmpNum(); ++ch)
        if ((device->GetAmpEnable(ch) != 0) != (ch <= n)) {
            device->SetAmpEnable(ch, ch <= n ? 1 : 0);
            ASSERT_TRUE(WaitFor([&] { return !device->IsDeviceBusy(); }));
        }
}

// Writes straight into the device root's record, past the page and its checks. The parameter
// folder hides the fixture's member of that name.
void RecordingRoad::SetRuns(int repeat, int64_t runTimeUs, int intervalMs, const std::string& folder,
                            const std::string& base)
{
    CTreeRecord& r = Project()->DeviceRoot()->Record();
    r.SetI32(RecordingSettings::kTarget, 2);
    r.SetI32(RecordingSettings::kIntervalValue, intervalMs);
    r.SetI32(RecordingSettings::kIntervalUnit, 0);
    r.SetI32(RecordingSettings::kRepeatCount, repeat);
    // A run time of 0 turns the time limit off, so the run lasts until a trigger or the menu ends
    // it. The time is in microseconds: 30'000'000 is 30 seconds.
    r.SetI32(RecordingSettings::kStopByTime, runTimeUs > 0 ? 1 : 0);
    r.SetI64(RecordingSettings::kRunTime, runTimeUs);
    r.SetI64(RecordingSettings::kSampleCount, 0);
    platform::PutCp932Field(r.data() + RecordingSettings::kFolder, 260, folder);
    platform::PutCp932Field(r.data() + RecordingSettings::kBaseName, 256, base);
}

std::string RecordingRoad::RecordOneRun(int64_t runTimeUs, int intervalMs, const std::string& folder,
                                       const std::string& base)
{
    SetRuns(1, runTimeUs, intervalMs, folder, base);
    if (!ChooseMenu("Measure", "Recording start")) {
        ADD_FAILURE() << "Measure > Recording start";
        return {};
    }
    // The state is idle before the start as well, so the recording state must be seen first;
    // otherwise the next wait could take the idle before the run for its end.
    if (!WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000)) {
        ADD_FAILURE() << "no recording: " << SysData().GetMessageText();
        return {};
    }
    if (!WaitFor(
            [&] {
                return SysData().m_nRunState == RUNSTATE_IDLE &&
                       Frame().GetMessageLine()->GetText() == "Measure End";
            },
            60000)) {
        ADD_FAILURE() << "the run did not end: " << SysData().GetMessageText();
        return {};
    }
    // If several recordings lie below the folder, the last one met is returned, in no defined
    // order, so give each run a folder of its own. An empty string means none was found.
    std::string smf;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".smf")
            smf = it->path().string();
    return smf;
}

namespace {

// Notes the run state before every event the program's thread handles: a
// state the program keeps for one turn of its event loop (a run's ending
// step lasts one timer tick) is seen even when a busy machine lets two ticks
// come between two looks of the waiting test.
class RunStateWatcher : public QObject {
public:
    explicit RunStateWatcher(std::vector<int>& states) : m_states(states)
    {
        Note();
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~RunStateWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
    // Adds a state only when it differs from the last one noted: idle, idle, recording, idle is
    // kept as three entries.
    void Note()
    {
        const int state = SysData().m_nRunState;
        if (m_states.empty() || m_states.back() != state)
            m_states.push_back(state);
    }

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        Note();
        // Returning true would swallow the event, and the program would stop handling anything
        // while it is watched.
        return false;
    }

private:
    std::vector<int>& m_states;
};

} // namespace

bool RecordingRoad::WatchRunStates(const std::function<bool()>& done, std::vector<int>& states, int deadlineMs)
{
    RunStateWatcher watcher(states);
    return WaitFor(
        [&] {
            // Noted before the condition is tested, so that the state in which it comes true is in
            // the list. States are appended to what the caller passed, and on a timeout they stay
            // there.
            watcher.Note();
            return done();
        },
        deadlineMs);
}

std::vector<std::string> RecordingRoad::LeftOverRecordFiles() const
{
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(workDir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("$Korundex_Device_", 0) == 0)
            files.push_back(name + " (" + std::to_string(e.file_size()) + " bytes)");
    }
    // Directory order is not defined; sorting keeps the list the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// isIt must accept nullptr, since it is asked before any page may be open.
SettingsPage* RecordingRoad::OpenAnalysisPageWhere(CAnalyseDoc* analysis, CTreeData* node,
                                                   const std::function<bool(SettingsPage*)>& isIt)
{
    auto* frame = dynamic_cast<CAnalyseFrame*>(analysis->FirstView()->GetParentFrame());
    if (!frame || !WaitFor([&] { return frame->SettingsPane() && frame->SettingsPane()->ItemOf(node); }))
        return nullptr;
    CSettingsPane* pane = frame->SettingsPane();
    QTreeWidgetItem* item = pane->ItemOf(node);
    // An item under a collapsed parent has no rectangle in the view, so its ancestors are opened
    // and it is scrolled into sight before the click is aimed at its centre.
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    pane->Tree()->scrollToItem(item);
    QTest::mouseClick(pane->Tree()->viewport(), Qt::LeftButton, {}, pane->Tree()->visualItemRect(item).center());
    SettingsPage* page = nullptr;
    WaitFor([&] { return isIt(page = analysis->GetSettingsPage()); });
    return isIt(page) ? page : nullptr;
}
