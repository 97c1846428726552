// Which press belongs to the message box it closed, and is dropped.

#include "runtime/core/box_bounce.h"

namespace rt::detail {

bool BoxBounce::drops(const UserInput& input)
{
    if (!input.press) {
        if (m_holding && input.sameAs(m_held)) {
            m_holding = false;
            return true;
        }
        return false;
    }
    if (m_guarding && input.sameAs(m_last) && uint32_t(input.time - m_last.time) < kWindowMs) {
        m_holding = true;
        m_held = input;
        return true;
    }
    // Any press that goes through ends the guard.
    m_guarding = false;
    m_pressed = true;
    m_last = input;
    return false;
}

void BoxBounce::opened()
{
    m_pressed = false;
}

void BoxBounce::closed()
{
    m_guarding = m_pressed;
    m_pressed = false;
}

}
