#include "runtime/testing.h"
#include "runtime/qt/testing_qt.h"
#include "sprites/fimage.h"
#include "sprites/fimage2.h"
#include "tests/support.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using test::scaled;

using rt::Screen;
using rt::testing::Session;
using rt::testing::widget;

namespace {

// One drift step along one axis, evaluated in the program's order.
float drifted(float position, float twipsPerPixel, double trig)
{
    return float(double(twipsPerPixel) * 10 * trig + double(position));
}

QPoint nearestPixel(rt::Form& form)
{
    return QPoint(int(std::nearbyint(double(float(form.Left)) / 15)), int(std::nearbyint(double(float(form.Top)) / 15)));
}

// One mouse-move event straight to the window (a pointer entering would also bring an
// enter, see the last test); it reaches a hidden window too.
void sendMove(rt::Form& form, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget(form), &move);
}

class Sprites : public testing::Test {
protected:
    Session session;
};

}

TEST_F(Sprites, PenguinIsHiddenUntilItsFirstTickThenPlacedAtTheNearestPixel)
{
    auto penguin = rt::New<FImage>();
    session.scriptRandom({ 0.7f, 0.7f });
    penguin->Timer.Interval = 700; // loads it, hidden; a penguin draws nothing when loaded
    ASSERT_TRUE(session.isLoaded(*penguin));
    QWidget* window = widget(*penguin);
    EXPECT_EQ(session.draws(), 0);

    session.advance(699);
    EXPECT_FALSE(penguin->Visible);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(session.draws(), 0);

    session.advance(1);
    EXPECT_TRUE(penguin->Visible);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(session.draws(), 2);
    EXPECT_EQ(float(penguin->Left), scaled(0.7f, Screen.Width, penguin->Width));
    EXPECT_EQ(float(penguin->Top), scaled(0.7f, Screen.Height, penguin->Height));
    EXPECT_EQ(window->pos(), QPoint(811, 645)); // 810.6 and 644.7 pixels: rounded, not truncated
}

TEST_F(Sprites, EveryPenguinJumpDrawsTwoNumbersLeftFirst)
{
    struct Case {
        float r1, r2;
    };
    // 0 puts the edge on the screen's edge exactly; just under 1 still lands wholly on it.
    const Case cases[] = { { 0.0f, 0.0f }, { 0.7f, 0.25f }, { 0.25f, 0.7f }, { 0.99999994f, 0.99999994f } };
    // Each case is drawn by a tick, then the other way round by a pointer move.
    std::vector<float> script;
    for (const Case& c : cases)
        script.insert(script.end(), { c.r1, c.r2, c.r2, c.r1 });
    auto penguin = rt::New<FImage>();
    penguin->Timer.Interval = 100;
    session.scriptRandom(script);

    auto expectAt = [&](float r1, float r2) {
        EXPECT_EQ(float(penguin->Left), scaled(r1, Screen.Width, penguin->Width));
        EXPECT_EQ(float(penguin->Top), scaled(r2, Screen.Height, penguin->Height));
        // Wholly on the screen.
        EXPECT_GE(float(penguin->Left), 0.0f);
        EXPECT_LT(float(penguin->Left), Screen.Width - penguin->Width);
        EXPECT_GE(float(penguin->Top), 0.0f);
        EXPECT_LT(float(penguin->Top), Screen.Height - penguin->Height);
        EXPECT_EQ(widget(*penguin)->pos(), nearestPixel(*penguin));
    };
    int drawn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r1 " << c.r1 << ", r2 " << c.r2);
        session.advance(100);
        EXPECT_EQ(session.draws(), drawn += 2);
        expectAt(c.r1, c.r2);

        sendMove(*penguin, QPoint(5, 5));
        EXPECT_EQ(session.draws(), drawn += 2);
        expectAt(c.r2, c.r1);
        EXPECT_TRUE(penguin->Visible);
        EXPECT_TRUE(widget(*penguin)->isVisible());
    }
}

