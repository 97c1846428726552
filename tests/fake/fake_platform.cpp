/*
 * Keeps windows and controls in memory instead of on a screen: what the run time asks of them
 * lands in their fields, in histories such as places and shows, and in the platform's notes, where
 * a test reads it back. The run time asks the Platform for a window, which enters itself in the
 * platform's list and makes its own controls; settle and mapFromOutside send events the other way,
 * as a desktop would. A Program ties this to a Runtime and a manual clock, so time moves when
 * advance is called.
 */
#include "tests/fake/fake_platform.h"

#include "runtime/testing/random_sources.h"

#include <algorithm>
#include <string>

namespace fake {

using rt::detail::Access;

namespace {

// Gives one '?' for each UTF-16 unit from 0x80 up, so an accented letter costs one and a surrogate
// pair two.
std::string ascii(const String& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

}

std::string text(const Rect& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x"
        + std::to_string(rect.height);
}

// Control --------------------------------------------------------------------------------

Control::Control(Platform& platform, const rt::detail::ControlTraits& traits, rt::detail::ControlEvents& events)
    : platform(platform)
    , traits(traits)
    , events(events)
    , text(traits.text)
    , enabled(traits.enabled)
    , visible(traits.visible)
{
}

// Finds its window by searching the lists that createControl fills; a control in none of them
// moves no focus.
void Control::setFocus()
{
    for (Window* window : platform.windows)
        if (std::find(window->controls.begin(), window->controls.end(), this) != window->controls.end())
            window->focus = this;
}

// Window ---------------------------------------------------------------------------------

Window::Window(Platform& platform, const rt::detail::WindowTraits& traits, rt::detail::WindowEvents& events)
    : platform(platform)
    , traits(traits)
    , events(events)
    , caption(traits.caption)
    , client(traits.client)
    , placed(traits.placed)
    , framedNow(platform.desktop.frameToldBeforeMap)
{
    platform.windows.push_back(this);
    platform.note("create " + ascii(caption) + " " + fake::text(client) + (placed ? " placed" : ""));
}

Window::~Window()
{
    std::erase(platform.windows, this);
    platform.note("destroy " + ascii(caption));
}

void Window::setCaption(const String& value)
{
    caption = value;
    platform.note("caption " + ascii(value));
}

void Window::setGeometry(const Rect& value, bool isPlaced)
{
    client = value;
    placed = isPlaced;
    // Comes after client is set, since outer reads it. One entry per call, even for an unchanged
    // place, so the size of places counts the calls.
    places.push_back(outer());
    platform.note("place " + ascii(caption) + " " + fake::text(client) + (placed ? " placed" : ""));
}

void Window::show()
{
    // A second show leaves no trace; after a hide, the next one is recorded again.
    if (shown)
        return;
    shown = true;
    shows.push_back(outer());
    platform.note("show " + ascii(caption) + " " + fake::text(outer()));
}

void Window::settle()
{
    // Set before the event, so that a handler measuring a dialog gets the desktop's frame and no
    // longer 0 by 0.
    framedNow = true;
    platform.note("framed " + ascii(caption));
    events.frameChanged();
}

void Window::mapFromOutside()
{
    shown = true;
    platform.note("mapped from outside " + ascii(caption));
    events.mapped();
}

void Window::hide()
{
    shown = false;
    platform.note("hide " + ascii(caption));
}

bool Window::framed() const
{
    return traits.kind == rt::detail::WindowKind::Dialog;
}

std::pair<int, int> Window::frameSize() const
{
    if (!framed() || !framedNow)
        return { 0, 0 };
    return platform.desktop.frame;
}

bool Window::frameKnown() const
{
    // Stricter than frameSize, which does not look at shown: even a frame told before mapping
    // counts as known only once the window is up.
    return shown && framedNow;
}

// The frame adds to the size but never moves the corner: a client of 100x50 at 10,20 with a frame
// of 8 and 30 gives 10,20 108x80.
Rect Window::outer() const
{
    auto [width, height] = frameSize();
    return { client.x, client.y, client.width + width, client.height + height };
}

std::unique_ptr<rt::detail::ControlPeer> Window::createControl(const rt::detail::ControlTraits& traits,
    rt::detail::ControlEvents& events)
{
    auto control = std::make_unique<Control>(platform, traits, events);
    controls.push_back(control.get());
    return control;
}

void Window::setTabOrder(const std::vector<rt::detail::ControlPeer*>&) { }

// Platform -------------------------------------------------------------------------------

std::unique_ptr<rt::detail::WindowPeer> Platform::createWindow(const rt::detail::WindowTraits& traits,
    rt::detail::WindowEvents& events)
{
    return std::make_unique<Window>(*this, traits, events);
}

void Platform::messageBox(const String& title, const String& text, rt::detail::BoxIcon, rt::detail::WindowPeer*)
{
    note("box " + ascii(title) + ": " + ascii(text));
}

Window* Platform::windowOf(rt::Form& form)
{
    // Null when the form has no window yet, so a caller must have loaded it before using the
    // result.
    return dynamic_cast<Window*>(Access::impl(form).peer());
}

Control* Platform::controlOf(rt::Control& control)
{
    return dynamic_cast<Control*>(Access::impl(control).peer());
}

// Program --------------------------------------------------------------------------------

Program::Program(Desktop desktop, std::vector<float> random)
    : Program(std::move(random), std::make_unique<Platform>(desktop), std::make_unique<rt::detail::ManualClock>())
{
}

// The two references are bound before the objects move into the runtime's options; the move passes
// on ownership, not the objects, so they stay valid while the runtime keeps them.
Program::Program(std::vector<float> random, std::unique_ptr<Platform> ownPlatform,
    std::unique_ptr<rt::detail::ManualClock> ownClock)
    : platform(*ownPlatform)
    , clock(*ownClock)
{
    std::unique_ptr<rt::detail::RandomSource> source;
    if (random.empty())
        source = std::make_unique<rt::detail::CountingRandom>(draws);
    else
        source = std::make_unique<rt::detail::ScriptedRandom>(std::move(random), draws);
    m_runtime = std::make_unique<rt::detail::Runtime>(rt::detail::Runtime::Options {
        .platform = std::move(ownPlatform),
        .clock = std::move(ownClock),
        .random = std::move(source),
    });
}

Program::~Program() = default;

void Program::advance(int64_t milliseconds)
{
    clock.advance(milliseconds, [this] { return m_runtime->ended(); });
}

}
