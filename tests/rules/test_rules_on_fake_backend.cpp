// The layer's rules on a back end of no platform (runtime/testing/fake/): a screen whose
// horizontal and vertical densities differ, and a frame wider at the top than at the sides,
// so that a rule that takes one axis for the other, or forgets the frame, shows here.

#include "runtime/core/box_bounce.h"
#include "runtime/core/frame_shadow.h"
#include "runtime/forms.h"
#include "runtime/testing/fake/program.h"
#include "sprites/fimage.h"
#include "sprites/fimage2.h"
#include "stop/fin.h"
#include "wizard/fmorvaline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using fake::Desktop;
using fake::Platform;
using fake::Program;
using fake::Window;
using rt::Rect;

namespace {

// 15 twips a pixel across, 12 down.
const Desktop kUneven { .screen = { 1024, 768, 96, 120 }, .frame = { 8, 30 } };
// 10 across, 15 down; a title bar and thin sides.
const Desktop kUnevenOtherWay { .screen = { 1280, 1024, 144, 96 }, .frame = { 2, 25 } };

// The largest single below 1.
const float kAlmostOne = std::nextafter(1.0f, 0.0f);

// Twice the distance from a rectangle's centre to the screen's: 0 or 1 when centred to
// the pixel.
int offCentreX(const Rect& r, const Desktop& desktop)
{
    return std::abs(2 * r.x + r.width - desktop.screen.width);
}
int offCentreY(const Rect& r, const Desktop& desktop)
{
    return std::abs(2 * r.y + r.height - desktop.screen.height);
}

}

TEST(Rules, ScreenMetricsTakeEachAxisItsOwnDensity)
{
    Program program(kUneven);
    EXPECT_EQ(float(rt::Screen.TwipsPerPixelX), 15.0f);
    EXPECT_EQ(float(rt::Screen.TwipsPerPixelY), 12.0f);
    EXPECT_EQ(float(rt::Screen.Width), 1024.0f * 15);
    EXPECT_EQ(float(rt::Screen.Height), 768.0f * 12);
}

// The frame the window manager says it will put is allowed for before the first map:
// the wizard's frame is centred from the moment it appears, never moved afterwards.
TEST(Rules, TheWizardsFrameIsCentredFromItsFirstMap)
{
    for (const Desktop& desktop : { kUneven, kUnevenOtherWay }) {
        SCOPED_TRACE(testing::Message() << desktop.screen.dpiX << " x " << desktop.screen.dpiY << " dpi");
        Program program(desktop);
        auto w = rt::New<FMorvaline>();
        program.start(w);
        Window* window = Platform::windowOf(*w);
        ASSERT_NE(window, nullptr);
        const float twipsX = 1440.0f / float(desktop.screen.dpiX);
        const float twipsY = 1440.0f / float(desktop.screen.dpiY);
        const auto [frameWidth, frameHeight] = desktop.frame;
        EXPECT_EQ(window->client.width, std::lround(4680 / twipsX));
        EXPECT_EQ(window->client.height, std::lround(3195 / twipsY));
        EXPECT_EQ(float(w->Width), 4680 + frameWidth * twipsX);
        EXPECT_EQ(float(w->Height), 3195 + frameHeight * twipsY);
        EXPECT_EQ(float(w->Left), (float(rt::Screen.Width) - float(w->Width)) / 2);
        EXPECT_EQ(float(w->Top), (float(rt::Screen.Height) - float(w->Height)) / 2);

        ASSERT_EQ(window->shows.size(), 1u);
        const Rect first = window->shows[0];
        EXPECT_EQ(first.width, window->client.width + frameWidth);
        EXPECT_EQ(first.height, window->client.height + frameHeight);
        EXPECT_LE(offCentreX(first, desktop), 1) << fake::text(first);
        EXPECT_LE(offCentreY(first, desktop), 1) << fake::text(first);
        EXPECT_EQ(window->outer(), first); // not moved since
    }
}

