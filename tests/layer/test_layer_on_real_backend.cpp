/*
 * Drives forms, timers, boxes, errors and the pointer through a Session and checks what a program
 * would see. A test makes its Session first, then Probe windows, whose handlers write "name event"
 * lines into a log the test holds; time passes through session.advance and code runs as a handler
 * through session.dispatch. Touching a probe's control loads the form and logs "load", which is
 * why many tests clear the log once their setup is done.
 */
#include "runtime/forms.h"
#include "runtime/testing/testing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using rt::String;
using rt::testing::Session;

namespace {

// A window that records its events into a shared log.
class Probe final : public rt::Form {
public:
    // The client size is in twips: 1830 by 1545 at 15 twips a pixel is 122 by 103 pixels, which
    // the geometry test relies on. The timer is designed enabled at 1000 ms, so a loaded probe
    // ticks even if its test sets nothing.
    explicit Probe(std::vector<std::string>* log, std::string name = "probe")
        : rt::Form({ .Caption = u"Probe",
            .BorderStyle = 0,
            .ShowInTaskbar = false,
            .ClientWidth = 1830,
            .ClientHeight = 1545 })
        , Timer(*this, { .Interval = 1000, .Enabled = true })
        , Box(*this, { .Width = 1000, .Height = 300 })
        , Caption1(*this, { .Width = 1000, .Height = 300 })
        , m_log(log)
        , m_name(std::move(name))
    {
        Timer.on_timer = [this] {
            // Noted before the hook runs, because a hook that calls End or fails does not come
            // back here.
            note("tick");
            if (onTick)
                onTick();
        };
        Box.on_change = [this] { note("change"); };
    }
    // Lets a probe be made without arguments; with a null log its events are simply not recorded.
    Probe()
        : Probe(nullptr)
    {
    }

    rt::Timer Timer;
    rt::TextBox Box;
    rt::Label Caption1;
    std::function<void()> onTick;
    std::function<void()> onActivate;

    void note(const std::string& what)
    {
        if (m_log)
            m_log->push_back(m_name + " " + what);
    }

private:
    void Form_Load() override { note("load"); }
    void Form_Activate() override
    {
        note("activate");
        if (onActivate)
            onActivate();
    }
    void Form_MouseMove(int, int, float X, float Y) override
    {
        // The casts drop any fraction of a twip, so entries compare as whole numbers.
        note("move " + std::to_string(int(X)) + "," + std::to_string(int(Y)));
    }

    std::vector<std::string>* m_log;
    std::string m_name;
};

}

// Up to 59, b is due at 20 and 40, a and c at 30. At 60 all three fall due together and go in the
// order they were made, although b has the shorter interval.
TEST(ManualClock, FiresDueTicksInTimeOrderTiesInCreationOrder)
{
    Session session;
    std::vector<std::string> log;
    auto a = std::make_shared<Probe>(&log, "a");
    auto b = std::make_shared<Probe>(&log, "b");
    auto c = std::make_shared<Probe>(&log, "c");
    a->Timer.Interval = 30;
    b->Timer.Interval = 20;
    c->Timer.Interval = 30;
    // Setting the intervals loaded the three forms; their "load" entries go before the ticks are
    // compared.
    log.clear();
    session.advance(59);
    EXPECT_EQ(log, (std::vector<std::string> { "b tick", "a tick", "c tick", "b tick" }));
    log.clear();
    session.advance(1);
    EXPECT_EQ(log, (std::vector<std::string> { "a tick", "b tick", "c tick" }));
    EXPECT_EQ(session.now(), 60);
}

