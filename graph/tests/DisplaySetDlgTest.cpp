// The FFT settings dialog driven as a user drives it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "DisplayTestSupport.h"
#include "graph/DisplayChannelSetDlg.h"
#include "graph/DisplaySetDlg.h"
#include "platform/ui/ScriptedUi.h"

namespace {

using D = CDisplaySetDlg;

template <class W>
W* Find(platform::Dialog& d, int id)
{
    return qobject_cast<W*>(d.Control(id));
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

void Type(platform::Dialog& d, int id, const char* text)
{
    auto* edit = Find<QLineEdit>(d, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void Press(platform::Dialog& d, int id)
{
    auto* b = Find<QAbstractButton>(d, id);
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

TEST(DisplaySetDlgRules, ModesLimitsAndTypedNumbers)
{
    // X: linear/log by auto/preset.
    EXPECT_EQ(D::XMode(false, 0), 1);
    EXPECT_EQ(D::XMode(false, 1), 2);
    EXPECT_EQ(D::XMode(true, 0), 4);
    EXPECT_EQ(D::XMode(true, 1), 5);
    // Y: Auto(ALL), Auto(X axis preset value), Preset value, Analysis conditions.
    const int linear[] = {1, 7, 2, 3}, log[] = {4, 8, 5, 6};
    for (int range = 0; range < 4; ++range) {
        EXPECT_EQ(D::YMode(false, range), linear[range]);
        EXPECT_EQ(D::YMode(true, range), log[range]);
        bool l = true;
        int r = -1;
        D::SplitYMode(linear[range], l, r);
        EXPECT_FALSE(l);
        EXPECT_EQ(r, range);
        D::SplitYMode(log[range], l, r);
        EXPECT_TRUE(l);
        EXPECT_EQ(r, range);
    }
    bool l = true;
    int r = -1;
    D::SplitXMode(3, l, r); // no dialog offers 3: linear auto
    EXPECT_FALSE(l);
    EXPECT_EQ(r, 0);

    EXPECT_EQ(D::FormatLimit(100), "100.0");
    EXPECT_EQ(D::FormatLimit(2.5), "2.5");
    EXPECT_EQ(D::FormatLimit(0.0001), "0.0001");
    EXPECT_EQ(D::FormatLimit(-3), "-3.0");

    struct Case {
        const char* typed;
        bool log;
        const char* kept;
    } cases[] = {
        {"1.23456", false, "1.2345"}, {"", false, "0"},   {"-", true, "0"},       {"-", false, "-"},
        {"-2", true, "-"},            {"1..", false, "1."}, {"1234567", false, "123456"}, {"12a", false, "12"},
        {"0.5", true, "0.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(D::CleanLimit(c.typed, c.log), c.kept) << c.typed;
}

class DisplaySetDialog : public ::testing::Test {
protected:
    void SetUp() override { ui.Install(); }
    void TearDown() override { EXPECT_EQ(ui.Remaining(), 0u); }
    int Run(std::function<void(platform::Dialog&)> drive)
    {
        ui.ExpectDialog(
            [drive](platform::Dialog& d) {
                d.Widget()->show();
                QApplication::setActiveWindow(d.Widget());
                drive(d);
            },
            "FFT settings");
        return f.display->ShowSettingModeEdesEx(-1, nullptr);
    }
    std::vector<uint32_t> Notices()
    {
        std::vector<uint32_t> codes;
        while (const auto m = f.owner.Pop())
            if (m->msg == graphtest::kDisplayNotice)
                codes.push_back(uint32_t(m->wParam));
        return codes;
    }

    platform::ScriptedUi ui{[](const std::string& text) { ADD_FAILURE() << text; }};
    graphtest::DisplayFixture f{2, 2};
};

// The X axis set to log with preset limits, passed to every channel; the
// toggles and name stored; each change announced.
TEST_F(DisplaySetDialog, AxisSettingsReachTheSheetAndItsChannels)
{
    Notices();
    Run([&](platform::Dialog& d) {
        Type(d, D::IDC_NAME, "Bearing");
        Press(d, D::IDC_GRID);
        ui.ExpectMessage("Alter display setting?", platform::IDOK);
        Press(d, D::IDC_X_ALL);
        EXPECT_TRUE(d.IsEnabled(D::IDC_X_SCALE));
        Choose(d, D::IDC_X_SCALE, 1);
        Choose(d, D::IDC_X_RANGE, 1);
        EXPECT_TRUE(d.IsEnabled(D::IDC_X_MIN));
        Type(d, D::IDC_X_MAX, "200");
        Type(d, D::IDC_X_MIN, "-");
        EXPECT_EQ(d.GetText(D::IDC_X_MIN), "0") << "no negative limit on a log axis";
        Type(d, D::IDC_X_MIN, "10.123456");
        EXPECT_EQ(d.GetText(D::IDC_X_MIN), "10.1234");
        Find<QLineEdit>(d, D::IDC_X_MAX)->setFocus();
        Press(d, D::IDC_OK);
        EXPECT_TRUE(d.IsEnded());
    });
    const DISP_SPECT_INF* inf = f.display->GetInfo2();
    EXPECT_EQ(inf->GetSheetName(), "Bearing");
    EXPECT_EQ(inf->GetXAxisMode(), 5);
    EXPECT_DOUBLE_EQ(inf->GetXMin(), 10.1234);
    EXPECT_DOUBLE_EQ(inf->GetXMax(), 200.0);
    EXPECT_EQ(inf->GetXAll(), 1);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(f.display->GetChannelInfo(n)->GetXMode(), 5) << n;
        EXPECT_DOUBLE_EQ(f.display->GetChannelInfo(n)->GetXMax(), 200.0) << n;
    }
    const std::vector<uint32_t> codes = Notices();
    EXPECT_NE(std::count(codes.begin(), codes.end(), CDisplayDevice::kNoticeChanged), 0);
}

// The page stands in a window's settings pane beside the other sheet pages:
// one narrow column, every control within it and every text whole.
TEST_F(DisplaySetDialog, ThePageIsANarrowColumnWithEveryTextWhole)
{
    Run([&](platform::Dialog& d) {
        QWidget* page = d.Widget();
        EXPECT_LE(page->width(), 330) << "as narrow as the other sheet pages";
        for (QWidget* c : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!c->isVisible())
                continue;
            const std::string what = std::string(c->metaObject()->className()) + " " + c->objectName().toStdString();
            EXPECT_GE(c->geometry().left(), 0) << what;
            EXPECT_LE(c->geometry().right(), page->width() - 1) << what << " beyond the page's right edge";
            int text = 0, room = c->width();
            if (auto* b = qobject_cast<QAbstractButton*>(c)) {
                text = b->fontMetrics().horizontalAdvance(b->text());
                room -= qobject_cast<QCheckBox*>(c) ? 22 : 6;
                EXPECT_LE(text, room) << b->text().toStdString() << " cut";
            } else if (auto* l = qobject_cast<QLabel*>(c)) {
                text = l->fontMetrics().horizontalAdvance(l->text());
                EXPECT_LE(text, room) << l->text().toStdString() << " cut";
            }
        }
        Press(d, D::IDC_CANCEL);
    });
}

// An X maximum below the minimum is not taken, the typed text kept, and
// refused with a message on OK; Cancel leaves every record byte for byte as it was.
TEST_F(DisplaySetDialog, InvertedRangeIsRefusedAndCancelRestores)
{
    DISP_SPECT_INF* inf = f.display->GetInfo2();
    inf->SetXAxisMode(2);
    inf->SetXAll(1);
    inf->SetXMin(10);
    inf->SetXMax(100);
    const DISP_SPECT_INF before = *inf;
    const DISP_SPECT_CHANNEL_INF channelBefore = *f.display->GetChannelInfo(1);
    Run([&](platform::Dialog& d) {
        Type(d, D::IDC_X_MAX, "5");
        // Leaving the field with the range inverted: not taken, the text kept.
        Find<QLineEdit>(d, D::IDC_X_MIN)->setFocus();
        EXPECT_EQ(d.GetText(D::IDC_X_MAX), "5") << "what was typed stays";
        EXPECT_DOUBLE_EQ(inf->GetXMax(), 100.0) << "the inverted range is not stored";
        ui.ExpectMessage("The maximum must not be below the minimum.", platform::IDOK);
        Press(d, D::IDC_OK);
        EXPECT_FALSE(d.IsEnded());
        Choose(d, D::IDC_X_SCALE, 1);
        Choose(d, D::IDC_TRANSPARENCY, 5);
        Press(d, D::IDC_CASCADE);
        Press(d, D::IDC_CANCEL);
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_EQ(std::memcmp(before.data(), inf->data(), DISP_SPECT_INF::kSize), 0);
    EXPECT_EQ(std::memcmp(channelBefore.data(), f.display->GetChannelInfo(1)->data(), DISP_SPECT_CHANNEL_INF::kSize), 0);
}


// A logarithmic X axis with preset limits, as a user sets it in either
// dialog: a minimum of 0 is refused with a message and stays typed for
// correction; a minimum typed before the maximum is kept, and the two are
// stored once they make a range.
struct LogAxisCase {
    const char* title;
    int scale, range, min, max, ok;
};

void SetLogPresetRange(platform::ScriptedUi& ui, platform::Dialog& d, const LogAxisCase& c,
                       const std::function<double()>& storedMin, const std::function<double()>& storedMax)
{
    Choose(d, c.scale, 1);
    Choose(d, c.range, 1);
    const double before = storedMin();
    Type(d, c.min, "0");
    ui.ExpectMessage("The minimum of a logarithmic axis must be above 0.", platform::IDOK);
    Find<QLineEdit>(d, c.max)->setFocus();
    EXPECT_EQ(d.GetText(c.min), "0") << c.title;
    EXPECT_DOUBLE_EQ(storedMin(), before) << c.title;
    if (const char* dir = std::getenv("KX_SHOTS"); dir && *dir) {
        std::string name = c.title;
        std::replace(name.begin(), name.end(), ' ', '-');
        d.Widget()->grab().save(QString::fromStdString(std::string(dir) + "/log-minimum-refused-" + name + ".png"));
    }
    ui.ExpectMessage("The minimum of a logarithmic axis must be above 0.", platform::IDOK);
    Press(d, c.ok);
    EXPECT_FALSE(d.IsEnded()) << c.title;

    Type(d, c.min, "10");
    Type(d, c.max, "1000");
    Find<QLineEdit>(d, c.min)->setFocus();
    EXPECT_EQ(d.GetText(c.min), "10") << c.title;
    EXPECT_DOUBLE_EQ(storedMin(), 10.0) << c.title;
    EXPECT_DOUBLE_EQ(storedMax(), 1000.0) << c.title;
    Press(d, c.ok);
    EXPECT_TRUE(d.IsEnded()) << c.title;
}

TEST_F(DisplaySetDialog, ALogAxisRefusesAMinimumOfZeroAndKeepsWhatWasTyped)
{
    DISP_SPECT_INF* inf = f.display->GetInfo2();
    inf->SetXAll(1);
    inf->SetXMax(0);
    Run([&](platform::Dialog& d) {
        SetLogPresetRange(ui, d, {"FFT settings", D::IDC_X_SCALE, D::IDC_X_RANGE, D::IDC_X_MIN, D::IDC_X_MAX, D::IDC_OK},
                          [&] { return inf->GetXMin(); }, [&] { return inf->GetXMax(); });
    });
    EXPECT_EQ(inf->GetXAxisMode(), 5);
    EXPECT_DOUBLE_EQ(f.display->GetChannelInfo(1)->GetXMin(), 10.0);
}

// Y data addition asks the display for a channel; the dialog shows it.
TEST_F(DisplaySetDialog, YDataAdditionAddsAChannel)
{
    Run([&](platform::Dialog& d) {
        Press(d, D::IDC_ADD_CHANNEL);
        Press(d, D::IDC_OK);
    });
    EXPECT_EQ(f.display->GetChannelCount(), 3);
}

} // namespace

namespace {

using C = CDisplayChannelSetDlg;

class ChannelSetDialog : public DisplaySetDialog {
protected:
    int RunChannel(std::function<void(platform::Dialog&)> drive)
    {
        ui.ExpectDialog(
            [drive](platform::Dialog& d) {
                d.Widget()->show();
                QApplication::setActiveWindow(d.Widget());
                drive(d);
            },
            "FFT Advanced settings");
        return f.display->ShowSettingModeEdesEx(1, nullptr);
    }
};

// Axis choices give the channel's modes; limits typed are checked as typed.
TEST_F(ChannelSetDialog, AxesAndLimits)
{
    RunChannel([&](platform::Dialog& d) {
        Choose(d, C::IDC_Y_RANGE, 1); // Auto(X axis preset value)
        EXPECT_EQ(f.display->GetChannelInfo(1)->GetYMode(), 7);
        Choose(d, C::IDC_Y_SCALE, 1);
        EXPECT_EQ(f.display->GetChannelInfo(1)->GetYMode(), 8);
        Choose(d, C::IDC_X_RANGE, 1);
        Choose(d, C::IDC_X_SCALE, 1);
        EXPECT_EQ(f.display->GetChannelInfo(1)->GetXMode(), 5);
        Type(d, C::IDC_X_MIN, "-");
        EXPECT_EQ(d.GetText(C::IDC_X_MIN), "0");
        ui.ExpectMessage("The minimum of a logarithmic axis must be above 0.", platform::IDOK);
        Type(d, C::IDC_X_MAX, "250.12345");
        EXPECT_EQ(d.GetText(C::IDC_X_MAX), "250.1234");
        Type(d, C::IDC_X_MIN, "1");
        Press(d, C::IDC_OK);
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_DOUBLE_EQ(f.display->GetChannelInfo(1)->GetXMax(), 250.1234);
    EXPECT_DOUBLE_EQ(f.display->GetChannelInfo(1)->GetXMin(), 1.0);
}


TEST_F(ChannelSetDialog, ALogAxisRefusesAMinimumOfZeroAndKeepsWhatWasTyped)
{
    DISP_SPECT_CHANNEL_INF* inf = f.display->GetChannelInfo(1);
    inf->SetXMax(0);
    RunChannel([&](platform::Dialog& d) {
        SetLogPresetRange(ui, d, {"FFT Advanced settings", C::IDC_X_SCALE, C::IDC_X_RANGE, C::IDC_X_MIN, C::IDC_X_MAX,
                                  C::IDC_OK},
                          [&] { return inf->GetXMin(); }, [&] { return inf->GetXMax(); });
    });
    EXPECT_EQ(inf->GetXMode(), 5);
}

// Save keeps the cursors as they stand, ten at most; saved and read again,
// the records are the same.
TEST_F(ChannelSetDialog, SavedCursorsStopAtTen)
{
    RunChannel([&](platform::Dialog& d) {
        Press(d, C::IDC_READOUT);
        EXPECT_TRUE(d.IsEnabled(C::IDC_SAVE));
        for (int i = 0; i < 11; ++i)
            Press(d, C::IDC_SAVE);
        EXPECT_EQ(d.GetItemCount(C::IDC_SAVED), 10);
        Press(d, C::IDC_OK);
    });
    const DISP_SPECT_CHANNEL_INF* inf = f.display->GetChannelInfo(1);
    ASSERT_EQ(inf->GetSavedCount(), 10);
    EXPECT_EQ(inf->GetSaved(9).GetName(), "Cursor information10");
    EXPECT_DOUBLE_EQ(inf->GetSaved(0).GetHz1(), f.display->GetCursorHz(1));
    // Deleting one row (confirmed) moves the later ones up.
    RunChannel([&](platform::Dialog& d) {
        auto* list = Find<QTreeWidget>(d, C::IDC_SAVED);
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 1)).center());
        EXPECT_TRUE(d.IsEnabled(C::IDC_UNSAVE));
        ui.ExpectMessage("Selection cursor information is deleted.", platform::IDOK);
        Press(d, C::IDC_UNSAVE);
        EXPECT_EQ(d.GetItemCount(C::IDC_SAVED), 9);
        Press(d, C::IDC_OK);
    });
    EXPECT_EQ(inf->GetSavedCount(), 9);
    EXPECT_EQ(inf->GetSaved(0).GetName(), "Cursor information2");
}

// Every heading and name of the saved-cursor list reads whole at the
// program's font, every column shows within the list, and OK and CLOSE stand
// beside each other under it, inside the dialog.
TEST_F(ChannelSetDialog, EveryHeadingOfTheSavedCursorListReadsWhole)
{
    RunChannel([&](platform::Dialog& d) {
        auto* list = Find<QTreeWidget>(d, C::IDC_SAVED);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->columnCount(), 9);
        // Full, the list has its scroll bar.
        Press(d, C::IDC_READOUT);
        for (int i = 0; i < 10; ++i)
            Press(d, C::IDC_SAVE);
        QApplication::processEvents();
        QHeaderView* header = list->header();
        const QFontMetrics metrics(header->font());
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < list->columnCount(); ++i) {
            const QString text = list->headerItem()->text(i);
            EXPECT_LE(metrics.horizontalAdvance(text) + 2 * margin, list->columnWidth(i))
                << text.toStdString() << " is cut";
        }
        EXPECT_LE(header->length(), list->viewport()->width()) << "a column stands beyond the list's right edge";
        // The saved cursors' names read whole too: the rows are told apart.
        const int textMargin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        ASSERT_EQ(list->topLevelItemCount(), 10);
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            const QString name = list->topLevelItem(r)->text(0);
            EXPECT_LE(list->fontMetrics().horizontalAdvance(name) + textMargin, list->columnWidth(0))
                << name.toStdString() << " is cut";
        }
        QWidget* ok = d.Control(C::IDC_OK);
        QWidget* close = d.Control(C::IDC_CLOSE);
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(close, nullptr);
        EXPECT_LE(close->geometry().right(), d.Widget()->width());
        EXPECT_LE(ok->geometry().right(), close->geometry().left());
        EXPECT_GE(ok->geometry().top(), list->geometry().bottom());
        EXPECT_EQ(close->geometry().right(), list->geometry().right()) << "the right edges stay in line";
        Press(d, C::IDC_OK);
    });
}

// Names typed into either dialog are counted as the records store them, in
// CP932 (40 bytes): one of the allowed length is kept whole, a longer one
// stops before the character that would not fit, never inside it.
TEST_F(ChannelSetDialog, NamesCountTheBytesTheRecordStores)
{
    const std::string ja = "\u89e3"; // one character, two bytes in CP932
    auto times = [](const std::string& t, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += t;
        return out;
    };
    const std::pair<std::string, std::string> cases[] = {
        {"Bearing", "Bearing"},
        {times(ja, 20), times(ja, 20)},
        {times(ja, 21), times(ja, 20)},
        {"a" + times(ja, 20), "a" + times(ja, 19)},
        {"ab" + times(ja, 19), "ab" + times(ja, 19)},
        {times("x", 45), times("x", 40)},
    };
    // Typed a character at a time, as a keyboard or input method does.
    auto typeName = [](platform::Dialog& d, int id, const std::string& text) {
        auto* edit = Find<QLineEdit>(d, id);
        edit->setFocus();
        edit->selectAll();
        for (const QChar ch : QString::fromStdString(text))
            edit->insert(QString(ch));
    };
    for (const auto& [typed, kept] : cases) {
        SCOPED_TRACE(typed);
        RunChannel([&](platform::Dialog& d) {
            typeName(d, C::IDC_NAME, typed);
            EXPECT_EQ(d.GetText(C::IDC_NAME), kept);
            Press(d, C::IDC_OK);
        });
        EXPECT_EQ(f.display->GetChannelInfo(1)->GetName(), kept);
        Run([&](platform::Dialog& d) {
            typeName(d, D::IDC_NAME, typed);
            EXPECT_EQ(d.GetText(D::IDC_NAME), kept);
            Press(d, D::IDC_OK);
        });
        EXPECT_EQ(f.display->GetInfo2()->GetSheetName(), kept);
    }
}

} // namespace
