/*
 * Sends the timer tick and the pointer's move to the same jump. The tick also calls Show, after
 * the jump, so the window has its new place by then.
 */
#include "sprites/fimage.h"

#include "sprites/jump.h"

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
        .Picture = "FImage",
    })
    , Timer(*this, { .Interval = 1000, .Enabled = true })
{
    Timer.on_timer = [this] { Timer_Timer(); };
}

void FImage::Form_MouseMove(int, int, float, float)
{
    Jump(*this);
}

void FImage::Timer_Timer()
{
    Jump(*this);
    Show();
}