// Assigning the interval restarts the wait even when the value is the same: set at 0 and again at
// 70, the tick moves from 100 to 170.
TEST(ManualClock, NextTickComesOneIntervalAfterItWasSet)
{
    Session session;
    std::vector<std::string> log;
    auto probe = rt::New<Probe>();
    probe->Timer.Interval = 100; // loads it; the designed 1000 ms is replaced
    session.advance(70);
    probe->Timer.Interval = 100;
    session.advance(99);
    EXPECT_EQ(session.draws(), 0);
    int ticks = 0;
    // The hook goes in at 169, so the count still tells the two cases apart: had the tick come at
    // 100, the next would be at 200 and the count would stay 0.
    probe->onTick = [&] { ++ticks; };
    session.advance(1);
    EXPECT_EQ(ticks, 1); // at 170, not at 100
    probe->Timer.Enabled = false;
    session.advance(1000);
    EXPECT_EQ(ticks, 1);
    // Enabling again waits a whole interval, from 1170 to 1270; nothing is made up for the time it
    // was off.
    probe->Timer.Enabled = true;
    session.advance(100);
    EXPECT_EQ(ticks, 2);
    // An interval of 0 silences the timer although Enabled is still true.
    probe->Timer.Interval = 0;
    session.advance(1000);
    EXPECT_EQ(ticks, 2);
}

TEST(LoadedForms, ReachingAControlLoadsHiddenAndTheRunTimeKeepsTheWindow)
{
    Session session;
    std::vector<std::string> log;
    std::weak_ptr<Probe> weak;
    {
        // The only strong pointer the test holds ends with this block, so a weak pointer that
        // still locks afterwards shows that the run time holds the loaded form.
        auto probe = std::make_shared<Probe>(&log, "p");
        weak = probe;
        // Asking isLoaded does not load the form; setting the interval on the next line does.
        EXPECT_FALSE(session.isLoaded(*probe));
        probe->Timer.Interval = 50;
        EXPECT_TRUE(session.isLoaded(*probe));
        EXPECT_FALSE(probe->Visible);
        EXPECT_FALSE(session.onScreen(*probe));
        EXPECT_TRUE(session.hasWindow(*probe));
    }
    ASSERT_FALSE(weak.expired());
    session.advance(100);
    EXPECT_EQ(log, (std::vector<std::string> { "p load", "p tick", "p tick" })); // ticks while hidden
}

// An unloaded window's timer stops, and its controls go back to their design.
TEST(LoadedForms, UnloadingAWindowStopsItsTimer)
{
    Session session;
    std::vector<std::string> log;
    // Stays loaded throughout, so that closing the second window does not end the program.
    auto first = session.start<Probe>();
    auto second = std::make_shared<Probe>(&log, "second");
    second->Timer.Interval = 10;
    second->Show();
    session.advance(10);
    session.close(*second);
    log.clear();
    session.advance(1000);
    EXPECT_TRUE(log.empty());
    // Has to come before the next check, since reading a control's property loads the form again.
    EXPECT_FALSE(session.isLoaded(*second));
    EXPECT_EQ(int32_t(second->Timer.Interval), 1000); // reloaded by the read, as designed
}

TEST(LoadedForms, ClosingTheLastLoadedWindowEndsTheProgram)
{
    Session session;
    auto first = session.start<Probe>();
    auto second = rt::New<Probe>();
    second->Show();
    session.close(*second);
    EXPECT_FALSE(session.isLoaded(*second));
    EXPECT_FALSE(session.ended());
    session.close(*first);
    EXPECT_TRUE(session.ended());
    // Status 0 marks an ordinary end, as with End; a run-time error gives 1.
    EXPECT_EQ(session.exitStatus(), 0);
}

// Both timers are due at 10 and a was made first, so its End must also hold back b's tick of that
// same instant. b was loaded but never shown, and its window must go as well.
TEST(End, StopsEverythingAndNoHandlerRunsAfterwards)
{
    Session session;
    std::vector<std::string> log;
    auto a = std::make_shared<Probe>(&log, "a");
    auto b = std::make_shared<Probe>(&log, "b");
    a->Timer.Interval = 10;
    b->Timer.Interval = 10; // due in the same instant as a's tick
    a->Show();
    a->onTick = [&] {
        rt::End();
        log.push_back("after End"); // never reached
    };
    log.clear();
    session.advance(100);
    session.dispatch([&] { log.push_back("an event after the end"); });
    EXPECT_EQ(log, (std::vector<std::string> { "a tick" }));
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_FALSE(session.hasWindow(*a));
    EXPECT_FALSE(session.hasWindow(*b));
}

