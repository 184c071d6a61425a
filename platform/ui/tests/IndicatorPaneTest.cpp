/*
 * Feeds synthetic key events to the window of an MdiFrame and checks that its indicator panes
 * follow the lock keys. KeyLocks holds the on/off state, the frame copies it into the panes during
 * OnIdle or UpdateIndicators, and the tests then read the pane text. Key state is shared beyond a
 * single frame, so the fixture resets it around each test.
 */
#include "platform/ui/KeyLocks.h"
#include "platform/ui/MdiFrame.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

using namespace platform;

namespace {

class IndicatorPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyLocks::Reset();
        // Asking for winId creates the native window. Before that, windowHandle can be null for a
        // widget that has not been shown.
        frame.Widget()->winId();
        window = frame.Widget()->windowHandle();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { KeyLocks::Reset(); }

    void Send(QObject* to, QEvent::Type type, int key, bool repeat = false)
    {
        QKeyEvent e(type, key, Qt::NoModifier, QString(), repeat);
        // Delivered synchronously, so the event can live on the stack and its effect is in place
        // on return.
        QCoreApplication::sendEvent(to, &e);
    }
    void Press(int key)
    {
        Send(window, QEvent::KeyPress, key);
        Send(window, QEvent::KeyRelease, key);
    }

    MdiFrame frame;
    // Belongs to the frame's widget and must not be deleted here.
    QWindow* window = nullptr;
};

TEST_F(IndicatorPaneTest, PaneShowsItsTextOnlyWhileTheLockIsOn)
{
    const int caps = frame.AddIndicatorPane("CAP", LockKey::Caps);
    const int num = frame.AddIndicatorPane("NUM", LockKey::Num);
    EXPECT_EQ(caps, 1);
    EXPECT_EQ(num, 2);
    EXPECT_EQ(frame.GetPaneText(caps), "");
    EXPECT_EQ(frame.GetPaneText(num), "");

    // Each press toggles; the window passes the key on to its widgets, and
    // the press still counts once.
    Press(Qt::Key_CapsLock);
    frame.OnIdle();
    EXPECT_EQ(frame.GetPaneText(caps), "CAP");
    EXPECT_EQ(frame.GetPaneText(num), "");
    Press(Qt::Key_CapsLock);
    frame.OnIdle();
    EXPECT_EQ(frame.GetPaneText(caps), "");

    // A held key's repeats do not toggle, nor do other keys.
    Send(window, QEvent::KeyPress, Qt::Key_NumLock);
    Send(window, QEvent::KeyPress, Qt::Key_NumLock, true);
    Send(window, QEvent::KeyPress, Qt::Key_NumLock, true);
    Send(window, QEvent::KeyRelease, Qt::Key_NumLock);
    Press(Qt::Key_Shift);
    frame.UpdateIndicators();
    EXPECT_EQ(frame.GetPaneText(num), "NUM");
    EXPECT_TRUE(KeyLocks::IsOn(LockKey::Num));
    EXPECT_FALSE(KeyLocks::IsOn(LockKey::Scroll));
}

TEST_F(IndicatorPaneTest, BlankPaneKeepsTheWidthOfItsText)
{
    const int scroll = frame.AddIndicatorPane("SCRL", LockKey::Scroll);
    frame.Widget()->show();
    QWidget* pane = nullptr;
    // Finds the pane by its traits, a plain QLabel with a minimum width, and keeps the last match.
    for (QWidget* w : frame.Widget()->findChildren<QWidget*>())
        if (w->minimumWidth() > 0 && w->metaObject()->className() == QStringLiteral("QLabel"))
            pane = w;
    ASSERT_NE(pane, nullptr);
    // Taken while the lock is off and the text is empty; the width must already fit the text, so
    // the layout does not shift when it appears.
    const int blank = pane->minimumWidth();
    EXPECT_GE(blank, pane->fontMetrics().horizontalAdvance("SCRL"));
    Press(Qt::Key_ScrollLock);
    frame.UpdateIndicators();
    EXPECT_EQ(frame.GetPaneText(scroll), "SCRL");
    EXPECT_EQ(pane->minimumWidth(), blank);
}

} // namespace
