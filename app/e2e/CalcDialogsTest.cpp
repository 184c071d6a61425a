// Calculation channels made by a user in the program: a recording from the
// simulated instrument opened for analysis, "Calculation settings" adds a
// formula channel, its dialog takes the formula typed, and the channel then
// gives the formula's values over the recorded samples.

#include "AnalysisWindowRoad.h"

#include "calc/Calc.h"
#include "calc/CalcCh.h"
#include "calc/CalcChFormulaDlg.h"
#include "calc/CalcChSetDlg.h"
#include "calc/CalcSetDlg.h"
#include "app/shell/TreeData.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>

namespace {

using analysisroad::AnalysisWindowRoad;

template <class W>
W* Find(platform::Dialog& d, int id)
{
    return qobject_cast<W*>(d.Control(id));
}

void Press(platform::Dialog& d, int id)
{
    auto* button = Find<QPushButton>(d, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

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
    Redraw();
    Shot(MainWindow(), "calc-analysis-window");
    CloseWindow();
}

} // namespace
