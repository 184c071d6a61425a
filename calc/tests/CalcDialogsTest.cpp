// The calculation setting dialogs driven as a user drives them: typing into
// their fields, choosing from their lists, pressing their buttons.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <memory>

#include "calc/Calc.h"
#include "calc/CalcCh.h"
#include "calc/CalcChFormulaDlg.h"
#include "calc/CalcChSetDlg.h"
#include "calc/CalcFuncList.h"
#include "calc/CalcFuncListDlg.h"
#include "calc/CalcSetDlg.h"
#include "framework/Settings.h"
#include "framework/tests/TempIni.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Profile.h"
#include "platform/ui/ScriptedUi.h"
#include "testing/fakes/FakeMemoryDevice.h"

namespace {

using Dlg = CCalcChSetDlg;
using FormulaDlg = CCalcChFormulaDlg;
constexpr uint32_t kNotice = platform::WM_USER + 101;

double Signal(int ch, int64_t i) { return double(i % 100) * ch + 0.5; }

template <class W>
W* Find(platform::Dialog& d, int id)
{
    return qobject_cast<W*>(d.Control(id));
}

void Type(platform::Dialog& d, int id, const char* text)
{
    auto* edit = Find<QLineEdit>(d, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void Click(platform::Dialog& d, int id)
{
    auto* button = Find<QPushButton>(d, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

void Choose(platform::Dialog& d, int id, int index)
{
    auto* combo = Find<QComboBox>(d, id);
    ASSERT_NE(combo, nullptr) << id;
    combo->setFocus();
    for (int guard = 0; combo->currentIndex() != index && guard < 40; ++guard)
        QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(combo->currentIndex(), index);
}

bool SameBytes(const CALC_INF& a, const CALC_INF& b) { return std::memcmp(a.data(), b.data(), CALC_INF::kSize) == 0; }

class CalcDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui.Install();
        device = std::make_unique<FakeMemoryDevice>(3, 500, Signal);
        calc.Init(&target, kNotice);
        calc.AddDevice(device.get());
        calc.SetSamplingRate(1000);
    }
    void TearDown() override
    {
        EXPECT_EQ(ui.Remaining(), 0u);
        calc.Init(nullptr, 0);
    }
    CCalcCh* Add(CALC_TYPE type)
    {
        EXPECT_EQ(calc.AddCalcCh(type), 1);
        return calc.GetCalcCh(calc.GetCalcChNum());
    }
    // Runs the kind's dialog modally on channel; drive acts in it.
    int Run(CCalcCh* channel, std::function<void(platform::Dialog&)> drive)
    {
        ui.ExpectDialog([&](platform::Dialog& d) {
            d.Widget()->show();
            QApplication::setActiveWindow(d.Widget());
            drive(d);
        });
        auto dialog = Dlg::Make(channel->GetCalcInfPtr()->GetType(), true);
        return dialog->DoModal(channel, nullptr, kNotice, &target);
    }
    std::vector<uint32_t> Notices()
    {
        std::vector<uint32_t> codes;
        while (const auto m = target.Pop())
            if (m->msg == kNotice)
                codes.push_back(uint32_t(m->wParam));
        return codes;
    }

    TempIni ini;
    platform::ScriptedUi ui{[](const std::string& text) { ADD_FAILURE() << text; }};
    platform::QueueTarget target;
    std::unique_ptr<FakeMemoryDevice> device;
    CCalc calc;
};

// Each kind's fields go into its record: what was typed is what is stored.
TEST_F(CalcDialogs, ArithmeticDialogStoresWhatWasTyped)
{
    CCalcCh* ch = Add(CALC_TYPE_ARITHMETIC);
    EXPECT_EQ(Run(ch,
                  [&](platform::Dialog& d) {
                      Type(d, Dlg::IDC_COMMENT, "pressure");
                      Type(d, Dlg::IDC_A, "2.5");
                      Choose(d, Dlg::IDC_OPERATOR, 2);
                      Type(d, Dlg::IDC_B, "-3");
                      Choose(d, Dlg::IDC_CHANNEL, 1);
                      Choose(d, Dlg::IDC_CHANNEL2, 2);
                      Type(d, Dlg::IDC_C, "7");
                      Type(d, Dlg::IDC_SCALE_MAX, "100");
                      Type(d, Dlg::IDC_SCALE_MIN, "-100");
                      Choose(d, Dlg::IDC_DECIMALS, 3);
                      Click(d, Dlg::IDC_OK);
                  }),
              platform::IDOK);
    const CALC_INF& inf = *ch->GetCalcInfPtr();
    EXPECT_EQ(inf.GetComment(), "pressure");
    EXPECT_DOUBLE_EQ(inf.GetA(), 2.5);
    EXPECT_EQ(inf.GetSubType(), 2);
    EXPECT_DOUBLE_EQ(inf.GetB(), -3.0);
    EXPECT_DOUBLE_EQ(inf.GetC(), 7.0);
    EXPECT_EQ(inf.GetChannel(), 2);
    EXPECT_EQ(inf.GetChannel2(), 3);
    EXPECT_DOUBLE_EQ(inf.GetScaleMax(), 100.0);
    EXPECT_DOUBLE_EQ(inf.GetScaleMin(), -100.0);
    EXPECT_EQ(inf.GetDecimalPlaces(), 3);
    // The change reaches the manager's window.
    EXPECT_EQ(Notices(), std::vector<uint32_t>{CCalc::kNoticeChanged});
    double v = 0;
    ASSERT_EQ(calc.DoCalc(1, 10, &v, 0, 0), CALC_OK);
    EXPECT_DOUBLE_EQ(v, (2.5 * Signal(2, 10)) * (-3.0 * Signal(3, 10)) + 7.0);
}

// A value that is refused leaves the record as it was, with a message.
TEST_F(CalcDialogs, RefusedValuesKeepTheRecord)
{
    struct Case {
        CALC_TYPE type;
        int id;
        const char* text;
        const char* message;
        int op = -1;
    } cases[] = {
        {CALC_TYPE_POWER, Dlg::IDC_A, "12a", "number"},
        {CALC_TYPE_POWER, Dlg::IDC_SCALE_MAX, "", "number"},
        {CALC_TYPE_ARITHMETIC, Dlg::IDC_B, "0", "divided by", 3},
        {CALC_TYPE_MOVING_AVERAGE, Dlg::IDC_POINTS, "0", "1000"},
        {CALC_TYPE_MOVING_AVERAGE, Dlg::IDC_POINTS, "1001", "1000"},
        {CALC_TYPE_MOVING_AVERAGE, Dlg::IDC_POINTS, "x", ""},
    };
    for (const Case& c : cases) {
        CCalcCh* ch = Add(c.type);
        const CALC_INF before = *ch->GetCalcInfPtr();
        Notices();
        Run(ch, [&](platform::Dialog& d) {
            if (c.op >= 0)
                Choose(d, Dlg::IDC_OPERATOR, c.op);
            Type(d, c.id, c.text);
            ui.ExpectMessage(c.message, platform::IDOK);
            Click(d, Dlg::IDC_APPLY);
            EXPECT_EQ(d.GetFocusId(), c.id) << c.text;
            Click(d, Dlg::IDC_CANCEL);
        });
        EXPECT_TRUE(SameBytes(before, *ch->GetCalcInfPtr())) << c.text;
        EXPECT_TRUE(Notices().empty()) << c.text;
    }
}

// Points 1 and 1000 and every decimal places entry are taken.
TEST_F(CalcDialogs, BoundsAreTaken)
{
    CCalcCh* ch = Add(CALC_TYPE_MOVING_AVERAGE);
    for (const char* points : {"1", "1000"})
        for (int places = 0; places <= 4; ++places) {
            Run(ch, [&](platform::Dialog& d) {
                Type(d, Dlg::IDC_POINTS, points);
                Choose(d, Dlg::IDC_DECIMALS, places);
                Click(d, Dlg::IDC_OK);
            });
            EXPECT_EQ(ch->GetCalcInfPtr()->GetPoints(), std::atoi(points));
            EXPECT_EQ(ch->GetCalcInfPtr()->GetDecimalPlaces(), places);
        }
}

// Cancel and Escape keep the record byte for byte.
TEST_F(CalcDialogs, CancelKeepsTheRecord)
{
    CCalcCh* ch = Add(CALC_TYPE_TRIG);
    const CALC_INF before = *ch->GetCalcInfPtr();
    EXPECT_EQ(Run(ch,
                  [&](platform::Dialog& d) {
                      Type(d, Dlg::IDC_A, "9");
                      Choose(d, Dlg::IDC_FUNCTION, 4);
                      Click(d, Dlg::IDC_CANCEL);
                  }),
              platform::IDCANCEL);
    EXPECT_TRUE(SameBytes(before, *ch->GetCalcInfPtr()));
    Run(ch, [&](platform::Dialog& d) {
        Type(d, Dlg::IDC_COMMENT, "gone");
        QTest::keyClick(d.Widget(), Qt::Key_Escape);
    });
    EXPECT_TRUE(SameBytes(before, *ch->GetCalcInfPtr()));
}

// A device index that no longer exists selects the first device and is
// written back; a unit no entry carries is kept as typed with code -1.
TEST_F(CalcDialogs, StaleDeviceAndFreeUnit)
{
    CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_ABS);
    inf.SetDeviceIndex(5);
    inf.SetUnitCode(0x2);
    ASSERT_EQ(calc.AddCalcCh(&inf, 1), 1);
    CCalcCh* ch = calc.GetCalcCh(1);
    Run(ch, [&](platform::Dialog& d) {
        EXPECT_EQ(ch->GetCalcInfPtr()->GetDeviceIndex(), 0);
        EXPECT_EQ(d.GetCurSel(Dlg::IDC_DEVICE), 0);
        EXPECT_GE(d.GetCurSel(Dlg::IDC_UNIT), 0);
        auto* unit = Find<QComboBox>(d, Dlg::IDC_UNIT);
        unit->lineEdit()->selectAll();
        QTest::keyClicks(unit->lineEdit(), "rpm");
        Click(d, Dlg::IDC_OK);
    });
    EXPECT_EQ(ch->GetCalcInfPtr()->GetUnit(), "rpm");
    EXPECT_EQ(ch->GetCalcInfPtr()->GetUnitCode(), -1);
}

TEST(CalcInsertion, TextsTakeTheChosenSourceAndTheCommaMode)
{
    struct Case {
        int id;
        bool comma;
        const char* text;
    } cases[] = {
        {3504, false, "+ "},
        {3529, false, "pow(,) "},
        {3529, true, "pow(;) "},
        {3530, false, "mod(P1,P2) "},
        {3531, false, "val(2,7) "},
        {3531, true, "val(2;7) "},
        {3536, false, "val2(2,7,1) "},
        {3537, false, "range(P1,P2,) "},
        {3538, true, "MovAvg(2;7;1) "},
        {3557, false, "RMSx(2,7,1) "},
        {3556, false, "dintx() "},
        {3539, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormulaDlg::InsertionText(c.id, 2, 7, c.comma), c.text) << c.id;
    EXPECT_EQ(FormulaDlg::InsertionCaption(3529, true), "pow(;)");
}

// A formula written with the buttons and typed runs; one with a fault is
// kept with its code and never runs.
TEST_F(CalcDialogs, FormulaIsCheckedWhenStored)
{
    CCalcCh* ch = Add(CALC_TYPE_FORMULA);
    EXPECT_EQ(ch->GetCalcInfPtr()->GetSubType(), 1099);
    Run(ch, [&](platform::Dialog& d) {
        Type(d, FormulaDlg::IDC_FORMULA, "");
        Choose(d, Dlg::IDC_CHANNEL, 0);
        Click(d, 3531); // val(1,1)
        auto* edit = Find<QLineEdit>(d, FormulaDlg::IDC_FORMULA);
        EXPECT_EQ(edit->text().toStdString(), "val(1,1) ");
        EXPECT_TRUE(edit->hasFocus());
        QTest::keyClicks(edit, "*2+");
        Choose(d, Dlg::IDC_CHANNEL, 1);
        Click(d, 3531);
        Click(d, Dlg::IDC_OK);
    });
    EXPECT_EQ(ch->GetCalcInfPtr()->GetFormula(), "val(1,1) *2+val(1,2) ");
    EXPECT_EQ(ch->GetCalcInfPtr()->GetSubType(), 0);
    double v = 0;
    ASSERT_EQ(calc.DoCalc(1, 42, &v, 0, 0), CALC_OK);
    EXPECT_DOUBLE_EQ(v, Signal(1, 42) * 2 + Signal(2, 42));

    Run(ch, [&](platform::Dialog& d) {
        Type(d, FormulaDlg::IDC_FORMULA, "val(1,1)*");
        ui.ExpectMessage("", platform::IDOK);
        Click(d, Dlg::IDC_APPLY);
        auto* edit = Find<QLineEdit>(d, FormulaDlg::IDC_FORMULA);
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_GT(edit->cursorPosition(), 0);
        Click(d, Dlg::IDC_CANCEL);
    });
    // The formula the check refused was not taken: the channel computes as before.
    EXPECT_EQ(ch->GetCalcInfPtr()->GetFormula(), "val(1,1) *2+val(1,2) ");
    EXPECT_EQ(ch->GetCalcInfPtr()->GetSubType(), 0);
    calc.ResetCalc();
    ASSERT_EQ(calc.DoCalc(1, 42, &v, 0, 0), CALC_OK);
    EXPECT_DOUBLE_EQ(v, Signal(1, 42) * 2 + Signal(2, 42));
}

// OK on a formula with a fault keeps the dialog open: the message says
// where the fault is and the caret stands at the bracket left open (not at
// the first bracket); once mended, OK stores it and closes.
TEST_F(CalcDialogs, OkOnAFaultyFormulaKeepsTheDialogAtTheFault)
{
    CCalcCh* ch = Add(CALC_TYPE_FORMULA);
    const int result = Run(ch, [&](platform::Dialog& d) {
        Type(d, FormulaDlg::IDC_FORMULA, "val(1,1)*(2+3");
        ui.ExpectMessage("(at character 10 of the formula)", platform::IDOK);
        Click(d, Dlg::IDC_OK);
        EXPECT_FALSE(d.IsEnded()) << "the dialog stays open";
        auto* edit = Find<QLineEdit>(d, FormulaDlg::IDC_FORMULA);
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->cursorPosition(), 9) << "before the bracket left open";
        edit->end(false);
        QTest::keyClicks(edit, ")");
        Click(d, Dlg::IDC_OK);
    });
    EXPECT_EQ(result, platform::IDOK);
    EXPECT_EQ(ch->GetCalcInfPtr()->GetFormula(), "val(1,1)*(2+3)");
    EXPECT_EQ(ch->GetCalcInfPtr()->GetSubType(), 0);
}

// A formula refused by its check is not taken: Cancel after it leaves the
// channel with the formula it had, and Register does not register it.
TEST_F(CalcDialogs, CancelAfterARefusedFormulaKeepsTheFormulaBefore)
{
    CCalcCh* ch = Add(CALC_TYPE_FORMULA);
    CALC_INF inf = *ch->GetCalcInfPtr();
    inf.SetFormula("val(1,1)*2");
    ch->SetCalcInf(inf);
    const int result = Run(ch, [&](platform::Dialog& d) {
        Type(d, FormulaDlg::IDC_FORMULA, "val(1,1)*(2+3");
        ui.ExpectMessage("(at character 10 of the formula)", platform::IDOK);
        Click(d, Dlg::IDC_OK);
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(ch->GetCalcInfPtr()->GetFormula(), "val(1,1)*2") << "the refused formula is not stored";
        ui.ExpectMessage("(at character 10 of the formula)", platform::IDOK);
        Click(d, FormulaDlg::IDC_REGISTER);
        Click(d, Dlg::IDC_CANCEL);
    });
    EXPECT_EQ(result, platform::IDCANCEL);
    EXPECT_EQ(ch->GetCalcInfPtr()->GetFormula(), "val(1,1)*2");
    EXPECT_EQ(platform::ProfileGetInt("Calculate", "FunctionNum", 0, ini.Ini()), 0) << "nothing registered";
}

// The formula dialog's Register appends the record to the INI file.
TEST_F(CalcDialogs, RegisterWritesTheIniFile)
{
    CCalcCh* ch = Add(CALC_TYPE_FORMULA);
    Run(ch, [&](platform::Dialog& d) {
        Type(d, Dlg::IDC_COMMENT, "say \"hi\"");
        Type(d, FormulaDlg::IDC_FORMULA, "val(1,1)*1.5");
        Type(d, Dlg::IDC_SCALE_MAX, "12.25");
        ui.ExpectMessage("Registered to the operation list", platform::IDOK);
        Click(d, FormulaDlg::IDC_REGISTER);
        Click(d, Dlg::IDC_CANCEL);
    });
    EXPECT_EQ(platform::ProfileGetInt("Calculate", "FunctionNum", 0, ini.Ini()), 1);
    EXPECT_EQ(platform::ProfileGetString("Calculate", "Function1", "", ini.Ini()),
              "9, \"say \"\"hi\"\"\", \"\", \"val(1,1)*1.5\", 12.250000, 0.000000, 255");
    CCalcFuncList list(ini.Ini());
    list.Read();
    ASSERT_EQ(list.Usable().size(), 1u);
    EXPECT_EQ(list.Entries()[0].inf.GetComment(), "say \"hi\"");
    EXPECT_EQ(list.Entries()[0].inf.GetFormula(), "val(1,1)*1.5");
    EXPECT_DOUBLE_EQ(list.Entries()[0].inf.GetScaleMax(), 12.25);
}

// Lines the list cannot use stay in the file; a count far beyond the lines
// present reads only those; removing the last row selects the one before.
TEST_F(CalcDialogs, RegisteredListKeepsWhatItCannotUse)
{
    const std::string& path = ini.Ini();
    platform::ProfileWriteInt("Calculate", "FunctionNum", 1000000, path);
    platform::ProfileWriteString("Calculate", "Function1", "9, \"a\", \"V\", \"val(1,1)\", 1.0, 0.0, 255", path);
    platform::ProfileWriteString("Calculate", "Function2", "3, \"other kind\", \"\", \"x\", 1, 0, 1", path);
    platform::ProfileWriteString("Calculate", "Function3", "9, \"broken", path);
    platform::ProfileWriteString("Calculate", "Function4", "9, \"b\", \"\", \"val(1,2)\", 2.5, -1, 65280", path);
    platform::ProfileWriteString("Calculate", "Function7", "9, \"c\", \"\", \"val(1,3)\", 3, 0, 1", path);

    ui.ExpectDialog([&](platform::Dialog& d) {
        d.Widget()->show();
        auto* list = Find<QTreeWidget>(d, CCalcFuncListDlg::IDC_LIST);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "b");
        // The last row goes; the one before it is selected.
        d.SelectRow(CCalcFuncListDlg::IDC_LIST, 2);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(d.GetSelectedRow(CCalcFuncListDlg::IDC_LIST), 1);
        Click(d, CCalcFuncListDlg::IDC_SELECT);
    });
    CCalcFuncListDlg dialog(path);
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    ASSERT_TRUE(dialog.Selected());
    EXPECT_EQ(dialog.Selected()->GetFormula(), "val(1,2)");
    EXPECT_EQ(dialog.Selected()->GetUnitCode(), -1);
    EXPECT_EQ(dialog.Selected()->GetColour(), 65280u);

    EXPECT_EQ(platform::ProfileGetInt("Calculate", "FunctionNum", 0, path), 4);
    EXPECT_EQ(platform::ProfileGetString("Calculate", "Function2", "", path), "3, \"other kind\", \"\", \"x\", 1, 0, 1");
    EXPECT_EQ(platform::ProfileGetString("Calculate", "Function3", "", path), "9, \"broken");
    EXPECT_EQ(platform::ProfileGetString("Calculate", "Function5", "-", path), "-");
    EXPECT_EQ(platform::ProfileGetString("Calculate", "Function7", "-", path), "-");
}

// The settings dialog adds channels of the chosen kind and from the list of
// registered expressions, and opens a channel's own dialog.
TEST_F(CalcDialogs, SettingsDialogAddsAndChanges)
{
    platform::ProfileWriteInt("Calculate", "FunctionNum", 1, ini.Ini());
    platform::ProfileWriteString("Calculate", "Function1", "9, \"twice\", \"V\", \"val(1,1)*2\", 10, 0, 255",
                                 ini.Ini());
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            auto* list = Find<QTreeWidget>(d, CCalcSetDlg::IDC_LIST);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(Find<QComboBox>(d, CCalcSetDlg::IDC_KIND)->currentText().toStdString(),
                      "Given input calculation");
            Click(d, CCalcSetDlg::IDC_ADD);
            Choose(d, CCalcSetDlg::IDC_KIND, 9); // moving average
            Click(d, CCalcSetDlg::IDC_ADD);
            ASSERT_EQ(list->topLevelItemCount(), 2);
            EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "F1");
            EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "Moving average");

            ui.ExpectDialog([&](platform::Dialog& c) {
                Type(c, Dlg::IDC_POINTS, "25");
                Click(c, Dlg::IDC_OK);
            });
            Click(d, CCalcSetDlg::IDC_CHANGE);
            EXPECT_NE(list->topLevelItem(1)->text(2).toStdString().find("=25"), std::string::npos);

            ui.ExpectDialog([&](platform::Dialog& r) { Click(r, CCalcFuncListDlg::IDC_SELECT); });
            Click(d, CCalcSetDlg::IDC_REGISTERED);
            ASSERT_EQ(list->topLevelItemCount(), 3);
            EXPECT_EQ(list->topLevelItem(2)->text(2).toStdString(), "val(1,1)*2");
            Click(d, CCalcSetDlg::IDC_OK);
        },
        "Calculation Settings");
    EXPECT_EQ(calc.ShowSetting(-1, nullptr), 1);
    ASSERT_EQ(calc.GetCalcChNum(), 3);
    EXPECT_EQ(calc.GetCalcInfPtr(1)->GetType(), CALC_TYPE_FORMULA);
    EXPECT_EQ(calc.GetCalcInfPtr(1)->GetSubType(), 1099); // unchecked until checked
    EXPECT_EQ(calc.GetCalcInfPtr(2)->GetPoints(), 25);
    EXPECT_EQ(calc.GetCalcInfPtr(3)->GetComment(), "twice");
    const std::vector<uint32_t> codes = Notices();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CCalc::kNoticeAddRequest), 3);
    EXPECT_EQ(codes.back(), CCalc::kNoticeShown);
}

