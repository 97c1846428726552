/*
 * Launches the wizard with chosen counts and checks what exists afterwards: which windows are
 * loaded and in which order, their timer intervals, their starting places and the moment each
 * first shows. Program starts a session with its wizard, a test launches from it, and
 * expectLaunched then checks the state that holds whatever the counts. Later checks move the
 * session's clock by hand, so every time is exact and nothing waits. The last two tests end or
 * outlive the stop window to see what goes with it.
 */
#include "runtime/testing/testing.h"
#include "sprites/fimage.h"
#include "sprites/fimage2.h"
#include "stop/fin.h"
#include "tests/support/support.h"
#include "wizard/fmorvaline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rt::String;
using rt::testing::Session;

namespace {

// The program from its start, driven from the keyboard as a user would.
struct Program {
    // Takes a time on the session's clock, not a span: going to 20, 29 and then 30 advances by 20,
    // 9 and 1 ms. Times must therefore be given in rising order.
    void advanceTo(int64_t ms) { session.advance(ms - session.now()); }

    // Must stay the first member: the wizard is built from the session, and w refers into the
    // wizard, so each needs the one before it.
    Session session;
    test::Wizard wizard { session };
    std::shared_ptr<FMorvaline>& w = wizard.w;
};

// What every launch leaves behind, whatever the counts.
void expectLaunched(Program& program)
{
    Session& session = program.session;
    const auto fin = rt::Shared<Fin>();
    EXPECT_EQ(program.w->Etape.integer(), 5);
    EXPECT_TRUE(session.isLoaded(*program.w));
    EXPECT_FALSE(program.w->Visible);
    EXPECT_FALSE(session.onScreen(*program.w));
    EXPECT_TRUE(fin->Visible);
    EXPECT_TRUE(session.onScreen(*fin));
    EXPECT_EQ(session.frame(*fin).x, 0);
    EXPECT_EQ(session.frame(*fin).y, 0);
    // Loaded in this order: the wizard, the stop window, the penguins, the loukoums.
    std::vector<rt::Form*> expected { program.w.get(), fin.get() };
    // The lists are compared as pointers in order, so a missing, extra or reordered window fails.
    for (rt::Form* sprite : program.wizard.sprites())
        expected.push_back(sprite);
    EXPECT_EQ(session.loadedForms(), expected);
    // Loaded but not shown yet, which holds only until the first timer tick; call this before
    // advancing the clock.
    for (rt::Form* sprite : program.wizard.sprites()) {
        EXPECT_FALSE(sprite->Visible);
        EXPECT_FALSE(session.onScreen(*sprite));
    }
    EXPECT_FALSE(session.ended());
    EXPECT_TRUE(session.messages().empty());
}

template <class F>
std::vector<int32_t> intervals(const std::vector<F*>& windows)
{
    std::vector<int32_t> found;
    for (F* window : windows)
        found.push_back(window->Timer.Interval);
    return found;
}

}