// A tick while a box is up runs End: the handler that opened the box goes no further.
TEST(End, InsideABoxUnwindsTheHandlerThatOpenedIt)
{
    Session session;
    std::vector<std::string> log;
    auto a = std::make_shared<Probe>(&log, "a");
    a->Show();
    a->Timer.Interval = 10;
    a->onTick = [] { rt::End(); };
    log.clear();
    // Registered before the box opens; the action runs while MsgBox is waiting, so the tick at 10
    // comes inside the handler dispatched below.
    session.whileNextBoxIsUp([&] { session.advance(10); });
    session.dispatch([&] {
        rt::MsgBox(u"x", rt::vbExclamation, u"Information");
        log.push_back("after MsgBox");
    });
    EXPECT_EQ(log, (std::vector<std::string> { "a tick" }));
    // Just the box the handler opened: End adds no message of its own.
    EXPECT_EQ(session.messages().size(), 1u);
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_FALSE(session.hasWindow(*a));
}

TEST(Errors, ReportedOnceInABoxTitledMorvalineAndTheProgramEndsWithFailure)
{
    Session session;
    std::vector<std::string> log;
    auto a = std::make_shared<Probe>(&log, "a");
    auto b = std::make_shared<Probe>(&log, "b");
    a->Timer.Interval = 10;
    b->Timer.Interval = 10;
    // CInt yields a 16-bit integer, -32768 to 32767, so 1e9 overflows and raises error 6.
    a->onTick = [] { rt::CInt(1e9); };
    log.clear();
    ::testing::internal::CaptureStderr();
    session.advance(100);
    // The program's lines alone: a Qt platform plugin may warn there too.
    std::string said;
    std::istringstream captured(::testing::internal::GetCapturedStderr());
    // rfind from position 0 is a test for the prefix: only lines that begin with the program's
    // name are kept.
    for (std::string line; std::getline(captured, line);)
        if (line.rfind("Morvaline", 0) == 0)
            said += line + "\n";
    // b was due at the same instant, but the error in a's tick ends the program before b's turn.
    EXPECT_EQ(log, (std::vector<std::string> { "a tick" }));
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(session.exitStatus(), 1);
    ASSERT_EQ(session.messages().size(), 1u);
    const rt::testing::MessageRecord& box = session.messages()[0];
    EXPECT_EQ(box.title, u"Morvaline");
    EXPECT_EQ(box.text, u"Erreur d'exécution '6' :\r\n\r\nDépassement de capacité");
    EXPECT_EQ(box.style, 16); // the critical icon
    // A program started from a terminal or a launcher's log tells it there too, on one line.
    EXPECT_EQ(said, "Morvaline: Erreur d'exécution '6' : Dépassement de capacité\n");
}

TEST(Errors, SubscriptAndInvalidCallAreRunTimeErrors)
{
    {
        // The inner block closes this session, which its error has ended, before a fresh one is
        // made for the second error.
        Session session;
        session.dispatch([] {
            // Both bounds belong to the array, so 50 is its last valid subscript and 51 the first
            // to raise error 9.
            rt::Array<int, 0, 50> cells;
            cells(50) = 1;
            cells(51) = 1;
        });
        EXPECT_EQ(session.exitStatus(), 1);
        ASSERT_EQ(session.messages().size(), 1u);
        EXPECT_EQ(
            session.messages()[0].text, u"Erreur d'exécution '9' :\r\n\r\nL'indice n'appartient pas à la sélection");
    }
    Session session;
    auto hidden = rt::New<Probe>();
    session.dispatch([&] { // a hidden window's control cannot take the focus
        hidden->Box.SetFocus();
    });
    EXPECT_EQ(session.exitStatus(), 1);
    ASSERT_EQ(session.messages().size(), 1u);
    EXPECT_EQ(session.messages()[0].text, u"Erreur d'exécution '5' :\r\n\r\nAppel de procédure ou argument incorrect");
}

