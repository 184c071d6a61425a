/*
 * Drives the recording conditions windows with simulated mouse clicks and key presses, and checks
 * what they show afterwards. Each step that opens a window first registers a handler with
 * ui.ExpectDialog under the window's title, then makes the click or menu choice that brings it up;
 * a window opened from inside another is registered inside that one's handler. OpenConditions gets
 * to the sheet and hands it to the caller's function, which sets or checks the pages and must end
 * the sheet itself with OK or Cancel. SetTriggerAndAlarm and ExpectTriggerAndAlarm are meant to be
 * called from within that function, on the sheet's start page.
 */
#pragma once
// What the end-to-end tests of the instrument's own recording conditions
// share: the program with the simulated instrument, the conditions sheet
// opened as a user opens it (the device settings from the menu, their
// "Recording conditions" button), and the start page's trigger and alarm
// windows driven and read back.

#include "RecordingRoad.h"

#include "TW8400/DateTime.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/BRRecordCond.h"
#include "TW8400/dialogs/DevSetTW2200Dlg.h"
#include "TW8400/dialogs/DeviceBRAlarmDlg.h"
#include "TW8400/dialogs/DeviceBRDetailAlarmDlg.h"
#include "TW8400/dialogs/DeviceBRDetailTriggerDlg.h"
#include "TW8400/dialogs/DeviceBRTriggerDlg.h"
#include "TW8400/dialogs/DeviceBRAssumptionDlg.h"
#include "TW8400/dialogs/DeviceBRStartEndDlg.h"
#include "TW8400/dialogs/DeviceBodyRecordDlg.h"
#include "framework/Device.h"
#include "platform/core/Profile.h"
#include "testing/sim/SimDialect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>

// The void helpers check with ASSERT_ macros, which leave only the helper or handler they stand
// in. A caller that must not go on after a failure wraps the call in ASSERT_NO_FATAL_FAILURE, as
// the tests do with SetStartDate.
class RecordingConditions : public RecordingRoad {
protected:
    using Sheet = CDeviceBodyRecordDlg;
    using StartEnd = CDeviceBRStartEndDlg;
    using Conditions = CDeviceBRAssumptionDlg;
    using DevSet = CDevSetTW2200Dlg;
    using TriggerList = CDeviceBRTriggerDlg;
    using TriggerDetail = CDeviceBRDetailTriggerDlg;
    using AlarmPage = CDeviceBRAlarmDlg;
    using AlarmDetail = CDeviceBRDetailAlarmDlg;

