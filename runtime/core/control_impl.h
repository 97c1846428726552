#pragma once

// A control's rules: its state as the program set it, its timer, and what the user did
// to it.

#include "runtime/core/clock.h"
#include "runtime/core/platform.h"
#include "runtime/forms.h"

#include <functional>
#include <memory>

namespace rt::detail {

class FormImpl;

class ControlImpl final : public ControlEvents {
public:
    ControlImpl(Control& control, Form& owner, Control::Kind kind, ControlDesign design);
    ~ControlImpl();

    Control& control;
    FormImpl& owner;
    const Control::Kind kind;
    const ControlDesign design;
    String caption;
    String text;
    bool enabled;
    bool visible = true;
    int32_t interval;
    TimerSlot slot;
    std::unique_ptr<ControlPeer> peer;
    // The kind's one event: click, change, double-click or tick.
    std::function<void()>* handler = nullptr;

    void createPeer(WindowPeer& window);
    void loaded(); // starts an enabled timer
    void unloaded();
    void stopTimer();
    void restartTimer();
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
    void raise();
    void resetToDesign();
    String shown() const;
};

}
