// A display change while the program runs, as Windows tells it: every top-level window
// gets WM_DISPLAYCHANGE with the new size. The layer reads the screen's size again at
// once then, so Screen and the loukoums' wrapping follow the new size.

#include "runtime/testing/testing.h"
#include "sprites/fimage2.h"

#include <windows.h>

#include <gtest/gtest.h>

using rt::Screen;
using rt::testing::Session;

namespace {

// What the system sends for a new screen of width x height pixels, 32 bits deep.
void changeDisplay(int width, int height)
{
    struct Change {
        LPARAM size;
        int windows = 0;
    } change { MAKELPARAM(width, height) };
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* c = reinterpret_cast<Change*>(lp);
            SendMessageW(hwnd, WM_DISPLAYCHANGE, 32, c->size);
            ++c->windows;
            return TRUE;
        },
        LPARAM(&change));
    ASSERT_GT(change.windows, 0);
}

TEST(DisplayChange, ScreenAndTheLoukoumsWrappingFollowTheNewSize)
{
    Session session;
    auto loukoum = rt::New<FImage2>();
    loukoum->Timer.Interval = 10;
    ASSERT_EQ(float(Screen.Width), 19200.0f);
    ASSERT_EQ(float(Screen.Height), 15360.0f);
    loukoum->Left = 16000;
    loukoum->Top = 5000;
    loukoum->Direction = 0;
    session.advance(10);
    EXPECT_EQ(float(loukoum->Left), 16150.0f) << "within the 1280-pixel screen";

    changeDisplay(1024, 768);
    EXPECT_EQ(float(Screen.Width), 15360.0f);
    EXPECT_EQ(float(Screen.Height), 11520.0f);
    EXPECT_EQ(float(Screen.TwipsPerPixelX), 15.0f);
    session.advance(10);
    EXPECT_EQ(float(loukoum->Left), -1470.0f) << "beyond the right border of the 1024-pixel screen";
    // Leftwards it comes back at the new right border.
    loukoum->Direction = 3.14159265358979323846;
    loukoum->Left = -1465;
    session.advance(10);
    EXPECT_EQ(float(loukoum->Left), 15360.0f);

    changeDisplay(1280, 1024);
    EXPECT_EQ(float(Screen.Width), 19200.0f);
    EXPECT_EQ(float(Screen.Height), 15360.0f);
}

}
