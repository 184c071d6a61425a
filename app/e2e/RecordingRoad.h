#pragma once
// What the end-to-end recordings share: the simulated instrument (in this
// process or as the kx-sim program), the acquisition window of the running
// program, its recording settings, and the samples of a saved recording as
// the instrument library stores them.

#include "AppHarness.h"

#include "app/acquisition/MeasureDoc.h"
#include "platform/core/Process.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"
#include "testing/WaitUntil.h"

#include "platform/ui/GdiTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAnalyseDoc;
class CTreeData;
class SettingsPage;
class QImage;
class QPoint;
class QWidget;

// The signal of channel ch: a ramp of one raw step a scan, each channel from
// its own start, so that a lost, repeated or misplaced sample shows.
int32_t RampStart(int ch);
kxsim::SimSignal RampOf(int ch);

// The simulated instrument in this process: units of 10 channels on TCP
// (the TW8400 family unless another dialect is given).
struct InProcessInstrument {
    explicit InProcessInstrument(const kxsim::SimDialect& dialect = kxsim::SimDialect::Tw8400()) : sim(dialect) {}
    kxsim::SimInstrument sim;
    std::unique_ptr<kxsim::SimTcpServer> lan;
    // Starts it with a scan every scanMs and points the INI's TW8400 port at it.
    bool Start(int units, int scanMs, const std::string& ini);
};

// One saved sample: the values of its channels in channel order.
using SavedSample = std::vector<int16_t>;
// The samples of device 0 of a measurement file as they are stored.
std::vector<SavedSample> ReadSavedSamples(const std::string& smf, std::vector<int32_t>* channels = nullptr);
// Checks that every channel's column is one unbroken run of its ramp and
// that all channels of a sample come from the same scan; the scan number
// of the first sample.
int64_t ExpectUnbrokenRamps(const std::vector<SavedSample>& samples, const std::vector<int32_t>& channels,
                            const std::string& what);
// A run that starts measuring anew begins with one of the scans of its
// first second (at 10 ms), not with a count left from an earlier run. The
// sanitizers' builds, whose start can take many seconds on a loaded machine,
// check only that no earlier run's count is taken (half a minute).
constexpr int64_t kFirstScans = testing_support::kSlowdown > 1 ? 3000 : 100;

// The rows of a CSV file, each split into its fields at the commas.
std::vector<std::vector<std::string>> CsvRows(const std::string& path);

// The first node of kind among node, its following siblings and their subtrees.
CTreeData* FirstNodeOfKind(CTreeData* node, int32_t kind);
// Columns of img within r holding colour somewhere in r's rows.
int ColumnsWithColour(const QImage& img, platform::COLORREF colour, const platform::Rect& r);
// A left press on client at from let go of at to, as a user drags: in
// design mode the object under the press follows the mouse until then (the
// press returns only after the release). False when the release never came.
bool DragOn(QWidget* client, QPoint from, QPoint to);

class RecordingRoad : public AppHarness {
protected:
    // The project's acquisition document (null when none is open).
    CMeasureDoc* Project();
    // Waits until the project's device slot has read its instrument and the
    // opening's progress window is gone.
    bool WaitDeviceOpened(int slot = 0, int deadlineMs = 30000);
    // Starts the simulated instrument (a scan every intervalMs) and the
    // program connected to it; doc is the project once its device has read
    // the instrument.
    void StartConnected(InProcessInstrument& instrument, int intervalMs, CMeasureDoc*& doc);
    // Switches channels 1..n of the device on and the others off, as its
    // settings page would.
    void EnableChannels(int n);
    // PC recording settings, as the device root's settings page would set them.
    void SetRuns(int repeat, int64_t runTimeUs, int intervalMs, const std::string& folder, const std::string& base);
    // Records one run of runTimeUs at intervalMs into folder, as the user
    // starts it from the Measure menu, and waits for its end; the path of
    // the saved recording, empty when none was saved.
    std::string RecordOneRun(int64_t runTimeUs, int intervalMs, const std::string& folder, const std::string& base);
    // Waits while remembering each run state the program passes through.
    bool WatchRunStates(const std::function<bool()>& done, std::vector<int>& states, int deadlineMs);
    // A click on node's item in the settings tree of analysis's window, as
    // a user opens its page; the page it shows once isIt holds for it (null
    // when none does).
    SettingsPage* OpenAnalysisPageWhere(CAnalyseDoc* analysis, CTreeData* node,
                                        const std::function<bool(SettingsPage*)>& isIt);
    template <typename Page>
    Page* OpenAnalysisPage(CAnalyseDoc* analysis, CTreeData* node)
    {
        return dynamic_cast<Page*>(OpenAnalysisPageWhere(analysis, node, [](SettingsPage* shown) {
            auto* page = dynamic_cast<Page*>(shown);
            return page && page->Widget()->isVisible();
        }));
    }
    // The files devices left in the work folder (record files and the
    // settings files beside them), in name order, with their sizes.
    std::vector<std::string> LeftOverRecordFiles() const;
};
