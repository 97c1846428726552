// The run time's passes, on the fake back end: a loop that gathers the handlers of a
// wake-up into a pass gets each changed sprite's state once and one flush, at the pass's
// end; outside a pass each handler's state goes when it returns.

#include "runtime/core/runtime.h"
#include "runtime/forms.h"
#include "runtime/testing/fake/program.h"

#include <gtest/gtest.h>

#include <string>

using fake::Platform;
using fake::Program;

namespace {

std::string g_log;

// A sprite that steps right a pixel (15 twips) each tick, and down one when touched.
template <int32_t Interval, char Name>
class Stepper final : public rt::Form {
public:
    Stepper()
        : rt::Form({ .BorderStyle = 0, .ShowInTaskbar = false, .ClientWidth = 1500, .ClientHeight = 1500 })
        , Timer(*this, { .Interval = Interval, .Enabled = true })
    {
        Timer.on_timer = [this] {
            g_log += Name;
            Left = float(Left) + 15;
            Show();
        };
    }
    rt::Timer Timer;

private:
    void Form_MouseMove(int, int, float, float) override { Top = float(Top) + 15; }
};

struct Counts {
    size_t places;
    int flushes;
};

Counts counts(Program& program, rt::Form& form)
{
    return { Platform::windowOf(form)->places.size(), program.platform.flushes };
}

}

TEST(Pass, TheHandlersOfAPassSendEachSpriteItsStateOnceAndFlushOnceAtItsEnd)
{
    Program program;
    g_log.clear();
    auto slow = rt::New<Stepper<20, 's'>>();
    auto fast = rt::New<Stepper<10, 'f'>>();
    slow->Show();
    fast->Show();
    const Counts slowBefore = counts(program, *slow);
    const Counts fastBefore = counts(program, *fast);

    program.runtime().passBegins();
    program.advance(40); // 4 ticks of the fast one, 2 of the slow one
    Platform::windowOf(*slow)->pointTo(1, 1);
    EXPECT_EQ(counts(program, *slow).places, slowBefore.places);
    EXPECT_EQ(counts(program, *fast).places, fastBefore.places);
    EXPECT_EQ(program.platform.flushes, fastBefore.flushes);
    // Each its own handler, in deadline order, ties in creation order (the slow one first).
    EXPECT_EQ(g_log, "fsffsf");

    program.runtime().passEnds();
    EXPECT_EQ(counts(program, *slow).places, slowBefore.places + 1);
    EXPECT_EQ(counts(program, *fast).places, fastBefore.places + 1);
    EXPECT_EQ(program.platform.flushes, fastBefore.flushes + 1);
    EXPECT_EQ(Platform::windowOf(*slow)->client.x, 2);
    EXPECT_EQ(Platform::windowOf(*slow)->client.y, 1);
    EXPECT_EQ(Platform::windowOf(*fast)->client.x, 4);

    // Outside a pass, as before: each handler's state goes when it returns.
    program.advance(20);
    EXPECT_EQ(counts(program, *fast).places, fastBefore.places + 3);
    EXPECT_EQ(program.platform.flushes, fastBefore.flushes + 4);
}

// A pass that ends while a handler runs (the loop of a box it opened) leaves the state
// to that handler's end.
TEST(Pass, APassThatEndsInsideAHandlerSendsWhenTheHandlerReturns)
{
    Program program;
    auto sprite = rt::New<Stepper<1000, 'x'>>();
    sprite->Show();
    const Counts before = counts(program, *sprite);
    program.runtime().passBegins();
    program.runtime().dispatch([&] {
        sprite->Left = 150;
        program.runtime().passEnds();
        program.runtime().passBegins();
        sprite->Left = 300;
        program.runtime().passEnds();
        EXPECT_EQ(counts(program, *sprite).places, before.places);
        EXPECT_EQ(program.platform.flushes, before.flushes);
    });
    EXPECT_EQ(counts(program, *sprite).places, before.places + 1);
    EXPECT_EQ(program.platform.flushes, before.flushes + 1);
    EXPECT_EQ(Platform::windowOf(*sprite)->client.x, 20);
}
