// Values out of their range in the instrument's windows, as a user types them
// in the program he starts: each is refused with a message saying what is out
// of range, the window stays open with what was typed, and nothing of it
// reaches the instrument. Never a silent correction: "Iterations" 10000 is not
// cut to 1000, an alarm at 500 V on a channel of a smaller range is not sent
// as the range's end, and a start date already past is not taken.

#include "RecordingConditionsRoad.h"

#include <string>

namespace {

class OutOfRange : public RecordingConditions {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        device = dynamic_cast<CDevTW2200*>(Project()->Device(0));
        ASSERT_NE(device, nullptr);
        // The instrument records by itself: its memory's and its recording's
        // conditions are offered.
        ui.ExpectDialog([](platform::Dialog& d) { d.PressEscape(); }, "Instrument Recording");
        ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Instrument Recording settings(M)"));
        ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
        ASSERT_TRUE(WaitFor([&] { return device->GetRecordMode() == 1; }));
    }
    InProcessInstrument instrument;
    CDevTW2200* device = nullptr;
};

TEST_F(OutOfRange, IterationsBeyondTheRangeAreToldNotCut)
{
    const int32_t before = device->GetRepeatCount();
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle();
            auto* iterations = Control<QLineEdit>(d, DevSet::IDC_ITERATIONS);
            ASSERT_NE(iterations, nullptr);
            ASSERT_TRUE(iterations->isVisible() && iterations->isEnabled());
            Type(iterations, "10000");
            EXPECT_EQ(iterations->text().toStdString(), "10000") << "typed whole, not cut to its first digits";
            ui.ExpectMessage("Iterations: 10000 is out of range (1 to 9999).", platform::IDOK);
            auto* ok = Control<QPushButton>(d, DevSet::IDC_OK);
            auto* apply = Control<QPushButton>(d, DevSet::IDC_APPLY);
            QPushButton* press = ok && ok->isVisible() ? ok : apply;
            ASSERT_NE(press, nullptr);
            QTest::mouseClick(press, Qt::LeftButton);
            EXPECT_EQ(ui.Remaining(), 0u) << "nothing was said";
            EXPECT_FALSE(d.IsEnded()) << "the window closed";
            EXPECT_EQ(iterations->text().toStdString(), "10000");
            Shot(d.Widget(), "out-of-range-iterations");
            d.PressEscape();
        },
        "Data memory");
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Record/memory settings(D)"));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_EQ(device->GetRepeatCount(), before) << "the count out of range was taken";
}

TEST_F(OutOfRange, AnAlarmBeyondTheChannelsRangeAndAPastStartAreTold)
{
    instrument.sim.ClearReceived();
    OpenConditions([&](Sheet& sheet) {
        StartEnd& start = *sheet.StartPage();
        // The alarm window of channel 1 (the 2 V range): 500 is refused and
        // the window stays; 1.5 is taken.
        Click(start, StartEnd::IDC_ALARM);
        ui.ExpectDialog(
            [&](platform::Dialog& page) {
                page.Widget()->show();
                Settle();
                ClickRow(page, AlarmPage::IDC_LIST, 0);
                ui.ExpectDialog(
                    [&](platform::Dialog& d) {
                        d.Widget()->show();
                        Settle();
                        auto* kind = Control<QComboBox>(d, AlarmDetail::IDC_KIND);
                        ASSERT_NE(kind, nullptr);
                        kind->setFocus();
                        QTest::keyClick(kind, Qt::Key_Home);
                        ASSERT_EQ(kind->currentText().toStdString(), "above");
                        auto* level = Control<QLineEdit>(d, AlarmDetail::IDC_LEVEL);
                        ASSERT_NE(level, nullptr);
                        Type(level, "500");
                        ui.ExpectMessage("Alarm Level: 500", platform::IDOK);
                        Click(d, AlarmDetail::IDC_OK);
                        EXPECT_EQ(ui.Remaining(), 0u) << "nothing was said";
                        EXPECT_FALSE(d.IsEnded()) << "the window closed";
                        EXPECT_EQ(level->text().toStdString().rfind("500", 0), 0u) << "the level typed stays";
                        if (!ui.Asked().empty())
                            EXPECT_NE(ui.Asked().back().find("is out of range (-2 to 2)"), std::string::npos)
                                << ui.Asked().back();
                        Shot(d.Widget(), "out-of-range-alarm");
                        Type(level, "1.5");
                        Click(d, AlarmDetail::IDC_OK);
                        EXPECT_TRUE(d.IsEnded());
                    },
                    "Alarm detail settings");
                Click(page, AlarmPage::IDC_MODIFY);
                const std::string cell = page.GetItemText(AlarmPage::IDC_LIST, 0, 1);
                EXPECT_EQ(cell.rfind("1.5", 0), 0u) << cell;
                Click(page, AlarmPage::IDC_OK);
            },
            "Alarm Settings");
        Click(start, StartEnd::IDC_ALARM_SETTINGS);

        // A start already past: OK says so and the sheet stays.
        ASSERT_NO_FATAL_FAILURE(SetStartDate(start, "2020/1/1", "0:00:00"));
        ui.ExpectMessage("lies in the past", platform::IDOK);
        Click(sheet, Sheet::IDC_OK);
        EXPECT_EQ(ui.Remaining(), 0u) << "nothing was said: " << ::testing::PrintToString(ui.Asked());
        if (!ui.Asked().empty())
            EXPECT_NE(ui.Asked().back().find("The start 2020/01/01 00:00:00 lies in the past (it is "), std::string::npos)
                << ui.Asked().back();
        EXPECT_FALSE(sheet.IsEnded()) << "the sheet closed";
        Shot(sheet.Widget(), "out-of-range-past-start");
        sheet.PressEscape();
    });
    for (const std::string& line : instrument.sim.Received()) {
        EXPECT_NE(line.rfind("SST", 0), 0u) << "a start was sent: " << line;
        EXPECT_EQ(line.find("500"), std::string::npos) << "the alarm out of range was sent: " << line;
    }
}

} // namespace