TEST(Launch, CreatesTheWholeNumberOfWindowsAskedForWithStaggeredIntervals)
{
    struct Case {
        String penguins, loukoums;
        std::vector<int32_t> penguinIntervals, loukoumIntervals;
    };
    // A fraction adds no window: 0.5 penguins give none and 2.5 give two. Penguin i ticks every
    // 1000 + 100 i ms, loukoum i every 10 + 10 i ms.
    const Case cases[] = {
        { u"0", u"0", {}, {} },
        { u"0.5", u"1", {}, { 20 } },
        { u"1", u"0", { 1100 }, {} },
        { u"2.5", u"3", { 1100, 1200 }, { 20, 30, 40 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::utf8(c.penguins + u" and " + c.loukoums));
        // A fresh program for each case, since the draw count checked below is the session's
        // total.
        Program program;
        program.wizard.launch(c.penguins, c.loukoums);
        expectLaunched(program);
        EXPECT_EQ(intervals(program.wizard.windows<FImage>()), c.penguinIntervals);
        EXPECT_EQ(intervals(program.wizard.windows<FImage2>()), c.loukoumIntervals);
        // Only the loukoums draw when loaded, three numbers each.
        EXPECT_EQ(program.session.draws(), int(3 * c.loukoumIntervals.size()));
    }
}

TEST(Launch, FiftyAndFiftyGiveAHundredWindows)
{
    Program program;
    program.wizard.launch(u"50", u"50");
    expectLaunched(program);
    const auto penguins = program.wizard.windows<FImage>();
    const auto loukoums = program.wizard.windows<FImage2>();
    ASSERT_EQ(penguins.size(), 50u);
    ASSERT_EQ(loukoums.size(), 50u);
    // The hundred sprites, the wizard and the stop window.
    EXPECT_EQ(program.session.loadedForms().size(), 102u);
    for (int i = 1; i <= 50; ++i) {
        EXPECT_EQ(penguins[size_t(i - 1)]->Timer.Interval.get(), 100 * i + 1000);
        EXPECT_EQ(loukoums[size_t(i - 1)]->Timer.Interval.get(), 10 * i + 10);
    }
    EXPECT_EQ(penguins.back()->Timer.Interval.get(), 6000);
    EXPECT_EQ(loukoums.back()->Timer.Interval.get(), 510);
}

TEST(Launch, ShowsTheStopWindowBeforeHidingTheWizardAndShowsNoSprite)
{
    Program program;
    program.wizard.toSummary(u"Ana", u"2", u"2");
    ASSERT_EQ(program.session.shown(program.w->Suiv), u"Oui");
    // Created only once the summary is up, so that it records what the "Oui" causes and not the
    // wizard's own first showing.
    test::ShowRecorder recorder(program.session);
    program.wizard.yes();
    EXPECT_EQ(recorder.seen(), (std::vector<std::string> { "show Stop !", "hide Morvaline" }));
    expectLaunched(program);
}

TEST(Launch, EverySpriteFirstShowsAtItsOwnFirstTick)
{
    Program program;
    program.wizard.launch(u"2", u"2");
    const auto penguins = program.wizard.windows<FImage>();
    const auto loukoums = program.wizard.windows<FImage2>();
    ASSERT_EQ(penguins.size(), 2u);
    ASSERT_EQ(loukoums.size(), 2u);
    // Reads the windows at each call, so one lambda serves every step.
    auto visible = [&] {
        return std::vector<bool> { penguins[0]->Visible, penguins[1]->Visible, loukoums[0]->Visible,
            loukoums[1]->Visible };
    };
    struct Step {
        int64_t at;
        std::vector<bool> visible; // penguin 1, penguin 2, loukoum 1, loukoum 2
    };
    // Each first tick is bracketed by the millisecond before it: loukoum 1, with its interval of
    // 20, is hidden at 19 and out at 20. The later rows also check that a sprite once out stays
    // out.
    const Step steps[] = {
        { 0, { false, false, false, false } }, // as Texte returned
        { 19, { false, false, false, false } },
        { 20, { false, false, true, false } },
        { 29, { false, false, true, false } },
        { 30, { false, false, true, true } },
        { 1099, { false, false, true, true } },
        { 1100, { true, false, true, true } },
        { 1199, { true, false, true, true } },
        { 1200, { true, true, true, true } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        program.advanceTo(step.at);
        EXPECT_EQ(visible(), step.visible);
    }
    EXPECT_FALSE(program.session.ended());
}

TEST(Launch, LoukoumsDrawTheirPlacesAtLoadInCreationOrderAndPenguinsNone)
{
    Program program;
    // Nine numbers for three loukoums. The two penguins load first, so a draw by one of them would
    // shift every place below.
    const std::vector<float> script { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f };
    program.session.scriptRandom(script);
    program.wizard.launch(u"2", u"3");
    EXPECT_EQ(program.session.draws(), 9);
    // Each loukoum's three numbers in turn: its Left, Top and heading. Left is r times
    // (19200 - 1470) twips, Top r times (15360 - 1545), the heading 2 r 3.14159.
    const struct {
        // Worked for the first: 0.1 x 17730 = 1773 and 0.2 x 13815 = 2763. The heading's last
        // digits come from 0.3f widened to double, so they differ from 2 x 0.3 x 3.14159 =
        // 1.884954.
        float left, top;
        double heading;
    } placed[] = {
        { 1773, 2763, 1.8849540749013423 }, // 0.1, 0.2, 0.3
        { 7092, 6907.5f, 3.7699081498026845 }, // 0.4, 0.5, 0.6
        { 12411, 11052, 5.6548618501973147 }, // 0.7, 0.8, 0.9
    };
    const auto loukoums = program.wizard.windows<FImage2>();
    ASSERT_EQ(loukoums.size(), 3u);
    for (size_t i = 0; i < loukoums.size(); ++i) {
        SCOPED_TRACE(i + 1);
        FImage2& loukoum = *loukoums[i];
        EXPECT_EQ(float(loukoum.Left), placed[i].left);
        EXPECT_EQ(float(loukoum.Top), placed[i].top);
        EXPECT_EQ(loukoum.Direction, placed[i].heading);
    }
    EXPECT_FALSE(program.session.ended()); // nothing drew beyond the script
}

TEST(Launch, ClosingTheStopWindowFromOutsideLeavesTheProgramRunning)
{
    Program program;
    program.wizard.launch(u"1", u"1");
    const auto fin = rt::Shared<Fin>();
    program.session.close(*fin);
    EXPECT_FALSE(program.session.isLoaded(*fin));
    EXPECT_FALSE(program.session.ended());
    EXPECT_TRUE(program.session.isLoaded(*program.w));
    EXPECT_EQ(program.wizard.sprites().size(), 2u);
    // The penguin's first tick, long after the loukoum's at 20 ms: both showing proves that the
    // timers outlive the stop window.
    program.advanceTo(1100);
    EXPECT_FALSE(program.session.ended());
    EXPECT_TRUE(program.wizard.windows<FImage>()[0]->Visible);
    EXPECT_TRUE(program.wizard.windows<FImage2>()[0]->Visible);
}

TEST(Launch, ADoubleClickOnTheStopLabelEndsEverything)
{
    Program program;
    program.wizard.launch(u"2", u"2");
    const auto fin = rt::Shared<Fin>();
    const std::vector<rt::Form*> sprites = program.wizard.sprites();
    // At 1100 ms both loukoums and penguin 1 are out, while penguin 2 waits for 1200.
    program.advanceTo(1100); // some sprites out, some not yet
    // The draw count and the places are taken just before the end, as the baseline for the checks
    // after it.
    const int drawn = program.session.draws();
    std::vector<std::pair<float, float>> places;
    for (rt::Form* sprite : sprites)
        places.emplace_back(sprite->Left, sprite->Top);

    program.session.doubleClick(*fin, 10, 5);
    ASSERT_TRUE(program.session.ended());
    EXPECT_EQ(program.session.exitStatus(), 0);
    EXPECT_FALSE(program.session.hasWindow(*program.w));
    EXPECT_FALSE(program.session.hasWindow(*fin));
    for (rt::Form* sprite : sprites)
        EXPECT_FALSE(program.session.hasWindow(*sprite));

    // Far beyond the longest interval, 1200 ms, so a timer still running would have ticked many
    // times by now.
    program.advanceTo(20000);
    EXPECT_EQ(program.session.draws(), drawn);
    for (size_t i = 0; i < sprites.size(); ++i) {
        EXPECT_EQ(float(sprites[i]->Left), places[i].first);
        EXPECT_EQ(float(sprites[i]->Top), places[i].second);
    }
    EXPECT_TRUE(program.session.messages().empty());
}
