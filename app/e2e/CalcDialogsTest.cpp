// Calculation channels made by a user in the program: a recording from the
// simulated instrument opened for analysis, "Calculation settings" adds a
// formula channel, its dialog takes the formula typed, and the channel then
// gives the formula's values over the recorded samples; put on the window's
// Y-T sheet, its graph and data table show those values.

#include "AnalysisWindowRoad.h"
#include "DialogDriving.h"

#include "calc/Calc.h"
#include "calc/CalcCh.h"
#include "calc/CalcChFormulaDlg.h"
#include "calc/CalcChSetDlg.h"
#include "calc/CalcFuncListDlg.h"
#include "calc/CalcSetDlg.h"
#include "app/settings/DlgSheetYTDat.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/shell/TreeData.h"
#include "platform/core/Profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using analysisroad::AnalysisWindowRoad;
using dialogdriving::Choose;
using dialogdriving::Find;
using dialogdriving::Press;

class CalcDialogsE2e : public AnalysisWindowRoad {};

TEST_F(CalcDialogsE2e, AFormulaWrittenInCalculationSettingsGivesItsValues)
{
    OpenRecording();
    if (HasFatalFailure())
        return;
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            QApplication::setActiveWindow(d.Widget());
            Settle();
            Shot(d.Widget(), "calc-settings-empty");
            // "Given input calculation" stands first: Add makes a formula channel.
            auto* kind = Find<QComboBox>(d, CCalcSetDlg::IDC_KIND);
            ASSERT_NE(kind, nullptr);
            EXPECT_EQ(kind->currentText().toStdString(), "Given input calculation");
            Press(d, CCalcSetDlg::IDC_ADD);
            auto* list = Find<QTreeWidget>(d, CCalcSetDlg::IDC_LIST);
            ASSERT_EQ(list->topLevelItemCount(), 1);

            ui.ExpectDialog([&](platform::Dialog& c) {
                c.Widget()->show();
                QApplication::setActiveWindow(c.Widget());
                auto* formula = Find<QLineEdit>(c, CCalcChFormulaDlg::IDC_FORMULA);
                ASSERT_NE(formula, nullptr);
                formula->setFocus();
                formula->selectAll();
                QTest::keyClicks(formula, "val(1,1)*2+val(1,2)");
                auto* comment = Find<QLineEdit>(c, CCalcChSetDlg::IDC_COMMENT);
                comment->setFocus();
                QTest::keyClicks(comment, "double plus");
                // The scale its graph is drawn on.
                dialogdriving::TypeOver(c, CCalcChSetDlg::IDC_SCALE_MAX, "10");
                dialogdriving::TypeOver(c, CCalcChSetDlg::IDC_SCALE_MIN, "-10");
                Settle();
                Shot(c.Widget(), "calc-formula-dialog");
                Press(c, CCalcChSetDlg::IDC_OK);
                EXPECT_TRUE(c.IsEnded());
            });
            // The row is chosen as a user does: a double click opens its dialog.
            const QRect cell = list->visualRect(list->model()->index(0, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            Settle();
            EXPECT_EQ(list->topLevelItem(0)->text(2).toStdString(), "val(1,1)*2+val(1,2)");
            Shot(d.Widget(), "calc-settings-with-channel");
            Press(d, CCalcSetDlg::IDC_OK);
            EXPECT_TRUE(d.IsEnded());
        },
        "Calculation Settings");
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Calculation settings(C)"));
    EXPECT_EQ(ui.Remaining(), 0u);
    Settle(200);

    CCalc* calc = doc->GetCalc();
    ASSERT_NE(calc, nullptr);
    ASSERT_EQ(calc->GetCalcChNum(), 1);
    EXPECT_EQ(calc->GetCalcInfPtr(1)->GetFormula(), "val(1,1)*2+val(1,2)");
    EXPECT_EQ(calc->GetCalcInfPtr(1)->GetSubType(), 0) << "the formula passed its check";
    // The tree shows the new channel under the calculation group.
    ASSERT_NE(doc->GetCalcNode(), nullptr);
    CTreeData* node = doc->GetCalcNode()->FirstChild();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Kind(), TreeKind::kCalcChannel);
    EXPECT_EQ(node->Name(), "F1:double plus");

    // Its values are the formula's over the recorded samples.
    calc->ResetCalc();
    int checked = 0;
    for (int64_t pos = 0; pos < 200; pos += 7) {
        double a = 0, b = 0, v = 0;
        ASSERT_EQ(calc->ReadDeviceValue(0, 1, pos, a, 0), CALC_OK);
        ASSERT_EQ(calc->ReadDeviceValue(0, 2, pos, b, 0), CALC_OK);
        ASSERT_EQ(calc->DoCalc(1, pos, &v, 0, 0), CALC_OK) << pos;
        EXPECT_NEAR(v, a * 2 + b, 1e-9 * (1 + std::fabs(v))) << pos;
        ++checked;
    }
    EXPECT_GT(checked, 20);

    // Shown on the window's Y-T sheet: its first data item's advanced
    // settings, from the context menu, take the calculation channel.
    LeaveDesignMode();
    CTreeData* yt = FirstNodeOfKind(doc->GetActiveDisplayNode(), TreeKind::kYtSheet);
    ASSERT_NE(yt, nullptr);
    CTreeData* entry = yt->FirstChild();
    ASSERT_NE(entry, nullptr);
    Redraw();
    const platform::Rect band = SheetPainter::LoadRect(*entry, SheetChannelField::kBandRect);
    ASSERT_FALSE(band.IsEmpty());
    ExpectMenuChoice("Data display settings");
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            QApplication::setActiveWindow(d.Widget());
            auto* calcBox = Find<QCheckBox>(d, CDlgSheetYTDat::IDC_DISPLAY_CALC);
            ASSERT_NE(calcBox, nullptr);
            ASSERT_TRUE(calcBox->isEnabled()) << "a calculation channel is there to show";
            QTest::mouseClick(calcBox, Qt::LeftButton, {}, QPoint(8, calcBox->height() / 2));
            auto* channel = Find<QComboBox>(d, CDlgSheetYTDat::IDC_CHANNEL);
            ASSERT_NE(channel, nullptr);
            EXPECT_NE(channel->currentText().toStdString().find("F1"), std::string::npos)
                << channel->currentText().toStdString();
            Settle();
            Shot(d.Widget(), "calc-yt-item-dialog");
            Press(d, CDlgSheetYTDat::IDC_OK);
        },
        "Y-T  Advanced settings");
    RightClick(Centre(band));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000));
    ASSERT_EQ(entry->Record().I32(SheetChannelField::kDevice), doc->GetDeviceCount()) << "the item shows a calculation";
    ASSERT_EQ(entry->Record().I32(SheetChannelField::kChannel), 0) << "channel F1";
    Redraw();
    ASSERT_NE(doc->GetCalcDispData(), nullptr);
    EXPECT_EQ(doc->GetCalcDispData()->GetChannelCount(), 1) << "the sheet read the channel to draw it";

    // The graph: each block the sheet drew holds the extremes of the
    // formula's values over its samples.
    // Read as the cache reads: under the display-data lock.
    auto formula = [&](int64_t pos) {
        CAnalyseDoc::DisplayLock hold(*doc);
        double a = 0, b = 0;
        EXPECT_EQ(calc->ReadDeviceValue(0, 1, pos, a, 0), CALC_OK);
        EXPECT_EQ(calc->ReadDeviceValue(0, 2, pos, b, 0), CALC_OK);
        return a * 2 + b;
    };
    ASSERT_NE(doc->GetCalcDispData(), nullptr);
    std::vector<DISP_BLOCK> blocks;
    ASSERT_TRUE(WaitFor([&] {
        Redraw();
        return doc->GetCalcDispData()->CopyBlockTable(DispDevData::kSheet, 0, 0, blocks) && !blocks.empty() &&
               blocks.front().valid == 1;
    }, 5000));
    for (const DISP_BLOCK& block : blocks) {
        ASSERT_EQ(block.valid, 1) << block.first;
        double high = formula(block.first), low = high;
        for (int64_t p = block.first; p <= block.last; ++p)
            high = std::max(high, formula(p)), low = std::min(low, formula(p));
        EXPECT_NEAR(block.maximum, high, 1e-9 * (1 + std::fabs(high))) << block.first << ".." << block.last;
        EXPECT_NEAR(block.minimum, low, 1e-9 * (1 + std::fabs(low))) << block.first << ".." << block.last;
    }

    Redraw();
    Shot(MainWindow(), "calc-analysis-window");

    // The data table: the item's column holds the formula's value at each sample.
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Data display(D)"));
    ASSERT_TRUE(WaitFor([&] { return doc->GetWaveMode() == 0; }));
    Redraw();
    Shot(MainWindow(), "calc-data-table");
    const int64_t samples = doc->GetTotalSamples();
    ASSERT_GT(samples, 100);
    for (int64_t p = 0; p < samples; ++p) {
        const double v = formula(p);
        ASSERT_NEAR(view->GetTableCell(p + 2, 1), v, 1e-9 * (1 + std::fabs(v))) << "sample " << p;
    }
    CloseWindow();
}