// A window manager that tells the frame only once the window is mapped: centred as
// frameless at first, then by the frame it has; a frame that stays the same moves
// nothing more.
TEST(Rules, AFrameToldOnlyOnceMappedIsCentredWhenItIsTold)
{
    Desktop desktop = kUneven;
    desktop.frameToldBeforeMap = false;
    Program program(desktop);
    auto w = rt::New<FMorvaline>();
    program.start(w);
    Window* window = Platform::windowOf(*w);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->shows.size(), 1u);
    EXPECT_EQ(window->shows[0], (Rect { 356, 251, 312, 266 }));
    window->settle();
    EXPECT_EQ(window->outer(), (Rect { 352, 236, 320, 296 }));
    EXPECT_EQ(float(w->Height), 3195 + 30 * 12.0f);
    const size_t places = window->places.size();
    window->settle();
    EXPECT_EQ(window->places.size(), places);
}

// A window manager that tells no frame and frames a window in a window of its own with a
// transparent margin round the frame: the frame is the client area's inset less it.
TEST(Rules, AFrameInsideAShadowIsTheInsetLessTheShadow)
{
    struct Case {
        const char* what;
        Rect inParent;
        int parentWidth, parentHeight;
        rt::detail::Margins shadow;
        bool told;
        rt::detail::Margins frame;
    };
    const Case cases[] = {
        { "a shadow of 32 round borders of 6 and a title of 27", { 38, 59, 312, 213 }, 388, 310, { 32, 32, 32, 32 },
            true, { 6, 27, 6, 6 } },
        { "no shadow, sides unlike", { 4, 20, 200, 100 }, 210, 123, { 0, 0, 0, 0 }, true, { 4, 20, 6, 3 } },
        { "a frame of a title bar only", { 5, 25, 200, 100 }, 210, 130, { 5, 5, 5, 5 }, true, { 0, 20, 0, 0 } },
        { "a shadow wider at the bottom", { 38, 59, 312, 213 }, 388, 310, { 32, 32, 32, 33 }, false, {} },
        { "a shadow wider on the left", { 38, 59, 312, 213 }, 388, 310, { 33, 32, 32, 32 }, false, {} },
        { "a shadow wider than the right inset", { 38, 59, 312, 213 }, 370, 310, { 32, 32, 32, 32 }, false, {} },
        { "a shadow wider than the top inset", { 38, 20, 312, 213 }, 388, 271, { 32, 32, 32, 32 }, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::detail::Margins frame { -1, -1, -1, -1 };
        const bool told = rt::detail::frameInsideShadow(c.inParent, c.parentWidth, c.parentHeight, c.shadow, frame);
        EXPECT_EQ(told, c.told);
        if (c.told && told) {
            EXPECT_EQ(frame, c.frame);
        }
    }
}

TEST(Rules, ControlsArePlacedByEachAxisDensity)
{
    Program program(kUneven);
    auto w = rt::New<FMorvaline>();
    program.start(w);
    // Left, top, right and bottom each to its nearest pixel: 1560, 2760, 3015, 3135 twips.
    EXPECT_EQ(Platform::controlOf(w->Suiv)->traits.rect, (Rect { 104, 230, 97, 31 }));
    EXPECT_EQ(Platform::controlOf(w->TextSaisie)->traits.rect, (Rect { 72, 190, 233, 24 }));
}

namespace {

class Pointed final : public rt::Form {
public:
    Pointed()
        : rt::Form({ .BorderStyle = 0, .ShowInTaskbar = false, .ClientWidth = 1500, .ClientHeight = 1200 })
    {
    }
    float x = -1, y = -1;

private:
    void Form_MouseMove(int, int, float X, float Y) override
    {
        x = X;
        y = Y;
    }
};

}

TEST(Rules, ThePointerIsInTwipsOfEachAxis)
{
    Program program(kUneven);
    auto form = rt::New<Pointed>();
    program.start(form);
    Platform::windowOf(*form)->pointTo(10, 20);
    EXPECT_EQ(form->x, 150.0f);
    EXPECT_EQ(form->y, 240.0f);
}

// A penguin's jump takes the screen's height and its own in the vertical density: at the
// largest draw it ends at the bottom-right corner, wholly on the screen.
TEST(Rules, APenguinJumpsWhollyOntoTheScreen)
{
    Program program(kUneven, { 0, 0, kAlmostOne, kAlmostOne });
    auto penguin = rt::New<FImage>();
    penguin->Timer.Interval = 1000;
    program.advance(1000);
    Window* window = Platform::windowOf(*penguin);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->outer(), (Rect { 0, 0, 122, 129 }));
    program.advance(1000);
    const Rect last = window->outer();
    EXPECT_EQ(last.x + last.width, 1024) << fake::text(last);
    EXPECT_EQ(last.y + last.height, 768) << fake::text(last);
    EXPECT_EQ(program.draws, 4);
    EXPECT_FALSE(program.runtime().ended());
}

