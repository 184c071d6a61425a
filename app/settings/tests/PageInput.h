#pragma once
// The user's hands on a settings page shown on the screen: clicks on its
// buttons and boxes, text typed key by key into its edits and left, choices
// in its lists and in the channel list's cells. Shared by the pages' tests
// and the end-to-end tests.

#include <gtest/gtest.h>

#include "app/grid/ChannelList.h"
#include "platform/ui/Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <string>

namespace pagetest {

inline void ShowPage(platform::Dialog& page)
{
    ASSERT_TRUE(page.Create());
    page.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.Widget()));
}

// A click on an enabled button; check boxes and radio buttons take it on their box.
inline void Click(platform::Dialog& page, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(page.Control(id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    const bool box = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(8, button->height() / 2) : button->rect().center());
}

// Types text into edit id in place of what it held, key by key, each with
// its character (also those a keyboard gives through an input method); the
// edit keeps the focus.
inline void TypeOnly(platform::Dialog& page, int id, const std::string& text)
{
    auto* edit = qobject_cast<QLineEdit*>(page.Control(id));
    ASSERT_NE(edit, nullptr) << id;
    ASSERT_TRUE(edit->isEnabled()) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : QString::fromStdString(text))
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Leaves edit id: Tab to the next control (the focus goes where a user's would).
inline void Leave(platform::Dialog& page, int id)
{
    QWidget* edit = page.Control(id);
    if (edit && edit->hasFocus()) {
        QTest::keyClick(edit, Qt::Key_Tab);
        // A window that is not active keeps the focus where it was.
        if (edit->hasFocus())
            edit->clearFocus();
    } else {
        page.Fire(id, platform::Notify::KillFocus);
    }
}

inline void Type(platform::Dialog& page, int id, const std::string& text)
{
    TypeOnly(page, id, text);
    Leave(page, id);
}

// Pastes text over what edit id holds (one change, as a paste is).
inline void Paste(platform::Dialog& page, int id, const std::string& text)
{
    auto* edit = qobject_cast<QLineEdit*>(page.Control(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QApplication::clipboard()->setText(QString::fromStdString(text));
    edit->paste();
}

inline void Choose(platform::Dialog& page, int id, int index)
{
    auto* combo = qobject_cast<QComboBox*>(page.Control(id));
    ASSERT_NE(combo, nullptr) << id;
    ASSERT_TRUE(combo->isEnabled()) << id;
    ASSERT_LT(index, combo->count()) << id;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Chooses entry index in the drop-down of the channel list's cell (row, col).
inline void ChooseInList(CChannelList& list, int row, int col, int index)
{
    list.SetFocusCell(row, col);
    list.BeginCellEdit(row, col, platform::Point{-1, -1}, platform::VK_LBUTTON);
    QComboBox* box = nullptr;
    for (QComboBox* b : list.Client()->findChildren<QComboBox*>())
        if (b->isVisible())
            box = b;
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(index);
    emit box->activated(index);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace pagetest