// A formula channel made while the window shows its data table, and put on
// the table's sheet from the settings tree: its column holds the formula's
// values at once, not zeros until the graph has been shown.
TEST_F(CalcDialogsE2e, AChannelMadeWhileTheDataTableShowsHasItsValuesThere)
{
    OpenRecording();
    if (HasFatalFailure())
        return;
    LeaveDesignMode();
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Data display(D)"));
    ASSERT_TRUE(WaitFor([&] { return doc->GetWaveMode() == 0; }));
    Redraw();
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            Press(d, CCalcSetDlg::IDC_ADD);
            ui.ExpectDialog(
                [&](platform::Dialog& c) {
                    dialogdriving::TypeOver(c, CCalcChFormulaDlg::IDC_FORMULA, "val(1,1)*2+val(1,2)");
                    Press(c, CCalcChSetDlg::IDC_OK);
                },
                "Given input calculation");
            Press(d, CCalcSetDlg::IDC_CHANGE);
            Press(d, CCalcSetDlg::IDC_OK);
        },
        "Calculation Settings");
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Calculation settings(C)"));
    ASSERT_EQ(ui.Remaining(), 0u);
    CCalc* calc = doc->GetCalc();
    ASSERT_EQ(calc->GetCalcChNum(), 1);

    // The sheet's first item, clicked in the tree, takes the channel on its advanced page.
    CTreeData* yt = FirstNodeOfKind(doc->GetActiveDisplayNode(), TreeKind::kYtSheet);
    ASSERT_NE(yt, nullptr);
    CTreeData* entry = yt->FirstChild();
    ASSERT_NE(entry, nullptr);
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto* calcBox = Find<QCheckBox>(d, CDlgSheetYTDat::IDC_DISPLAY_CALC);
            ASSERT_NE(calcBox, nullptr);
            QTest::mouseClick(calcBox, Qt::LeftButton, {}, QPoint(8, calcBox->height() / 2));
            Press(d, CDlgSheetYTDat::IDC_OK);
        },
        "Y-T  Advanced settings");
    ASSERT_NE(frame->SettingsPane(), nullptr);
    dialogdriving::ClickNode(*frame->SettingsPane(), entry);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000));
    ASSERT_EQ(entry->Record().I32(SheetChannelField::kDevice), doc->GetDeviceCount()) << "the item shows a calculation";
    ASSERT_EQ(doc->GetWaveMode(), 0) << "the table still shows";
    Redraw();
    Shot(MainWindow(), "calc-made-over-the-data-table");
    int nonZero = 0;
    for (int64_t p = 0; p < 100; ++p) {
        double a = 0, b = 0;
        {
            CAnalyseDoc::DisplayLock hold(*doc);
            ASSERT_EQ(calc->ReadDeviceValue(0, 1, p, a, 0), CALC_OK);
            ASSERT_EQ(calc->ReadDeviceValue(0, 2, p, b, 0), CALC_OK);
        }
        const double v = a * 2 + b;
        nonZero += v != 0.0 ? 1 : 0;
        ASSERT_NEAR(view->GetTableCell(p + 2, 1), v, 1e-9 * (1 + std::fabs(v))) << "sample " << p;
    }
    EXPECT_GT(nonZero, 50) << "values a zero could not stand for";
    CloseWindow();
}

