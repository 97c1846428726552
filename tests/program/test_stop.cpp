/*
 * Checks the stop window, a small shared form pinned to the top left corner of the screen, whose
 * double-click ends the whole program. The tests act through a Session, then compare what the form
 * reports with what the session sees of its real window. Tests that survive their input take the
 * session from the fixture, while those that end the program build their own, one for each case.
 */
#include "runtime/testing/testing.h"
#include "sprites/fimage.h"
#include "sprites/fimage2.h"
#include "stop/fin.h"
#include "tests/support/support.h"
#include "wizard/fmorvaline.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using rt::testing::Button;
using rt::testing::Key;
using rt::testing::Rect;
using rt::testing::Session;

namespace {

// The session is a fixture member, so it is built before a test's body and destroyed after the
// body's local form pointers.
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
    EXPECT_EQ(session.title(*fin), u"Stop !");
    EXPECT_EQ(rt::Shared<Fin>(), fin);
}

TEST_F(StopWindow, FirstAppearsAtTheTopLeftCorner)
{
    // Must exist before Show to catch the first appearance. A window shown elsewhere and then
    // moved to the corner would still pass the position checks at the end, but not those on the
    // recorded place.
    test::ShowRecorder recorder(session);
    auto fin = rt::Shared<Fin>();
    fin->Show();
    const auto shows = recorder.shows();
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].form, fin.get());
    EXPECT_EQ(shows[0].x, 0); // never seen anywhere else
    EXPECT_EQ(shows[0].y, 0);
    EXPECT_TRUE(fin->Visible);
    EXPECT_TRUE(session.onScreen(*fin));
    EXPECT_EQ(float(fin->Left), 0.0f);
    EXPECT_EQ(float(fin->Top), 0.0f);
    EXPECT_EQ(session.frame(*fin).x, 0);
    EXPECT_EQ(session.frame(*fin).y, 0);
}

// Its frame (none), task-bar entry and stacking: test_qt_windows.
TEST_F(StopWindow, IsATinyWindowWithAClippedLabel)
{
    auto fin = rt::Shared<Fin>();
    fin->Show();
    // Sizes are in twips, 15 to a pixel: 825 / 15 = 55 across and 255 / 15 = 17 down, the pixel
    // sizes expected below.
    EXPECT_EQ(float(fin->Width), 825.0f);
    EXPECT_EQ(float(fin->Height), 255.0f);
    EXPECT_EQ(session.client(*fin), (Rect { 0, 0, 55, 17 }));
    EXPECT_EQ(session.frame(*fin), (Rect { 0, 0, 55, 17 })); // borderless

    EXPECT_EQ(fin->Label1.Caption.get(), u"Arrêter ça !");
    EXPECT_EQ(session.shown(fin->Label1), u"Arrêter ça !");
    EXPECT_TRUE(session.onScreen(fin->Label1));
    EXPECT_EQ(session.geometry(fin->Label1), (Rect { 0, 0, 73, 25 })); // larger than the window, clipped by it
}

TEST(StopWindowEnd, ADoubleClickAnywhereInTheWindowEndsTheProgram)
{
    // The middle and the four corners of the 55 by 17 pixel window, so 54 and 16 are its last
    // column and row. All five also fall within the label, which is larger than the window.
    const struct {
        int x, y;
    } points[] = { { 0, 0 }, { 27, 8 }, { 54, 0 }, { 0, 16 }, { 54, 16 } };
    for (auto at : points) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        // A double-click ends the program, so each point needs a new session.
        Session session;
        auto fin = rt::Shared<Fin>();
        fin->Show();
        session.doubleClick(*fin, at.x, at.y);
        EXPECT_TRUE(session.ended());
        EXPECT_EQ(session.exitStatus(), 0);
        EXPECT_FALSE(session.hasWindow(*fin)); // its window is closed
        EXPECT_TRUE(session.messages().empty());
    }
}

TEST_F(StopWindow, ClicksMovesAndKeysChangeNothing)
{
    auto fin = rt::Shared<Fin>();
    fin->Show();
    // The actions run in turn on one window, so each starts from the state the last one left.
    // There is just one left click among them, so no two can pair up as a double-click.
    const struct {
        const char* name;
        std::function<void()> act;
    } actions[] = {
        { "click", [&] { session.click(*fin, 10, 8); } },
        { "right click", [&] { session.click(*fin, 40, 8, Button::Right); } },
        { "move", [&] { session.pointTo(*fin, 30, 10); } },
        { "Return", [&] { session.press(*fin, Key::Enter); } },
        { "Escape", [&] { session.press(*fin, Key::Escape); } },
        { "Space", [&] { session.press(*fin, Key::Space); } },
        { "letter", [&] { session.press(*fin, Key::A); } },
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        action.act();
        EXPECT_FALSE(session.ended());
        EXPECT_TRUE(session.isLoaded(*fin));
        EXPECT_TRUE(fin->Visible);
        EXPECT_TRUE(session.onScreen(*fin));
        EXPECT_EQ(session.frame(*fin).x, 0);
        EXPECT_EQ(session.frame(*fin).y, 0);
        EXPECT_EQ(fin->Label1.Caption.get(), u"Arrêter ça !");
    }
}

