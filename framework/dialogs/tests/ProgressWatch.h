#pragma once
// What a user sees of the progress windows while a long operation runs:
// each change of a shown window's title, text, read-out, bar and Stop
// button, looked at whenever the window lets the event loop run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "framework/dialogs/DlgProgress.h"
#include "framework/dialogs/tests/DialogTestSupport.h"

namespace progresstest {

// One look at a shown progress window.
struct ProgressView {
    std::string title;
    std::string text;
    std::string readout;
    int bar = -1;
    bool stop = false;
    std::string above; // the title of the window it stands above
    bool operator==(const ProgressView&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ProgressView& v)
{
    return os << "[" << v.title << " | " << v.text << " | " << v.readout << " | " << v.bar << (v.stop ? " | Stop" : "")
              << (v.above.empty() ? "" : " | above " + v.above) << "]";
}

// The progress windows shown now.
inline std::vector<QWidget*> ShownProgressWindows()
{
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QProgressBar*>(QString::number(CDlgProgress::IDC_BAR)))
            out.push_back(w);
    return out;
}

inline ProgressView Look(QWidget* w)
{
    ProgressView v;
    v.title = w->windowTitle().toStdString();
    if (auto* text = w->findChild<QLabel*>(QString::number(CDlgProgress::IDC_TEXT)))
        v.text = text->text().toStdString();
    if (auto* readout = w->findChild<QLabel*>(QString::number(CDlgProgress::IDC_READOUT)))
        v.readout = readout->text().toStdString();
    v.bar = w->findChild<QProgressBar*>(QString::number(CDlgProgress::IDC_BAR))->value();
    auto* stop = w->findChild<QPushButton*>(QString::number(CDlgProgress::IDC_STOP));
    v.stop = stop && stop->isVisible();
    if (const QWindow* handle = w->windowHandle(); handle && handle->transientParent())
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other->windowHandle() == handle->transientParent())
                v.above = other->windowTitle().toStdString();
    return v;
}

// Looks at the shown progress windows whenever the event loop runs (which
// the windows let it do after each step) and keeps every change. The first
// window seen half way is saved as shotName.
class ProgressWatch {
public:
    explicit ProgressWatch(std::string shotName) : m_shotName(std::move(shotName))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { LookNow(); });
        m_timer.start();
    }
    const std::vector<ProgressView>& Seen() const { return m_seen; }
    void Clear() { m_seen.clear(); }
    // The read-outs seen, in order.
    std::vector<std::string> Readouts() const
    {
        std::vector<std::string> out;
        for (const ProgressView& v : m_seen)
            out.push_back(v.readout);
        return out;
    }

private:
    void LookNow()
    {
        for (QWidget* w : ShownProgressWindows()) {
            const ProgressView v = Look(w);
            if (!m_seen.empty() && m_seen.back() == v)
                continue;
            m_seen.push_back(v);
            if (!m_shot && v.bar > 0 && v.bar < 100) {
                dialogtest::Shot(w, m_shotName);
                m_shot = true;
            }
        }
    }

    std::string m_shotName;
    QTimer m_timer;
    std::vector<ProgressView> m_seen;
    bool m_shot = false;
};

// The read-outs of a window counting to total a step at a time: empty as it
// comes up, then "0/total" .. "total/total".
inline std::vector<std::string> Counts(int64_t total, int64_t step)
{
    std::vector<std::string> out{""};
    for (int64_t done = 0;; done = std::min(total, done + step)) {
        out.push_back(std::to_string(done) + "/" + std::to_string(total));
        if (done == total)
            break;
    }
    return out;
}

// The read-outs of a window counting total bytes in blocks of step: empty as
// it comes up, then each count of bytes done, in the unit of the total.
inline std::vector<std::string> ByteCounts(int64_t total, int64_t step)
{
    std::vector<std::string> out{""};
    for (int64_t done = 0;; done = std::min(total, done + step)) {
        out.push_back(CDlgProgress::ByteReadout(done, total));
        if (done == total)
            break;
    }
    return out;
}

// Every view is of the window titled and worded title, without Stop, its
// bar at the share of the bytes its read-out counts (blocks of step).
inline void ExpectByteWindowOf(const std::vector<ProgressView>& seen, const std::string& title, int64_t total,
                               int64_t step)
{
    const std::vector<std::string> counts = ByteCounts(total, step);
    for (const ProgressView& v : seen) {
        SCOPED_TRACE(testing::Message() << v);
        EXPECT_EQ(v.title, title);
        EXPECT_EQ(v.text, title);
        EXPECT_FALSE(v.stop);
        const auto at = std::find(counts.begin(), counts.end(), v.readout);
        ASSERT_NE(at, counts.end());
        const int64_t done = at == counts.begin() ? 0 : std::min(total, (at - counts.begin() - 1) * step);
        EXPECT_EQ(v.bar, int(done * 100 / total));
    }
}

// Every view is of the window titled and worded title, without Stop, its
// bar at the share its read-out counts.
inline void ExpectWindowOf(const std::vector<ProgressView>& seen, const std::string& title, int64_t total)
{
    for (const ProgressView& v : seen) {
        SCOPED_TRACE(testing::Message() << v);
        EXPECT_EQ(v.title, title);
        EXPECT_EQ(v.text, title);
        EXPECT_FALSE(v.stop);
        const int64_t done = v.readout.empty() ? 0 : std::stoll(v.readout.substr(0, v.readout.find('/')));
        EXPECT_EQ(v.bar, int(done * 100 / total));
    }
}

} // namespace progresstest