// A loukoum drifts 10 pixels a tick along its heading on each axis in that axis's
// density: at 45 degrees as many pixels down as across.
TEST(Rules, ALoukoumDriftsTenPixelsATickOnEachAxis)
{
    Program program(kUneven, { 0.5f, 0.5f, 0.125f });
    auto loukoum = rt::New<FImage2>();
    const double left = loukoum->Left; // loads it: placed, its heading drawn
    const double top = loukoum->Top;
    const double heading = loukoum->Direction;
    Window* window = Platform::windowOf(*loukoum);
    ASSERT_NE(window, nullptr);
    const Rect start = window->outer();
    program.advance(5000); // ten ticks
    EXPECT_NEAR((double(loukoum->Left) - left) / 15, 100 * std::cos(heading), 1e-3);
    EXPECT_NEAR((double(loukoum->Top) - top) / 12, 100 * std::sin(heading), 1e-3);
    const Rect end = window->outer();
    EXPECT_NEAR(end.x - start.x, 70.7, 1);
    EXPECT_NEAR(end.y - start.y, 70.7, 1);
    EXPECT_EQ(program.draws, 3);
}

// Heading straight down from the bottom edge, it comes back just above the top once past
// the screen's height in the vertical density.
TEST(Rules, ALoukoumComesBackFromTheTopOnceBelowTheScreen)
{
    Program program(kUneven, { 0.5f, kAlmostOne, 0.25f });
    auto loukoum = rt::New<FImage2>();
    loukoum->Show();
    Window* window = Platform::windowOf(*loukoum);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->outer().y + window->outer().height, 768);
    program.advance(500 * 13); // 7671 twips + 13 x 120 passes 9216
    int lowest = 0;
    for (const Rect& place : window->places)
        lowest = std::max(lowest, place.y);
    // Its top goes down to the bottom edge; the tick that takes it past brings it back
    // within the same handler, so the window system never sees it below.
    EXPECT_GT(lowest, 768 - 10);
    EXPECT_LE(lowest, 768);
    EXPECT_EQ(window->outer().y, -129);
    EXPECT_EQ(float(loukoum->Top), -1545.0f);
}

// A sprite's changes wait until no handler runs: a tick moves Left, then Top, then shows
// it, and the window system gets one place a tick; a change made outside any handler
// goes at once.
TEST(Rules, ASpriteGetsWhatAHandlerDidToItOnceTheHandlerEnds)
{
    Program program(kUneven, { 0.5f, 0.5f, 0.125f });
    auto loukoum = rt::New<FImage2>();
    loukoum->Show();
    Window* window = Platform::windowOf(*loukoum);
    ASSERT_NE(window, nullptr);
    const std::size_t places = window->places.size();
    const int flushes = program.platform.flushes;
    program.advance(5000); // ten ticks
    EXPECT_EQ(window->places.size() - places, 10u);
    EXPECT_EQ(program.platform.flushes - flushes, 10);
    EXPECT_EQ(window->shows.size(), 1u);
    loukoum->Left = 0;
    loukoum->Top = 120;
    EXPECT_EQ(window->client.x, 0);
    EXPECT_EQ(window->client.y, 10);
    loukoum->Hide();
    EXPECT_FALSE(window->shown);
}