// Each kind's dialog and the registered expressions, as a user opens them
// from "Calculation settings": their grabs are kept to look at.
TEST_F(CalcDialogsE2e, EveryKindsDialogAndTheRegisteredExpressionsOpenFromCalculationSettings)
{
    platform::ProfileWriteString("Calculate", "FunctionNum", "1", folder.Ini());
    platform::ProfileWriteString("Calculate", "Function1",
                                 R"ini(9, "double plus", "V", "val(1,1)*2+val(1,2)", 10.000000, -10.000000, 255)ini",
                                 folder.Ini());
    OpenRecording();
    if (HasFatalFailure())
        return;
    std::vector<std::string> titles;
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            QApplication::setActiveWindow(d.Widget());
            auto* kind = Find<QComboBox>(d, CCalcSetDlg::IDC_KIND);
            auto* list = Find<QTreeWidget>(d, CCalcSetDlg::IDC_LIST);
            ASSERT_TRUE(kind && list);
            for (int i = 0; i < kind->count(); ++i) {
                const std::string text = kind->itemText(i).toStdString();
                Choose(d, CCalcSetDlg::IDC_KIND, text.c_str());
                Press(d, CCalcSetDlg::IDC_ADD);
                ASSERT_EQ(list->topLevelItemCount(), i + 1) << text;
                ui.ExpectDialog([&, i](platform::Dialog& c) {
                    titles.push_back(c.Title());
                    c.Widget()->show();
                    Settle();
                    Shot(c.Widget(), "calc-kind-" + std::to_string(i));
                    c.PressEscape();
                });
                const QRect cell = list->visualRect(list->model()->index(i, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
                Press(d, CCalcSetDlg::IDC_CHANGE);
                EXPECT_EQ(ui.Remaining(), 0u) << text << ": its dialog opened";
            }
            ui.ExpectDialog(
                [&](platform::Dialog& r) {
                    r.Widget()->show();
                    auto* registered = Find<QTreeWidget>(r, CCalcFuncListDlg::IDC_LIST);
                    ASSERT_NE(registered, nullptr);
                    ASSERT_EQ(registered->topLevelItemCount(), 1);
                    EXPECT_EQ(registered->topLevelItem(0)->text(1).toStdString(), "double plus");
                    EXPECT_EQ(registered->topLevelItem(0)->text(2).toStdString(), "val(1,1)*2+val(1,2)");
                    Settle();
                    Shot(r.Widget(), "calc-registered-expressions");
                    r.PressEscape();
                },
                "Calculation List");
            Press(d, CCalcSetDlg::IDC_REGISTERED);
            Settle();
            Shot(d.Widget(), "calc-settings-every-kind");
            Press(d, CCalcSetDlg::IDC_OK);
        },
        "Calculation Settings");
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Calculation settings(C)"));
    EXPECT_EQ(ui.Remaining(), 0u);
    EXPECT_EQ(titles.size(), 10u);
    ASSERT_NE(doc->GetCalc(), nullptr);
    EXPECT_EQ(doc->GetCalc()->GetCalcChNum(), 10);
    CloseWindow();
}

