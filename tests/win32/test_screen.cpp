// The primary monitor's size as the back end reads it: cached, but never older than its
// bound, whether or not a change message comes (Wine sends none for a change of the X
// screen).

#include "runtime/win32/screen.h"

#include <gtest/gtest.h>

using rt::win32::PrimaryScreen;
using rt::win32::ScreenSource;

namespace {

struct FakeMonitor {
    SIZE size { 1280, 1024 };
    int64_t now = 5000;
    int reads = 0;

    ScreenSource source()
    {
        return { [this] {
                    ++reads;
                    return size;
                },
            [this] { return now; } };
    }
};

TEST(PrimaryScreen, ASizeChangedWithoutAMessageIsSeenWithinTheBound)
{
    FakeMonitor monitor;
    PrimaryScreen screen(0, 0, monitor.source());
    ASSERT_EQ(screen.info().width, screen.toWholeLogical(1280));
    // Changed 10 ms after the read; every read from then on is looked at, 1 ms apart.
    monitor.now += 10;
    monitor.size = { 800, 600 };
    const int64_t changed = monitor.now;
    for (; monitor.now <= changed + PrimaryScreen::kMaxAge; ++monitor.now) {
        const rt::detail::ScreenInfo info = screen.info();
        if (info.width == screen.toWholeLogical(800) && info.height == screen.toWholeLogical(600))
            break;
        ASSERT_LT(monitor.now - changed, PrimaryScreen::kMaxAge) << "a size older than the bound";
    }
    EXPECT_LE(monitor.now - changed, PrimaryScreen::kMaxAge);
    // The cache stays: one more read of the system over the whole span.
    EXPECT_EQ(monitor.reads, 2);
}

TEST(PrimaryScreen, ADisplayChangeMessageIsFollowedAtOnce)
{
    FakeMonitor monitor;
    PrimaryScreen screen(0, 0, monitor.source());
    ASSERT_EQ(screen.info().height, screen.toWholeLogical(1024));
    monitor.size = { 1024, 768 };
    monitor.now += 1;
    screen.systemChanged(WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    EXPECT_EQ(screen.info().width, screen.toWholeLogical(1024));
    EXPECT_EQ(screen.info().height, screen.toWholeLogical(768));
}

TEST(PrimaryScreen, AGivenSizeStandsWhateverTheMonitorSays)
{
    FakeMonitor monitor;
    PrimaryScreen screen(640, 480, monitor.source());
    monitor.now += 10 * PrimaryScreen::kMaxAge;
    EXPECT_EQ(screen.info().width, 640);
    EXPECT_EQ(screen.info().height, 480);
    EXPECT_EQ(monitor.reads, 0);
}

}
