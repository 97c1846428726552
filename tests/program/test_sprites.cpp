#include "runtime/testing/testing.h"
#include "sprites/fimage.h"
#include "sprites/fimage2.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

using rt::Screen;
using rt::testing::Rect;
using rt::testing::Session;

namespace {

// Where a window's outer top-left is, in pixels.
struct Pixel {
    int x, y;
    bool operator==(const Pixel&) const = default;
};

Pixel at(Session& session, rt::Form& form)
{
    const Rect frame = session.frame(form);
    return { frame.x, frame.y };
}

class Sprites : public testing::Test {
protected:
    Session session;
};

// The places a draw r gives (r times the screen's size less the window's, in twips), and
// their nearest pixels, as the program computes them.
struct Draw {
    float r;
    float left, top; // a penguin's
    Pixel pixel;
};
// 0 puts the edge on the screen's edge exactly; just under 1 still lands wholly on it.
const Draw kPenguinDraws[] = {
    { 0.0f, 0, 0, { 0, 0 } },
    { 0.7f, 12159, 9670.5f, { 811, 645 } }, // 810.6 and 644.7 pixels: rounded, not truncated
    { 0.25f, 4342.5f, 3453.75f, { 290, 230 } },
    { 0.99999994f, 17369.998f, 13814.999f, { 1158, 921 } },
};

const Draw& penguinDraw(float r)
{
    for (const Draw& d : kPenguinDraws)
        if (d.r == r)
            return d;
    throw std::logic_error("no such draw");
}

}

TEST_F(Sprites, PenguinIsHiddenUntilItsFirstTickThenPlacedAtTheNearestPixel)
{
    auto penguin = rt::New<FImage>();
    session.scriptRandom({ 0.7f, 0.7f });
    penguin->Timer.Interval = 700; // loads it, hidden; a penguin draws nothing when loaded
    ASSERT_TRUE(session.isLoaded(*penguin));
    EXPECT_EQ(session.draws(), 0);

    session.advance(699);
    EXPECT_FALSE(penguin->Visible);
    EXPECT_FALSE(session.onScreen(*penguin));
    EXPECT_EQ(session.draws(), 0);

    test::ShowRecorder recorder(session);
    session.advance(1);
    EXPECT_TRUE(penguin->Visible);
    EXPECT_TRUE(session.onScreen(*penguin));
    EXPECT_EQ(session.draws(), 2);
    EXPECT_EQ(float(penguin->Left), 12159.0f);
    EXPECT_EQ(float(penguin->Top), 9670.5f);
    EXPECT_EQ(at(session, *penguin), (Pixel { 811, 645 })); // 810.6 and 644.7 pixels: rounded, not truncated
    // It jumps, then shows: first seen where it jumped to, never at its load place.
    const auto shows = recorder.shows();
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].form, penguin.get());
    EXPECT_EQ(shows[0].x, 811);
    EXPECT_EQ(shows[0].y, 645);
}

TEST_F(Sprites, EveryPenguinJumpDrawsTwoNumbersLeftFirst)
{
    struct Case {
        float r1, r2;
    };
    const Case cases[] = { { 0.0f, 0.0f }, { 0.7f, 0.25f }, { 0.25f, 0.7f }, { 0.99999994f, 0.99999994f } };
    // Each case is drawn by a tick, then the other way round by the pointer touching it.
    std::vector<float> script;
    for (const Case& c : cases)
        script.insert(script.end(), { c.r1, c.r2, c.r2, c.r1 });
    auto penguin = rt::New<FImage>();
    penguin->Timer.Interval = 100;
    session.scriptRandom(script);

    auto expectAt = [&](float r1, float r2) {
        EXPECT_EQ(float(penguin->Left), penguinDraw(r1).left);
        EXPECT_EQ(float(penguin->Top), penguinDraw(r2).top);
        // Wholly on the screen.
        EXPECT_GE(float(penguin->Left), 0.0f);
        EXPECT_LT(float(penguin->Left), Screen.Width - penguin->Width);
        EXPECT_GE(float(penguin->Top), 0.0f);
        EXPECT_LT(float(penguin->Top), Screen.Height - penguin->Height);
        EXPECT_EQ(at(session, *penguin), (Pixel { penguinDraw(r1).pixel.x, penguinDraw(r2).pixel.y }));
    };
    int drawn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r1 " << c.r1 << ", r2 " << c.r2);
        session.advance(100);
        EXPECT_EQ(session.draws(), drawn += 2);
        expectAt(c.r1, c.r2);

        session.pointTo(*penguin, 5, 5);
        EXPECT_EQ(session.draws(), drawn += 2);
        expectAt(c.r2, c.r1);
        EXPECT_TRUE(penguin->Visible);
        EXPECT_TRUE(session.onScreen(*penguin));
    }
}

