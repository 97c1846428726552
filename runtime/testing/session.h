#pragma once

// What the test face keeps alike on every back end: the run time on a manual clock with
// counted draws, the boxes seen and how the next one is answered, the windows shown and
// hidden. Each back end's Session::State derives from it and owns its input, its box
// answerer and its window watcher.

#include "runtime/core/runtime.h"
#include "runtime/testing/manual_clock.h"
#include "runtime/testing/testing.h"

#include <functional>
#include <memory>
#include <vector>

namespace rt::testing {

// The capital letter of a letter key, as key codes name it on every platform; 0 for
// another key.
inline char letterOf(Key key)
{
    switch (key) {
    case Key::A:
        return 'A';
    case Key::C:
        return 'C';
    case Key::K:
        return 'K';
    case Key::V:
        return 'V';
    case Key::X:
        return 'X';
    case Key::Y:
        return 'Y';
    case Key::Z:
        return 'Z';
    default:
        return 0;
    }
}

struct SessionCore {
    detail::ManualClock* clock = nullptr;
    std::unique_ptr<detail::Runtime> runtime;
    int draws = 0;
    std::vector<MessageRecord> messages;
    std::vector<Key> boxKeys;
    std::function<void()> atBox;
    bool queueing = false; // input given waits behind the rest (face.h)
    std::vector<WindowChange> changes;

    // The run time on the platform, with a manual clock and the default sequence counted.
    void makeRuntime(std::unique_ptr<detail::Platform> platform);
    // The form whose native window a back end's predicate picks, among the loaded ones.
    template <class Match>
    Form* loadedForm(Match matches) const
    {
        if (runtime)
            for (Form* loaded : runtime->loadedForms())
                if (matches(*loaded))
                    return loaded;
        return nullptr;
    }
};

// Each back end's state as the shared part; defined by the back end.
SessionCore& core(Session::State& state);

}