// Far places go to the window system within what it takes.
TEST(Rules, PlacesFarOffTheScreenStopAtThirtyThousandPixels)
{
    Program program(kUneven);
    auto form = rt::New<Pointed>();
    form->Left = 60000;
    form->Top = 60000;
    Window* window = Platform::windowOf(*form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->client.x, 4000);
    EXPECT_EQ(window->client.y, 5000);
    form->Left = 1e9f;
    form->Top = -1e9f;
    EXPECT_EQ(window->client.x, 30000);
    EXPECT_EQ(window->client.y, -30000);
    EXPECT_EQ(float(form->Left), 1e9f); // kept as assigned
}

namespace {

// The wizard from its start to the launch, its buttons clicked as a back end reports it.
struct Launched {
    Launched()
    {
        program.start(w);
        Platform::controlOf(w->Suiv)->click();
        Platform::controlOf(w->TextSaisie)->edit(u"Ana");
        for (int step = 1; step <= 4; ++step)
            Platform::controlOf(w->Suiv)->click();
    }
    Program program { kUneven };
    std::shared_ptr<FMorvaline> w = rt::New<FMorvaline>();
};

}

// Input that a back end still delivers to a disabled button, a hidden label or a hidden
// window raises nothing; a hidden text box keeps the program's text.
TEST(Rules, InputReachingADisabledOrHiddenControlRaisesNothing)
{
    {
        Program program(kUneven);
        auto w = rt::New<FMorvaline>();
        program.start(w);
        Platform::controlOf(w->Suiv)->click();
        ASSERT_EQ(w->Etape.integer(), 1);
        ASSERT_FALSE(w->Suiv.Enabled); // no name yet
        Platform::controlOf(w->Suiv)->click();
        EXPECT_EQ(w->Etape.integer(), 1);
    }
    Launched run;
    ASSERT_EQ(run.w->Etape.integer(), 5);
    ASSERT_EQ(run.program.runtime().loadedForms().size(), 17u); // wizard, stop, 10 + 5 sprites
    fake::Control* input = Platform::controlOf(run.w->TextSaisie);
    const rt::String kept = run.w->TextSaisie.Text;
    input->edit(u"typed at the hidden wizard");
    ASSERT_FALSE(run.program.runtime().ended());
    EXPECT_EQ(run.w->TextSaisie.Text.get(), kept);
    EXPECT_EQ(input->text, kept);
    Platform::controlOf(run.w->Suiv)->click(); // "Oui" of the hidden wizard
    ASSERT_EQ(run.w->Etape.integer(), 5);

    auto fin = rt::Shared<Fin>();
    fin->Label1.Visible = false;
    Platform::controlOf(fin->Label1)->doubleClick();
    ASSERT_FALSE(run.program.runtime().ended());
    fin->Label1.Visible = true;
    Platform::controlOf(fin->Label1)->doubleClick();
    EXPECT_TRUE(run.program.runtime().ended());
}

// Another program maps the hidden wizard: it is hidden again at once.
TEST(Rules, AHiddenWindowMappedFromOutsideIsHiddenAgain)
{
    Launched run;
    Window* window = Platform::windowOf(*run.w);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->shown);
    window->mapFromOutside();
    EXPECT_FALSE(window->shown);
    EXPECT_EQ(run.program.platform.log.back(), "hide Morvaline");
    EXPECT_EQ(run.w->Etape.integer(), 5);
}

// Handlers reach the run time through globals: a second one while one lives is refused.
TEST(Rules, OneRunTimeAtATime)
{
    Program program(kUneven);
    try {
        Program second(kUneven);
        ADD_FAILURE() << "a second run time was made";
    } catch (const rt::Error& error) {
        EXPECT_EQ(error.code(), rt::ErrorCode::InvalidCall);
    }
    EXPECT_EQ(float(rt::Screen.TwipsPerPixelY), 12.0f); // the first one still serves
}

