// The number fields of the instrument's dialogs: what typing, pasting and
// leaving the field make of the text, the notices they post to the dialog
// (0x68 validated, 0x69 changed), and the shared duration, size and
// number texts.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <climits>
#include <string>
#include <vector>

#include "TW8400/dialogs/DialogTexts.h"
#include "TW8400/dialogs/NumericCombo.h"
#include "TW8400/dialogs/NumericEdit.h"
#include "TW8400/tests/DriverTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "platform/ui/Dialog.h"

namespace {

constexpr int kEdit = 100;
constexpr int kCombo = 101;
constexpr int kOther = 102;

// A dialog with one edit and one combo that keeps the WM_COMMAND notices it hears.
class Host : public platform::Dialog {
public:
    Host() : Dialog("numbers") {}
    ~Host() override { DestroyWindow(); }
    struct Notice {
        int id;
        int code;
        bool operator==(const Notice&) const = default;
    };
    std::vector<Notice> notices;

protected:
    void OnCreateControls() override
    {
        AddControl(kEdit, platform::ControlKind::Edit);
        AddControl(kCombo, platform::ControlKind::Combo);
        AddControl(kOther, platform::ControlKind::Edit);
    }
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t) override
    {
        if (msg == CNumericInput::WM_COMMAND)
            notices.push_back({int(wParam & 0xFFFF), int(wParam >> 16)});
    }
};

struct NumericFields : ::testing::Test {
    NumericFields()
    {
        host.Create();
        edit.SubclassDlgItem(kEdit, host);
        combo.SubclassDlgItem(kCombo, host);
    }
    // What validation writes for text.
    std::string Validated(CNumericInput& field, const std::string& text)
    {
        host.SetText(field.GetDlgCtrlID(), text);
        field.ValidateText();
        return host.GetText(field.GetDlgCtrlID());
    }
    std::vector<Host::Notice> Notices()
    {
        dialogtest::Settle();
        std::vector<Host::Notice> out = host.notices;
        host.notices.clear();
        return out;
    }
    QLineEdit* EditWidget() { return qobject_cast<QLineEdit*>(host.Control(kEdit)); }

    Host host;
    CNumericEdit edit;
    CNumericCombo combo;
};

struct Case {
    const char* typed;
    const char* written;
};

TEST_F(NumericFields, AnIntegerEditKeepsItsBoundsAndDropsLeadingZeros)
{
    edit.SetAllowDecimal(false);
    edit.SetAllowMinus(false);
    edit.SetIntRange(5, 156250);
    for (const Case& c : {Case{"000123", "123"}, {"3", "5"}, {"999999", "156250"}, {"", "5"}, {"156250", "156250"},
                          {"99999999999999999999999", "156250"}}) {
        EXPECT_EQ(Validated(edit, c.typed), c.written) << c.typed;
        EXPECT_EQ(edit.GetLastValidText(), c.written);
    }
    edit.SetAllowMinus(true);
    edit.SetIntRange(-100, 100);
    for (const Case& c : {Case{"-007", "-7"}, {"-0", "0"}, {"-", "0"}, {"-500", "-100"}})
        EXPECT_EQ(Validated(edit, c.typed), c.written) << c.typed;
}

TEST_F(NumericFields, ADecimalEditWritesItsDecimals)
{
    edit.SetRange(-10, 1000);
    for (const Case& c : {Case{"12.500", "12.5"}, {"5", "5.0"}, {".25", "0.25"}, {"0012.", "12.0"}, {"", "0.0"},
                          {"-0.5", "-0.5"}, {"2000", "1000.0"}, {"-20", "-10.0"}})
        EXPECT_EQ(Validated(edit, c.typed), c.written) << c.typed;
    edit.SetDecimals(2);
    EXPECT_EQ(Validated(edit, "3.14159"), "3.14");
    edit.SetDecimals(0);
    EXPECT_EQ(Validated(edit, "7.6"), "8");
}