TEST(Activation, OnlyAChangeBetweenTheProgramsOwnWindowsCounts)
{
    Session session;
    std::vector<std::string> log;
    auto main = std::make_shared<Probe>(&log, "main");
    session.startForm(main);
    EXPECT_EQ(log, (std::vector<std::string> { "main load", "main activate" }));
    auto activations = [&] {
        std::vector<std::string> seen;
        // Moves are left out, so the comparison does not depend on where the pointer happens to
        // lie.
        for (const std::string& entry : log)
            if (entry.find(" move ") == std::string::npos)
                seen.push_back(entry);
        return seen;
    };

    // The message box closing, or coming back from another program, is no change.
    main->onActivate = nullptr;
    session.dispatch([] { rt::MsgBox(u"x", rt::vbExclamation, u"Information"); });
    session.activate(*main);
    // Still the load and the first activation: main was already the last active of the program's
    // windows, so neither the box closing nor the call adds one.
    EXPECT_EQ(activations().size(), 2u);

    auto other = std::make_shared<Probe>(&log, "other");
    other->Show();
    // Show and this call together must give the other window one activation, not two.
    session.activate(*other);
    session.activate(*main);
    EXPECT_EQ(activations(),
        (std::vector<std::string> { "main load", "main activate", "other load", "other activate", "main activate" }));
}

TEST(MessageBox, ShowsPlainTextWithTheWarningIconAndWaits)
{
    Session session;
    int answer = 0;
    session.dispatch([&] { answer = rt::MsgBox(u"<b>Desole</b>", rt::vbExclamation, u"Information"); });
    // answer started at 0, so the 1 of the OK button shows that the call returned with a result.
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(session.messages().size(), 1u);
    EXPECT_EQ(session.messages()[0].title, u"Information");
    EXPECT_EQ(session.messages()[0].text, u"<b>Desole</b>");
    EXPECT_EQ(session.messages()[0].style, 48); // the warning icon
    EXPECT_FALSE(session.ended());
}

TEST(Screen, MetricsInTwips)
{
    Session session;
    EXPECT_EQ(float(rt::Screen.TwipsPerPixelX), 15.0f);
    EXPECT_EQ(float(rt::Screen.TwipsPerPixelY), 15.0f);
    // The session's screen is 1280 by 1024 pixels, that is 19200 by 15360 twips.
    EXPECT_EQ(float(rt::Screen.Width), 1280.0f * 15);
    EXPECT_EQ(float(rt::Screen.Height), 1024.0f * 15);
}

TEST(Geometry, KeepsTwipsAsAssignedAndPlacesTheNearestPixel)
{
    Session session;
    auto probe = rt::New<Probe>();
    probe->Show();
    EXPECT_EQ(session.client(*probe).width, 122);
    EXPECT_EQ(session.client(*probe).height, 103);
    struct Case {
        float left, top;
        struct {
            int x, y;
        } pixel;
    };
    // Divided by 15: 7.4 is 0.49 and goes to pixel 0, 7.6 is 0.51 and goes to 1, and 22.5 is
    // exactly 1.5 and goes to 2. Negative places and places off the screen are kept, not clamped:
    // -1830 gives -122, and 15360 gives 1024, just below the last row.
    const Case cases[] = { { 0.25f, 7.4f, { 0, 0 } }, { 7.6f, 22.5f, { 1, 2 } }, { -1830.0f, 15360.0f, { -122, 1024 } },
        { 19200.5f, -9000.0f, { 1280, -600 } } };
    for (const Case& c : cases) {
        probe->Left = c.left;
        probe->Top = c.top;
        // Read back exactly as assigned: the rounding touches the window on the screen, never the
        // property.
        EXPECT_EQ(float(probe->Left), c.left);
        EXPECT_EQ(float(probe->Top), c.top);
        EXPECT_EQ(session.frame(*probe).x, c.pixel.x);
        EXPECT_EQ(session.frame(*probe).y, c.pixel.y);
    }
}