// Cancel gives the manager back the channels it had when the dialog opened:
// a channel added there goes, one changed there takes its record back, and
// the manager's owner hears of the change.
TEST_F(CalcDialogs, SettingsDialogCancelTakesBackWhatItDid)
{
    CCalcCh* kept = Add(CALC_TYPE_MOVING_AVERAGE);
    CALC_INF points = *kept->GetCalcInfPtr();
    points.SetPoints(10);
    kept->SetCalcInf(points);
    const CALC_INF before = *kept->GetCalcInfPtr();
    Notices();
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            auto* list = Find<QTreeWidget>(d, CCalcSetDlg::IDC_LIST);
            ASSERT_NE(list, nullptr);
            // The first channel, the one listed, changed; then one added.
            ui.ExpectDialog([&](platform::Dialog& c) {
                Type(c, Dlg::IDC_POINTS, "25");
                Click(c, Dlg::IDC_OK);
            });
            Click(d, CCalcSetDlg::IDC_CHANGE);
            ASSERT_EQ(calc.GetCalcInfPtr(1)->GetPoints(), 25) << "changed while the dialog runs";
            Click(d, CCalcSetDlg::IDC_ADD);
            ASSERT_EQ(list->topLevelItemCount(), 2) << "Add listed the new channel";
            Click(d, CCalcSetDlg::IDC_CANCEL);
        },
        "Calculation Settings");
    calc.ShowSetting(-1, nullptr);
    ASSERT_EQ(calc.GetCalcChNum(), 1) << "the channel added went";
    EXPECT_TRUE(SameBytes(*calc.GetCalcInfPtr(1), before)) << "the channel changed has its record back";
    const std::vector<uint32_t> codes = Notices();
    EXPECT_NE(std::find(codes.begin(), codes.end(), CCalc::kNoticeChanged), codes.end());

    // A dialog cancelled without a change changes nothing and tells of none.
    ui.ExpectDialog([&](platform::Dialog& d) { Click(d, CCalcSetDlg::IDC_CANCEL); }, "Calculation Settings");
    calc.ShowSetting(-1, nullptr);
    EXPECT_EQ(calc.GetCalcChNum(), 1);
    const std::vector<uint32_t> none = Notices();
    EXPECT_EQ(std::find(none.begin(), none.end(), CCalc::kNoticeChanged), none.end());
}

