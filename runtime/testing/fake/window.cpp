// The fake back end's windows and their controls, each call logged.

#include "runtime/testing/fake/window.h"

#include <algorithm>

namespace fake {

Control::Control(Display& display, const rt::detail::ControlTraits& traits, rt::detail::ControlEvents& events)
    : display(display)
    , traits(traits)
    , events(events)
    , text(traits.text)
    , enabled(traits.enabled)
    , visible(traits.visible)
{
}

// A control does not know its window, so every window's list is searched for it. Only the window's
// record of the focus changes; no event is reported.
void Control::setFocus()
{
    for (Window* window : display.windows)
        if (std::find(window->controls.begin(), window->controls.end(), this) != window->controls.end())
            window->focus = this;
}

Window::Window(Display& display, const rt::detail::WindowTraits& traits, rt::detail::WindowEvents& events)
    : display(display)
    , traits(traits)
    , events(events)
    , caption(traits.caption)
    , client(traits.client)
    , placed(traits.placed)
    , framedNow(display.desktop.frameToldBeforeMap)
{
    display.windows.push_back(this);
    display.note("create " + ascii(caption) + " " + fake::text(client) + (placed ? " placed" : ""));
}

Window::~Window()
{
    // Takes the window off the list that Control::setFocus walks, which would otherwise follow a
    // pointer to a destroyed window.
    std::erase(display.windows, this);
    display.note("destroy " + ascii(caption));
}

void Window::setCaption(const String& value)
{
    caption = value;
    display.note("caption " + ascii(value));
}

void Window::setGeometry(const Rect& value, bool isPlaced)
{
    client = value;
    placed = isPlaced;
    // outer() reads client, so the new rectangle must be stored first.
    places.push_back(outer());
    display.note("place " + ascii(caption) + " " + fake::text(client) + (placed ? " placed" : ""));
}

void Window::show()
{
    // A window already shown adds neither an entry to shows nor a line to the log.
    if (shown)
        return;
    shown = true;
    shows.push_back(outer());
    display.note("show " + ascii(caption) + " " + fake::text(outer()));
}

void Window::settle()
{
    // Set before the event, so that a handler that asks for the frame gets the real size instead
    // of zeros.
    framedNow = true;
    display.note("framed " + ascii(caption));
    events.frameChanged();
}

void Window::mapFromOutside()
{
    // Not entered in shows, which thus lists the calls of show() alone.
    shown = true;
    display.note("mapped from outside " + ascii(caption));
    events.mapped();
}

void Window::hide()
{
    shown = false;
    display.note("hide " + ascii(caption));
}

bool Window::framed() const
{
    return traits.kind == rt::detail::WindowKind::Dialog;
}

std::pair<int, int> Window::frameSize() const
{
    // Until the frame is told, a dialog measures like a window without one.
    if (!framed() || !framedNow)
        return { 0, 0 };
    return display.desktop.frame;
}

bool Window::frameKnown() const
{
    return shown && framedNow;
}

Rect Window::outer() const
{
    // The position is already the outer one, so the frame adds to the size alone: a client of 300
    // by 200 at 10, 20 with a frame of 6 by 25 gives 306 by 225 at 10, 20.
    auto [width, height] = frameSize();
    return { client.x, client.y, client.width + width, client.height + height };
}

std::unique_ptr<rt::detail::ControlPeer> Window::createControl(
    const rt::detail::ControlTraits& traits, rt::detail::ControlEvents& events)
{
    auto control = std::make_unique<Control>(display, traits, events);
    // The caller owns the control; this plain pointer is what setFocus finds it by.
    controls.push_back(control.get());
    return control;
}

void Window::setTabOrder(const std::vector<rt::detail::ControlPeer*>&)
{
}

}
