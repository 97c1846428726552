// The session in the page: input given to the page's elements, and what the page shows
// read from them.

#include "runtime/testing/testing.h"

#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/testing/session.h"
#include "runtime/testing/web/box_answerer.h"
#include "runtime/testing/web/input.h"
#include "runtime/testing/web/page.h"
#include "runtime/testing/web/window_watcher.h"
#include "runtime/web/platform.h"

#include <cstdlib>

namespace rt::testing {

using detail::Access;

// The session's three jobs beside what every back end keeps.
struct Session::State : SessionCore {
    // The order of these members matters: answerer keeps a reference to input, so input must be
    // built before it and destroyed after it. All three refer to the SessionCore base, which is
    // complete before them and outlives them.
    Input input { *this };
    BoxAnswerer answerer { *this, input };
    WindowWatcher watcher { *this };
};

// State derives from SessionCore, so the conversion is implicit. This is how the shared Session
// methods reach the state without knowing the back end's State.
SessionCore& core(Session::State& state)
{
    return state;
}

namespace {

// The characters of a text one by one, a surrogate pair as one.
std::vector<String> characters(const String& text)
{
    std::vector<String> result;
    for (size_t i = 0; i < text.size(); ++i) {
        // Joins a high surrogate only with a low one right after it. The units 0061 d83d de00 give
        // two entries, "a" and the pair d83d de00; a surrogate without its partner becomes an
        // entry of its own.
        const bool pair = text[i] >= 0xd800 && text[i] < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00
            && text[i + 1] < 0xe000;
        result.push_back(text.substr(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
    return result;
}

// Gives an all-zero rectangle when the id is 0 or the script reports failure. Callers that aim at
// a window take a width of 0 as nothing to point at.
Rect rectOf(int kind, int id)
{
    int r[4] = {};
    if (!id || !mvt_rect(kind, id, r))
        return {};
    return { r[0], r[1], r[2], r[3] };
}

}

Session::Session()
    : m_state(std::make_unique<State>())
{
    // Watching begins before there is a runtime, so no window change of the program is missed;
    // loadedForm accepts a null runtime and finds no form until makeRuntime has set it.
    m_state->watcher.start();
    m_state->makeRuntime(std::make_unique<web::WebPlatform>());
}

Session::~Session()
{
    // Ends the runtime while input, answerer and watcher still exist. Left to the implicit
    // destruction it would go with the SessionCore base, after those three and after the lists of
    // messages and changes they write to.
    m_state->runtime.reset();
}

void Session::startForm(std::shared_ptr<Form> form)
{
    m_state->runtime->start(std::move(form));
}

void Session::processEvents()
{
    mvt_process();
}

void Session::type(TextBox& box, const String& text)
{
    // An id of 0 means there is no native control to type into, and the call does nothing. The
    // window methods below treat a windowId of 0 the same way.
    const int id = controlId(box);
    if (!id)
        return;
    m_state->input.focus(id);
    for (const String& typed : characters(text))
        m_state->input.character(typed);
}

void Session::retype(TextBox& box, const String& text)
{
    const int id = controlId(box);
    if (!id)
        return;
    m_state->input.focus(id);
    // With the whole text selected, the first character typed replaces it. An empty text types
    // nothing, so it needs the Delete below to remove the selection.
    m_state->input.key(Key::A, WithControl);
    if (text.empty())
        m_state->input.key(Key::Delete);
    type(box, text);
}

void Session::press(Key key)
{
    m_state->input.key(key);
}

void Session::press(Form& form, Key key)
{
    press(form, key, NoModifier);
}

void Session::press(Form& form, Key key, unsigned modifiers)
{
    const int id = windowId(form);
    if (!id)
        return;
    // A key goes to whatever has the page's focus, so the window must get it first. Both inputs
    // read the same queueing flag, so they are handled at once or wait together.
    m_state->input.focusWindow(id);
    m_state->input.key(key, modifiers);
}

void Session::type(Form& form, const String& text)
{
    const int id = windowId(form);
    if (!id)
        return;
    m_state->input.focusWindow(id);
    for (const String& typed : characters(text))
        m_state->input.character(typed);
}

void Session::commit(Form& form, const String& text)
{
    const int id = windowId(form);
    if (!id)
        return;
    m_state->input.focusWindow(id);
    // Sent in one call, not split by characters() as type does, so the page gets the text as a
    // single input.
    m_state->input.commit(text);
}

void Session::setClipboard(const String& text)
{
    mvt_set_clipboard(text.data(), int(text.size()));
}

String Session::clipboard()
{
    int length = 0;
    char16_t* text = mvt_shown_text(2, 0, &length);
    // Copied by length before the buffer is freed, since the script hands over ownership of it;
    // shown and title do the same.
    String result(text, size_t(length));
    std::free(text);
    return result;
}

void Session::click(CommandButton& button)
{
    double at[2] = {};
    // No click is given when the script returns 0 for the centre. The point is already in page
    // coordinates, so no client offset is added.
    if (mvt_control_centre(controlId(button), at))
        m_state->input.clickAt(at[0], at[1], Button::Left, false);
}

void Session::click(Form& form, int x, int y, Button button)
{
    const Rect client = rectOf(0, windowId(form));
    if (client.width <= 0)
        return;
    // Moves the point from the client area to the page: with the client area at 100, 50, a click
    // at 10, 20 lands on 110, 70.
    m_state->input.clickAt(client.x + x, client.y + y, button, false);
}

void Session::doubleClick(Form& form, int x, int y)
{
    const Rect client = rectOf(0, windowId(form));
    if (client.width <= 0)
        return;
    m_state->input.clickAt(client.x + x, client.y + y, Button::Left, true);
}

void Session::doubleClick(Label& label)
{
    double at[2] = {};
    if (mvt_control_centre(controlId(label), at))
        m_state->input.clickAt(at[0], at[1], Button::Left, true);
}

void Session::close(Form& form)
{
    const int id = windowId(form);
    if (!id)
        return;
    m_state->input.close(id);
}

// Goes two ways: a window with a client area on the page gets a real pointer move through Input,
// which can be queued. One without gets the event straight from here, in client coordinates and at
// once, even while input is being queued. A form with no peer gets nothing.
void Session::pointTo(Form& form, int x, int y)
{
    const Rect client = rectOf(0, windowId(form));
    if (client.width <= 0) {
        // Not on the page (hidden): the pointer's enter as the layer would have it.
        if (Access::impl(form).peer())
            static_cast<detail::WindowEvents&>(Access::impl(form)).mouseMoved(x, y, true);
        return;
    }
    m_state->input.pointTo(client.x + x, client.y + y);
}

void Session::mapFromOutside(Form& form)
{
    detail::FormImpl& impl = Access::impl(form);
    if (!impl.peer())
        return;
    // Tells the layer directly, without the page's script, so it happens at once even while input
    // is queued; only the focus that follows goes through Input. The window's id is read after
    // this call, so it is the one the form has once mapped() returns.
    static_cast<detail::WindowEvents&>(impl).mapped();
    m_state->input.focusWindow(windowId(form));
}

void Session::activate(Form& form)
{
    if (const int id = windowId(form))
        m_state->input.focusWindow(id);
}

String Session::shown(Control& control)
{
    const int id = controlId(control);
    if (!id)
        return {};
    int length = 0;
    char16_t* text = mvt_shown_text(0, id, &length);
    String result(text, size_t(length));
    std::free(text);
    return result;
}

bool Session::onScreen(Form& form)
{
    const int id = windowId(form);
    // A form with no window is simply not on screen; the script is asked only about a real id. The
    // control queries below follow the same rule, so a control without a native one is neither
    // shown, enabled nor focused.
    return id && mvt_window_shown(id);
}

bool Session::onScreen(Control& control)
{
    const int id = controlId(control);
    return id && mvt_control_state(id, 1);
}

bool Session::enabled(Control& control)
{
    const int id = controlId(control);
    return id && mvt_control_state(id, 2);
}

bool Session::focused(Control& control)
{
    const int id = controlId(control);
    return id && mvt_control_state(id, 3);
}

Rect Session::client(Form& form)
{
    return rectOf(0, windowId(form));
}

Rect Session::frame(Form& form)
{
    return rectOf(1, windowId(form));
}

Rect Session::geometry(Control& control)
{
    // Relative to the window's client area, unlike client and frame, so it can't be compared with
    // them without adding the client area's position.
    return rectOf(2, controlId(control));
}

String Session::title(Form& form)
{
    const int id = windowId(form);
    // An empty result can mean either no window or a window with an empty title; hasWindow tells
    // them apart.
    if (!id)
        return {};
    int length = 0;
    char16_t* text = mvt_shown_text(1, id, &length);
    String result(text, size_t(length));
    std::free(text);
    return result;
}

}
