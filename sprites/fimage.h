#pragma once

#include "runtime/forms.h"

// The penguin: a borderless picture window that jumps to a random place at every tick
// and whenever the pointer moves over it.
class FImage final : public rt::Form {
public:
    FImage();

    rt::Timer Timer;

private:
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;
    void Timer_Timer();
};
