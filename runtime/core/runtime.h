#pragma once

// The run time: the one object that owns the program's windows, its clock and random
// source, and the dispatch point every call into program code goes through.

#include "runtime/core/clock.h"
#include "runtime/core/platform.h"
#include "runtime/core/random.h"
#include "runtime/forms.h"

#include <map>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace rt::detail {

class FormImpl;
class ControlImpl;

// Thrown by End to unwind the running handler to the dispatch point.
struct EndSignal { };

// A loaded window as the run time reaches it. FormImpl is the one: its rules use the run
// time, which knows them only through this.
class LoadedWindow {
public:
    virtual Form& form() const = 0;
    virtual bool visible() const = 0;
    virtual WindowPeer* peer() const = 0;
    // Gives the peer the sprite state the handlers left (WindowPeer::apply).
    virtual void applyHeld() = 0;
    // Its controls and its window go; it is no longer loaded, shown or placed by the
    // program, and keeps its place, size and caption for the next load.
    virtual void unload() = 0;
    // The program ends: the timers stop and the window goes.
    virtual void programEnded() = 0;

protected:
    ~LoadedWindow() = default;

private:
    friend class Runtime;
    bool m_heldByRuntime = false; // on the run time's list of held sprites
};

class Runtime final : public LoopEvents {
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
    void registerLoaded(LoadedWindow& window);
    void unload(Form& form);
    [[noreturn]] void end();
    int messageBox(const String& prompt, int buttons, const String& title);

    // Activation: only a change of the program's active window between its own
    // windows counts.
    void windowActivated(LoadedWindow& window);
    void forget(LoadedWindow& window);
    // A sprite whose held state changed: given to its peer once no handler runs and no
    // pass of the loop is open, at once when neither is.
    void holdSprite(LoadedWindow& window);
    void releaseSprite(LoadedWindow& window);

    // The back end's loop gathers the handlers of a wake-up: the held state goes at the
    // pass's end, or at the end of the handler that runs then (a box's loop inside it).
    void passBegins() override { m_pass = true; }
    void passEnds() override;

    std::vector<Form*> loadedForms() const;
    std::shared_ptr<Form>& sharedSlot(std::type_index type) { return m_shared[type]; }

    float screenWidth() { return float(m_platform->screen().width) * twipsPerPixelX(); }
    float screenHeight() { return float(m_platform->screen().height) * twipsPerPixelY(); }
    float twipsPerPixelX() { return twips(m_platform->screen().dpiX); }
    float twipsPerPixelY() { return twips(m_platform->screen().dpiY); }
    int toPixelsX(double twips);
    int toPixelsY(double twips);

private:
    struct Loaded {
        std::shared_ptr<Form> form;
        LoadedWindow* window;
    };

    static float twips(double dpi) { return float(1440.0 / (dpi > 0 ? dpi : 96.0)); }
    LoadedWindow* loadedWindow(const Form& form) const;
    void stopEverything();
    void sendHeld();
    void finish(int status);
    void report(const char* message, int number);

    static Runtime* s_current;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<RandomSource> m_random;
    std::vector<Loaded> m_loaded;
    std::vector<std::shared_ptr<Form>> m_released; // freed when no handler runs
    std::vector<LoadedWindow*> m_held; // sprites whose state waits for the end of the handler
    std::map<std::type_index, std::shared_ptr<Form>> m_shared;
    LoadedWindow* m_active = nullptr;
    int m_depth = 0;
    int m_boxes = 0;
    bool m_ended = false;
    bool m_pass = false;
    int m_exitStatus = -1;
};

// Runs the program on a platform: start-up window, event loop, exit status.
int runProgram(std::unique_ptr<Platform> platform, std::shared_ptr<Form> (*makeStartup)());

struct Access {
    static FormImpl& impl(Form& form) { return *form.m_impl; }
    static ControlImpl& impl(Control& control) { return *control.m_impl; }
};

}
