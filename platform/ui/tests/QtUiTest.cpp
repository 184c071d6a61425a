// The Qt message box as a user sees it: its caption.
#include "platform/ui/QtUi.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Shows a message box through the Qt Ui and returns the title it showed.
QString ShownTitle(std::string_view caption)
{
    QString title;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            title = box->windowTitle();
            box->close();
        }
    });
    platform::QtUi ui;
    ui.MessageBox("text", caption, platform::MB_OK);
    return title;
}

TEST(QtUiMessageBox, ACaptionNamedIsShownAndNoneShowsTheProgramsTitle)
{
    platform::SetMessageCaption("Korundex");
    EXPECT_EQ(ShownTitle({}), "Korundex");
    EXPECT_EQ(ShownTitle("Data transfer"), "Data transfer");
    platform::SetMessageCaption({});
}

} // namespace
