#pragma once

// The layer's face for the program: windows, controls, and the run time's globals.

#include "runtime/error.h"
#include "runtime/property.h"
#include "runtime/variant.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace rt {

// A place and size in the desktop's logical pixels.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

namespace detail {
class FormImpl;
class ControlImpl;
class Runtime;
struct Access;
}

// A window class's designer settings. Places and sizes are twips.
struct FormDesign {
    String Caption {};
    int BorderStyle = 3; // 0 none, 3 fixed dialog (any other value is taken as 3)
    bool ControlBox = true;
    bool MaxButton = true;
    bool MinButton = true;
    bool ShowInTaskbar = true;
    int StartUpPosition = 3; // 2 centre of the screen, 3 the system's default
    float ClientLeft = 0;
    float ClientTop = 0;
    float ClientWidth = 4800;
    float ClientHeight = 3600;
    const char* Picture = nullptr; // a picture of the program by its id, shown at 0, 0
    const char* Icon = nullptr; // an icon of the program by its id
};

// A window class. Derived classes are the program's windows; their controls are members
// built with the window as owner, their handlers the virtuals below and the controls'
// callbacks. A window is created by New or Shared, and a loaded window lives on, held by
// the run time, until it is unloaded or the program ends.
class Form : public std::enable_shared_from_this<Form> {
public:
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    Property<float> Left;
    Property<float> Top;
    Property<float> Width;
    Property<float> Height;
    Property<String> Caption;
    Property<bool> Visible;

    // Loads the window if needed; visible on return; modeless.
    void Show();
    void Hide();
    void Refresh();

protected:
    explicit Form(FormDesign design);

    virtual void Form_Load() { }
    virtual void Form_Activate() { }
    virtual void Form_MouseMove(int Button, int Shift, float X, float Y)
    {
        (void)Button, (void)Shift, (void)X, (void)Y;
    }

private:
    friend class detail::FormImpl;
    friend class detail::Runtime;
    friend struct detail::Access;
    friend class Control;
    std::unique_ptr<detail::FormImpl> m_impl;
};

// A control's designer settings; each kind reads the fields that concern it.
struct ControlDesign {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
    int TabIndex = 0;
    String Caption {};
    String Text {};
    bool Default = false; // command button: Enter clicks it while it is enabled
    bool Cancel = false; // command button: Escape clicks it
    bool MultiLine = false; // text box
    int ScrollBars = 0; // multi-line text box: 2 (or 3) a vertical bar; never a horizontal one
    bool Locked = false; // text box: read-only
    const char* FontName = nullptr;
    int FontSize = 0;
    int32_t Interval = 0; // timer
    bool Enabled = true;
};

class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

protected:
    enum class Kind { CommandButton, TextBox, Label, Timer };
    // handler: the kind's one event, a callback member of the derived control.
    Control(Form& owner, Kind kind, ControlDesign design, std::function<void()>* handler);

    // Reaching a control loads its window first.
    detail::ControlImpl& reach();

private:
    friend class detail::FormImpl;
    friend class detail::ControlImpl;
    friend struct detail::Access;
    std::unique_ptr<detail::ControlImpl> m_impl;
};

class CommandButton final : public Control {
public:
    CommandButton(Form& owner, ControlDesign design);

    Property<String> Caption;
    Property<bool> Enabled;
    Property<bool> Visible;
    void SetFocus();

    std::function<void()> on_click;
};

class TextBox final : public Control {
public:
    TextBox(Form& owner, ControlDesign design);

    // Setting a different text raises on_change at once, inside the setter.
    Property<String> Text;
    Property<bool> Enabled;
    Property<bool> Visible;
    void SetFocus();

    std::function<void()> on_change;
};

class Label final : public Control {
public:
    Label(Form& owner, ControlDesign design);

    Property<String> Caption;
    Property<bool> Visible;

    std::function<void()> on_dblclick;
};

class Timer final : public Control {
public:
    Timer(Form& owner, ControlDesign design);

    // Milliseconds; the next tick comes one Interval after it was set. 0 stops it.
    Property<int32_t> Interval;
    Property<bool> Enabled;

    std::function<void()> on_timer;
};

// A fresh instance of a window class, not loaded.
template <class F>
std::shared_ptr<F> New()
{
    return std::make_shared<F>();
}

namespace detail {
std::shared_ptr<Form>& sharedSlot(std::type_index type);
}

// The class's shared instance, created on first use.
template <class F>
std::shared_ptr<F> Shared()
{
    auto& slot = detail::sharedSlot(typeid(F));
    if (!slot)
        slot = std::make_shared<F>();
    return std::static_pointer_cast<F>(slot);
}

// A fixed array with bounds checked at every access.
template <class T, int Lower, int Upper>
class Array {
public:
    T& operator()(const Variant& index)
    {
        int32_t i = CLng(index);
        if (i < Lower || i > Upper)
            Raise(ErrorCode::Subscript);
        return m_items[size_t(i - Lower)];
    }

private:
    T m_items[Upper - Lower + 1] {};
};

struct ScreenObject {
    ReadOnly<float> Width;
    ReadOnly<float> Height;
    ReadOnly<float> TwipsPerPixelX;
    ReadOnly<float> TwipsPerPixelY;
};
extern const ScreenObject Screen;

// The next number in [0, 1) of the program's one sequence, never seeded.
float Rnd();
inline double Cos(double x)
{
    return Checked(std::cos(x));
}
inline double Sin(double x)
{
    return Checked(std::sin(x));
}

enum : int { vbExclamation = 48 };
// A modal box with an OK button; style 48 shows the warning icon. Returns 1 (OK).
int MsgBox(const String& prompt, int buttons, const String& title);

// Ends the program at once: windows closed, timers stopped, no handler runs afterwards.
// Never returns to its caller.
[[noreturn]] void End();

namespace detail {
int run(int argc, char** argv, std::shared_ptr<Form> (*makeStartup)());
}

// The program's entry: loads the start-up window, shows it, runs until the end.
template <class F>
int Run(int argc, char** argv)
{
    return detail::run(argc, argv, [] { return std::shared_ptr<Form>(New<F>()); });
}

}
