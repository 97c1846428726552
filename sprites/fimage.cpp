#include "sprites/fimage.h"

using rt::Screen;

FImage::FImage()
    : rt::Form({
        .BorderStyle = 0,
        .ControlBox = false,
        .MaxButton = false,
        .MinButton = false,
        .ShowInTaskbar = false,
        .StartUpPosition = 3,
        .ClientWidth = 1830,
        .ClientHeight = 1545,
        .Picture = ":/sprites/FImage.gif",
    })
    , Timer(*this, { .Interval = 1000, .Enabled = true })
{
    Timer.on_timer = [this] { Timer_Timer(); };
}

void FImage::Jump()
{
    const double screenWidth = Screen.Width;
    const double width = Width;
    const float r1 = rt::Rnd();
    Left = rt::CSng(double(r1) * rt::Checked(screenWidth - width));
    const double screenHeight = Screen.Height;
    const double height = Height;
    const float r2 = rt::Rnd();
    Top = rt::CSng(double(r2) * rt::Checked(screenHeight - height));
}

void FImage::Form_MouseMove(int, int, float, float)
{
    Jump();
}

void FImage::Timer_Timer()
{
    Jump();
    Show();
}
