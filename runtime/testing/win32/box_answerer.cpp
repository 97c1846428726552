// Answering message boxes on Win32: found by a timer that runs in their loops, kept, answered.

#include "runtime/testing/win32/box_answerer.h"

#include "runtime/testing/face.h"
#include "runtime/testing/win32/handles.h"
#include "runtime/testing/win32/input.h"

#include <vector>

namespace rt::testing {

// A thread timer fires inside whichever message loop is running, a message box's own modal loop
// included, and each tick looks for the thread's visible dialogs. A box not met before goes to
// answerBox with its title, text and icon style, and with two ways to answer it: an OK click or
// keys. The tick finds its object through this pointer, which start sets and stop clears.
BoxAnswerer* BoxAnswerer::s_current = nullptr;

BoxAnswerer::BoxAnswerer(SessionCore& session)
    : m_session(session)
{
}

void BoxAnswerer::start()
{
    s_current = this;
    m_timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &BoxAnswerer::tick);
}

void BoxAnswerer::stop()
{
    if (m_timer)
        KillTimer(nullptr, m_timer);
    m_timer = 0;
    s_current = nullptr;
}

void CALLBACK BoxAnswerer::tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (s_current)
        s_current->answerBoxes();
}

void BoxAnswerer::answerBoxes()
{
    std::vector<HWND> boxes;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) -> BOOL {
            WCHAR cls[16] = {};
            GetClassNameW(hwnd, cls, 16);
            if (lstrcmpW(cls, L"#32770") == 0 && IsWindowVisible(hwnd))
                reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
            return TRUE;
        },
        LPARAM(&boxes));
    // Handles of destroyed boxes go first: the system may reuse a value, and a stale entry would
    // make a new box pass as answered.
    for (auto it = m_answered.begin(); it != m_answered.end();)
        it = IsWindow(*it) ? std::next(it) : m_answered.erase(it);
    for (HWND box : boxes) {
        // Marked before it is answered, so a later tick that finds the box still open passes over
        // it.
        if (!m_answered.insert(box).second)
            continue;
        answerBox(m_session, { textOf(box), textOf(GetDlgItem(box, 0xFFFF)), style(box) },
            { .accept
                = [box] { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(box, IDOK))); },
                .keys = &Input::sendKeys });
    }
}

// Compares the handle the box's icon control holds with those LoadIconW gives for the shared
// system icons: a match with 32515 returns 48. Without an icon or a match the style is 0.
int BoxAnswerer::style(HWND box)
{
    HICON shown = nullptr;
    for (int id : { 20, 0x0440 })
        if (HWND icon = GetDlgItem(box, id))
            if ((shown = HICON(SendMessageW(icon, STM_GETICON, 0, 0))))
                break;
    if (!shown)
        return 0;
    const struct {
        LPCWSTR icon;
        int style;
    } icons[] = { { MAKEINTRESOURCEW(32513), 16 }, { MAKEINTRESOURCEW(32514), 32 }, { MAKEINTRESOURCEW(32515), 48 },
        { MAKEINTRESOURCEW(32516), 64 } };
    for (const auto& entry : icons)
        if (LoadIconW(nullptr, entry.icon) == shown)
            return entry.style;
    return 0;
}

}