TEST_F(Sprites, MouseMoveJumpsButNeverShowsTheWindow)
{
    auto penguin = rt::New<FImage>();
    auto loukoum = rt::New<FImage2>();
    session.scriptRandom({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f });
    penguin->Timer.Interval = 1000;
    loukoum->Timer.Interval = 1000; // its load draws 0.1, 0.2, 0.3

    sendMove(*penguin, QPoint(3, 4));
    EXPECT_EQ(float(penguin->Left), scaled(0.4f, Screen.Width, penguin->Width));
    EXPECT_EQ(float(penguin->Top), scaled(0.5f, Screen.Height, penguin->Height));
    sendMove(*loukoum, QPoint(3, 4));
    EXPECT_EQ(float(loukoum->Left), scaled(0.6f, Screen.Width, loukoum->Width));
    EXPECT_EQ(float(loukoum->Top), scaled(0.7f, Screen.Height, loukoum->Height));
    EXPECT_EQ(loukoum->Direction, 2 * double(0.8f) * 3.14159);
    EXPECT_EQ(session.draws(), 8); // the handlers ran
    for (rt::Form* form : { static_cast<rt::Form*>(penguin.get()), static_cast<rt::Form*>(loukoum.get()) }) {
        EXPECT_FALSE(form->Visible);
        EXPECT_FALSE(widget(*form)->isVisible());
    }
}

TEST_F(Sprites, EachPenguinTicksAtItsOwnIntervalAndMovesAlone)
{
    auto a = rt::New<FImage>();
    auto b = rt::New<FImage>();
    session.scriptRandom({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f });
    a->Timer.Interval = 300;
    b->Timer.Interval = 500;
    struct Place {
        float left, top;
        bool visible;
        bool operator==(const Place&) const = default;
    };
    auto place = [](FImage& p) { return Place { p.Left, p.Top, p.Visible }; };
    const Place bAtLoad = place(*b);

    session.advance(300);
    EXPECT_EQ(place(*a), (Place { scaled(0.1f, Screen.Width, a->Width), scaled(0.2f, Screen.Height, a->Height), true }));
    EXPECT_EQ(place(*b), bAtLoad);

    const Place aFirst = place(*a);
    session.advance(200);
    EXPECT_EQ(place(*b), (Place { scaled(0.3f, Screen.Width, b->Width), scaled(0.4f, Screen.Height, b->Height), true }));
    EXPECT_EQ(place(*a), aFirst);

    const Place bFirst = place(*b);
    session.advance(100);
    EXPECT_EQ(place(*a), (Place { scaled(0.5f, Screen.Width, a->Width), scaled(0.6f, Screen.Height, a->Height), true }));
    EXPECT_EQ(place(*b), bFirst);
    EXPECT_EQ(session.draws(), 6);
}

TEST_F(Sprites, WindowsAreBorderlessUnmanagedNeverFocusedAtTheirDesignSize)
{
    struct Case {
        const char* name;
        std::shared_ptr<rt::Form> form;
        float width, height;
        QSize pixels;
    };
    const Case cases[] = {
        { "penguin", rt::New<FImage>(), 1830, 1545, { 122, 103 } },
        { "loukoum", rt::New<FImage2>(), 1470, 1545, { 98, 103 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.form->Show();
        QWidget* window = widget(*c.form);
        ASSERT_NE(window, nullptr);
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_EQ(window->windowType(), Qt::Window);
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint)); // no task-bar entry
        EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_EQ(float(c.form->Width), c.width);
        EXPECT_EQ(float(c.form->Height), c.height);
        EXPECT_EQ(window->size(), c.pixels);
    }
}

TEST_F(Sprites, ShowTheirPictureFromTheTopLeftCorner)
{
    struct Case {
        const char* resource;
        std::shared_ptr<rt::Form> form;
    };
    const Case cases[] = { { ":/sprites/FImage.gif", rt::New<FImage>() }, { ":/sprites/FImage2.gif", rt::New<FImage2>() } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        // The pictures are built into the program only once both asset files exist.
        if (!QFile::exists(QString::fromUtf8(c.resource)))
            GTEST_SKIP() << c.resource << " is not built in yet";
        const QImage picture(QString::fromUtf8(c.resource));
        ASSERT_FALSE(picture.isNull());
        c.form->Show();
        const QImage shown = widget(*c.form)->grab().toImage();
        ASSERT_EQ(shown.size(), widget(*c.form)->size());
        QSet<QRgb> colours;
        int mismatched = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                colours.insert(shown.pixel(x, y));
                mismatched += shown.pixel(x, y) != picture.pixel(x, y);
            }
        EXPECT_EQ(mismatched, 0);
        EXPECT_GT(colours.size(), 16); // a picture, not a flat background
    }
}