// The modeless dialog of a channel: shown from the tree, hidden only when
// what was typed can be taken over.
TEST_F(CalcDialogs, ModelessDialogRefusesToHideWithARefusedValue)
{
    CCalcCh* ch = Add(CALC_TYPE_POWER);
    QWidget host;
    ASSERT_EQ(calc.ShowSetting(1, nullptr), 1);
    CCalcChSetDlg* dialog = ch->GetSettingDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsVisible());
    Type(*dialog, Dlg::IDC_A, "4");
    Type(*dialog, Dlg::IDC_B, "oops");
    ui.ExpectMessage("", platform::IDOK);
    EXPECT_EQ(calc.HideSetting(), 0);
    EXPECT_DOUBLE_EQ(ch->GetCalcInfPtr()->GetA(), 1.0);
    Type(*dialog, Dlg::IDC_B, "3");
    EXPECT_EQ(calc.HideSetting(), 1);
    EXPECT_DOUBLE_EQ(ch->GetCalcInfPtr()->GetA(), 4.0);
    EXPECT_DOUBLE_EQ(ch->GetCalcInfPtr()->GetB(), 3.0);
    EXPECT_FALSE(dialog->IsVisible());
}

// Texts typed into the comment (41 bytes) and the unit (19 bytes) are
// counted as the record stores them, in CP932: a Japanese text of the
// allowed length is kept whole, a longer one stops before the character
// that would not fit, never inside it.
TEST_F(CalcDialogs, CommentAndUnitCountTheBytesTheRecordStores)
{
    const std::string ja = "\u5727"; // one character, two bytes in CP932
    auto times = [](const std::string& t, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += t;
        return out;
    };
    struct Case {
        std::string comment, unit;      // typed
        std::string keptComment, keptUnit;
    } cases[] = {
        {"pressure", "rpm", "pressure", "rpm"},
        {times(ja, 20), times(ja, 9), times(ja, 20), times(ja, 9)},
        {"a" + times(ja, 20), "a" + times(ja, 9), "a" + times(ja, 20), "a" + times(ja, 9)},
        {times(ja, 21), times(ja, 10), times(ja, 20), times(ja, 9)},
        {"ab" + times(ja, 20), "ab" + times(ja, 9), "ab" + times(ja, 19), "ab" + times(ja, 8)},
        {times("x", 45), times("x", 25), times("x", 41), times("x", 19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        CCalcCh* ch = Add(CALC_TYPE_ABS);
        Run(ch, [&](platform::Dialog& d) {
            // Typed a character at a time, as a keyboard or input method does.
            auto type = [](QLineEdit* edit, const std::string& text) {
                edit->setFocus();
                edit->selectAll();
                for (const QChar ch : QString::fromStdString(text))
                    edit->insert(QString(ch));
            };
            type(Find<QLineEdit>(d, Dlg::IDC_COMMENT), c.comment);
            type(Find<QComboBox>(d, Dlg::IDC_UNIT)->lineEdit(), c.unit);
            EXPECT_EQ(d.GetText(Dlg::IDC_COMMENT), c.keptComment);
            Click(d, Dlg::IDC_OK);
            EXPECT_TRUE(d.IsEnded());
        });
        EXPECT_EQ(ch->GetCalcInfPtr()->GetComment(), c.keptComment);
        EXPECT_EQ(ch->GetCalcInfPtr()->GetUnit(), c.keptUnit);
        Notices();
    }
}

} // namespace
