// The fake back end's platform: its windows made, its boxes logged.

#include "runtime/testing/fake/platform.h"

#include "runtime/core/runtime.h"

namespace fake {

using rt::detail::Access;

// The new window keeps this platform as its Display and enters itself in the platform's window
// list, so the platform must outlive it.
std::unique_ptr<rt::detail::WindowPeer> Platform::createWindow(
    const rt::detail::WindowTraits& traits, rt::detail::WindowEvents& events)
{
    return std::make_unique<Window>(*this, traits, events);
}

void Platform::messageBox(const String& title, const String& text, rt::detail::BoxIcon, rt::detail::WindowPeer* owner)
{
    // Casting a null owner gives null, and the log line then ends without " over" and a caption.
    const auto* window = dynamic_cast<const Window*>(owner);
    note("box " + ascii(title) + ": " + ascii(text) + (window ? " over " + ascii(window->caption) : ""));
}

Window* Platform::windowOf(rt::Form& form)
{
    return dynamic_cast<Window*>(Access::impl(form).peer());
}

Control* Platform::controlOf(rt::Control& control)
{
    return dynamic_cast<Control*>(Access::impl(control).peer());
}

}