TEST_F(Sprites, EveryLoukoumPlacementDrawsThreeNumbersInOrderAndATickNone)
{
    struct Case {
        float r1, r2, r3;
    };
    const Case cases[] = { { 0.7f, 0.25f, 0.5f }, { 0.0f, 0.0f, 0.0f }, { 0.25f, 0.7f, 0.99999994f } };
    std::vector<float> script;
    for (const Case& c : cases)
        script.insert(script.end(), { c.r1, c.r2, c.r3 });
    session.scriptRandom(script);
    auto loukoum = rt::New<FImage2>();
    auto expectPlaced = [&](const Case& c) {
        EXPECT_EQ(float(loukoum->Left), scaled(c.r1, Screen.Width, loukoum->Width));
        EXPECT_EQ(float(loukoum->Top), scaled(c.r2, Screen.Height, loukoum->Height));
        EXPECT_EQ(loukoum->Direction, 2 * double(c.r3) * 3.14159);
    };

    loukoum->Timer.Interval = 50; // loading places it
    EXPECT_EQ(session.draws(), 3);
    expectPlaced(cases[0]);
    EXPECT_EQ(loukoum->Direction, 3.14159); // the constant as written, not pi
    session.advance(50 * 3);
    EXPECT_EQ(session.draws(), 3);
    ASSERT_TRUE(loukoum->Visible);

    for (size_t i = 1; i < std::size(cases); ++i) {
        sendMove(*loukoum, QPoint(5, 5));
        EXPECT_EQ(session.draws(), int(3 * (i + 1)));
        expectPlaced(cases[i]);
        EXPECT_TRUE(loukoum->Visible);
    }
    // A draw just under 1 stays short of a full turn.
    EXPECT_LT(loukoum->Direction, 6.28318);
    EXPECT_GT(loukoum->Direction, 6.28317);
}

TEST_F(Sprites, LoukoumStepsTenPixelsAlongItsHeadingAndWrapsOnlyWhollyBeyondAnEdge)
{
    constexpr double right = 0, down = std::numbers::pi / 2, left = std::numbers::pi, up = 3 * std::numbers::pi / 2;
    // Along one axis the other's trigonometric value is ~1e-16: too small to move a
    // coordinate of a few thousand twips, so each expectation below is exact.
    struct Case {
        const char* name;
        double heading;
        float left, top;
        float wantLeft, wantTop;
    };
    const Case cases[] = {
        { "heading 0", right, 1000.5f, 777.25f, 1150.5f, 777.25f },
        { "a quarter turn", down, 5000, 777.25f, 5000, 927.25f },
        { "left edge on the right border", right, 19050, 5000, 19200, 5000 },
        // Wrapped to -Width, which the left test of the same tick leaves alone.
        { "one ulp beyond the right border", right, 19050.001953125f, 5000, -1470, 5000 },
        { "far beyond the right border", right, 25000, 5000, -1470, 5000 },
        { "right edge on the left border", left, -1320, 5000, -1470, 5000 },
        { "one ulp beyond the left border", left, -1320.0001220703125f, 5000, 19200, 5000 },
        { "far beyond the left border", left, -9000, 5000, 19200, 5000 },
        { "top edge on the bottom border", down, 5000, 15210, 5000, 15360 },
        { "one ulp below the bottom border", down, 5000, 15210.0009765625f, 5000, -1545 },
        { "bottom edge on the top border", up, 5000, -1395, 5000, -1545 },
        { "one ulp above the top border", up, 5000, -1395.0001220703125f, 5000, 15360 },
        { "far above the top border", up, 5000, -9000, 5000, 15360 },
    };
    auto loukoum = rt::New<FImage2>();
    loukoum->Timer.Interval = 10;
    ASSERT_EQ(float(loukoum->Width), 1470.0f);
    ASSERT_EQ(float(loukoum->Height), 1545.0f);
    const int drawn = session.draws();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loukoum->Left = c.left;
        loukoum->Top = c.top;
        loukoum->Direction = c.heading;
        session.advance(10);
        EXPECT_EQ(float(loukoum->Left), c.wantLeft);
        EXPECT_EQ(float(loukoum->Top), c.wantTop);
        EXPECT_EQ(loukoum->Direction, c.heading); // a wrap keeps the heading
        EXPECT_EQ(widget(*loukoum)->pos(), nearestPixel(*loukoum));
    }
    EXPECT_EQ(session.draws(), drawn);
}

