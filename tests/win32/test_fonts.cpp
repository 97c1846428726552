// The controls' fonts on Windows: their size in points at the system's DPI, so that at
// 144 dpi the text grows with the controls that hold it.

#include "runtime/win32/resources.h"

#include <gtest/gtest.h>

namespace {

struct FontCase {
    double scale;
    int points;
    LONG height; // device pixels, as LOGFONT's negative character height
};

TEST(Fonts, HeightFollowsTheDisplayScale)
{
    // clang-format off
    const FontCase cases[] = {
        { 1.0, 8, 11 }, { 1.5, 8, 16 }, { 2.0, 8, 21 },
        { 1.0, 12, 16 }, { 1.5, 12, 24 },
    };
    // clang-format on
    for (const FontCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points at scale " << c.scale);
        rt::win32::Resources resources(c.scale);
        HFONT font = resources.font(nullptr, c.points);
        ASSERT_NE(font, nullptr);
        LOGFONTW made {};
        ASSERT_EQ(GetObjectW(font, sizeof made, &made), int(sizeof made));
        EXPECT_EQ(made.lfHeight, -c.height);
        // The text as drawn: its cell at least the character height asked for.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE extent {};
        GetTextExtentPoint32W(dc, L"Arrêter ça !", 12, &extent);
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_GE(extent.cy, c.height);
    }
}

}
