#pragma once

// A window's rules: its state as the program set it, and what the user did to it.

#include "runtime/core/control_impl.h"
#include "runtime/core/platform.h"
#include "runtime/core/runtime.h"
#include "runtime/forms.h"

#include <memory>
#include <utility>
#include <vector>

namespace rt::detail {

class FormImpl final : public WindowEvents, public ControlOwner, public LoadedWindow {
public:
    enum class State { Unloaded, Loading, Loaded };

    FormImpl(Form& form, FormDesign design);
    ~FormImpl();

    State state() const { return m_state; }

    // The window's properties, twips (Width and Height take in the frame). Reading one
    // leaves the window as it is; the changes load it first.
    float left() const { return m_left; }
    float top() const { return m_top; }
    float outerWidth() const;
    float outerHeight() const;
    const String& caption() const { return m_caption; }
    void setLeft(float value);
    void setTop(float value);
    void setOuterWidth(float value);
    void setOuterHeight(float value);
    void setCaption(const String& value);
    void show();
    void hide();
    void refresh();

    // LoadedWindow
    Form& form() const override { return m_form; }
    bool visible() const override { return m_visible; } // and ControlOwner's
    WindowPeer* peer() const override { return m_peer.get(); }
    void applyHeld() override;
    void unload() override;
    void programEnded() override;

    // ControlOwner
    bool isLoaded() const override { return m_state != State::Unloaded; }
    // Loaded, shown, the program running.
    bool receivesInput() const override;
    void ensureLoaded() override;
    void addControl(Control& control) override;
    void removeControl(Control& control) override;

    // WindowEvents
    void activated() override;
    // One motion onto a window brings an enter and a move at the same place: one event.
    void mouseMoved(double x, double y, bool entering) override;
    void closeRequested() override;
    void cancelPressed() override;
    void frameChanged() override;
    void mapped() override;

private:
    void createWindow();
    void destroyWindow();
    void place();
    void centre();
    // Until the program places it, a window with the system's default placement is left
    // to the window manager; from then on it stands where the program puts it.
    bool leftToWindowManager() const;
    void hold();
    Rect clientPixels() const;
    // The frame around the client area, twips.
    std::pair<float, float> frameTwips() const;

    Form& m_form;
    const FormDesign m_design;
    State m_state = State::Unloaded;
    // Exactly as assigned, twips; the client area (Width and Height add the frame).
    float m_left, m_top, m_width, m_height;
    String m_caption;
    bool m_visible = false;
    bool m_shownOnce = false;
    bool m_centrePending = false; // until the frame really there is known
    std::pair<float, float> m_centredFrame; // the frame the last centring allowed for
    bool m_placedByProgram = false;
    std::vector<Control*> m_controls;
    std::unique_ptr<WindowPeer> m_peer;
    // A sprite's state, held until no handler runs (WindowPeer::apply).
    bool m_sprite = false;
    SpriteState m_held;
    bool m_entered = false;
    double m_enteredX = 0, m_enteredY = 0;
};

}
