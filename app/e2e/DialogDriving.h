#pragma once
// A dialog driven as a user drives it: its controls found by their ids, its
// buttons pressed with the mouse, a combo box's item chosen with the arrow
// keys, a text typed over what an edit holds; and a node's item clicked in a
// window's settings tree, where a node's settings open. A dialog's real
// modal loop, with these driving it, is HarnessUi::ExpectModalLoop's.

#include "app/settings/SettingsPane.h"
#include "app/shell/TreeData.h"
#include "platform/ui/Dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <string>

namespace dialogdriving {

template <class W>
W* Find(platform::Dialog& d, int id)
{
    return qobject_cast<W*>(d.Control(id));
}

inline void Press(platform::Dialog& d, int id)
{
    auto* button = Find<QPushButton>(d, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void Choose(platform::Dialog& d, int id, const char* text)
{
    auto* combo = Find<QComboBox>(d, id);
    ASSERT_NE(combo, nullptr) << id;
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << text;
    combo->setFocus();
    for (int guard = 0; combo->currentIndex() != target && guard < 40; ++guard)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(combo->currentIndex(), target);
}

// Types text over the edit's whole content.
inline void TypeOver(platform::Dialog& d, int id, const char* text)
{
    auto* edit = Find<QLineEdit>(d, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A click (twice: a double click) on node's item in the pane's tree, its
// branch opened and scrolled to first.
inline void ClickNode(CSettingsPane& pane, const CTreeData* node, bool twice = false)
{
    QTreeWidgetItem* item = pane.ItemOf(node);
    ASSERT_NE(item, nullptr) << node->Name();
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    pane.Tree()->scrollToItem(item);
    const QPoint at = pane.Tree()->visualItemRect(item).center();
    QTest::mouseClick(pane.Tree()->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(pane.Tree()->viewport(), Qt::LeftButton, {}, at);
}

} // namespace dialogdriving
