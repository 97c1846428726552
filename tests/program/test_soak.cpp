// A long run on the manual clock: 50 penguins and 50 loukoums launched through the
// wizard, then hours of simulated time with the pointer touching windows at random.
// The suite runs one simulated hour; soak_day, run by tools/soak.sh, is this file built
// with MORVALINE_SOAK_HOURS=24 for the full day.
#include "runtime/testing/testing.h"
#include "sprites/fimage.h"
#include "sprites/fimage2.h"
#include "tests/support/support.h"
#include "wizard/fmorvaline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef MORVALINE_SOAK_HOURS
#define MORVALINE_SOAK_HOURS 1
#endif

using rt::Screen;

namespace {

constexpr int64_t kHour = 3600 * 1000;
constexpr int64_t kHours = MORVALINE_SOAK_HOURS;
// Memory is compared from the end of the warm-up to the end of the run: by then every
// window has been shown and every cache filled.
constexpr int64_t kWarmUp = kHours >= 24 ? kHour : 5 * 60 * 1000;
// Every timer interval is a multiple of 10 ms, so a 10 ms step sees each tick's result.
constexpr int64_t kStep = 10;
constexpr int64_t kTouchEvery = 1000;

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Sprites {
    std::vector<FImage*> penguins;
    std::vector<FImage2*> loukoums;
};

// The first broken bound, described, or nothing.
std::optional<std::string> outOfBounds(const Sprites& sprites, float screenWidth, float screenHeight)
{
    auto describe = [](const char* kind, size_t i, const char* what, double value) {
        std::ostringstream text;
        text << kind << ' ' << i + 1 << ": " << what << " = " << value;
        return text.str();
    };
    for (size_t i = 0; i < sprites.penguins.size(); ++i) {
        FImage& p = *sprites.penguins[i];
        const float left = p.Left, top = p.Top, width = p.Width, height = p.Height;
        if (!std::isfinite(left) || !(left >= 0 && left < screenWidth - width))
            return describe("penguin", i, "Left", left);
        if (!std::isfinite(top) || !(top >= 0 && top < screenHeight - height))
            return describe("penguin", i, "Top", top);
    }
    for (size_t i = 0; i < sprites.loukoums.size(); ++i) {
        FImage2& l = *sprites.loukoums[i];
        const float left = l.Left, top = l.Top, width = l.Width, height = l.Height;
        if (!std::isfinite(left) || !(left >= -width && left <= screenWidth))
            return describe("loukoum", i, "Left", left);
        if (!std::isfinite(top) || !(top >= -height && top <= screenHeight))
            return describe("loukoum", i, "Top", top);
        if (!(l.Direction >= 0 && l.Direction < 6.28318))
            return describe("loukoum", i, "Direction", l.Direction);
    }
    return std::nullopt;
}

}

TEST(Soak, FiftyPenguinsAndFiftyLoukoumsStayInBoundsWithFlatMemory)
{
    rt::testing::Session session;
    test::Wizard wizard(session);
    wizard.toSummary(u"x", u"50", u"50");
    ASSERT_EQ(wizard.step(), 4);
    wizard.yes();
    ASSERT_EQ(wizard.step(), 5);

    Sprites sprites;
    for (rt::Form* form : session.loadedForms()) {
        if (auto* p = dynamic_cast<FImage*>(form))
            sprites.penguins.push_back(p);
        else if (auto* l = dynamic_cast<FImage2*>(form))
            sprites.loukoums.push_back(l);
    }
    ASSERT_EQ(sprites.penguins.size(), 50u);
    ASSERT_EQ(sprites.loukoums.size(), 50u);
    std::vector<rt::Form*> all(sprites.penguins.begin(), sprites.penguins.end());
    all.insert(all.end(), sprites.loukoums.begin(), sprites.loukoums.end());

    long long ticks = 0; // over the whole run, from each window's own interval
    for (FImage* p : sprites.penguins)
        ticks += kHours * kHour / p->Timer.Interval;
    for (FImage2* l : sprites.loukoums)
        ticks += kHours * kHour / l->Timer.Interval;

    const float screenWidth = Screen.Width, screenHeight = Screen.Height;
    std::mt19937 pointer(7);
    std::uniform_int_distribution<size_t> anyWindow(0, all.size() - 1);
    long touches = 0, jumps = 0, warmRss = 0;
    const long startRss = residentKiB();
    const auto started = std::chrono::steady_clock::now();

    for (int64_t t = kStep; t <= kHours * kHour; t += kStep) {
        session.advance(kStep);
        if (auto broken = outOfBounds(sprites, screenWidth, screenHeight))
            FAIL() << "at " << t << " ms: " << *broken;
        if (t % kTouchEvery == 0) {
            rt::Form& target = *all[anyWindow(pointer)];
            if (target.Visible) {
                const rt::testing::Rect client = session.client(target);
                std::uniform_int_distribution<int> x(0, client.width - 1), y(0, client.height - 1);
                const int before = session.draws();
                session.pointTo(target, x(pointer), y(pointer));
                ++touches;
                jumps += session.draws() > before;
            }
            ASSERT_TRUE(session.messages().empty()) << "at " << t << " ms: " << test::utf8(session.messages()[0].text);
            ASSERT_FALSE(session.ended()) << "at " << t << " ms";
            if (auto broken = outOfBounds(sprites, screenWidth, screenHeight))
                FAIL() << "after a touch at " << t << " ms: " << *broken;
        }
        if (t == kWarmUp)
            warmRss = residentKiB();
        if (t % kHour == 0) {
            std::printf("soak: hour %lld, RSS %ld KiB, %d numbers drawn, %.1f s of real time\n", (long long)(t / kHour),
                residentKiB(), session.draws(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
            std::fflush(stdout);
        }
    }

    const long endRss = residentKiB();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("soak: %lld simulated h, %lld ticks, in %.1f s real; RSS %ld KiB at launch, %ld KiB after %lld min, "
                "%ld KiB at the "
                "end: %+ld KiB; %ld touches, %ld moved a window\n",
        (long long)kHours, ticks, seconds, startRss, warmRss, (long long)(kWarmUp / 60000), endRss, endRss - warmRss,
        touches, jumps);
    EXPECT_FALSE(session.ended());
    EXPECT_TRUE(session.messages().empty());
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory in quarantine, so resident size says nothing here.
    std::printf("soak: memory growth not checked under AddressSanitizer\n");
#else
    EXPECT_LT(endRss - warmRss, 2048) << "KiB of growth";
#endif
    // The pointer lands inside a visible window, so nearly every touch moves one.
    EXPECT_GT(jumps, touches * 9 / 10);
    for (FImage2* l : sprites.loukoums)
        EXPECT_TRUE(l->Visible);
    for (FImage* p : sprites.penguins)
        EXPECT_TRUE(p->Visible);
}
