#pragma once

// The seams between the layer's rules (core) and a back end (runtime/qt, runtime/win32).
// Core calls a back end through Platform, WindowPeer and ControlPeer; a back end reports
// what the user did through WindowEvents and ControlEvents, which core implements. Every
// size and place here is in the desktop's logical pixels; core converts from twips.

#include "runtime/forms.h"
#include "runtime/variant.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rt::detail {

class Clock;

using Rect = rt::Rect;

// What the user did to a window, going up to the rules. Core decides whether the window
// may receive it (a hidden or unloaded window receives nothing).
class WindowEvents {
public:
    virtual void activated() = 0;
    // Pointer over the client area; entering marks the enter that comes with a motion.
    virtual void mouseMoved(double x, double y, bool entering) = 0;
    virtual void closeRequested() = 0;
    // Escape in a dialog.
    virtual void cancelPressed() = 0;
    // The window manager framed, moved or resized the window.
    virtual void frameChanged() = 0;
    // The window was mapped on the screen, by the layer or by something outside.
    virtual void mapped() = 0;

protected:
    ~WindowEvents() = default;
};

class ControlEvents {
public:
    virtual void clicked() = 0;
    // The user changed a text box's text (typing, pasting); the text as it now stands.
    virtual void edited(const String& text) = 0;
    virtual void doubleClicked() = 0;

protected:
    ~ControlEvents() = default;
};

enum class ControlKind { CommandButton, TextBox, Label };

struct ControlTraits {
    ControlKind kind = ControlKind::Label;
    Rect rect; // within the client area
    String text; // caption or text, as core wants it shown (see text.h)
    bool isDefault = false;
    bool multiLine = false;
    bool verticalScrollBar = false;
    bool locked = false;
    const char* fontName = nullptr;
    int fontSize = 0; // points; 0 the default
    bool enabled = true;
    bool visible = true;
};

class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    // Shows a text set by the program; raises no event.
    virtual void setText(const String& shown) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setFocus() = 0;
    virtual bool takesFocus() const = 0;
};

enum class WindowKind {
    Dialog, // fixed frame, caption, close box when ControlBox; default and cancel buttons
    Frameless, // no border, a task-bar entry
    Sprite, // no border, no task-bar entry, never activated, placed exactly anywhere
};

struct WindowTraits {
    WindowKind kind = WindowKind::Dialog;
    String caption;
    bool controlBox = true;
    const char* picture = nullptr; // a neutral picture id, drawn at the top-left
    const char* icon = nullptr; // a neutral icon id
    Rect client; // the window's outer top-left, its client size; placed or not
    bool placed = false;
    bool hasControls = false; // other than timers
};

// A sprite's place, size and showing as the handlers left them.
struct SpriteState {
    Rect client; // the window's top-left and size
    bool placed = false; // once placed, always
    bool shown = false;
};

class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    virtual void setCaption(const String& caption) = 0;
    // The window's outer top-left and its client size; the place is left to the window
    // manager unless placed.
    virtual void setGeometry(const Rect& client, bool placed) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void repaint() = 0;
    // The frame's extra width and height around the client area: the frame really there
    // once the window is shown and framed, before that the one the window manager said
    // it would put; 0, 0 when nothing is known.
    virtual std::pair<int, int> frameSize() const = 0;
    // Whether frameSize is the frame really round the shown window.
    virtual bool frameKnown() const { return true; }
    virtual std::unique_ptr<ControlPeer> createControl(const ControlTraits& traits, ControlEvents& events) = 0;
    // Keyboard focus order, first to last.
    virtual void setTabOrder(const std::vector<ControlPeer*>& order) = 0;
    // Sprites only, instead of setGeometry, show and hide: core holds a sprite's changes
    // while a handler runs (a jump sets Left, then Top) and gives each sprite that
    // changed its state once, when none runs. By default, as any window takes them.
    virtual void apply(const SpriteState& state)
    {
        setGeometry(state.client, state.placed);
        if (state.shown)
            show();
        else
            hide();
    }
};

struct ScreenInfo {
    int width = 0; // logical pixels
    int height = 0;
    double dpiX = 96; // logical dots per inch
    double dpiY = 96;
};

enum class BoxIcon { NoIcon, Critical, Question, Warning, Information };

// What a back end's loop tells core when it gathers the handlers of each wake-up into one
// pass: meanwhile the sprites' held state waits, and when the pass ends each sprite that
// changed gets its state once and the platform flushes once, however many handlers ran.
class LoopEvents {
public:
    virtual void passBegins() = 0;
    // The loop is about to sleep.
    virtual void passEnds() = 0;

protected:
    ~LoopEvents() = default;
};

class Platform {
public:
    virtual ~Platform() = default;
    // Given by core before the first handler and taken back (null) before it goes. A back
    // end whose loop makes no passes ignores it: each handler's state goes when it returns.
    virtual void setLoopEvents(LoopEvents*) { }
    virtual std::unique_ptr<WindowPeer> createWindow(const WindowTraits& traits, WindowEvents& events) = 0;
    virtual std::unique_ptr<Clock> createClock() = 0;
    virtual ScreenInfo screen() = 0;
    virtual char16_t decimalSeparator() = 0;
    // A modal box with an OK button, over the given window when there is one.
    virtual void messageBox(const String& title, const String& text, BoxIcon icon, WindowPeer* owner) = 0;
    // Drops the keyboard and mouse input already queued for the program's windows: what
    // the user typed at a box that has closed must not reach the window beneath.
    virtual void discardQueuedInput() = 0;
    // Called when no handler runs any more (or at a pass's end), once core has given the
    // sprites their state: send what the handlers asked for.
    virtual void flush() = 0;
    // Runs the event loop until quit; returns at once if quit was already asked.
    virtual int exec() = 0;
    virtual void quit(int status) = 0;
};

struct PlatformOptions {
    // Sprite windows made like any other window, where a back end has a faster path
    // for them: for comparison.
    bool spritesAsWidgets = false;
};

// Made by the back end the program links with; null when it cannot run here (it has
// said why on standard error).
std::unique_ptr<Platform> createPlatform(const PlatformOptions& options = {});

}