// Cancel in "Calculation settings" takes back what the dialog did, driven
// through the dialogs' real modal loops as a user's clicks reach them: a
// channel added there, given a formula that was then cancelled, goes from
// the manager and from under the tree's Calculation node; a channel changed
// there gets its formula back; and the window is as modified as before.
TEST_F(CalcDialogsE2e, CancelInCalculationSettingsTakesBackWhatTheDialogDid)
{
    OpenRecording();
    if (HasFatalFailure())
        return;
    CCalc* calc = doc->GetCalc();
    ASSERT_NE(calc, nullptr);
    ASSERT_EQ(calc->GetCalcChNum(), 0);
    CTreeData* group = doc->GetCalcNode();
    ASSERT_NE(group, nullptr);
    Settle(200);
    const bool modified = doc->IsModified();
    auto typeFormula = [](platform::Dialog& c, const char* formula) {
        auto* edit = Find<QLineEdit>(c, CCalcChFormulaDlg::IDC_FORMULA);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, formula);
    };
    // Each dialog runs its own modal loop; the formula's dialog runs inside
    // the settings' loop, from the Change button.
    const auto settingsThenFormula = [&](std::function<void(platform::Dialog&)> settings,
                                         std::function<void(platform::Dialog&)> formula) {
        ui.ExpectModalLoop(std::move(settings), "Calculation Settings");
        ui.ExpectModalLoop(std::move(formula), "Given input calculation");
        ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Calculation settings(C)"));
        ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0 && !platform::Dialog::RunningModal(); }, 10000));
    };
    int listedWhileOpen = -1;
    ASSERT_NO_FATAL_FAILURE(settingsThenFormula(
        [&](platform::Dialog& d) {
            Press(d, CCalcSetDlg::IDC_ADD);
            listedWhileOpen = Find<QTreeWidget>(d, CCalcSetDlg::IDC_LIST)->topLevelItemCount();
            Press(d, CCalcSetDlg::IDC_CHANGE); // its dialog runs and ends here
            Settle(100);
            Shot(d.Widget(), "calc-settings-before-cancel");
            Press(d, CCalcSetDlg::IDC_CANCEL);
        },
        [&](platform::Dialog& c) {
            typeFormula(c, "val(1,1)*2");
            Press(c, CCalcChSetDlg::IDC_CANCEL);
        }));
    EXPECT_EQ(listedWhileOpen, 1) << "Add listed the new channel";
    Settle(300);
    EXPECT_EQ(calc->GetCalcChNum(), 0) << "Cancel took the channel back";
    EXPECT_EQ(group->FirstChild(), nullptr) << "nothing stays under Calculation";
    ASSERT_NE(frame->SettingsPane(), nullptr);
    // The pane follows the tree when the program's loop comes round to it.
    EXPECT_TRUE(WaitFor(
        [&] {
            QTreeWidgetItem* item = frame->SettingsPane()->ItemOf(group);
            return item && item->childCount() == 0;
        },
        5000))
        << "nor in the tree the user sees";
    EXPECT_EQ(doc->IsModified(), modified);
    Shot(MainWindow(), "calc-settings-cancelled");

    // A channel made and kept with OK, then changed and cancelled: it keeps
    // the formula it had.
    ASSERT_NO_FATAL_FAILURE(settingsThenFormula(
        [&](platform::Dialog& d) {
            Press(d, CCalcSetDlg::IDC_ADD);
            Press(d, CCalcSetDlg::IDC_CHANGE);
            Press(d, CCalcSetDlg::IDC_OK);
        },
        [&](platform::Dialog& c) {
            typeFormula(c, "val(1,1)*2");
            Press(c, CCalcChSetDlg::IDC_OK);
        }));
    Settle(300);
    ASSERT_EQ(calc->GetCalcChNum(), 1);
    ASSERT_EQ(calc->GetCalcInfPtr(1)->GetFormula(), "val(1,1)*2");
    ASSERT_NE(group->FirstChild(), nullptr);
    EXPECT_TRUE(doc->IsModified()) << "a channel kept is a change";
    ASSERT_NO_FATAL_FAILURE(settingsThenFormula(
        [&](platform::Dialog& d) {
            Press(d, CCalcSetDlg::IDC_CHANGE);
            EXPECT_EQ(Find<QTreeWidget>(d, CCalcSetDlg::IDC_LIST)->topLevelItem(0)->text(2).toStdString(),
                      "val(1,2)+1")
                << "the list shows the change";
            Press(d, CCalcSetDlg::IDC_CANCEL);
        },
        [&](platform::Dialog& c) {
            typeFormula(c, "val(1,2)+1");
            Press(c, CCalcChSetDlg::IDC_OK);
        }));
    Settle(300);
    ASSERT_EQ(calc->GetCalcChNum(), 1);
    EXPECT_EQ(calc->GetCalcInfPtr(1)->GetFormula(), "val(1,1)*2") << "Cancel gave the formula back";
    ASSERT_NE(group->FirstChild(), nullptr);
    EXPECT_EQ(group->FirstChild()->Next(), nullptr);
    CloseWindow();
}