TEST_F(NumericFields, AnIntervalComboFollowsItsRules)
{
    combo.SetAllowMinus(false);
    struct Rules {
        double min;
        bool belowOne, even, snapping, twoDecimals;
        std::vector<Case> cases;
    };
    const Rules table[] = {
        // 16.66 and 20 ms integration.
        {0.5, true, false, false, false, {{"0.3", "0.5"}, {"12.4", "12"}, {"0.5", "0.5"}, {"", "0.5"}}},
        // No integration on the TW8400 family: the fast intervals.
        {0.01, false, false, true, true, {{"0.03", "0.02"}, {"0.7", "0.5"}, {"12", "12"}, {"0.01", "0.01"},
                                          {"0.15", "0.1"}, {"0.005", "0.01"}, {"400", "300"}}},
        // 100 ms integration: whole seconds, even.
        {2.0, false, true, false, false, {{"7", "6"}, {"1", "2"}, {"10", "10"}, {"9.5", "8"}}},
        // The TW2200 family: tenths.
        {0.1, false, false, false, false, {{"0.05", "0.1"}, {"0.25", "0.3"}, {"3.4", "3"}}},
    };
    for (const Rules& r : table) {
        combo.SetRange(r.min, 300);
        combo.SetBelowOneToMinimum(r.belowOne);
        combo.SetEvenWholePart(r.even);
        combo.SetFastIntervalSnapping(r.snapping);
        combo.SetTwoDecimalsBelowTenth(r.twoDecimals);
        for (const Case& c : r.cases)
            EXPECT_EQ(Validated(combo, c.typed), c.written) << "minimum " << r.min << ": " << c.typed;
    }
    // A value the program sets is checked the same way.
    combo.SetRange(2.0, 300);
    combo.SetEvenWholePart(true);
    combo.SetValue(7);
    EXPECT_EQ(host.GetText(kCombo), "6");
}

TEST_F(NumericFields, AnIntegerComboClampsAsTheEditDoes)
{
    combo.SetAllowDecimal(false);
    combo.SetIntRange(1, 99);
    for (const Case& c : {Case{"007", "7"}, {"0", "1"}, {"250", "99"}, {"", "1"}})
        EXPECT_EQ(Validated(combo, c.typed), c.written) << c.typed;
}

TEST_F(NumericFields, TypedCharactersAreCheckedAndEachAcceptedOneIsPosted)
{
    edit.SetIntRange(INT64_MIN, INT64_MAX);
    QLineEdit* w = EditWidget();
    ASSERT_NE(w, nullptr);
    Notices();
    QTest::keyClicks(w, "1x2.3.4");
    EXPECT_EQ(w->text().toStdString(), "12.34") << "a letter and a second decimal mark are dropped";
    EXPECT_EQ(edit.GetLastValidText(), "12.34");
    const std::vector<Host::Notice> typed = Notices();
    EXPECT_EQ(typed.size(), 5u);
    for (const Host::Notice& n : typed)
        EXPECT_EQ(n, (Host::Notice{kEdit, CNumericInput::kChanged}));
    // Typed over a selection that holds the mark, a mark is taken.
    w->setSelection(1, 3); // "2.3"
    QTest::keyClicks(w, ".");
    EXPECT_EQ(w->text().toStdString(), "1.4");
    // A minus typed after the digits goes back out.
    w->setCursorPosition(3);
    QTest::keyClicks(w, "-");
    EXPECT_EQ(w->text().toStdString(), "1.4");
    // Refused when minus signs are not allowed at all, and digits only in integer mode.
    edit.SetAllowMinus(false);
    edit.SetAllowDecimal(false);
    EXPECT_FALSE(edit.OnChar('-'));
    EXPECT_FALSE(edit.OnChar('.'));
    EXPECT_TRUE(edit.OnChar('7'));
    EXPECT_TRUE(edit.OnChar(CNumericInput::kBackspace));
}

TEST_F(NumericFields, LeavingTheFieldWritesItBackAndPostsValidated)
{
    edit.SetAllowDecimal(false);
    edit.SetIntRange(1, 9999);
    QLineEdit* w = EditWidget();
    host.Widget()->show();
    w->setFocus();
    dialogtest::Settle();
    Notices();
    QTest::keyClicks(w, "0042");
    Notices();
    host.SetFocus(kOther);
    dialogtest::Settle();
    EXPECT_EQ(host.GetText(kEdit), "42");
    EXPECT_EQ(Notices(), (std::vector<Host::Notice>{{kEdit, CNumericInput::kValidated}}));
    edit.SetValue(int64_t(123456));
    EXPECT_EQ(host.GetText(kEdit), "9999");
    EXPECT_EQ(Notices(), (std::vector<Host::Notice>{{kEdit, CNumericInput::kValidated}}));
}

TEST_F(NumericFields, TextThatWasNotTypedIsCheckedWhole)
{
    // The combo checks a pasted or dropped text whole: a good one is taken
    // and posted as changed, a bad one gives way to the last good text.
    combo.SetAllowMinus(false);
    host.SetText(kCombo, "2.5");
    combo.OnChange();
    EXPECT_EQ(combo.GetLastValidText(), "2.5");
    EXPECT_EQ(Notices(), (std::vector<Host::Notice>{{kCombo, CNumericInput::kChanged}}));
    for (const char* bad : {"2.5.1", "-3", "1e3", "abc"}) {
        host.SetText(kCombo, bad);
        combo.OnChange();
        EXPECT_EQ(host.GetText(kCombo), "2.5") << bad;
    }
    EXPECT_TRUE(Notices().empty());
    // The edit takes a good text without a notice of its own.
    host.SetText(kEdit, "-12.5");
    edit.OnChange();
    EXPECT_EQ(edit.GetLastValidText(), "-12.5");
    EXPECT_TRUE(Notices().empty());
    // An emptied field has nothing valid left.
    host.SetText(kEdit, "");
    edit.OnChange();
    EXPECT_EQ(edit.GetLastValidText(), "");
    // The combo checks a typed character against its last good text, the
    // selection aside: a second mark is refused even over a selected one.
    EXPECT_FALSE(combo.OnChar('.'));
    EXPECT_TRUE(combo.OnChar('5'));
    EXPECT_TRUE(Notices().empty()) << "typed characters are not posted by the combo";
}