namespace {

// A framed window left to the window manager's place, with a timer: it counts its
// activations and ticks, and runs onTick at each tick.
class Counted final : public rt::Form {
public:
    explicit Counted(const char16_t* caption)
        : rt::Form({ .Caption = caption, .BorderStyle = 1, .ClientWidth = 1500, .ClientHeight = 1200 })
        , Timer(*this, { .Interval = 100, .Enabled = true })
    {
        Timer.on_timer = [this] {
            ++ticks;
            if (onTick)
                onTick();
        };
    }
    rt::Timer Timer;
    int activations = 0;
    int ticks = 0;
    std::function<void()> onTick;

private:
    void Form_Activate() override { ++activations; }
};

}

// A window the program moved, closed and then shown again is left to the window manager
// as a new one, at the place it kept.
TEST(Rules, AWindowLoadedAgainIsPlacedAsANewOne)
{
    Program program(kUneven);
    auto keeper = std::make_shared<Counted>(u"Keeper");
    program.start(keeper);
    auto moved = std::make_shared<Counted>(u"Moved");
    moved->Left = 1500;
    moved->Top = 1200;
    moved->Show();
    Window* window = Platform::windowOf(*moved);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->placed);
    window->close();
    ASSERT_EQ(Platform::windowOf(*moved), nullptr);

    moved->Show();
    window = Platform::windowOf(*moved);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->traits.placed);
    EXPECT_FALSE(window->placed);
    EXPECT_EQ(window->client, (Rect { 100, 100, 100, 100 }));
}

// The active window's unload leaves the program with none: the next activation, which
// may come from another program, is no change between its own windows; the one after
// it is, and a box then stands over the window that is active.
TEST(Rules, AnUnloadedWindowIsNoLongerTheActiveOne)
{
    Program program(kUneven);
    auto first = std::make_shared<Counted>(u"First");
    program.start(first);
    ASSERT_EQ(first->activations, 1);
    auto second = std::make_shared<Counted>(u"Second");
    second->Show();
    Window* secondWindow = Platform::windowOf(*second);
    ASSERT_NE(secondWindow, nullptr);
    secondWindow->activate();
    ASSERT_EQ(second->activations, 1);
    secondWindow->close();
    ASSERT_FALSE(program.runtime().ended());

    Window* firstWindow = Platform::windowOf(*first);
    firstWindow->activate();
    EXPECT_EQ(first->activations, 1);
    second->Show();
    Platform::windowOf(*second)->activate();
    EXPECT_EQ(second->activations, 2);
    firstWindow->activate();
    EXPECT_EQ(first->activations, 2);
    first->onTick = [] { rt::MsgBox(u"x", rt::vbExclamation, u"Information"); };
    program.advance(100);
    const auto& log = program.platform.log;
    EXPECT_NE(std::find(log.begin(), log.end(), "box Information: x over First"), log.end());
}

// End stops every timer on the clock, a hidden window's too: none runs on to tick into
// a program that has ended.
TEST(Rules, EndStopsEveryTimer)
{
    Program program(kUneven);
    auto shown = std::make_shared<Counted>(u"Shown");
    program.start(shown);
    auto hidden = std::make_shared<Counted>(u"Hidden");
    hidden->Timer.Interval = 30; // loads it, hidden
    shown->onTick = [&] {
        if (shown->ticks == 2)
            rt::End();
    };
    ASSERT_EQ(program.clock.running(), 2u);
    program.advance(1000);
    ASSERT_TRUE(program.runtime().ended());
    EXPECT_EQ(shown->ticks, 2);
    EXPECT_EQ(program.clock.running(), 0u);
    const int hiddenTicks = hidden->ticks;
    program.clock.advance(1000, [] { return false; });
    EXPECT_EQ(shown->ticks, 2);
    EXPECT_EQ(hidden->ticks, hiddenTicks);
}

