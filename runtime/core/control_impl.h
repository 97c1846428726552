#pragma once

// A control's rules: its state as the program set it, its timer, and what the user did
// to it.

#include "runtime/core/clock.h"
#include "runtime/core/platform.h"
#include "runtime/forms.h"

#include <functional>
#include <memory>

namespace rt::detail {

// What a control asks of the window it is on. FormImpl is the one: it reaches its
// controls' rules, which know it only through this.
class ControlOwner {
public:
    // Loading or loaded.
    virtual bool isLoaded() const = 0;
    virtual bool visible() const = 0;
    // Whether the user's input may reach the window.
    virtual bool receivesInput() const = 0;
    virtual void ensureLoaded() = 0;
    virtual void addControl(Control& control) = 0;
    virtual void removeControl(Control& control) = 0;

protected:
    ~ControlOwner() = default;
};

class ControlImpl final : public ControlEvents {
public:
    // handler: the kind's one event, click, change, double-click or tick.
    ControlImpl(Control& control, ControlOwner& owner, Control::Kind kind, ControlDesign design,
        std::function<void()>* handler);
    ~ControlImpl();

    Control::Kind kind() const { return m_kind; }
    const ControlDesign& design() const { return m_design; }
    const String& caption() const { return m_caption; }
    const String& text() const { return m_text; }
    bool enabled() const { return m_enabled; }
    bool visible() const { return m_visible; }
    int32_t interval() const { return m_interval; }
    ControlPeer* peer() const { return m_peer.get(); }

    void loadWindow();
    void createPeer(WindowPeer& window);
    void destroyPeer();
    void loaded(); // starts an enabled timer
    void unloaded();
    void stopTimer();
    void setInterval(int32_t value);
    void setText(const String& value);
    void setCaption(const String& value);
    void setEnabled(bool value);
    void setVisible(bool value);
    void setFocus();

    // ControlEvents
    void clicked() override;
    void edited(const String& value) override;
    void doubleClicked() override;

private:
    void restartTimer();
    void raise();
    void resetToDesign();
    String shown() const;

    Control& m_control;
    ControlOwner& m_owner;
    const Control::Kind m_kind;
    const ControlDesign m_design;
    String m_caption;
    String m_text;
    bool m_enabled;
    bool m_visible = true;
    int32_t m_interval;
    TimerSlot m_slot;
    std::unique_ptr<ControlPeer> m_peer;
    std::function<void()>* m_handler;
};

}
