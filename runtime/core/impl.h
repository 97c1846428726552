#pragma once

// The layer's rules: its windows, controls and the run time that owns them. Plain C++:
// everything platform-specific is behind the peers of platform.h.

#include "runtime/core/clock.h"
#include "runtime/core/platform.h"
#include "runtime/forms.h"

#include <map>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace rt::detail {

// A source of Rnd's numbers.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual float next() = 0;
};

// The default generator: a fixed-seed 64-bit generator, 24 bits a draw.
class DefaultRandom final : public RandomSource {
public:
    float next() override;

private:
    uint64_t m_state = 0x9E3779B97F4A7C15ull;
};

// Thrown by End to unwind the running handler to the dispatch point.
struct EndSignal { };

class Runtime;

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
    void hold();
    Rect clientPixels() const;
    bool m_entered = false;
    double m_enteredX = 0, m_enteredY = 0;
};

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

class Runtime {
public:
    struct Options {
        std::unique_ptr<Platform> platform = nullptr;
        std::unique_ptr<Clock> clock = nullptr; // the platform's own when none
        std::unique_ptr<RandomSource> random = nullptr;
    };

    // One run time at a time: a second one while this one lives is refused.
    explicit Runtime(Options options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* current() { return s_current; }
    static Runtime& get();

    Platform& platform() { return *m_platform; }
    Clock& clock() { return *m_clock; }
    float rnd() { return m_random->next(); }
    void setRandom(std::unique_ptr<RandomSource> random) { m_random = std::move(random); }

    // Every call from the platform into program code comes through here.
    void dispatch(const std::function<void()>& handler);
    bool ended() const { return m_ended; }
    int exitStatus() const { return m_exitStatus; }
    // Whether the user's input may reach the program's windows: not while a box of the
    // layer is up, nor after the end.
    bool takesInput() const { return !m_ended && m_boxes == 0; }

    void start(std::shared_ptr<Form> form);
    void registerLoaded(Form& form);
    void unload(Form& form);
    [[noreturn]] void end();
    int messageBox(const String& prompt, int buttons, const String& title);

    // Activation: only a change of the program's active window between its own
    // windows counts.
    void windowActivated(FormImpl& form);
    void forget(FormImpl& form);
    // A sprite whose held state changed: given to its peer once no handler runs, at
    // once when none runs now.
    void holdSprite(FormImpl& form);
    void releaseSprite(FormImpl& form);

    std::vector<Form*> loadedForms() const;
    std::shared_ptr<Form>& sharedSlot(std::type_index type) { return m_shared[type]; }

    float screenWidth() { return float(m_platform->screen().width) * twipsPerPixelX(); }
    float screenHeight() { return float(m_platform->screen().height) * twipsPerPixelY(); }
    float twipsPerPixelX() { return twips(m_platform->screen().dpiX); }
    float twipsPerPixelY() { return twips(m_platform->screen().dpiY); }
    int toPixelsX(double twips);
    int toPixelsY(double twips);

private:
    static float twips(double dpi) { return float(1440.0 / (dpi > 0 ? dpi : 96.0)); }
    void stopEverything();
    void sendHeld();
    void finish(int status);
    void report(const char* message, int number);

    static Runtime* s_current;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<RandomSource> m_random;
    std::vector<std::shared_ptr<Form>> m_loaded;
    std::vector<std::shared_ptr<Form>> m_released; // freed when no handler runs
    std::vector<FormImpl*> m_held; // sprites whose state waits for the end of the handler
    std::map<std::type_index, std::shared_ptr<Form>> m_shared;
    FormImpl* m_active = nullptr;
    int m_depth = 0;
    int m_boxes = 0;
    bool m_ended = false;
    int m_exitStatus = -1;
};

// Runs the program on a platform: start-up window, event loop, exit status.
int runProgram(std::unique_ptr<Platform> platform, std::shared_ptr<Form> (*makeStartup)());

struct Access {
    static FormImpl& impl(Form& form) { return *form.m_impl; }
    static ControlImpl& impl(Control& control) { return *control.m_impl; }
};

}
