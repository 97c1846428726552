/*
 * Gives a control of the layer its element in the page. Construction packs the traits into one
 * flag word, has the page make the element, registers the id so that the page's events find this
 * object, and then sets the text. The setters pass changes on under that id; the enabled and
 * visible states are also kept here, because reachable() answers from them.
 */
#include "runtime/web/control.h"

#include "runtime/web/page.h"
#include "runtime/web/registry.h"

namespace rt::web {

namespace {

enum Flag : int {
    kDefault = 1,
    kMultiLine = 2,
    kVerticalScrollBar = 4,
    kLocked = 8,
    kEnabled = 16,
    kVisible = 32,
};

}

WebControl::WebControl(
    Registry& registry, int window, int id, const detail::ControlTraits& traits, detail::ControlEvents& events)
    : m_registry(registry)
    , m_id(id)
    , m_kind(traits.kind)
    , m_events(events)
    , m_default(traits.isDefault)
    , m_enabled(traits.enabled)
    , m_visible(traits.visible)
{
    // An enabled, visible default button gives 1 + 16 + 32 = 49.
    const int flags = (traits.isDefault ? kDefault : 0) | (traits.multiLine ? kMultiLine : 0)
        | (traits.verticalScrollBar ? kVerticalScrollBar : 0) | (traits.locked ? kLocked : 0)
        | (traits.enabled ? kEnabled : 0) | (traits.visible ? kVisible : 0);
    mv_control_create(window, id, int(traits.kind), traits.rect.x, traits.rect.y, traits.rect.width, traits.rect.height,
        flags, traits.fontName, traits.fontSize);
    m_registry.add(id, *this);
    setText(traits.text);
}

WebControl::~WebControl()
{
    m_registry.forgetControl(m_id);
    // The window holds bare pointers to this control, which the hook removes; a window destroyed
    // first has cleared the hook.
    if (gone)
        gone(*this);
    mv_control_destroy(m_id);
}

void WebControl::setText(const String& shown)
{
    // The program's own text raises no event: the page tells only what the user typed.
    mv_control_text(m_id, shown.data(), int(shown.size()));
}

void WebControl::setEnabled(bool enabled)
{
    m_enabled = enabled;
    mv_control_enabled(m_id, enabled);
}

void WebControl::setVisible(bool visible)
{
    m_visible = visible;
    mv_control_visible(m_id, visible);
}

void WebControl::setFocus()
{
    mv_control_focus(m_id);
}

}
