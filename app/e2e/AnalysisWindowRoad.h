#pragma once
// A recording the program made with the simulated instrument, opened for
// analysis in a window that fills the program's: the ground of the analysis
// windows' end-to-end tests.

#include "RecordingRoad.h"

#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/analysis/DispDevData.h"
#include "app/shell/GlblSysData.h"
#include "framework/DeviceData.h" // before Qt: it has a member named "slots"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Menu.h"

#include <QTest>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

namespace analysisroad {

constexpr int kChannels = 4;
constexpr int kIntervalMs = 10;
constexpr int64_t kRunTimeUs = 3000000;

class AnalysisWindowRoad : public RecordingRoad {
protected:
    // Records a run of channels channels and opens it for analysis in a
    // window filling the program's.
    void OpenRecording(int channels = kChannels, const std::string& name = "Analysed")
    {
        ASSERT_TRUE(m_instrument.Start(1, kIntervalMs, folder.Ini()));
        ShapeSignals();
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        EnableChannels(channels);
        smf = RecordOneRun(kRunTimeUs, kIntervalMs, folder.Path("records"), name);
        ASSERT_FALSE(smf.empty()) << "the run saved its recording";
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        ASSERT_TRUE(WaitFor([&] {
            std::vector<DISP_BLOCK> blocks;
            return doc->GetDispData(0) && doc->GetDispData(0)->CopyBlockTable(DispDevData::kSheet, 0, 1, blocks) &&
                   !blocks.empty();
        }));
        Settle(300);
    }
    // Opens the recording smf in an analysis window filling the program's.
    void OpenWindow()
    {
        doc = OpenStoredData(smf);
        ASSERT_NE(doc, nullptr);
        view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
        ASSERT_NE(view, nullptr);
        frame = dynamic_cast<CAnalyseFrame*>(view->GetParentFrame());
        ASSERT_NE(frame, nullptr) << "the analysis window has the analysis frame";
        frame->Widget()->showMaximized();
    }
    // What the simulated instrument measures, set before the program starts
    // (its own signals when not set).
    virtual void ShapeSignals() {}
    // A new project leaves the layout design mode on, where a press moves
    // an object: the user turns it off from the menu.
    void LeaveDesignMode()
    {
        if (SysData().IsDesignMode()) {
            ASSERT_TRUE(ChooseMenu("Analysis", "Design mode"));
        }
        ASSERT_FALSE(SysData().IsDesignMode());
    }
    // Closes the window without keeping its changes.
    void CloseWindow()
    {
        if (!frame)
            return;
        if (doc->IsModified())
            ui.ExpectMessage(std::filesystem::path(smf).filename().string(), platform::IDNO);
        EXPECT_TRUE(frame->Close());
        frame = nullptr;
    }
    int64_t Position() const { return doc->GetDisplayRange().current; }
    platform::Point Centre(const platform::Rect& r) const { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    void Click(platform::Point p)
    {
        QTest::mouseClick(view->Client(), Qt::LeftButton, {}, QPoint(p.x, p.y));
    }
    // A right click as a user makes it: press and release at one point.
    void RightClick(platform::Point p) { RightClick(QPoint(p.x, p.y)); }
    void RightClick(QPoint at)
    {
        QTest::mousePress(view->Client(), Qt::RightButton, {}, at);
        QTest::mouseRelease(view->Client(), Qt::RightButton, {}, at);
    }
    // The user picks the item of the context menu whose text is item.
    void ExpectMenuChoice(const std::string& item, std::vector<std::string>* seen = nullptr)
    {
        ui.ExpectPopup([item, seen](const platform::Menu& menu) -> uint32_t {
            uint32_t chosen = 0;
            for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                const std::string text = menu.GetMenuString(uint32_t(i), platform::MF_BYPOSITION);
                if (seen)
                    seen->push_back(text);
                if (text == item && menu.IsEnabled(menu.GetMenuItemID(i)))
                    chosen = menu.GetMenuItemID(i);
            }
            EXPECT_NE(chosen, 0u) << item << " is in the menu and enabled";
            return chosen;
        });
    }
    void Redraw()
    {
        view->Invalidate(false);
        Settle(100);
    }

    InProcessInstrument m_instrument;
    std::string smf;
    CAnalyseDoc* doc = nullptr;
    CAnalyseDispView* view = nullptr;
    CAnalyseFrame* frame = nullptr;
};

} // namespace analysisroad