TEST(Controls, ChangeIsRaisedAtOnceOnlyWhenTheTextDiffers)
{
    Session session;
    std::vector<std::string> log;
    auto probe = std::make_shared<Probe>(&log, "p");
    probe->Box.Text = u"abc";
    probe->Box.Text = u"abc";
    // The first assignment loads the form and then changes the text; the second, with an equal
    // text, raises nothing.
    EXPECT_EQ(log, (std::vector<std::string> { "p load", "p change" }));
    // Typing raises it too, through the dispatch.
    probe->Show();
    session.type(probe->Box, u"d");
    EXPECT_EQ(probe->Box.Text.get(), u"abcd");
    EXPECT_EQ(log.back(), "p change");
    // Set by the program on the screen: once, not again for the control's own change.
    log.clear();
    probe->Box.Text = u"xyz";
    // Lets pending events arrive first, otherwise a late second change would go unnoticed.
    session.processEvents();
    EXPECT_EQ(log, (std::vector<std::string> { "p change" }));
    EXPECT_EQ(session.shown(probe->Box), u"xyz");
}

TEST(Controls, TextsArePlainAndTheInputHasNoLengthLimit)
{
    Session session;
    auto probe = rt::New<Probe>();
    probe->Caption1.Caption = u"<b>x</b> & y";
    EXPECT_EQ(session.shown(probe->Caption1), u"<b>x</b> & y"); // drawn as plain text: test_qt_windows

    const rt::String longText(100000, u'x');
    probe->Box.Text = longText;
    // The property and the control on the screen are checked apart, so a text cut short in either
    // one would show.
    EXPECT_EQ(probe->Box.Text.get(), longText);
    EXPECT_EQ(session.shown(probe->Box), longText);
}

TEST(Pointer, MovingOverAWindowRaisesMouseMoveInTwips)
{
    Session session;
    std::vector<std::string> log;
    auto probe = std::make_shared<Probe>(&log, "p");
    probe->Show();
    log.clear();
    session.pointTo(*probe, 10, 20);
    ASSERT_FALSE(log.empty());
    // Pixel 10,20 times 15 twips. Only the last entry is compared, as the pointer may raise more
    // than one move.
    EXPECT_EQ(log.back(), "p move 150,300");
}

TEST(Rnd, OneUnseededSequenceOfSinglesInZeroToOne)
{
    std::vector<float> first;
    {
        // The first session ends with this block, so the second one starts its sequence anew and
        // must repeat the same 10000 values exactly.
        Session session;
        for (int i = 0; i < 10000; ++i)
            first.push_back(rt::Rnd());
    }
    Session again;
    for (int i = 0; i < 10000; ++i) {
        float value = rt::Rnd();
        ASSERT_EQ(value, first[size_t(i)]);
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
    EXPECT_NE(first[0], first[1]);
    // Spread over the whole interval: a tenth of the draws in each tenth of it.
    int tenths[10] = {};
    // Each value was compared with a draw checked to lie in 0 to below 1, so the index stays
    // within 0 to 9: 0.37 counts in tenth 3.
    for (float value : first)
        ++tenths[int(value * 10)];
    // An even spread puts 1000 of the 10000 draws in each tenth. Chance alone strays by about 30,
    // so 150 leaves ample room and still catches a lopsided sequence.
    for (int count : tenths)
        EXPECT_NEAR(count, 1000, 150);
}