TEST_F(Sprites, LoukoumIsHiddenUntilItsFirstTickThenShownOneStepFromItsLoadPlace)
{
    session.scriptRandom({ 0.4f, 0.6f, 0.125f });
    auto loukoum = rt::New<FImage2>();
    loukoum->Timer.Interval = 40;
    const float loadLeft = loukoum->Left;
    const float loadTop = loukoum->Top;
    const double heading = loukoum->Direction;

    session.advance(39);
    EXPECT_FALSE(loukoum->Visible);
    EXPECT_FALSE(widget(*loukoum)->isVisible());
    EXPECT_EQ(float(loukoum->Left), loadLeft);

    session.advance(1);
    EXPECT_TRUE(loukoum->Visible);
    EXPECT_TRUE(widget(*loukoum)->isVisible());
    EXPECT_EQ(float(loukoum->Left), drifted(loadLeft, Screen.TwipsPerPixelX, std::cos(heading)));
    EXPECT_EQ(float(loukoum->Top), drifted(loadTop, Screen.TwipsPerPixelY, std::sin(heading)));
    EXPECT_EQ(widget(*loukoum)->pos(), nearestPixel(*loukoum));
    EXPECT_EQ(session.draws(), 3);
}

TEST_F(Sprites, LoukoumSubPixelDriftAddsUp)
{
    auto loukoum = rt::New<FImage2>();
    loukoum->Timer.Interval = 20;
    loukoum->Left = 1000.0f;
    loukoum->Top = 1000.0f;
    loukoum->Direction = 1.0; // 81.04... twips across and 126.2... down a tick
    float left = 1000.0f, top = 1000.0f;
    for (int tick = 1; tick <= 25; ++tick) {
        SCOPED_TRACE(tick);
        session.advance(20);
        left = drifted(left, 15, std::cos(1.0));
        top = drifted(top, 15, std::sin(1.0));
        ASSERT_EQ(float(loukoum->Left), left);
        ASSERT_EQ(float(loukoum->Top), top);
        ASSERT_EQ(widget(*loukoum)->pos(), nearestPixel(*loukoum));
    }
}

// KNOWN LAYER BUG, left failing on purpose: when the pointer moves onto a window, the
// layer raises Form_MouseMove from both the enter event and the motion event of that one
// move (runtime/widgets.cpp, FormWindow::enterEvent and mouseMoveEvent), so one touch
// jumps twice and draws four numbers instead of two.
TEST_F(Sprites, OnePointerMotionOntoAWindowIsOneMouseMove)
{
    auto penguin = rt::New<FImage>();
    penguin->Timer.Interval = 100;
    session.advance(100);
    ASSERT_TRUE(penguin->Visible);
    // A real pointer: the platform sends the enter and the motion, as a desktop does.
    for (QPoint at : { QPoint(10, 10), QPoint(20, 10), QPoint(20, 30), QPoint(25, 30) }) {
        const int before = session.draws();
        QTest::mouseMove(widget(*penguin), at);
        EXPECT_EQ(session.draws() - before, 2) << "pointer to " << at.x() << "," << at.y();
    }
    QCursor::setPos(-10000, -10000); // off every window, for the tests after this one
}