    template <class W>
    static W* Control(platform::Dialog& d, int id)
    {
        // qobject_cast gives null when the control is of another widget class, so callers can test
        // one pointer for both a missing and a mistyped control.
        return qobject_cast<W*>(d.Control(id));
    }
    static void Type(QLineEdit* edit, const std::string& text)
    {
        edit->setFocus();
        // With the old text selected, the first key typed replaces it; otherwise the new text
        // would be added to it.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
        // Tab moves the focus on, so the edit finishes as it does for a user leaving the field.
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    static void Click(platform::Dialog& d, int id)
    {
        QWidget* w = d.Control(id);
        ASSERT_NE(w, nullptr) << id;
        // Qt gives a disabled widget no mouse clicks, so without this check the click would do
        // nothing and the test would fail later, somewhere less clear.
        ASSERT_TRUE(w->isEnabled()) << id;
        // The click lands 8 pixels from the left edge at half height, e.g. (8, 10) on a widget 20
        // high. That hits the mark of a check box or radio button; the centre of a wide one can
        // lie beyond its label, where a click does not count.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
        Settle();
    }
    static void ClickRow(platform::Dialog& d, int listId, int row)
    {
        auto* tree = Control<QTreeWidget>(d, listId);
        ASSERT_NE(tree, nullptr);
        // A row out of view has its rectangle outside the viewport, so it is scrolled in before
        // its centre is worked out.
        tree->scrollToItem(tree->topLevelItem(row));
        // Item views take mouse input on their viewport, and visualItemRect is in the viewport's
        // coordinates.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(row)).center());
        Settle();
    }
    // On the start page: the start by date, at the date and time typed.
    void SetStartDate(StartEnd& start, const std::string& dateText, const std::string& timeText)
    {
        auto* dateOn = Control<QCheckBox>(start, StartEnd::IDC_DATE_ON);
        ASSERT_NE(dateOn, nullptr);
        // A click toggles the box, so one already checked is left alone.
        if (!dateOn->isChecked())
            QTest::mouseClick(dateOn, Qt::LeftButton);
        auto* date = Control<QLineEdit>(start, StartEnd::IDC_DATE);
        auto* time = Control<QLineEdit>(start, StartEnd::IDC_TIME);
        ASSERT_TRUE(date && time);
        ASSERT_TRUE(date->isEnabled());
        Type(date, dateText);
        Type(time, timeText);
    }
    // On the start page: a level trigger "above" level on channel row + 1
    // and alarm 1 "above" alarmLevel on channel alarmRow + 1, through the
    // trigger and alarm windows as a user opens them.
    void SetTriggerAndAlarm(StartEnd& start, int row, const std::string& level, int alarmRow,
                            const std::string& alarmLevel, const std::string& family)
    {
        // Clicked without a look at its present state, as is the alarm below: the page is expected
        // to come up with both still off.
        Click(start, StartEnd::IDC_LEVEL_TRIGGER);
        ui.ExpectDialog(
            [&](platform::Dialog& list) {
                list.Widget()->show();
                Settle();
                ClickRow(list, TriggerList::IDC_LIST, row);
                // Registered before the Modify click below, since that click opens the detail
                // window.
                ui.ExpectDialog(
                    [&](platform::Dialog& d) {
                        d.Widget()->show();
                        Settle();
                        Click(d, TriggerDetail::IDC_ENABLE);
                        Click(d, TriggerDetail::IDC_UP);
                        Type(Control<QLineEdit>(d, TriggerDetail::IDC_LEVEL), level);
                        Shot(d.Widget(), "conditions_trigger_detail_" + family);
                        Click(d, TriggerDetail::IDC_OK);
                    },
                    "Trigger detail settings");
                Click(list, TriggerList::IDC_MODIFY);
                // Read once the detail window has closed with OK, so this shows that its setting
                // reached the list.
                EXPECT_EQ(list.GetItemText(TriggerList::IDC_LIST, row, TriggerList::kColumnTrigger), "ON");
                Shot(list.Widget(), "conditions_trigger_list_" + family);
                Click(list, TriggerList::IDC_OK);
            },
            "Trigger settings");
        Click(start, StartEnd::IDC_TRIGGER_SETTINGS);
        Click(start, StartEnd::IDC_ALARM);
        ui.ExpectDialog(
            [&](platform::Dialog& page) {
                page.Widget()->show();
                Settle();
                ClickRow(page, AlarmPage::IDC_LIST, alarmRow);
                ui.ExpectDialog(
                    [&](platform::Dialog& d) {
                        d.Widget()->show();
                        Settle();
                        auto* kind = Control<QComboBox>(d, AlarmDetail::IDC_KIND);
                        ASSERT_NE(kind, nullptr);
                        kind->setFocus();
                        // Home picks the combo box's first entry without opening its drop-down
                        // list; the next check confirms that this entry is "above".
                        QTest::keyClick(kind, Qt::Key_Home);
                        EXPECT_EQ(kind->currentText().toStdString(), "above");
                        Type(Control<QLineEdit>(d, AlarmDetail::IDC_LEVEL), alarmLevel);
                        Shot(d.Widget(), "conditions_alarm_detail_" + family);
                        Click(d, AlarmDetail::IDC_OK);
                    },
                    "Alarm detail settings");
                Click(page, AlarmPage::IDC_MODIFY);
                Shot(page.Widget(), "conditions_alarm_page_" + family);
                Click(page, AlarmPage::IDC_OK);
            },
            "Alarm Settings");
        Click(start, StartEnd::IDC_ALARM_SETTINGS);
    }
    // The trigger and alarm windows show what SetTriggerAndAlarm set; with
    // a name, their pictures are saved under it.
    void ExpectTriggerAndAlarm(StartEnd& start, int row, const std::string& level, int alarmRow,
                               const std::string& alarmLevel, const std::string& shots = {})
    {
        // The levels are compared as text in the form the windows show: 0.75 typed is expected
        // back as "0.7500".
        EXPECT_EQ(start.GetCheck(StartEnd::IDC_LEVEL_TRIGGER), 1);
        EXPECT_EQ(start.GetCheck(StartEnd::IDC_ALARM), 1);
        auto shoot = [&](platform::Dialog& d, const std::string& what) {
            // Without a name the windows are neither shown nor pictured, only read.
            if (shots.empty())
                return;
            d.Widget()->show();
            Settle();
            Shot(d.Widget(), what + shots);
        };
        ui.ExpectDialog(
            [&](platform::Dialog& list) {
                EXPECT_EQ(list.GetItemText(TriggerList::IDC_LIST, row, TriggerList::kColumnTrigger), "ON");
                EXPECT_EQ(list.GetItemText(TriggerList::IDC_LIST, row, TriggerList::kColumnLevel), level);
                shoot(list, "conditions_trigger_list_");
                list.PressEscape();
            },
            "Trigger settings");
        Click(start, StartEnd::IDC_TRIGGER_SETTINGS);
        ui.ExpectDialog(
            [&](platform::Dialog& page) {
                const std::string cell = page.GetItemText(AlarmPage::IDC_LIST, alarmRow, 1);
                // rfind from position 0 matches only at the start, so the cell must begin with the
                // level, e.g. "1.5000", and may hold more text after it.
                EXPECT_EQ(cell.rfind(alarmLevel, 0), 0u) << cell;
                shoot(page, "conditions_alarm_page_");
                page.PressEscape();
            },
            "Alarm Settings");
        Click(start, StartEnd::IDC_ALARM_SETTINGS);
    }
    // The device settings from the menu, its "Recording conditions" button
    // clicked and the sheet driven by drive; the device settings closed after.
    void OpenConditions(const std::function<void(Sheet&)>& drive)
    {
        // Both handlers are registered before the menu choice, in the order the windows open: the
        // device settings first, then the sheet that its button brings up.
        ui.ExpectDialog(
            [&](platform::Dialog& d) {
                d.Widget()->show();
                Settle();
                auto* button = Control<QPushButton>(d, DevSet::IDC_RECORD_CONDITIONS);
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->isVisible());
                EXPECT_TRUE(button->isEnabled());
                Shot(d.Widget(), "conditions_device_settings");
                QTest::mouseClick(button, Qt::LeftButton);
                // Reached after the sheet has been dealt with; Escape closes the device settings
                // if their Cancel button is absent or hidden.
                auto* cancel = Control<QPushButton>(d, DevSet::IDC_CANCEL);
                if (cancel && cancel->isVisible())
                    QTest::mouseClick(cancel, Qt::LeftButton);
                else
                    d.PressEscape();
            },
            "Data memory");
        ui.ExpectDialog(
            [&](platform::Dialog& d) {
                // A cast to a reference throws std::bad_cast if another kind of dialog comes up
                // under this title.
                auto& sheet = dynamic_cast<Sheet&>(d);
                sheet.Widget()->show();
                Settle();
                drive(sheet);
            },
            "Recording conditions");
        ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Record/memory settings(D)"));
        // Waits for every expectation still registered, including any the caller left pending. The
        // handlers hold drive and each other's surroundings by reference, so they should have run
        // before this method returns.
        ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
        // What the device posted meanwhile is handled before the user goes on.
        Settle();
    }
};
