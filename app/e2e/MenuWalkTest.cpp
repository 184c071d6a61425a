// Every item of the menu bar of both kinds of window does what its text
// says or is disabled. A user walks every menu of the acquisition window
// and of an analysis window, choosing each enabled item (submenus too) with
// the keyboard and cancelling whatever it asks: each item reaches a handler
// of its own command in the part of the window that carries it, and no other
// command. Two items once reached the handlers of other commands.

#include "AnalysisWindowRoad.h"

#include "app/analysis/AnalyseIds.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TreeData.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Command.h"
#include "platform/ui/Document.h"
#include "platform/ui/View.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <optional>

namespace {

using namespace analysisroad;

// The part of the program that carries a command.
enum class Part { View, Document, Frame, MainFrame, App };

const char* PartName(Part p)
{
    switch (p) {
    case Part::View: return "view";
    case Part::Document: return "document";
    case Part::Frame: return "window frame";
    case Part::MainFrame: return "main frame";
    case Part::App: return "application";
    }
    return "?";
}

Part PartOf(const platform::CommandTarget& t)
{
    if (dynamic_cast<const platform::View*>(&t))
        return Part::View;
    if (dynamic_cast<const platform::Document*>(&t))
        return Part::Document;
    if (dynamic_cast<const platform::ChildFrame*>(&t))
        return Part::Frame;
    if (dynamic_cast<const platform::MdiFrame*>(&t))
        return Part::MainFrame;
    return Part::App;
}

QString Plain(QString text) { return text.remove('&'); }

struct Routed {
    uint32_t id;
    Part part;
};

// Items the walk does not choose: they end the program or the window the
// walk stands in (their own tests choose them).
bool EndsTheWalk(const QString& text)
{
    return text == "Exit" || text.startsWith("Close");
}

bool IsWindowListItem(const QString& where, const QString& text)
{
    static const QRegularExpression numbered("^[0-9]+ ");
    return where.startsWith("Window") && numbered.match(text).hasMatch();
}

class MenuWalk : public AnalysisWindowRoad {
protected:
    void SetUp() override
    {
        platform::SetCommandObserver([this](uint32_t id, const platform::CommandTarget& t) {
            routed.push_back({id, PartOf(t)});
        });
    }
    void TearDown() override { platform::SetCommandObserver({}); }

    QMenuBar* Bar() { return qobject_cast<QMainWindow*>(MainWindow())->menuBar(); }

    // Opens the bar's menu at index as a user clicks its title.
    QMenu* OpenTop(int index)
    {
        QMenuBar* bar = Bar();
        const QList<QAction*> tops = bar->actions();
        if (index >= tops.size() || !tops[index]->menu())
            return nullptr;
        QAction* top = tops[index];
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        return WaitFor([&] { return menu->isVisible(); }, 5000) ? menu : nullptr;
    }
    void CloseMenus()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        Settle(20);
    }

    // Walks every item of every menu of the bar the window shows; before
    // each choice activate() puts the walk's window back on top.
    void Walk(const std::function<void()>& activate, const std::map<QString, Part>& parts, const char* window)
    {
        std::vector<QString> titles;
        for (QAction* a : Bar()->actions())
            titles.push_back(Plain(a->text()));
        for (int t = 0; t < int(titles.size()); ++t) {
            activate();
            QMenu* menu = OpenTop(t);
            ASSERT_NE(menu, nullptr) << window << ": menu " << titles[t].toStdString();
            const int count = int(menu->actions().size());
            CloseMenus();
            for (int i = 0; i < count; ++i)
                WalkItem(activate, t, {i}, parts, window, titles[t]);
        }
    }

    // path: the item's position in the top menu, then in its submenu.
    void WalkItem(const std::function<void()>& activate, int top, std::vector<int> path,
                  const std::map<QString, Part>& parts, const char* window, const QString& where)
    {
        activate();
        QMenu* menu = OpenTop(top);
        ASSERT_NE(menu, nullptr);
        QAction* item = nullptr;
        for (size_t level = 0; level < path.size(); ++level) {
            const QList<QAction*> actions = menu->actions();
            if (path[level] >= actions.size()) {
                CloseMenus();
                return; // the menu changed its items (a check mark's command removed one)
            }
            item = actions[path[level]];
            if (level + 1 < path.size()) {
                menu->setActiveAction(item);
                QTest::keyClick(menu, Qt::Key_Right);
                QMenu* sub = item->menu();
                ASSERT_TRUE(sub && WaitFor([&] { return sub->isVisible(); }, 5000));
                menu = sub;
            }
        }
        const QString text = Plain(item->text());
        const QString place = where + " > " + text;
        if (item->isSeparator() || EndsTheWalk(text)) {
            CloseMenus();
            return;
        }
        if (QMenu* sub = item->menu()) {
            const int count = int(sub->actions().size());
            CloseMenus();
            for (int i = 0; i < count; ++i) {
                std::vector<int> deeper = path;
                deeper.push_back(i);
                WalkItem(activate, top, deeper, parts, window, place);
            }
            return;
        }
        const uint32_t id = item->data().toUInt();
        if (!item->isEnabled()) {
            disabled.push_back(place.toStdString());
            CloseMenus();
            return;
        }
        routed.clear();
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
        Settle(60);
        CloseMenus();
        // Whatever the command opened that stays (a print preview) goes.
        Frame().ClosePrintPreview();
        ++chosen;
        ASSERT_FALSE(routed.empty()) << window << ": " << place.toStdString() << " (" << id << ") reached no handler";
        EXPECT_EQ(routed.size(), 1u) << window << ": " << place.toStdString() << " ran more than its own command";
        EXPECT_EQ(routed.front().id, id) << window << ": " << place.toStdString() << " ran command "
                                         << routed.front().id;
        // The Window menu's list of open windows ("1 name", "2 name" ...) is
        // the main frame's, whatever the windows are called.
        if (IsWindowListItem(where, text)) {
            EXPECT_STREQ(PartName(routed.front().part), PartName(Part::MainFrame)) << window << ": " << place.toStdString();
            return;
        }
        const auto expected = parts.find(text);
        if (expected == parts.end()) {
            ADD_FAILURE() << window << ": " << place.toStdString() << " is carried by the "
                          << PartName(routed.front().part) << ": add it to the walk's table";
            return;
        }
        EXPECT_STREQ(PartName(routed.front().part), PartName(expected->second))
            << window << ": " << place.toStdString();
    }

