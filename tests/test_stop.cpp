/*
 * Drives the small stop window, Fin, through simulated program runs and checks how it looks, where
 * it first appears and what ends the program. Each run is a Session, and each test gets the window
 * from rt::Shared and shows it before sending input. Input goes in as Qt mouse and key events, and
 * results are read from the form's own properties as well as from the Qt widget behind it. Tests
 * with sprites move time on with session.advance, in milliseconds. Once the program has ended,
 * widget() gives null for its forms, so a window pointer needed later must be saved beforehand.
 */
#include "runtime/testing.h"
#include "runtime/qt/testing_qt.h"
#include "sprites/fimage.h"
#include "sprites/fimage2.h"
#include "stop/fin.h"
#include "wizard/fmorvaline.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using rt::testing::Session;
using rt::testing::widget;

namespace {

// Every top-level window that the platform shows, with where it is at that moment.
class ShowRecorder final : public QObject {
public:
    // The pointer serves for comparison only: the window may be gone by the time a test asks, so
    // it must not be dereferenced.
    struct Shown {
        QWidget* window;
        QPoint pos;
    };
    std::vector<Shown> shown;

    ShowRecorder() { qApp->installEventFilter(this); }
    ~ShowRecorder() override { qApp->removeEventFilter(this); }

    bool wasShown(QWidget* window) const
    {
        for (const Shown& s : shown)
            if (s.window == window)
                return true;
        return false;
    }

protected:
    // Installed on the application, the filter sees an event before its target does; returning
    // false lets it go on there. The position is taken during the event, since a later read would
    // miss a window that showed elsewhere first and then moved.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast gives null for a QWindow, which gets a Show event of its own, and isWindow()
        // leaves out child widgets such as the label, so a window shown once is recorded once.
        auto* window = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && window && window->isWindow())
            shown.push_back({ window, window->pos() });
        return false;
    }
};

// Double-clicks the stop window at a point of its own, as the platform delivers it.
void doubleClick(Fin& fin, QPoint at)
{
    // Sent to the QWindow, not to a widget, so that Qt itself finds the widget under the point, in
    // window pixels.
    QTest::mouseDClick(widget(fin)->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

class StopWindow : public testing::Test {
protected:
    Session session;
};

}

TEST_F(StopWindow, IsTheOneSharedInstanceCaptionedStop)
{
    auto fin = rt::Shared<Fin>();
    EXPECT_EQ(rt::Shared<Fin>(), fin);
    EXPECT_FALSE(session.isLoaded(*fin)); // created on first use, loaded only when shown
    fin->Show();
    EXPECT_EQ(fin->Caption.get(), u"Stop !");
    EXPECT_EQ(widget(*fin)->windowTitle(), "Stop !");
    EXPECT_EQ(rt::Shared<Fin>(), fin);
}

TEST_F(StopWindow, FirstAppearsAtTheTopLeftCorner)
{
    // Must exist before Show, or the first appearance would go unrecorded.
    ShowRecorder recorder;
    auto fin = rt::Shared<Fin>();
    fin->Show();
    QWidget* window = widget(*fin);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].window, window);
    EXPECT_EQ(recorder.shown[0].pos, QPoint(0, 0)); // never seen anywhere else
    EXPECT_TRUE(fin->Visible);
    EXPECT_EQ(float(fin->Left), 0.0f);
    EXPECT_EQ(float(fin->Top), 0.0f);
    EXPECT_EQ(window->pos(), QPoint(0, 0));
}

TEST_F(StopWindow, IsATinyBorderlessWindowWithATaskBarEntryNotKeptOnTop)
{
    auto fin = rt::Shared<Fin>();
    fin->Show();
    QWidget* window = widget(*fin);
    // Form sizes are in twips, 15 to a pixel: 825 / 15 = 55 and 255 / 15 = 17, the widget's size
    // below.
    EXPECT_EQ(float(fin->Width), 825.0f);
    EXPECT_EQ(float(fin->Height), 255.0f);
    EXPECT_EQ(window->size(), QSize(55, 17));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_EQ(window->windowType(), Qt::Window); // not a tool window: it is listed
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));

    auto* label = qobject_cast<QLabel*>(widget(fin->Label1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(fin->Label1.Caption.get(), u"Arrêter ça !");
    EXPECT_EQ(label->text(), QStringLiteral("Arrêter ça !"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->geometry(), QRect(0, 0, 73, 25)); // larger than the window, clipped by it
    EXPECT_EQ(label->parentWidget(), window);
}

// A plain TEST under another suite name, because googletest does not let TEST and TEST_F share
// one. The first double-click ends the program, so each point needs a new Session.
TEST(StopWindowEnd, ADoubleClickAnywhereInTheWindowEndsTheProgram)
{
    // The centre and the four corners: in a window of 55 x 17 pixels the last column is 54 and the
    // last row 16.
    const QPoint points[] = { { 0, 0 }, { 27, 8 }, { 54, 0 }, { 0, 16 }, { 54, 16 } };
    for (QPoint at : points) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        Session session;
        auto fin = rt::Shared<Fin>();
        fin->Show();
        doubleClick(*fin, at);
        EXPECT_TRUE(session.ended());
        EXPECT_EQ(session.exitStatus(), 0);
        EXPECT_EQ(widget(*fin), nullptr); // its window is closed
        EXPECT_TRUE(session.messages().empty());
    }
}

TEST_F(StopWindow, ClicksMovesAndKeysChangeNothing)
{
    auto fin = rt::Shared<Fin>();
    fin->Show();
    QWindow* window = widget(*fin)->windowHandle();
    const struct {
        const char* name;
        std::function<void()> act;
    } actions[] = {
        { "click", [&] { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8)); } },
        { "right click", [&] { QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, QPoint(40, 8)); } },
        { "move", [&] { QTest::mouseMove(window, QPoint(30, 10)); } },
        { "Return", [&] { QTest::keyClick(window, Qt::Key_Return); } },
        { "Escape", [&] { QTest::keyClick(window, Qt::Key_Escape); } },
        { "Space", [&] { QTest::keyClick(window, Qt::Key_Space); } },
        { "letter", [&] { QTest::keyClick(window, Qt::Key_A); } },
    };
    // The actions follow one another on the same window with no reset, so a change made by one
    // would also fail the checks after the next.
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        action.act();
        EXPECT_FALSE(session.ended());
        EXPECT_TRUE(session.isLoaded(*fin));
        EXPECT_TRUE(fin->Visible);
        EXPECT_EQ(widget(*fin)->pos(), QPoint(0, 0));
        EXPECT_EQ(fin->Label1.Caption.get(), u"Arrêter ça !");
    }
}