TEST(DialogTexts, DurationsSizesAndLongNumbers)
{
    struct Duration {
        int64_t hundredths;
        const char* text;
    };
    for (const Duration& d : {Duration{20000, "0'00:03:20.00"}, {8640000, "1'00:00:00.00"}, {0, "--'--:--:--.--"},
                              {3 * 8640000LL + 5 * 360000 + 7 * 6000 + 9 * 100 + 12, "3'05:07:09.12"},
                              {int64_t(2147483647) * 4320000, "1073741823'12:00:00.00"}}) {
        std::string out = "T ";
        FormatDuration(d.hundredths, out);
        EXPECT_EQ(out, std::string("T ") + d.text) << d.hundredths;
    }
    EXPECT_EQ(FormatByteSize(1536), "1.50kB");
    EXPECT_EQ(FormatByteSize(512), "512B");
    EXPECT_EQ(FormatByteSize(2097152), "2.00MB");
    EXPECT_EQ(FormatByteSize(int64_t(3) << 30), "3.00GB");
    EXPECT_EQ(FormatThousands(1234567, 7), "1,234,567");
    EXPECT_EQ(FormatThousands(1234567, 12), "   1,234,567");
    EXPECT_EQ(FormatThousands(-1000, 0), "-1,000");
    EXPECT_EQ(FormatThousands(999, 3), "999");
    EXPECT_EQ(FormatThousands(INT64_MIN, 0), "-9,223,372,036,854,775,808");
    EXPECT_EQ(TicksOfSeconds(0.29, 100), 29);
    EXPECT_EQ(TicksOfSeconds(2.3, 10), 23);
    EXPECT_EQ(TicksOfSeconds(0.567, 100), 56);
}

TEST(DialogTexts, AControlsNumberIsWhatItsTextStartsWith)
{
    platform::Dialog d("texts");
    d.AddControl(1, platform::ControlKind::Edit);
    d.Create();
    struct Read {
        const char* text;
        int integer;
        double real;
    };
    for (const Read& r : {Read{"12abc", 12, 12}, {"abc", 0, 0}, {" -3", -3, -3}, {"2.5s", 2, 2.5}, {"", 0, 0},
                          {"99999999999", INT_MAX, 99999999999.0}}) {
        d.SetText(1, r.text);
        EXPECT_EQ(GetWindowInt(d, 1), r.integer) << r.text;
        EXPECT_DOUBLE_EQ(GetWindowDouble(d, 1), r.real) << r.text;
    }
    SetWindowInt(d, 1, -42);
    EXPECT_EQ(d.GetText(1), "-42");
}

// A typed number is taken whole or refused: a stray character must not turn
// "12,5x" into 12 or a second mark into a shorter number.
TEST(DialogTexts, ATypedNumberIsTakenWholeOrRefused)
{
    struct Typed {
        const char* text;
        bool taken;
        double value;
    };
    const auto check = [](std::initializer_list<Typed> table) {
        for (const Typed& t : table) {
            double v = -999;
            EXPECT_EQ(ParseTypedNumber(t.text, v), t.taken) << t.text;
            if (t.taken)
                EXPECT_DOUBLE_EQ(v, t.value) << t.text;
            else
                EXPECT_EQ(v, -999) << "a refused text leaves the value alone: " << t.text;
        }
    };
    check({{"12.5", true, 12.5}, {" 7 ", true, 7}, {"-3.25", true, -3.25}, {"+4", true, 4}, {"1e3", true, 1000},
           {"", false, 0}, {"  ", false, 0}, {"1.5.3", false, 0}, {"12x", false, 0}, {"12,5", false, 0},
           {"--1", false, 0}, {"1e999", false, 0}, {"nan", false, 0}});
    tw8400test::CommaLocale comma;
    if (!comma.IsSet())
        GTEST_SKIP() << "no locale with a decimal comma installed";
    check({{"12,5", true, 12.5}, {"-3,25", true, -3.25}, {" 7 ", true, 7}, {"12.5", true, 12.5},
           {"12,5x", false, 0}, {"1,5,3", false, 0}, {"1,5.3", false, 0}});
}

} // namespace
