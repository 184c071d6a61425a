#pragma once
// What the dialogs' tests share: scripted answers that fail the test when
// asked otherwise, a wait on the event loop, and pictures of windows saved
// when KX_SHOTS names a folder.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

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

} // namespace dialogtest