// A move that reaches a sprite window not yet shown (queued for it, say) runs nothing
// and does not show it: a hidden window receives no input.
TEST_F(Sprites, AMoveForAHiddenSpriteRunsNothingAndNeverShowsIt)
{
    auto penguin = rt::New<FImage>();
    auto loukoum = rt::New<FImage2>();
    session.scriptRandom({ 0.1f, 0.2f, 0.3f });
    penguin->Timer.Interval = 1000;
    loukoum->Timer.Interval = 1000; // its load draws 0.1, 0.2, 0.3
    const float loukoumLeft = loukoum->Left, loukoumTop = loukoum->Top;

    session.queued([&] {
        session.pointTo(*penguin, 3, 4);
        session.pointTo(*loukoum, 3, 4);
    });
    EXPECT_EQ(session.draws(), 3); // no handler ran
    EXPECT_EQ(float(loukoum->Left), loukoumLeft);
    EXPECT_EQ(float(loukoum->Top), loukoumTop);
    EXPECT_EQ(loukoum->Direction, 1.8849540749013423); // 2 times 0.3 times 3.14159
    for (rt::Form* form : { static_cast<rt::Form*>(penguin.get()), static_cast<rt::Form*>(loukoum.get()) }) {
        EXPECT_FALSE(form->Visible);
        EXPECT_FALSE(session.onScreen(*form));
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
    EXPECT_EQ(place(*a), (Place { 1737, 2763, true })); // 0.1 and 0.2 of the screen less the window
    EXPECT_EQ(place(*b), bAtLoad);

    const Place aFirst = place(*a);
    session.advance(200);
    EXPECT_EQ(place(*b), (Place { 5211, 5526, true })); // 0.3 and 0.4
    EXPECT_EQ(place(*a), aFirst);

    const Place bFirst = place(*b);
    session.advance(100);
    EXPECT_EQ(place(*a), (Place { 8685, 8289, true })); // 0.5 and 0.6
    EXPECT_EQ(place(*b), bFirst);
    EXPECT_EQ(session.draws(), 6);
}

// Their frame (none), task-bar entry and focus: test_qt_windows.
TEST_F(Sprites, WindowsHaveTheirDesignSize)
{
    struct Case {
        const char* name;
        std::shared_ptr<rt::Form> form;
        float width, height;
        int pixelWidth, pixelHeight;
    };
    const Case cases[] = {
        { "penguin", rt::New<FImage>(), 1830, 1545, 122, 103 },
        { "loukoum", rt::New<FImage2>(), 1470, 1545, 98, 103 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.form->Show();
        ASSERT_TRUE(session.onScreen(*c.form));
        EXPECT_EQ(float(c.form->Width), c.width);
        EXPECT_EQ(float(c.form->Height), c.height);
        const Rect frame = session.frame(*c.form);
        EXPECT_EQ(frame.width, c.pixelWidth); // borderless: the frame is the picture
        EXPECT_EQ(frame.height, c.pixelHeight);
        EXPECT_EQ(session.client(*c.form), frame);
    }
}

TEST_F(Sprites, EveryLoukoumPlacementDrawsThreeNumbersInOrderAndATickNone)
{
    struct Case {
        float r1, r2, r3;
        float left, top; // r1 of 19200 - 1470 twips, r2 of 15360 - 1545
        double heading; // 2 r3 3.14159
    };
    const Case cases[] = {
        { 0.7f, 0.25f, 0.5f, 12411, 3453.75f, 3.1415899999999999 },
        { 0.0f, 0.0f, 0.0f, 0, 0, 0 },
        { 0.25f, 0.7f, 0.99999994f, 4432.5f, 9670.5f, 6.2831796254932879 },
    };
    std::vector<float> script;
    for (const Case& c : cases)
        script.insert(script.end(), { c.r1, c.r2, c.r3 });
    session.scriptRandom(script);
    auto loukoum = rt::New<FImage2>();
    auto expectPlaced = [&](const Case& c) {
        EXPECT_EQ(float(loukoum->Left), c.left);
        EXPECT_EQ(float(loukoum->Top), c.top);
        EXPECT_EQ(loukoum->Direction, c.heading);
    };

    loukoum->Timer.Interval = 50; // loading places it
    EXPECT_EQ(session.draws(), 3);
    expectPlaced(cases[0]);
    EXPECT_EQ(loukoum->Direction, 3.14159); // half a turn as the program writes it, not pi
    session.advance(50 * 3);
    EXPECT_EQ(session.draws(), 3);
    ASSERT_TRUE(loukoum->Visible);

    for (size_t i = 1; i < std::size(cases); ++i) {
        session.pointTo(*loukoum, 5, 5);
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
        int pixelX, pixelY; // rounded to the nearest pixel, 15 twips each
    };
    const Case cases[] = {
        { "heading 0", right, 1000.5f, 777.25f, 1150.5f, 777.25f, 77, 52 },
        { "a quarter turn", down, 5000, 777.25f, 5000, 927.25f, 333, 62 },
        { "left edge on the right border", right, 19050, 5000, 19200, 5000, 1280, 333 },
        // Wrapped to -Width, which the left test of the same tick leaves alone.
        { "one ulp beyond the right border", right, 19050.001953125f, 5000, -1470, 5000, -98, 333 },
        { "far beyond the right border", right, 25000, 5000, -1470, 5000, -98, 333 },
        { "right edge on the left border", left, -1320, 5000, -1470, 5000, -98, 333 },
        { "one ulp beyond the left border", left, -1320.0001220703125f, 5000, 19200, 5000, 1280, 333 },
        { "far beyond the left border", left, -9000, 5000, 19200, 5000, 1280, 333 },
        { "top edge on the bottom border", down, 5000, 15210, 5000, 15360, 333, 1024 },
        { "one ulp below the bottom border", down, 5000, 15210.0009765625f, 5000, -1545, 333, -103 },
        { "bottom edge on the top border", up, 5000, -1395, 5000, -1545, 333, -103 },
        { "one ulp above the top border", up, 5000, -1395.0001220703125f, 5000, 15360, 333, 1024 },
        { "far above the top border", up, 5000, -9000, 5000, 15360, 333, 1024 },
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
        EXPECT_EQ(session.frame(*loukoum).x, c.pixelX);
        EXPECT_EQ(session.frame(*loukoum).y, c.pixelY);
    }
    EXPECT_EQ(session.draws(), drawn);
}

TEST_F(Sprites, LoukoumIsHiddenUntilItsFirstTickThenShownOneStepFromItsLoadPlace)
{
    session.scriptRandom({ 0.4f, 0.6f, 0.125f });
    auto loukoum = rt::New<FImage2>();
    loukoum->Timer.Interval = 40;
    EXPECT_EQ(float(loukoum->Left), 7092.0f);
    EXPECT_EQ(float(loukoum->Top), 8289.0f);
    EXPECT_EQ(loukoum->Direction, 0.78539749999999997);

    session.advance(39);
    EXPECT_FALSE(loukoum->Visible);
    EXPECT_FALSE(session.onScreen(*loukoum));
    EXPECT_EQ(float(loukoum->Left), 7092.0f);

    test::ShowRecorder recorder(session);
    session.advance(1);
    EXPECT_TRUE(loukoum->Visible);
    EXPECT_TRUE(session.onScreen(*loukoum));
    // 150 twips along the heading: 106.07 across and down.
    EXPECT_EQ(float(loukoum->Left), 7198.06592f);
    EXPECT_EQ(float(loukoum->Top), 8395.06641f);
    EXPECT_EQ(at(session, *loukoum), (Pixel { 480, 560 }));
    EXPECT_EQ(session.draws(), 3);
    // It steps, then shows: first seen one step on, never at its load place (473, 553).
    const auto shows = recorder.shows();
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].x, 480);
    EXPECT_EQ(shows[0].y, 560);
}

