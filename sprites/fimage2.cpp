/*
 * Moves the window in a straight line between leaps. Place picks both position and heading, at
 * load and on a pointer move; the timer tick only reads Direction, turns it into a step and wraps
 * the result at the screen edges.
 */
#include "sprites/fimage2.h"

#include "sprites/jump.h"

using rt::Screen;

FImage2::FImage2()
    : rt::Form({
        .BorderStyle = 0,
        .ControlBox = false,
        .ShowInTaskbar = false,
        .StartUpPosition = 3,
        .ClientWidth = 1470,
        .ClientHeight = 1545,
        .Picture = "FImage2",
    })
    , Timer(*this, { .Interval = 500, .Enabled = true })
{
    Timer.on_timer = [this] { Timer_Timer(); };
}

void FImage2::Place()
{
    Jump(*this);
    // The third draw of each Place, after the two that Jump takes: reordering them changes the
    // path a given random sequence produces.
    const float r3 = rt::Rnd();
    // 3.14159, a little under pi: every heading stays below 2 pi.
    Direction = rt::Checked(2 * double(r3) * 3.14159);
}

void FImage2::Form_Load()
{
    Place();
}

void FImage2::Form_MouseMove(int, int, float, float)
{
    Place();
}

void FImage2::Timer_Timer()
{
    const double twipsPerPixelX = Screen.TwipsPerPixelX;
    const double c = rt::Cos(Direction);
    Left = rt::CSng(rt::Checked(twipsPerPixelX * 10 * c + double(Left)));
    const double twipsPerPixelY = Screen.TwipsPerPixelY;
    const double s = rt::Sin(Direction);
    Top = rt::CSng(rt::Checked(twipsPerPixelY * 10 * s + double(Top)));

    // Right, bottom, left, top: strict tests, each on the values as they are now.
    const float screenWidth = Screen.Width;
    // With a Width of 1470, Left becomes -1470, which the strict left-edge test below lets stand;
    // a test with <= would throw the window straight back to the right.
    if (float(Left) > screenWidth)
        Left = -float(Width);
    const float screenHeight = Screen.Height;
    if (float(Top) > screenHeight)
        Top = -float(Height);
    const float width = Width;
    if (float(Left) < -width)
        Left = float(Screen.Width);
    const float height = Height;
    if (float(Top) < -height)
        Top = float(Screen.Height);

    Show();
}
