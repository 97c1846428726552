#pragma once

// Watching windows on Qt: the shows and hides of top-level windows, as they are sent.

#include "runtime/testing/session.h"

#include <QObject>

namespace rt::testing {

// Keeps every show and hide among the session's window changes, and gives a closed box's
// owner the focus back.
class WindowWatcher final : public QObject {
public:
    explicit WindowWatcher(SessionCore& session);

    void start();
    void stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SessionCore& m_session;
};

}
