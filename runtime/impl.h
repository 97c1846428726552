#pragma once

// The layer's inner workings, shared by its implementation files and its test support.

#include "clock.h"
#include "forms.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <map>
#include <string>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

class QApplication;
class QScreen;

namespace rt::detail {
class NativeSprites;
}

namespace rt::detail {

// A source of Rnd's numbers.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual float next() = 0;
};

// Thrown by End to unwind the running handler to the dispatch point.
struct EndSignal { };

class FormImpl {
public:
    enum class State { Unloaded, Loading, Loaded };

    FormImpl(Form& form, FormDesign design);
    ~FormImpl();

    Form& form;
    FormDesign design;
    State state = State::Unloaded;
    float left, top, width, height;
    String caption;
    bool visible = false;
    bool shownOnce = false;
    bool centrePending = false;
    bool placedByProgram = false;
    std::vector<Control*> controls;
    QPointer<QWidget> window;
    // A sprite window made straight on the X server instead of a widget.
    uint32_t native = 0;
    QPoint nativePos;
    QSize nativeSize;
    bool nativeMapped = false;
    bool entered = false;
    QPointF enteredAt;

    void ensureLoaded();
    bool wantsNative() const;
    void show();
    void hide();
    void destroyWindow();
    void place();
    void centre();
    void frameChanged();
    std::pair<float, float> frameTwips() const;
    int toPixelsX(double twips) const;
    int toPixelsY(double twips) const;

    // From the native window.
    void activated();
    // One motion onto a window brings an enter and a move at the same place: one event.
    void mouseMoved(double x, double y, bool entering);
    void closedBySystem();
    void cancelPressed();

private:
    void createWindow();
};

class ControlImpl {
public:
    ControlImpl(Control& control, Form& owner, int kind, ControlDesign design);
    ~ControlImpl();

    Control& control;
    FormImpl& owner;
    int kind;
    ControlDesign design;
    String caption;
    String text;
    bool enabled;
    bool visible = true;
    int32_t interval;
    TimerSlot slot;
    QPointer<QWidget> widget;
    std::function<void()>* onClick = nullptr; // points into the control's own callbacks
    std::function<void()>* onChange = nullptr;
    std::function<void()>* onDblClick = nullptr;
    std::function<void()>* onTimer = nullptr;

    void createWidget(QWidget* parent);
    void loaded(); // starts an enabled timer
    void unloaded();
    void destroyWidget();
    void restartTimer();
    void setText(const String& value);
    void setCaption(const String& value);
    void setEnabled(bool value);
    void setVisible(bool value);
    void setFocus();
    void userEdited(const String& value);
    void doubleClicked();
    void clicked();
    void resetToDesign();
};

class Runtime {
public:
    struct Options {
        std::unique_ptr<Clock> clock;
        std::unique_ptr<RandomSource> random;
        // Sprite windows as widgets even on X11: the portable path, for comparison.
        bool widgetSprites = false;
    };

    explicit Runtime(Options options);
    ~Runtime();

    static Runtime* current() { return s_current; }
    static Runtime& get();

    Clock& clock() { return *m_clock; }
    NativeSprites* native() { return m_native.get(); }
    float rnd() { return m_random->next(); }
    void setRandom(std::unique_ptr<RandomSource> random) { m_random = std::move(random); }

    // Every call from the platform into program code comes through here.
    void dispatch(const std::function<void()>& handler);
    bool ended() const { return m_ended; }
    int exitStatus() const { return m_exitStatus; }

    void start(std::shared_ptr<Form> form);
    void registerLoaded(Form& form);
    void unload(Form& form);
    [[noreturn]] void end();

    // Activation: only a change of the program's active window between its own
    // windows counts.
    void windowActivated(FormImpl& form);
    void setActive(FormImpl* form) { m_active = form; }

    std::vector<Form*> loadedForms() const
    {
        std::vector<Form*> forms;
        for (auto& form : m_loaded)
            forms.push_back(form.get());
        return forms;
    }
    std::shared_ptr<Form>& sharedSlot(std::type_index type) { return m_shared[type]; }
    QWidget* modalParent() const;
    std::map<std::string, QPixmap>& pictures() { return m_pictures; }

    float screenWidth() const { return metrics().width; }
    float screenHeight() const { return metrics().height; }
    float twipsPerPixelX() const { return metrics().twipsPerPixelX; }
    float twipsPerPixelY() const { return metrics().twipsPerPixelY; }

private:
    struct Metrics {
        bool valid = false;
        float twipsPerPixelX = 15, twipsPerPixelY = 15, width = 0, height = 0;
    };
    const Metrics& metrics() const;
    void stopEverything();
    void finish(int status);
    void report(const char* message, int number);

    static Runtime* s_current;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<RandomSource> m_random;
    std::unique_ptr<NativeSprites> m_native;
    std::vector<std::shared_ptr<Form>> m_loaded;
    std::vector<std::shared_ptr<Form>> m_released; // freed when no handler runs
    std::map<std::type_index, std::shared_ptr<Form>> m_shared;
    std::map<std::string, QPixmap> m_pictures;
    mutable Metrics m_metrics;
    mutable QObject m_watcher; // context of the screen connections
    mutable QScreen* m_watched = nullptr;
    FormImpl* m_active = nullptr;
    int m_depth = 0;
    bool m_ended = false;
    int m_exitStatus = -1;
};

// The default generator: a fixed-seed 64-bit generator, 24 bits a draw.
class DefaultRandom final : public RandomSource {
public:
    float next() override;

private:
    uint64_t m_state = 0x9E3779B97F4A7C15ull;
};

struct Access {
    static FormImpl& impl(Form& form) { return *form.m_impl; }
    static ControlImpl& impl(Control& control) { return *control.m_impl; }
};

}
