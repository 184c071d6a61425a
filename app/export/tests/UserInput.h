#pragma once
// A dialog driven with the mouse and keyboard as a user drives it (QTest):
// shown first, so that clicks land where a user's would.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <string>

#include "platform/ui/Dialog.h"

namespace exporttest {

inline void ShowDialog(platform::Dialog& dialog)
{
    ASSERT_TRUE(dialog.Create());
    dialog.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.Widget()));
}

// A click on an enabled button; check boxes and radio buttons take it on their box.
inline void Click(platform::Dialog& dialog, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(dialog.Control(id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    const bool box = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(8, button->height() / 2) : button->rect().center());
}

// Types text into an edit in place of what it held, then leaves it.
inline void Type(platform::Dialog& dialog, int id, const std::string& text)
{
    dialog.Fire(id, platform::Notify::SetFocus);
    dialog.SetText(id, "");
    QTest::keyClicks(dialog.Control(id), QString::fromStdString(text));
    dialog.Fire(id, platform::Notify::KillFocus);
}

} // namespace exporttest
