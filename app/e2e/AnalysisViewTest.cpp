// A recording the program made is opened for analysis from the menu and drawn:
// the analysis window shows the run's channels as traces on its Y-T sheet,
// with the thumbnail strip of the whole recording and the auto-run control.

#include "RecordingRoad.h"

#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/DispDevData.h"
#include "app/shell/MessageLine.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "platform/core/Paths.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocTemplate.h"

#include <QImage>
#include <filesystem>
#include <QWidget>

namespace {

constexpr int kChannels = 4;
constexpr int kIntervalMs = 10;
constexpr int64_t kRunTimeUs = 3000000;

TEST_F(RecordingRoad, ARecordingTheProgramMadeIsDrawnInAnAnalysisWindow)
{
    InProcessInstrument instrument;
    ASSERT_TRUE(instrument.Start(1, kIntervalMs, folder.Ini()));
    // Waves a user can tell apart: sines of their own period, height and level.
    instrument.sim.SetSignal(1, kxsim::SimSignal::Sine(12000, 1.0, 0));
    instrument.sim.SetSignal(2, kxsim::SimSignal::Sine(6000, 0.5, 8000));
    instrument.sim.SetSignal(3, kxsim::SimSignal::Sine(4000, 2.0, -10000));
    instrument.sim.SetSignal(4, kxsim::SimSignal::Ramp(-15000, 100));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(kChannels);
    const std::string records = folder.Path("records");
    const std::string smf = RecordOneRun(kRunTimeUs, kIntervalMs, records, "Drawn");
    ASSERT_FALSE(smf.empty()) << "the run saved its recording below " << records;

    ui.ExpectFile(smf);
    ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
    ASSERT_TRUE(WaitFor([&] { return AnalysisDocument() != nullptr; }));
    CAnalyseDoc* doc = AnalysisDocument();
    ASSERT_EQ(doc->GetDeviceCount(), 1);
    const int64_t samples = doc->GetTotalSamples();
    EXPECT_EQ(samples, kRunTimeUs / (kIntervalMs * 1000) + 1);
    auto* view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
    ASSERT_NE(view, nullptr) << "the analysis window has the analysis view";

    // The readers fill the display data behind the window; it is drawn anew
    // as they finish.
    ASSERT_TRUE(WaitFor([&] {
        std::vector<DISP_BLOCK> blocks;
        return doc->GetDispData(0) &&
               doc->GetDispData(0)->CopyBlockTable(DispDevData::kSheet, 0, 1, blocks) && !blocks.empty();
    }));
    platform::ChildFrame* frame = view->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    frame->Widget()->showMaximized();
    Settle(300);

    CTreeData* layout = doc->GetActiveDisplayNode();
    ASSERT_NE(layout, nullptr) << "the recording's settings give the window a layout";
    CTreeData* sheet = FirstNodeOfKind(layout->FirstChild(), TreeKind::kYtSheet);
    ASSERT_NE(sheet, nullptr);
    QImage img;
    ASSERT_TRUE(WaitFor([&] {
        view->Invalidate();
        Settle(50);
        img = view->Client()->grab().toImage();
        const CTreeData* entry = sheet->FirstChild();
        const platform::Rect plot =
            entry ? SheetPainter::LoadRect(*entry, SheetChannelField::kPlotRect) : platform::Rect{};
        if (plot.IsEmpty())
            return false;
        const CAnalyseDispView::Channel ch = view->ResolveChannel(*entry);
        return ColumnsWithColour(img, ch.source.colour, plot) > plot.Width() * 9 / 10;
    })) << "channel 1's trace runs across its plot";
    Shot(MainWindow(), "analysis-of-a-recording");
    Shot(view->Client(), "analysis-of-a-recording-view");

    // Every enabled channel of the run has its trace.
    int traced = 0;
    for (const CTreeData* entry = sheet->FirstChild(); entry; entry = entry->Next()) {
        const platform::Rect plot = SheetPainter::LoadRect(*entry, SheetChannelField::kPlotRect);
        const CAnalyseDispView::Channel ch = view->ResolveChannel(*entry);
        if (!ch.Drawable() || plot.IsEmpty())
            continue;
        EXPECT_GT(ColumnsWithColour(img, ch.source.colour, plot), plot.Width() * 9 / 10) << entry->Name();
        ++traced;
    }
    EXPECT_GE(traced, kChannels);
    // The thumbnail strip of the whole recording sits above the sheets.
    const platform::Rect strip = view->ThumbnailArea();
    EXPECT_FALSE(strip.IsEmpty());
    EXPECT_LT(strip.bottom, SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect).top);

    // Only looked at: the window closes without asking to save.
    ASSERT_TRUE(frame->Close());
}

} // namespace