    std::vector<Routed> routed;
    std::vector<std::string> disabled;
    int chosen = 0;
};

// Who carries the items both windows share (File, View, Window, Help).
void AddShellItems(std::map<QString, Part>& parts)
{
    for (const char* text : {"New project(N)", "Open project(O)...", "Open stored data file(D)...", "Set project",
                             "Data conversion...", "Environment settings...", "Printer settings...", "Close all(L)",
                             "Version info..."})
        parts[text] = Part::App;
    parts["Toolbar"] = Part::MainFrame;
}

TEST_F(MenuWalk, EveryItemOfTheAnalysisWindowsMenusReachesItsOwnCommand)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    LeaveDesignMode();
    // A sheet is current, as after a click on it: the sheet commands act.
    ASSERT_TRUE(WaitFor([&] { return doc->GetActiveDisplayNode() != nullptr; }));
    doc->ReselectSheetNode(doc->GetActiveDisplayNode()->FindNodeOfKind(TreeKind::kYtSheet, 0));
    Settle(100);
    ui.cancelEverything = true;
    ui.cancelConnection = true;

    std::map<QString, Part> parts;
    AddShellItems(parts);
    for (const char* text : {"Print Preview", "Print...", "Normal", "Detail setting", "Display in full size",
                             "Next layout", "Design mode", "Alarm stop"})
        parts[text] = Part::Frame;
    // The selected object goes as with the view's own Delete.
    parts["Delete"] = Part::View;
    for (const char* text :
         {"Save data(A)", "Save as(F)", "Display settings(H)", "Data display settings(D)",
          "Calculation settings(C)", "FFT settings(F)", "Waves display(W)", "Data display(D)", "Divided display", "Cascade display", "DIV display", "Y-T graph",
          "Digital", "X-Y graph", "Bar graph", "FFT graph", "Instrument Recording settings(M)",
          "PC real-time recording settings(P)", "Record/memory settings(D)", "Amplifier settings(A)",
          "Case setting(A)", "Trigger settings(T)", "System settings(S)", "Cursor display",
          "Output the loaded value of cursor", "Max value output", "Min value output", "Y axis difference output",
          "X axis difference output", "Character output", "Straight line output"})
        parts[text] = Part::Document;

    // The two items once reported to run the commands of the toolbar button
    // under them: each runs its own, and the button's command is not run.
    const std::optional<int> yDiff = Frame().QueryCommand(ID_ANA_READ_Y_DIFF_TB).check;
    const int waves = doc->GetWaveMode();
    routed.clear();
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Instrument Recording settings(M)"));
    Settle(60);
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed.front().id, ID_ANA_DEVICE_RECORDING);
    EXPECT_EQ(Frame().QueryCommand(ID_ANA_READ_Y_DIFF_TB).check, yDiff) << "Y Variation unchanged";
    routed.clear();
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Display settings(H)"));
    Settle(60);
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed.front().id, ID_ANA_DISPLAY_SETTINGS);
    EXPECT_EQ(doc->GetWaveMode(), waves) << "Waveform/data display unchanged";

    Walk([&] { Frame().ActivateChild(frame); }, parts, "analysis window");
    EXPECT_GT(chosen, 30);
    std::string seen;
    for (const std::string& d : disabled)
        seen += d + "; ";
    EXPECT_LT(disabled.size(), 3u) << "disabled: " << seen;
}

TEST_F(MenuWalk, EveryItemOfTheAcquisitionWindowsMenusReachesItsOwnCommand)
{
    // The project of a start without an instrument: its device does not open.
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return Frame().GetActiveChild() != nullptr; }));
    Settle(300);
    ui.cancelEverything = true;

    std::map<QString, Part> parts;
    AddShellItems(parts);
    for (const char* text : {"Print Preview", "Print..."})
        parts[text] = Part::MainFrame;
    for (const char* text : {"Monitor", "Recording start", "Recording end", "Manual trigger", "Alarm stop",
                             "Design mode", "Normal", "Detail setting", "Display", "Display in full size",
                             "Next layout", "EXCEL transition(E)"})
        parts[text] = Part::Frame;
    for (const char* text :
         {"Save project(S)", "Instrument Recording settings(M)", "PC real-time recording settings(P)",
          "Record/memory settings(D)", "Amplifier settings(A)", "Case setting(A)", "Trigger settings(T)",
          "System settings(S)", "Display settings(H)", "Data display settings(D)", "Calculation settings(C)",
          "FFT settings(F)", "Divided display", "Cascade display", "Acquisition data transition(F)",
          "Memory conversion(M)"})
        parts[text] = Part::Document;
    // An untouched project goes without a question when a new one is asked
    // for: the walk goes on in whichever project window stands.
    Walk([&] { Frame().ActivateChild(Frame().Children().front()); }, parts, "acquisition window");
    EXPECT_GT(chosen, 20);
    std::string seen;
    for (const std::string& d : disabled)
        seen += d + "; ";
    // Without a connected instrument its run commands wait for one.
    EXPECT_LT(disabled.size(), 6u) << "disabled: " << seen;
}

} // namespace