namespace {

using rt::detail::BoxBounce;
using rt::detail::UserInput;

// One step of a box's life: it opens, it closes, or an input comes, which the guard
// drops or lets through.
struct Step {
    enum Kind { Open, Close, Input } kind;
    UserInput input {};
    bool dropped = false;
};

constexpr uint32_t kReturn = 36, kTab = 23, kLeft = 1;

Step key(uint32_t code, bool press, uint32_t time, bool dropped = false)
{
    return { Step::Input, { UserInput::Device::Key, code, press, time }, dropped };
}
Step button(uint32_t code, bool press, uint32_t time, bool dropped = false)
{
    return { Step::Input, { UserInput::Device::Button, code, press, time }, dropped };
}
constexpr uint32_t kWindow = BoxBounce::kWindowMs;
const Step kOpen { Step::Open }, kClose { Step::Close };

struct BounceCase {
    const char* name;
    std::vector<Step> steps;
};

}

// The key that closed a box, pressed again hard on the first press, belongs to the box;
// another key, or the same one after the window, goes through.
TEST(Rules, TheBounceOfTheInputThatClosedABoxBelongsToTheBox)
{
    const bool D = true; // dropped
    const std::vector<BounceCase> cases = {
        { "a bounce and its release",
            { kOpen, key(kReturn, true, 1000), kClose, key(kReturn, false, 1001), key(kReturn, true, 1003, D),
                key(kReturn, false, 1004, D), key(kTab, true, 1500), key(kReturn, true, 1501) } },
        { "the last moment of the window, then the first after it",
            { kOpen, key(kReturn, true, 1000), kClose, key(kReturn, true, 1000 + kWindow - 1, D),
                key(kReturn, false, 1000 + kWindow, D), key(kReturn, true, 1000 + kWindow),
                key(kReturn, false, 1000 + kWindow + 1) } },
        { "a deliberate second press",
            { kOpen, key(kReturn, true, 1000), kClose, key(kReturn, true, 1300), key(kReturn, false, 1350) } },
        { "three in a burst",
            { kOpen, key(kReturn, true, 1000), kClose, key(kReturn, true, 1003, D), key(kReturn, false, 1004, D),
                key(kReturn, true, 1006, D), key(kReturn, false, 1007, D) } },
        { "another key ends the guard",
            { kOpen, key(kReturn, true, 1000), kClose, key(kTab, true, 1005), key(kTab, false, 1006),
                key(kReturn, true, 1010), key(kReturn, false, 1011) } },
        { "the last press at the box is the one that closed it",
            { kOpen, key(kReturn, true, 990), key(kReturn, false, 995), key(kTab, true, 1000), kClose,
                key(kReturn, true, 1002), key(kTab, true, 1003) } },
        { "a box closed without a press guards nothing",
            { key(kReturn, true, 1000), kOpen, kClose, key(kReturn, true, 1005), key(kReturn, false, 1006) } },
        { "a button's bounce; a key of the same code is another input",
            { kOpen, button(kLeft, true, 1000), button(kLeft, false, 1080), kClose, button(kLeft, true, 1010, D),
                button(kLeft, false, 1011, D), key(kLeft, true, 1012) } },
        { "times that wrap round",
            { kOpen, key(kReturn, true, 0xFFFFFFF0u), kClose, key(kReturn, true, 0x10, D),
                key(kReturn, false, 0x11, D) } },
        { "the next box guards its own closing press",
            { kOpen, key(kReturn, true, 1000), kClose, kOpen, key(kTab, true, 1010), kClose, key(kTab, true, 1030, D),
                key(kTab, false, 1031, D), key(kReturn, true, 1032) } },
    };
    for (const BounceCase& c : cases) {
        BoxBounce guard;
        int i = 0;
        for (const Step& step : c.steps) {
            ++i;
            if (step.kind == Step::Open)
                guard.opened();
            else if (step.kind == Step::Close)
                guard.closed();
            else
                EXPECT_EQ(guard.drops(step.input), step.dropped) << c.name << ", step " << i;
        }
    }
}
