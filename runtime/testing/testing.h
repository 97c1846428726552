#pragma once

// Test support, the same on every back end: the layer with a manual clock and a scripted
// random sequence, and a driver that works the real windows as a user would (typing,
// keys, clicks, pointer moves, closing) and reads back what the screen shows.

#include "runtime/forms.h"

#include <functional>
#include <memory>
#include <vector>

namespace rt::testing {

enum class Key {
    Enter,
    KeypadEnter,
    Escape,
    Tab,
    BackTab,
    Space,
    Backspace,
    Delete,
    Insert,
    Left,
    Right,
    Home,
    End,
    A,
    C,
    K,
    V,
    X,
    Y,
    Z, // with Control, the editing shortcuts
};
// Held with a key; or'ed together.
enum Modifier : unsigned { NoModifier = 0, WithShift = 1, WithControl = 2 };
enum class Button { Left, Right };

using Rect = rt::Rect;

// A top-level window shown or hidden, as the platform saw it.
struct WindowChange {
    Form* form = nullptr; // null for a window that is no form (a message box)
    String title;
    bool shown = false; // or hidden
    int x = 0; // the outer top-left at that moment
    int y = 0;
};

// The back end set up for tests, for the life of the process, before any Session: on Qt,
// the offscreen platform with one 1280 x 1024 screen at 96 dpi (MORVALINE_SCREENS may
// name another screen file); on Win32, Wine's headless driver, the screen given to the
// platform as 1280 x 1024, at the DPI of the prefix (96). Quiet drops the back end's warnings (a fuzzer provokes many
// on purpose) and keeps its errors.
class BackEnd {
public:
    BackEnd(int argc, char** argv, bool quiet = false);
    ~BackEnd();
    BackEnd(const BackEnd&) = delete;
    BackEnd& operator=(const BackEnd&) = delete;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

struct MessageRecord {
    String title;
    String text;
    int style = 0; // the MsgBox style of its icon: 16 critical, 48 warning...
};

// The program's run in a test; one at a time. It starts with the pointer off every window.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the program with F as start-up window: load, show, Form_Activate.
    template <class F>
    std::shared_ptr<F> start()
    {
        auto form = New<F>();
        startForm(form);
        return form;
    }
    void startForm(std::shared_ptr<Form> form);

    // Fires every tick due within the next milliseconds, in time order.
    void advance(int64_t milliseconds);
    int64_t now() const;

    // Rnd returns these in order, then raises an error; draws() counts them.
    void scriptRandom(std::vector<float> values);
    int draws() const;

    bool ended() const;
    int exitStatus() const;
    // Every message box shown; answered at once with OK unless keys are set for it.
    const std::vector<MessageRecord>& messages() const;
    // The next box is answered with these keys, all given at once (as a bouncing key).
    void answerNextBoxWith(std::vector<Key> keys);
    // Runs this while the next box is up, before it is answered.
    void whileNextBoxIsUp(std::function<void()> action);

    // Runs a handler through the dispatch point, as an event from the platform would.
    void dispatch(const std::function<void()>& handler);

    // Forms currently loaded, in load order.
    std::vector<Form*> loadedForms() const;
    bool isLoaded(Form& form) const;

    // Lets pending events (deferred deletes, window activation) happen.
    void processEvents();

    // Input, as the user gives it. Each goes to the window that has it at the moment it
    // is given, and is handled at once, unless given inside queued().
    void type(TextBox& box, const String& text); // focuses the box, then types
    void retype(TextBox& box, const String& text); // selects all, then types (or deletes)
    void press(Key key); // to the focused control of the active window
    void press(Form& form, Key key); // to the window's focused control, or the window
    void press(Form& form, Key key, unsigned modifiers);
    void type(Form& form, const String& text); // to the window's focused control, a key a character
    void commit(Form& form, const String& text); // the whole text at once, as an input method gives it
    void setClipboard(const String& text); // what a paste inserts; empty clears it
    void click(CommandButton& button);
    void click(Form& form, int x, int y, Button button = Button::Left);
    void doubleClick(Form& form, int x, int y);
    void doubleClick(Label& label);
    void close(Form& form); // the close box, or the window manager's close
    void pointTo(Form& form, int x, int y); // the pointer moves onto the window, there
    void mapFromOutside(Form& form); // another program maps the window
    void activate(Form& form); // the window manager gives the window the focus
    // Gives all the input the function gives, then handles it: what a busy machine does
    // with keys pressed quickly.
    void queued(const std::function<void()>& inputs);

    // What the screen shows.
    // Caption or text as the native control shows it, character for character, its lines
    // joined by CR LF.
    String shown(Control& control);
    bool onScreen(Form& form);
    bool onScreen(Control& control);
    bool enabled(Control& control);
    bool focused(Control& control); // the focus of its window, which keys go to
    bool hasWindow(Form& form); // a native window exists
    Rect client(Form& form); // the client area on the screen, pixels
    Rect frame(Form& form); // the outer rectangle, frame included
    Rect geometry(Control& control); // within its window's client area
    String title(Form& form);
    // The clipboard's text as the platform holds it, its line breaks the platform's own.
    String clipboard();
    // Every show and hide of a top-level window since the session began.
    const std::vector<WindowChange>& windowChanges() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}
