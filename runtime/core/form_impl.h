#pragma once

// A window's rules: its state as the program set it, and what the user did to it.

#include "runtime/core/platform.h"
#include "runtime/forms.h"

#include <memory>
#include <utility>
#include <vector>

namespace rt::detail {

class FormImpl final : public WindowEvents {
public:
    enum class State { Unloaded, Loading, Loaded };

    FormImpl(Form& form, FormDesign design);
    ~FormImpl();

    Form& form;
    const FormDesign design;
    State state = State::Unloaded;
    // Exactly as assigned, twips; the client area (Width and Height add the frame).
    float left, top, width, height;
    String caption;
    bool visible = false;
    bool shownOnce = false;
    bool centrePending = false; // until the frame really there is known
    std::pair<float, float> centredFrame; // the frame the last centring allowed for
    bool placedByProgram = false;
    std::vector<Control*> controls;
    std::unique_ptr<WindowPeer> peer;
    // A sprite's state, held until no handler runs (WindowPeer::apply).
    bool sprite = false;
    SpriteState held;

    void ensureLoaded();
    void show();
    void hide();
    void place();
    void setCaption(const String& value);
    void destroyWindow();
    // The frame around the client area, twips.
    std::pair<float, float> frameTwips() const;
    // Whether the user's input may reach the window: loaded, shown, the program running.
    bool receivesInput() const;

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
    void centre();
    // Until the program places it, a window with the system's default placement is left
    // to the window manager; from then on it stands where the program puts it.
    bool leftToWindowManager() const;
    void hold();
    Rect clientPixels() const;
    bool m_entered = false;
    double m_enteredX = 0, m_enteredY = 0;
};

}
