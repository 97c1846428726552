#pragma once

#include "runtime/forms.h"

// The loukoum: a borderless picture window that drifts 10 pixels a tick along its
// heading, comes back from the opposite edge, and leaps away with a new heading when
// the pointer moves over it.
class FImage2 final : public rt::Form {
public:
    FImage2();

    rt::Timer Timer;

    double Direction = 0; // radians, from rightwards towards downwards

private:
    void Form_Load() override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;
    void Timer_Timer();
    void Place();
};
