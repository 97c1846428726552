/*
 * Keeps a window of the layer in step with its element in the page and handles a dialog's keys.
 * Controls made here belong to the caller; the window keeps only bare pointers, in creation order
 * and in tab order, and each control's hook takes it out of both lists when it is destroyed. Key
 * presses use those lists to choose the button to click or the next control to focus.
 */
#include "runtime/web/window.h"

#include "runtime/web/control.h"
#include "runtime/web/page.h"
#include "runtime/web/registry.h"

#include <algorithm>

namespace rt::web {

namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kTab = 9;

}

WebWindow::WebWindow(
    Registry& registry, int id, const detail::WindowTraits& traits, int icon, int picture, detail::WindowEvents& events)
    : m_registry(registry)
    , m_id(id)
    , m_kind(traits.kind)
    , m_events(events)
{
    mv_window_create(
        id, int(traits.kind), traits.caption.data(), int(traits.caption.size()), traits.controlBox, icon, picture);
    setGeometry(traits.client, traits.placed);
    m_registry.add(id, *this);
}

WebWindow::~WebWindow()
{
    m_registry.forgetWindow(m_id);
    // A control may outlive its window, and its hook captures this window: left set, it would call
    // into a destroyed object.
    for (WebControl* control : m_controls)
        control->gone = nullptr;
    mv_window_destroy(m_id);
}

void WebWindow::setCaption(const String& caption)
{
    mv_window_caption(m_id, caption.data(), int(caption.size()));
}

void WebWindow::setGeometry(const detail::Rect& client, bool placed)
{
    // A width or height of zero or less becomes 1.
    mv_window_geometry(m_id, client.x, client.y, std::max(1, client.width), std::max(1, client.height), placed);
}

void WebWindow::show()
{
    setShown(true);
}

void WebWindow::hide()
{
    setShown(false);
}

void WebWindow::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    mv_window_show(m_id, shown ? 1 : 0);
}

std::pair<int, int> WebWindow::frameSize() const
{
    if (m_kind != detail::WindowKind::Dialog)
        return { 0, 0 };
    // With a border of 3 and a caption of 19 this is 6 by 25.
    return { 2 * kBorder, 2 * kBorder + kCaption };
}

std::unique_ptr<detail::ControlPeer> WebWindow::createControl(
    const detail::ControlTraits& traits, detail::ControlEvents& events)
{
    auto control = std::make_unique<WebControl>(m_registry, m_id, m_registry.nextId(), traits, events);
    control->gone = [this](WebControl& gone) { forgetControl(gone); };
    m_controls.push_back(control.get());
    return control;
}

void WebWindow::forgetControl(WebControl& control)
{
    std::erase(m_controls, &control);
    std::erase(m_tabOrder, &control);
}

void WebWindow::setTabOrder(const std::vector<detail::ControlPeer*>& order)
{
    m_tabOrder.clear();
    // The cast is unchecked, so the order may hold only peers that are WebControls, as
    // createControl makes them.
    for (detail::ControlPeer* peer : order)
        m_tabOrder.push_back(static_cast<WebControl*>(peer));
}

void WebWindow::apply(const detail::SpriteState& state)
{
    // One move and one showing for each change core hands over.
    setGeometry(state.client, state.placed);
    setShown(state.shown);
}

bool WebWindow::keyPressed(int code, bool shift, int focused)
{
    if (m_kind != detail::WindowKind::Dialog)
        return false;
    auto find = [this](int id) -> WebControl* {
        for (WebControl* control : m_controls)
            if (control->id() == id)
                return control;
        return nullptr;
    };
    switch (code) {
    case kEnter: {
        // The focused button, else the default button while it is enabled.
        WebControl* control = find(focused);
        // Focus on anything but a button, or on no control, leaves the choice to the default
        // button.
        if (!control || control->kind() != detail::ControlKind::CommandButton)
            control = nullptr;
        for (WebControl* candidate : m_controls)
            if (!control && candidate->isDefault() && candidate->reachable())
                control = candidate;
        // A focused button that is disabled or hidden gets no click, and the default button does
        // not stand in for it.
        if (control && control->reachable())
            control->events().clicked();
        return true;
    }
    case kEscape:
        m_events.cancelPressed();
        return true;
    case kTab:
        moveFocus(focused, shift);
        return true;
    default:
        return false;
    }
}

void WebWindow::moveFocus(int focused, bool backwards)
{
    const int count = int(m_tabOrder.size());
    // Stays -1 when the focus is on no control of the tab order; the search then starts at the
    // first control, or at the last when going backwards.
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (m_tabOrder[size_t(i)]->id() == focused)
            at = i;
    // With a known start, the last step comes back to the focused control itself. When no control
    // is reachable, the focus is left alone.
    for (int step = 1; step <= count; ++step) {
        // Adding count before the second remainder keeps the index from going negative: with 3
        // controls, one step back from 0 gives -1, then 2.
        int i = at < 0 ? (backwards ? count - step : step - 1)
                       : ((at + (backwards ? -step : step)) % count + count) % count;
        WebControl* control = m_tabOrder[size_t(i)];
        if (control->reachable()) {
            control->setFocus();
            return;
        }
    }
}

}
