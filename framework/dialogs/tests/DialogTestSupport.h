#pragma once
// What the dialogs' tests share: scripted answers that fail the test when
// asked otherwise, a wait on the event loop, and pictures of windows saved
// when KX_SHOTS names a folder.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/ScriptedUi.h"

namespace dialogtest {

// A ScriptedUi installed for the test's lifetime.
inline std::unique_ptr<platform::ScriptedUi> Script()
{
    auto ui = std::make_unique<platform::ScriptedUi>([](const std::string& m) { ADD_FAILURE() << m; });
    ui->Install();
    return ui;
}

// Runs the event loop until done() holds (false when deadlineMs passes first).
inline bool WaitFor(const std::function<bool()>& done, int deadlineMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > deadlineMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets posted messages and paints run.
inline void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The widget's picture; also saved as <KX_SHOTS>/<name>.png when KX_SHOTS is set.
inline QImage Shot(QWidget* widget, const std::string& name)
{
    if (!widget)
        return {};
    const QImage image = widget->grab().toImage();
    if (const char* folder = std::getenv("KX_SHOTS"); folder && *folder)
        image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    return image;
}

// Clicks button id of dialog with the mouse, as a user does; it must be
// shown and enabled.
inline void Click(platform::Dialog& dialog, int id)
{
    QWidget* button = dialog.Control(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types text over what edit id of dialog holds.
inline void Type(platform::Dialog& dialog, int id, const std::string& text)
{
    auto* edit = qobject_cast<QLineEdit*>(dialog.Control(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(text));
}

} // namespace dialogtest
