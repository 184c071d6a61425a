#pragma once
// A dialog driven as a user drives it: its controls found by their ids, its
// buttons pressed with the mouse, a combo box's item chosen with the arrow
// keys, a text typed over what an edit holds; and a node's item clicked in a
// window's settings tree, where a node's settings open.

#include "app/settings/SettingsPane.h"
#include "app/shell/TreeData.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// While it lives, modal dialogs run through their real modal loops (the
// program's own Ui: exec()) instead of the scripted user, and each step
// drives the innermost running dialog once it shows with a title holding
// its title part: the step's clicks and keys reach the dialog while its loop
// runs, as a user's do. A step that opens another modal dialog returns only
// when that one has ended; the steps go on from a timer of their own.
class RealModalRun {
public:
    using Step = std::function<void(platform::Dialog&)>;
    explicit RealModalRun(platform::Ui& scripted) : m_scripted(scripted)
    {
        platform::SetUi(nullptr);
        Poll();
    }
    ~RealModalRun()
    {
        *m_alive = false;
        platform::SetUi(&m_scripted);
    }
    RealModalRun(const RealModalRun&) = delete;
    RealModalRun& operator=(const RealModalRun&) = delete;

    RealModalRun& Then(std::string titlePart, Step step)
    {
        m_steps.push_back({std::move(titlePart), std::move(step)});
        return *this;
    }
    bool Done() const { return m_steps.empty(); }
    // Titles of the dialogs the steps drove, in order.
    const std::vector<std::string>& Driven() const { return m_driven; }

private:
    void Poll()
    {
        // The next look is due before this one drives: a step may sit in a
        // nested modal loop, which that look then drives.
        QTimer::singleShot(20, qApp, [this, alive = m_alive] {
            if (!*alive)
                return;
            Poll();
            platform::Dialog* running = platform::Dialog::RunningModal();
            if (m_steps.empty() || !running || !running->Widget() || !running->Widget()->isVisible() ||
                running->Title().find(m_steps.front().first) == std::string::npos)
                return;
            Step step = std::move(m_steps.front().second);
            m_driven.push_back(running->Title());
            m_steps.pop_front();
            QApplication::setActiveWindow(running->Widget());
            step(*running);
        });
    }

    platform::Ui& m_scripted;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::deque<std::pair<std::string, Step>> m_steps;
    std::vector<std::string> m_driven;
};

} // namespace dialogdriving
