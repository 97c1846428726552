#pragma once

// A window of the layer as an element of the page: a classic dialog with its title bar,
// a borderless window, or a sprite, which is a positioned picture. Its keys are the
// dialog's: Enter the default button, Escape the cancel button, Tab the next control.

#include "runtime/core/platform.h"

#include <vector>

namespace rt::web {

class WebControl;
class Registry;

class WebWindow final : public detail::WindowPeer {
public:
    // The dialog frame, CSS pixels: a border on every side and the caption bar above.
    static constexpr int kBorder = 3;
    static constexpr int kCaption = 19;

    // icon and picture: the page's indexes of the pictures, -1 none.
    WebWindow(Registry& registry, int id, const detail::WindowTraits& traits, int icon, int picture,
        detail::WindowEvents& events);
    ~WebWindow() override;

    void setCaption(const String& caption) override;
    void setGeometry(const detail::Rect& client, bool placed) override;
    void show() override;
    void hide() override;
    void repaint() override { }
    std::pair<int, int> frameSize() const override;
    std::unique_ptr<detail::ControlPeer> createControl(
        const detail::ControlTraits& traits, detail::ControlEvents& events) override;
    void setTabOrder(const std::vector<detail::ControlPeer*>& order) override;
    void apply(const detail::SpriteState& state) override;

    int id() const { return m_id; }
    detail::WindowEvents& events() { return m_events; }
    void forgetControl(WebControl& control);

    // A key pressed with the focus in this window (`focused` the control's id, 0 none);
    // true when the window took it.
    bool keyPressed(int code, bool shift, int focused);

private:
    void moveFocus(int focused, bool backwards);
    // Tells the page only a change: a sprite's move is then one call.
    void setShown(bool shown);

    Registry& m_registry;
    int m_id;
    detail::WindowKind m_kind;
    detail::WindowEvents& m_events;
    std::vector<WebControl*> m_controls;
    std::vector<WebControl*> m_tabOrder;
    bool m_shown = false; // as the page made it, hidden at first
};

}
