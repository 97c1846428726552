#pragma once

// A control of the layer as an element of its window in the page: a button, an input or
// a text area, or a label.

#include "runtime/core/platform.h"

#include <functional>

namespace rt::web {

class Registry;

class WebControl final : public detail::ControlPeer {
public:
    WebControl(
        Registry& registry, int window, int id, const detail::ControlTraits& traits, detail::ControlEvents& events);
    ~WebControl() override;

    void setText(const String& shown) override;
    void setEnabled(bool enabled) override;
    void setVisible(bool visible) override;
    void setFocus() override;
    bool takesFocus() const override { return m_kind != detail::ControlKind::Label; }

    int id() const { return m_id; }
    detail::ControlKind kind() const { return m_kind; }
    bool isDefault() const { return m_default; }
    // Whether the user can reach it: shown and enabled.
    bool reachable() const { return m_enabled && m_visible; }
    detail::ControlEvents& events() { return m_events; }
    // Told when the control goes, by its window.
    std::function<void(WebControl&)> gone;

private:
    Registry& m_registry;
    int m_id;
    detail::ControlKind m_kind;
    detail::ControlEvents& m_events;
    bool m_default;
    bool m_enabled;
    bool m_visible;
};

}
