#pragma once

// Answering message boxes on Qt: each box seen as soon as its loop runs, and answered.

#include "runtime/testing/session.h"

#include <QTimer>

namespace rt::testing {

class Input;

// Keeps what every modal box showed, then accepts it or gives it the keys set for it.
class BoxAnswerer {
public:
    BoxAnswerer(SessionCore& session, Input& input);

    void start();
    void stop();

private:
    void answerBoxes();

    SessionCore& m_session;
    Input& m_input;
    QTimer m_timer;
};

}