// A formula channel whose scale was left as its dialog offers it (0 to 0)
// is drawn on a Y-T sheet scaled to its values, not on no range at all; the
// decimal places chosen for its item stay after the window is saved and
// the recording opened again.
TEST_F(CalcDialogsE2e, ACalculationChannelWithoutAScaleIsDrawnToItsValuesAndKeepsItsDecimals)
{
    OpenRecording();
    if (HasFatalFailure())
        return;
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            Press(d, CCalcSetDlg::IDC_ADD);
            auto* list = Find<QTreeWidget>(d, CCalcSetDlg::IDC_LIST);
            ASSERT_EQ(list->topLevelItemCount(), 1);
            ui.ExpectDialog([&](platform::Dialog& c) {
                auto* formula = Find<QLineEdit>(c, CCalcChFormulaDlg::IDC_FORMULA);
                ASSERT_NE(formula, nullptr);
                formula->setFocus();
                formula->selectAll();
                QTest::keyClicks(formula, "val(1,1)*3");
                EXPECT_EQ(c.GetText(CCalcChSetDlg::IDC_SCALE_MAX), c.GetText(CCalcChSetDlg::IDC_SCALE_MIN))
                    << "the scale is offered as no range";
                Press(c, CCalcChSetDlg::IDC_OK);
            });
            const QRect cell = list->visualRect(list->model()->index(0, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            Press(d, CCalcSetDlg::IDC_OK);
        },
        "Calculation Settings");
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Calculation settings(C)"));
    ASSERT_EQ(ui.Remaining(), 0u);
    CCalc* calc = doc->GetCalc();
    ASSERT_NE(calc, nullptr);
    ASSERT_EQ(calc->GetCalcChNum(), 1);
    EXPECT_EQ(calc->GetCalcInfPtr(1)->GetScaleMax(), calc->GetCalcInfPtr(1)->GetScaleMin());

    LeaveDesignMode();
    CTreeData* yt = FirstNodeOfKind(doc->GetActiveDisplayNode(), TreeKind::kYtSheet);
    ASSERT_NE(yt, nullptr);
    CTreeData* entry = yt->FirstChild();
    ASSERT_NE(entry, nullptr);
    Redraw();
    const platform::Rect band = SheetPainter::LoadRect(*entry, SheetChannelField::kBandRect);
    ASSERT_FALSE(band.IsEmpty());
    ExpectMenuChoice("Data display settings");
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto* calcBox = Find<QCheckBox>(d, CDlgSheetYTDat::IDC_DISPLAY_CALC);
            ASSERT_NE(calcBox, nullptr);
            QTest::mouseClick(calcBox, Qt::LeftButton, {}, QPoint(8, calcBox->height() / 2));
            Choose(d, CDlgSheetYTDat::IDC_DECIMALS, "#.####");
            Press(d, CDlgSheetYTDat::IDC_OK);
        },
        "Y-T  Advanced settings");
    RightClick(Centre(band));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000));
    ASSERT_EQ(entry->Record().I32(SheetChannelField::kDevice), doc->GetDeviceCount());
    ASSERT_EQ(entry->Record().I32(SheetChannelField::kScaleMode), 0) << "the channel's own range";
    EXPECT_EQ(entry->Record().I32(SheetChannelField::kDecimals), 4);

    // Drawn on the range of its values (3 x channel 1) that the sheet shows.
    double high = -1e300, low = 1e300;
    {
        CAnalyseDoc::DisplayLock hold(*doc);
        for (int64_t p = 0; p < doc->GetTotalSamples(); ++p) {
            double a = 0;
            ASSERT_EQ(calc->ReadDeviceValue(0, 1, p, a, 0), CALC_OK);
            high = std::max(high, 3 * a);
            low = std::min(low, 3 * a);
        }
    }
    ASSERT_GT(high, low);
    ASSERT_TRUE(WaitFor([&] {
        Redraw();
        return entry->Record().F64(SheetChannelField::kRangeHigh) > entry->Record().F64(SheetChannelField::kRangeLow);
    }, 10000)) << "drawn on no range: " << entry->Record().F64(SheetChannelField::kRangeHigh);
    // The extremes of the values the sheet shows, within those of the recording.
    const DISP_CHANNEL* shown = doc->GetCalcDispData()->GetChannel(0);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->hasSheetExtremes);
    EXPECT_DOUBLE_EQ(entry->Record().F64(SheetChannelField::kRangeHigh), shown->dSheetMax);
    EXPECT_DOUBLE_EQ(entry->Record().F64(SheetChannelField::kRangeLow), shown->dSheetMin);
    EXPECT_LE(shown->dSheetMax, high + 1e-9);
    EXPECT_GE(shown->dSheetMin, low - 1e-9);
    Shot(MainWindow(), "calc-auto-range");

    // Saved, closed and opened again: the item keeps its decimal places.
    ASSERT_TRUE(ChooseMenu("File", "Save data(A)"));
    ASSERT_TRUE(WaitFor([&] { return !doc->IsModified(); }));
    EXPECT_TRUE(frame->Close());
    frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    yt = FirstNodeOfKind(doc->GetActiveDisplayNode(), TreeKind::kYtSheet);
    ASSERT_NE(yt, nullptr);
    entry = yt->FirstChild();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Record().I32(SheetChannelField::kDevice), doc->GetDeviceCount());
    EXPECT_EQ(entry->Record().I32(SheetChannelField::kDecimals), 4) << "the decimal places saved";
    CloseWindow();
}

} // namespace