TEST_F(Sprites, LoukoumSubPixelDriftAddsUp)
{
    auto loukoum = rt::New<FImage2>();
    loukoum->Timer.Interval = 20;
    loukoum->Left = 1000.0f;
    loukoum->Top = 1000.0f;
    loukoum->Direction = 1.0; // 81.04... twips across and 126.2... down a tick
    // The place after some ticks, each step added to the single-precision place in double.
    struct Tick {
        int tick;
        float left, top;
        Pixel pixel; // 82.9 pixels at tick 3: rounded, not truncated
    };
    const Tick ticks[] = {
        { 1, 1081.04529f, 1126.2207f, { 72, 75 } },
        { 2, 1162.09058f, 1252.44141f, { 77, 83 } },
        { 3, 1243.13586f, 1378.66211f, { 83, 92 } },
        { 10, 1810.45288f, 2262.20703f, { 121, 151 } },
        { 25, 3026.13379f, 4155.51758f, { 202, 277 } },
    };
    int now = 0;
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.tick);
        session.advance(20 * (t.tick - now));
        now = t.tick;
        EXPECT_EQ(float(loukoum->Left), t.left);
        EXPECT_EQ(float(loukoum->Top), t.top);
        EXPECT_EQ(at(session, *loukoum), t.pixel);
    }
}

TEST_F(Sprites, OnePointerMotionOntoAWindowIsOneMouseMove)
{
    auto penguin = rt::New<FImage>();
    penguin->Timer.Interval = 100;
    session.advance(100);
    ASSERT_TRUE(penguin->Visible);
    // A real pointer: the platform sends the enter and the motion, as a desktop does.
    const struct {
        int x, y;
    } points[] = { { 10, 10 }, { 20, 10 }, { 20, 30 }, { 25, 30 } };
    for (auto p : points) {
        const int before = session.draws();
        session.pointTo(*penguin, p.x, p.y);
        EXPECT_EQ(session.draws() - before, 2) << "pointer to " << p.x << "," << p.y;
    }
}