TEST_F(StopWindow, DoubleClickBeforeAnySpriteTickedEndsWithNoSpriteEverShown)
{
    ShowRecorder recorder;
    auto penguin = rt::New<FImage>();
    auto loukoum = rt::New<FImage2>();
    penguin->Timer.Interval = 1100;
    loukoum->Timer.Interval = 20;
    const int drawn = session.draws(); // the loukoum's load
    auto fin = rt::Shared<Fin>();
    fin->Show();
    // Saved now because widget(*fin) is null once the program has ended; the recorder still needs
    // the address.
    QWidget* stop = widget(*fin);
    // One millisecond short of the loukoum's first tick at 20 ms, the earlier of the two timers.
    session.advance(19);

    doubleClick(*fin, QPoint(54, 16));
    ASSERT_TRUE(session.ended());
    EXPECT_EQ(session.exitStatus(), 0);
    // Time enough for 9 penguin ticks and 500 loukoum ticks, had the timers gone on.
    session.advance(10000);
    EXPECT_EQ(session.draws(), drawn); // no tick ran
    EXPECT_EQ(recorder.shown.size(), 1u);
    EXPECT_TRUE(recorder.wasShown(stop));
    EXPECT_EQ(widget(*penguin), nullptr);
    EXPECT_EQ(widget(*loukoum), nullptr);
}

TEST_F(StopWindow, AfterTheDoubleClickNoHandlerRuns)
{
    auto penguin = rt::New<FImage>();
    auto loukoum = rt::New<FImage2>();
    penguin->Timer.Interval = 100;
    loukoum->Timer.Interval = 30;
    auto fin = rt::Shared<Fin>();
    fin->Show();
    session.advance(250); // both visible and on the move
    // Without a sprite already moving, the unchanged positions checked below would prove nothing.
    // In 250 ms the penguin is due at 100 and 200, the loukoum 8 times, from 30 to 240.
    ASSERT_TRUE(penguin->Visible);
    ASSERT_TRUE(loukoum->Visible);
    const int drawn = session.draws();
    const float penguinLeft = penguin->Left, penguinTop = penguin->Top;
    const float loukoumLeft = loukoum->Left, loukoumTop = loukoum->Top;

    doubleClick(*fin, QPoint(20, 5));
    ASSERT_TRUE(session.ended());
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_EQ(widget(*penguin), nullptr);
    EXPECT_EQ(widget(*loukoum), nullptr);
    EXPECT_EQ(widget(*fin), nullptr);
    session.advance(10000);
    EXPECT_EQ(session.draws(), drawn);
    EXPECT_EQ(float(penguin->Left), penguinLeft);
    EXPECT_EQ(float(penguin->Top), penguinTop);
    EXPECT_EQ(float(loukoum->Left), loukoumLeft);
    EXPECT_EQ(float(loukoum->Top), loukoumTop);
    EXPECT_TRUE(session.messages().empty());
}

TEST_F(StopWindow, ClosedFromOutsideItIsUnloadedAndTheProgramGoesOn)
{
    auto wizard = session.start<FMorvaline>();
    auto penguin = rt::New<FImage>();
    penguin->Timer.Interval = 100;
    auto fin = rt::Shared<Fin>();
    fin->Show();

    // Closes the window as a window manager would, without the double-click that ends the program.
    widget(*fin)->close();
    EXPECT_FALSE(session.isLoaded(*fin));
    EXPECT_FALSE(session.ended());
    EXPECT_TRUE(session.isLoaded(*wizard));
    EXPECT_TRUE(session.isLoaded(*penguin));
    // The forms still loaded, in the order they were created; the stop window is gone from the
    // list.
    EXPECT_EQ(session.loadedForms(), (std::vector<rt::Form*> { wizard.get(), penguin.get() }));
    session.advance(100);
    EXPECT_TRUE(penguin->Visible); // its timer still runs
    EXPECT_FALSE(session.ended());
}
