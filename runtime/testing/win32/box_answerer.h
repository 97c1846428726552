#pragma once

// Answering message boxes on Win32: each box seen as soon as its loop runs, and answered.

#include "runtime/testing/session.h"

#include <windows.h>

#include <set>

namespace rt::testing {

// Keeps what every box of the thread showed, then accepts it or gives it the keys set for
// it. One at a time: the system timer's callback knows it by no argument.
class BoxAnswerer {
public:
    explicit BoxAnswerer(SessionCore& session);

    void start();
    void stop();

private:
    void answerBoxes();
    // The MsgBox style of the box's icon, from the icon it shows.
    static int style(HWND box);
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);

    static BoxAnswerer* s_current;

    SessionCore& m_session;
    std::set<HWND> m_answered;
    UINT_PTR m_timer = 0;
};

}
