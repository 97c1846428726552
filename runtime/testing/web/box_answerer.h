#pragma once

// Answering message boxes in the page: each box seen where the program waits for it,
// kept among the messages, and answered.

#include "runtime/testing/session.h"

namespace rt::testing {

class Input;

class BoxAnswerer {
public:
    BoxAnswerer(SessionCore& session, Input& input);
    ~BoxAnswerer();

    // The one answerer of the session, for the script's calls; null when none.
    static BoxAnswerer* current();

    // A box up: answered the first time it is seen; pressed OK if the keys left it up.
    void boxUp(MessageRecord shown, bool seen);
    void boxGone();

private:
    SessionCore& m_session;
    Input& m_input;
};

}