// A double-click on the stop window while sprites run, before any has shown or once all
// are out: the program ends with status 0, every window goes, and no tick or move runs
// afterwards.
TEST(StopWindowEnd, AfterTheDoubleClickNoHandlerRuns)
{
    struct Case {
        const char* name;
        int64_t running; // ms before the double-click
        int x, y; // where
        bool spritesOut; // the penguin (1100 ms) and the loukoum (20 ms) have shown
    };
    // At 19 ms the loukoum is 1 ms short of its first tick. At 1150 ms it has ticked 57 times and
    // the penguin once, at 1100.
    const Case cases[] = {
        { "before any sprite ticked", 19, 54, 16, false },
        { "with both sprites on the move", 1150, 20, 5, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        test::ShowRecorder recorder(session);
        auto penguin = rt::New<FImage>();
        auto loukoum = rt::New<FImage2>();
        // Setting an interval loads the sprite hidden and starts its timer, so both count from
        // here.
        penguin->Timer.Interval = 1100;
        loukoum->Timer.Interval = 20;
        auto fin = rt::Shared<Fin>();
        fin->Show();
        session.advance(c.running);
        ASSERT_EQ(bool(penguin->Visible), c.spritesOut);
        ASSERT_EQ(bool(loukoum->Visible), c.spritesOut);
        // A loukoum's tick draws no number, so the draw count can only betray the penguin. The
        // saved places are what would reveal a loukoum still moving.
        const int drawn = session.draws();
        const float penguinLeft = penguin->Left, penguinTop = penguin->Top;
        const float loukoumLeft = loukoum->Left, loukoumTop = loukoum->Top;

        session.doubleClick(*fin, c.x, c.y);
        ASSERT_TRUE(session.ended());
        EXPECT_EQ(session.exitStatus(), 0);
        EXPECT_FALSE(session.hasWindow(*penguin));
        EXPECT_FALSE(session.hasWindow(*loukoum));
        EXPECT_FALSE(session.hasWindow(*fin));
        // Long enough for 9 penguin ticks and 500 loukoum ticks, had the timers gone on.
        session.advance(10000);
        EXPECT_EQ(session.draws(), drawn); // no tick ran
        EXPECT_EQ(float(penguin->Left), penguinLeft);
        EXPECT_EQ(float(penguin->Top), penguinTop);
        EXPECT_EQ(float(loukoum->Left), loukoumLeft);
        EXPECT_EQ(float(loukoum->Top), loukoumTop);
        std::vector<rt::Form*> shown;
        for (const rt::testing::WindowChange& change : recorder.shows())
            shown.push_back(change.form);
        // In order of first showing: the stop window at once, the loukoum at 20 ms, the penguin at
        // 1100. Later ticks move a visible window and add no entry.
        const std::vector<rt::Form*> expected = c.spritesOut
            ? std::vector<rt::Form*> { fin.get(), loukoum.get(), penguin.get() }
            : std::vector<rt::Form*> { fin.get() };
        EXPECT_EQ(shown, expected); // and none after the double-click
        EXPECT_TRUE(session.messages().empty());
    }
}

TEST_F(StopWindow, ClosedFromOutsideItIsUnloadedAndTheProgramGoesOn)
{
    auto wizard = session.start<FMorvaline>();
    auto penguin = rt::New<FImage>();
    penguin->Timer.Interval = 100;
    auto fin = rt::Shared<Fin>();
    fin->Show();

    session.close(*fin);
    EXPECT_FALSE(session.isLoaded(*fin));
    EXPECT_FALSE(session.ended());
    EXPECT_TRUE(session.isLoaded(*wizard));
    EXPECT_TRUE(session.isLoaded(*penguin));
    // The whole list is compared, in loading order, so the stop window must be gone and nothing
    // else loaded in its place.
    EXPECT_EQ(session.loadedForms(), (std::vector<rt::Form*> { wizard.get(), penguin.get() }));
    // No time has passed since the interval was set, so this is the penguin's first tick, the one
    // that shows it.
    session.advance(100);
    EXPECT_TRUE(penguin->Visible); // its timer still runs
    EXPECT_TRUE(session.onScreen(*penguin));
    EXPECT_FALSE(session.ended());
}
