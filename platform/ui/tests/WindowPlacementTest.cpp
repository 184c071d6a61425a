// Top-level windows open centred over the window they belong to, on the
// screen; a window placed by its own code keeps its place.

#include "platform/ui/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdlib>

using namespace platform;

namespace {

// Plain arithmetic on rectangles, so no window is needed. In the first row the owner's middle is
// 500,400; taking off half of 200 by 100 gives 400,350. In the third row centring alone would give
// 1550,950, which is pushed back to 1600 - 300 and 1000 - 200.
TEST(CentredOver, TableOfOwnersSizesAndScreens)
{
    const QRect screen(0, 0, 1600, 1000);
    const struct {
        const char* what;
        QRect owner;
        QSize size;
        QRect expected;
    } cases[] = {
        {"centred over the owner", {100, 100, 800, 600}, {200, 100}, {400, 350, 200, 100}},
        {"an owner at the screen's corner keeps the window on the screen", {-300, -200, 400, 300}, {300, 200},
         {0, 0, 300, 200}},
        {"an owner beyond the right edge", {1500, 900, 400, 300}, {300, 200}, {1300, 800, 300, 200}},
        {"a window larger than the screen is shrunk to it", {0, 0, 1600, 1000}, {2000, 1200}, {0, 0, 1600, 1000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CentredOver(c.owner, c.size, screen), c.expected) << c.what;
}

// Centred but for the window's frame, which the platform adds around it.
::testing::AssertionResult CentredOn(const QWidget& w, const QRect& owner)
{
    const QPoint d = w.frameGeometry().center() - owner.center();
    if (std::abs(d.x()) <= 4 && std::abs(d.y()) <= 4)
        return ::testing::AssertionSuccess();
    // An AssertionResult, unlike a bool, carries the measured offset into the failure message.
    return ::testing::AssertionFailure() << "off the owner's centre by " << d.x() << ", " << d.y();
}

class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Half the screen's size and near its corner, the window has a centre away from the
        // screen's, so centring over the wrong one is noticed.
        program.setGeometry(available.left() + 40, available.top() + 30, available.width() / 2,
                            available.height() / 2);
        program.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&program));
        InstallWindowPlacement(&program);
    }
    // The installed pointer refers to a member of this fixture, so it is withdrawn before the
    // fixture is destroyed.
    void TearDown() override { InstallWindowPlacement(nullptr); }
    QWidget program;
};

TEST_F(PlacementTest, AWindowWithoutAPlaceOpensCentredOverTheProgramsWindow)
{
    // Qt::Window makes this a top-level window in spite of its parent; without the flag it would
    // be embedded in program.
    QWidget owned(&program, Qt::Window);
    owned.resize(200, 120);
    owned.show();
    EXPECT_TRUE(CentredOn(owned, program.frameGeometry())) << "a window the program owns";

    // There is no parent to go by, so the place has to come from the window given to
    // InstallWindowPlacement.
    QDialog alone;
    alone.resize(180, 90);
    alone.show();
    EXPECT_TRUE(CentredOn(alone, program.frameGeometry())) << "a dialog without an owner";
}

TEST_F(PlacementTest, AWindowPlacedByItsCodeOrMovedByTheUserKeepsItsPlace)
{
    QWidget stored(&program, Qt::Window);
    // Giving a position before the first show is what counts as placed; the windows in the test
    // above were only resized.
    stored.setGeometry(5, 7, 150, 100);
    stored.show();
    EXPECT_EQ(stored.geometry().topLeft(), QPoint(5, 7)) << "a stored placement";

    QWidget moved(&program, Qt::Window);
    moved.resize(150, 100);
    moved.show();
    // Plays the user's move after the first show; the second show must not centre the window
    // again.
    moved.move(11, 13);
    moved.hide();
    moved.show();
    EXPECT_EQ(moved.pos(), QPoint(11, 13)) << "shown again where the user left it";
}

} // namespace
