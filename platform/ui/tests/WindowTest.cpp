/*
 * Tests Window with Qt events sent straight to its widgets and with messages posted from several
 * threads. Recorder overrides the handlers and notes what reaches them, so a case drives the
 * widget and then looks for the entry. Pointer and drop events go to Client(), keys to Widget().
 * Posted messages wait in a queue until the window's own thread processes events, which is why
 * cases call WaitFor or pump before they count; once the window or its widget is gone, Post
 * returns false.
 */
#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QDropEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <atomic>
#include <functional>
#include <thread>

using namespace platform;

namespace {

// Timers and posted messages arrive only while events are processed, so this runs the loop in
// slices of at most 20 ms until the condition holds or the time is up. The condition is asked once
// more at the end, so that one met in the last slice still counts.
bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct Recorder : Window {
    std::vector<std::string> log;
    int timerTicks = 0;
    std::vector<uint32_t> messages;
    void OnPaint(DrawContext& dc) override
    {
        // Covers pixels 2 to 5 both ways, as right and bottom are excluded; the paint test reads
        // one pixel inside and one just past the corner.
        dc.FillSolidRect(Rect{2, 2, 6, 6}, RGB(255, 0, 0));
        log.push_back("paint");
    }
    void OnSize(int cx, int cy) override { log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    void OnLButtonDown(uint32_t f, Point p) override
    {
        log.push_back("ldown " + std::to_string(f) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void OnLButtonUp(uint32_t f, Point p) override { log.push_back("lup " + std::to_string(f)); }
    void OnMouseMove(uint32_t f, Point p) override { log.push_back("move " + std::to_string(f)); }
    bool OnSetCursor(Point) override
    {
        SetCursor(Cursor::Cross);
        return true;
    }
    bool OnMouseWheel(uint32_t, int delta, Point) override
    {
        log.push_back("wheel " + std::to_string(delta));
        return true;
    }
    void OnKeyDown(uint32_t vk, uint32_t, uint32_t) override { log.push_back("key " + std::to_string(vk)); }
    void OnChar(uint32_t ch, uint32_t, uint32_t) override { log.push_back("char " + std::to_string(ch)); }
    void OnVScroll(int code, int pos) override { log.push_back("vscroll " + std::to_string(code) + " " + std::to_string(pos)); }
    void OnTimer(uintptr_t id) override
    {
        // The timer kills itself from its own handler on the third tick, which covers removal
        // during delivery. The id is tested first, so ticks of other timers are not counted.
        if (id == 7 && ++timerTicks == 3)
            KillTimer(7);
    }
    void OnMessage(uint32_t msg, uintptr_t, intptr_t) override { messages.push_back(msg); }
    // Compares whole entries, so flags and coordinates have to match as well.
    bool Has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

} // namespace

TEST(Window, PaintReachesHandlerThroughTheDrawingContext)
{
    Recorder w;
    w.Widget()->resize(40, 30);
    // The window is never shown here; grab renders the widget and thereby runs OnPaint.
    const QImage img = w.Client()->grab().toImage();
    EXPECT_TRUE(w.Has("paint"));
    EXPECT_EQ(img.pixelColor(3, 3), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(6, 6), QColor(255, 255, 255)); // erased background, right/bottom excluded
    EXPECT_EQ(w.GetClientRect(), (Rect{0, 0, 40, 30}));
}

TEST(Window, MouseKeyWheelEventsCarryFlagsAndPoints)
{
    Recorder w;
    w.Widget()->resize(100, 100);
    w.Widget()->show();
    QWidget* v = w.Client();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 20), v->mapToGlobal(QPointF(10, 20)), Qt::LeftButton,
                      Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(v, &press);
    EXPECT_TRUE(w.Has("ldown 5 10,20")) << w.log.back(); // MK_LBUTTON | MK_SHIFT
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 22), v->mapToGlobal(QPointF(12, 22)), Qt::NoButton,
                     Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(v, &move);
    // 9 is MK_LBUTTON, 1, plus MK_CONTROL, 8. A move has no button of its own, so the flag comes
    // from the buttons held during it.
    EXPECT_TRUE(w.Has("move 9"));
    EXPECT_EQ(w.GetCursor(), Cursor::Cross);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(12, 22), v->mapToGlobal(QPointF(12, 22)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v, &release);
    // The released button no longer counts as held, so no flag is left.
    EXPECT_TRUE(w.Has("lup 0"));
    QWheelEvent wheel(QPointF(5, 5), v->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(v, &wheel);
    EXPECT_TRUE(w.Has("wheel -120"));
    // One key press leads to two calls: OnKeyDown gets the virtual key, 65 for A, and OnChar gets
    // the character from the event's text, 97 for a small a.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(w.Widget(), &key);
    EXPECT_TRUE(w.Has("key 65"));
    EXPECT_TRUE(w.Has("char 97"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(w.Widget(), &enter);
    EXPECT_TRUE(w.Has("key 13"));
    EXPECT_TRUE(w.Has("char 13"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Widget(), &down);
    EXPECT_TRUE(w.Has("key 40"));
}

TEST(Window, TimersByIdRepeatUntilKilled)
{
    Recorder w;
    ASSERT_TRUE(w.SetTimer(7, 5));
    EXPECT_TRUE(w.HasTimer(7));
    EXPECT_TRUE(WaitFor([&] { return w.timerTicks >= 3; }));
    EXPECT_FALSE(w.HasTimer(7));
    // The handler has already killed the timer, so there is nothing left to kill and the answer is
    // false.
    EXPECT_FALSE(w.KillTimer(7));
}

TEST(Window, ScrollBarsKeepTheProgramsPosition)
{
    Recorder w;
    w.Widget()->resize(100, 100);
    ScrollInfo info;
    info.min = 0;
    info.max = 99;
    info.page = 10;
    info.pos = 95; // beyond max - page + 1
    w.SetScrollInfo(SB_VERT, info);
    // 99 - 10 + 1 = 90 is the last position that still shows a full page.
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 90);
    EXPECT_TRUE(w.IsScrollBarVisible(SB_VERT));
    EXPECT_FALSE(w.IsScrollBarVisible(SB_HORZ));
    w.SetScrollPos(SB_VERT, 40);
    // The cast holds only as long as Widget() returns the scroll area itself and not a widget
    // around it.
    auto* area = static_cast<QAbstractScrollArea*>(w.Widget());
    area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The handler is told the position the step would lead to, 41. Recorder does not call
    // SetScrollPos, so the bar has to return to 40.
    EXPECT_TRUE(w.Has("vscroll 1 41"));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 40); // the handler did not move it
    EXPECT_EQ(area->verticalScrollBar()->value(), 40);
    area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    // One page of 10 up from 40 proposes 30; had the earlier step stuck, this would be 31.
    EXPECT_TRUE(w.Has("vscroll 2 30"));
    info.max = 5;
    // Positions 0 to 5 are fewer than the page of 10, so there is nothing to scroll.
    w.SetScrollInfo(SB_VERT, info); // fits in a page: the bar hides
    EXPECT_FALSE(w.IsScrollBarVisible(SB_VERT));
    w.ShowScrollBar(SB_VERT, true);
    EXPECT_TRUE(w.IsScrollBarVisible(SB_VERT));
}

TEST(Window, PostFromAnyThreadAndAfterDestroy)
{
    auto w = std::make_unique<Recorder>();
    std::atomic<int> accepted{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&, i] {
            for (int k = 0; k < 25; ++k)
                accepted += w->Post(WM_USER + 100, static_cast<uintptr_t>(i), k) ? 1 : 0;
        });
    for (auto& t : workers)
        t.join();
    // Four workers with 25 posts each. All are accepted although no events are processed
    // meanwhile; delivery begins in WaitFor.
    EXPECT_EQ(accepted.load(), 100);
    EXPECT_TRUE(WaitFor([&] { return w->messages.size() == 100; }));
    // Posted after destruction of the window: refused, nothing delivered.
    w->Post(WM_USER + 1, 0, 0);
    // The WM_USER + 1 message is still queued at this point and has to be dropped with the window,
    // so the count below stays at 100.
    w->DestroyWindow();
    EXPECT_FALSE(w->Post(WM_USER + 2, 0, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->messages.size(), 100u);
    // Only the window is destroyed; the Recorder object lives on until w goes out of scope, so the
    // pointer stays valid for the late thread.
    MessageTarget* target = w.get();
    std::thread late([&] { EXPECT_FALSE(target->Post(WM_USER + 3, 0, 0)); });
    late.join();
}

// A worker fills a record and posts its address; the receiver reads the record
// when the message arrives. Nothing but the post orders the two threads (the
// worker is joined only afterwards), so the race detector passes this only if
// it sees the post hand the record over.
TEST(PostedMessages, AReceiverReadsWhatThePosterWroteBeforePosting)
{
    struct Record {
        int value = 0;
        std::string text;
    };
    auto describe = [](uintptr_t w) {
        const auto* r = reinterpret_cast<const Record*>(w);
        return r->text + std::to_string(r->value);
    };
    struct WindowReader : Window {
        std::function<std::string(uintptr_t)> describe;
        std::vector<std::string> seen;
        void OnMessage(uint32_t, uintptr_t w, intptr_t) override { seen.push_back(describe(w)); }
    };
    struct DialogReader : Dialog {
        DialogReader() : Dialog("reader") {}
        std::function<std::string(uintptr_t)> describe;
        std::vector<std::string> seen;
        void OnMessage(uint32_t, uintptr_t w, intptr_t) override { seen.push_back(describe(w)); }
    };
    enum class Via { Window, WindowHandle, Dialog };
    for (Via via : {Via::Window, Via::WindowHandle, Via::Dialog}) {
        WindowReader window;
        DialogReader dialog;
        window.describe = dialog.describe = describe;
        dialog.Create();
        const std::shared_ptr<MessageTarget> handle = window.PostHandle();
        MessageTarget* target = via == Via::Dialog ? static_cast<MessageTarget*>(&dialog)
                                : via == Via::WindowHandle ? handle.get()
                                                           : &window;
        // Both window routes end in window.seen, because the handle delivers to the window it came
        // from.
        const std::vector<std::string>& seen = via == Via::Dialog ? dialog.seen : window.seen;
        // The message carries only the address, so the record has to live until it is delivered
        // and until the worker is joined.
        Record record;
        std::atomic<bool> accepted{false};
        std::thread worker([&] {
            record.value = 42;
            record.text = "filled ";
            accepted = target->Post(WM_USER + 7, reinterpret_cast<uintptr_t>(&record), 0);
        });
        EXPECT_TRUE(WaitFor([&] { return !seen.empty(); })) << int(via);
        EXPECT_EQ(seen, std::vector<std::string>{"filled 42"}) << int(via);
        worker.join();
        // Read only after the join: loading this atomic earlier could itself order the two threads
        // and hide a post that does not.
        EXPECT_TRUE(accepted) << int(via);
    }
}

TEST(Window, PostHandleOutlivesTheWindowAndRefusesOnceItGoes)
{
    std::shared_ptr<MessageTarget> handle;
    {
        Recorder w;
        handle = w.PostHandle();
        ASSERT_TRUE(handle->Post(WM_USER + 100, 1, 0));
        EXPECT_TRUE(WaitFor([&] { return w.messages.size() == 1; }));
    }
    // The Recorder is gone by now, so the handle has to answer by itself without reaching into it.
    EXPECT_FALSE(handle->Post(WM_USER + 100, 2, 0));
    std::thread late([&] { EXPECT_FALSE(handle->Post(WM_USER + 100, 3, 0)); });
    late.join();
}

TEST(Window, WidgetDeletedByItsParentClosesThePostGate)
{
    Recorder w;
    auto* parent = new QWidget;
    // As a child, the widget is deleted by Qt along with its parent, without any call to Window.
    w.Widget()->setParent(parent);
    delete parent; // e.g. a frame that went away first
    EXPECT_FALSE(w.IsAlive());
    EXPECT_FALSE(w.Post(WM_USER, 0, 0));
    EXPECT_FALSE(w.SetTimer(1, 10));
    // Gives no result to check; it is called to show that it copes without a widget.
    w.Invalidate();
    EXPECT_EQ(w.GetClientRect(), Rect{});
}

TEST(Window, PumpDeliversQueuedMessagesAndDropsTheFilteredOnes)
{
    Recorder w;
    for (uint32_t code : {1u, 28u, 2u, 28u})
        ASSERT_TRUE(w.Post(WM_USER + 100, code, 0));
    w.Post(WM_USER + 5, 0, 0);
    // A filter that returns true drops the message. Of the five posted, the two with code 28 go,
    // and the others arrive in the order of posting.
    w.PumpPendingMessages([](uint32_t msg, uintptr_t code, intptr_t) { return msg == WM_USER + 100 && code == 28; });
    EXPECT_EQ(w.messages, (std::vector<uint32_t>{WM_USER + 100, WM_USER + 100, WM_USER + 5}));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.messages.size(), 3u); // the dropped ones are gone for good
}

TEST(Window, DroppedTextReachesTheDropHandlers)
{
    struct Target : Window {
        std::string dropped;
        Point at;
        uint32_t OnDragEnter(std::string_view text, Point) override
        {
            return text.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
        }
        uint32_t OnDragOver(std::string_view, Point) override { return DROPEFFECT_COPY; }
        bool OnDrop(std::string_view text, Point pt, uint32_t effect) override
        {
            dropped = std::string(text);
            at = pt;
            return effect == DROPEFFECT_COPY;
        }
    } w;
    w.Widget()->resize(100, 100);
    w.EnableDrop(true);
    QMimeData mime;
    mime.setText("CH01\t1.5");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Client(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    // The point differs from that of the enter event, so at can only have come from the drop.
    QDropEvent drop(QPointF(20, 30), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Client(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(w.dropped, "CH01\t1.5");
    EXPECT_EQ(w.at, (Point{20, 30}));
    // Not text: refused without asking the handlers.
    QMimeData image;
    image.setData("image/png", QByteArray("x"));
    QDragEnterEvent other(QPoint(10, 10), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Client(), &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST(Window, PaintNowDrawsOutsideAPaint)
{
    Recorder w;
    w.Widget()->resize(40, 30);
    EXPECT_FALSE(w.PaintNow([](DrawContext&) {})); // not shown
    w.Widget()->show();
    QCoreApplication::processEvents();
    // Showing the window has already logged a paint; left in place, it would make the last check
    // fail.
    w.log.clear();
    // Checked outside the callback, so the test also fails if the callback is never run.
    bool valid = false;
    EXPECT_TRUE(w.PaintNow([&](DrawContext& dc) {
        valid = dc.IsValid();
        dc.FillSolidRect(Rect{0, 0, 4, 4}, RGB(0, 255, 0));
    }));
    EXPECT_TRUE(valid);
    EXPECT_FALSE(w.Has("paint")); // the window's own paint did not run instead
}
