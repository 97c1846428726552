/*
 * Scales each draw by the room left over: a draw of 0.5, a screen 15360 wide and a window of 1830
 * give Left 6765.
 */
#include "sprites/jump.h"

using rt::Screen;

void Jump(rt::Form& window)
{
    const double screenWidth = Screen.Width;
    const double width = window.Width;
    const float r1 = rt::Rnd();
    window.Left = rt::CSng(double(r1) * rt::Checked(screenWidth - width));
    const double screenHeight = Screen.Height;
    const double height = window.Height;
    const float r2 = rt::Rnd();
    window.Top = rt::CSng(double(r2) * rt::Checked(screenHeight - height));
}
