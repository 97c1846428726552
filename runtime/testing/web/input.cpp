// Synthetic input in the page, through the face's script.

#include "runtime/testing/web/input.h"

#include "runtime/testing/web/page.h"

#include <string>

namespace rt::testing {

namespace {

// Turns test input into calls on the page's script. nameOf gives a Key the three names a browser's
// keyboard event carries, and key() sends them with the modifiers, while the other methods pass on
// text, ids or points of the page. Every call reads queued() afresh, so the session's queueing
// flag at that moment decides whether the input is handled at once or waits for mvt_process.
struct KeyName {
    std::string key;
    std::string code;
    int keyCode;
};

// Keys without a case here must be letters known to letterOf, so a new Key needs a case in one of
// the two; otherwise letter is 0 and the names built from it are meaningless.
KeyName nameOf(Key key)
{
    switch (key) {
    case Key::Enter:
        return { "Enter", "Enter", 13 };
    case Key::KeypadEnter:
        return { "Enter", "NumpadEnter", 13 };
    case Key::Escape:
        return { "Escape", "Escape", 27 };
    case Key::Tab:
    case Key::BackTab:
        return { "Tab", "Tab", 9 };
    case Key::Space:
        return { " ", "Space", 32 };
    case Key::Backspace:
        return { "Backspace", "Backspace", 8 };
    case Key::Delete:
        return { "Delete", "Delete", 46 };
    case Key::Insert:
        return { "Insert", "Insert", 45 };
    case Key::Left:
        return { "ArrowLeft", "ArrowLeft", 37 };
    case Key::Right:
        return { "ArrowRight", "ArrowRight", 39 };
    case Key::Home:
        return { "Home", "Home", 36 };
    case Key::End:
        return { "End", "End", 35 };
    default:
        break;
    }
    // A letter: its key is the small letter, its code and key code the capital's.
    const char letter = letterOf(key);
    // Key::C gives "c", "KeyC" and 67.
    return { std::string(1, char(letter - 'A' + 'a')), std::string("Key") + letter, letter };
}

}

Input::Input(SessionCore& session)
    : m_session(session)
{
}

void Input::key(Key key, unsigned modifiers)
{
    const KeyName name = nameOf(key);
    // BackTab has the same names as Tab, so the forced shift is all that tells them apart.
    const bool shift = key == Key::BackTab || (modifiers & WithShift);
    mvt_press(queued(), name.key.c_str(), name.code.c_str(), name.keyCode, shift, (modifiers & WithControl) ? 1 : 0);
}

void Input::character(const String& typed)
{
    // The length counts UTF-16 units, so a surrogate pair goes as 2.
    mvt_character(queued(), typed.data(), int(typed.size()));
}

void Input::commit(const String& text)
{
    mvt_commit(queued(), text.data(), int(text.size()));
}

void Input::focus(int control)
{
    mvt_focus(queued(), control);
}

void Input::focusWindow(int window)
{
    mvt_focus_window(queued(), window);
}

void Input::clickAt(double x, double y, Button button, bool twice)
{
    mvt_click(queued(), x, y, button == Button::Left ? 0 : 2, twice ? 1 : 0);
}

void Input::pointTo(double x, double y)
{
    mvt_pointer_to(queued(), x, y);
}

void Input::close(int window)
{
    mvt_close(queued(), window);
}

}
