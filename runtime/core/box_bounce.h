#pragma once

// The bounce of the input that closed a message box. A key that chatters, or a burst of
// the same key, gives a second press hard on the first; when the first closed a box, the
// second can reach the program after the box has gone, and would act on the window
// beneath. A press of the key or button that closed the box, within a short time of
// that press, belongs to the box: it is dropped, and so is its release. Another key, or
// the same key pressed again after that time, goes through as usual.
//
// Times are the platform's input times in milliseconds (X server time, Windows message
// time): 32 bits that wrap round, compared by difference.

#include <cstdint>

namespace rt::detail {

struct UserInput {
    enum class Device : uint8_t { Key, Button } device = Device::Key;
    uint32_t code = 0; // the back end's own code of the key or button
    bool press = true; // else the release
    uint32_t time = 0; // ms

    bool sameAs(const UserInput& other) const { return device == other.device && code == other.code; }
};

class BoxBounce {
public:
    // Below the fastest deliberate press of the same key twice (about 100 ms between
    // presses for a quick hand, more for most); above a key's chatter (a few ms to a
    // few tens) and a burst of keys sent at once by a busy machine.
    static constexpr uint32_t kWindowMs = 60;

    // A box is up: the last press that goes through from now on is the one that closes it.
    void opened();
    // Every key and button input the back end takes from the platform, in the order it
    // takes them, at a box and elsewhere. True when it belongs to the box that closed
    // last, and is to be dropped.
    bool drops(const UserInput& input);
    // A box has closed: guard the press that closed it, if one did.
    void closed();

private:
    bool m_pressed = false; // a press went through since a box opened: m_last
    UserInput m_last;
    bool m_guarding = false; // after a box closed, on m_last
    bool m_holding = false; // a press was dropped: its release goes too
    UserInput m_held;
};

}
