#pragma once

// What every back end's test face does alike with a message box and with queued input;
// each face finds its boxes, reads them and gives input in its platform's way.

#include "runtime/testing/session.h"

#include <functional>
#include <vector>

namespace rt::testing {

// How a face answers a box, in its platform's way.
struct BoxAnswer {
    std::function<void()> accept; // with OK
    // All the keys at once, as a bouncing key gives them, each to the focus of the
    // moment it is handled.
    std::function<void(const std::vector<Key>&)> keys;
};

// A box the face sees up for the first time: kept among the messages, the action set for
// the next box run, then answered with OK or with the keys set for it.
void answerBox(SessionCore& state, MessageRecord shown, const BoxAnswer& answer);

// Runs inputs with every input the face gives queued behind the others, as the
// platform's queue holds them for a busy program.
void queueInputs(SessionCore& state, const std::function<void()>& inputs);

}
