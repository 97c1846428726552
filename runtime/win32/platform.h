#pragma once

// The back end on the plain Win32 API: the windows and controls of the layer as native
// windows, its timers on the scheduler, its boxes as message boxes.
//
// Sizes at the seam are the desktop's logical pixels; the process is aware of the
// system's DPI (its manifest), so the back end multiplies by DPI / 96 on the way to the
// system and divides on the way back.

#include "runtime/core/platform.h"
#include "runtime/win32/picture.h"
#include "runtime/win32/scheduler.h"

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt::win32 {

class Win32Window;

class Win32Platform final : public detail::Platform {
public:
    Win32Platform();
    ~Win32Platform() override;

    std::unique_ptr<detail::WindowPeer> createWindow(const detail::WindowSpec& spec,
        detail::WindowEvents& events) override;
    std::unique_ptr<detail::Clock> createClock() override;
    detail::ScreenInfo screen() override;
    char16_t decimalSeparator() override;
    void messageBox(const String& title, const String& text, detail::BoxIcon icon, detail::WindowPeer* owner) override;
    void discardQueuedInput() override;
    void flush() override;
    int exec() override;
    void quit(int status) override;

    // Device pixels per logical pixel: the system DPI / 96.
    double scale() const { return m_scale; }
    int toDevice(int logical) const;
    int toDeviceSize(int logical) const; // at least 1
    double toLogical(int device) const { return device / m_scale; }

    Scheduler& scheduler() { return m_scheduler; }
    MessageLoop& loop() { return m_loop; }
    // The picture of a neutral id as a device-independent bitmap, decoded once.
    HBITMAP picture(const char* id, SIZE* size);
    HICON icon(bool small);
    HFONT font(const char* name, int points);

    // Sprite windows whose changes wait for flush().
    void markDirty(Win32Window* window);
    void forget(Win32Window* window);
    // Windows whose messages go through IsDialogMessage.
    std::vector<HWND> dialogs;

    // A box is up: tests answer it instead of a user.
    using BoxHook = void (*)(const String& title, const String& text, detail::BoxIcon icon);
    static void setBoxHook(BoxHook hook);

private:
    Scheduler m_scheduler;
    MessageLoop m_loop { m_scheduler };
    double m_scale = 1;
    bool m_comInitialised = false;
    struct Bitmap {
        HBITMAP bitmap = nullptr;
        SIZE size {};
    };
    std::map<std::string, Bitmap> m_pictures;
    std::map<std::pair<std::string, int>, HFONT> m_fonts;
    HICON m_icons[2] {};
    std::vector<Win32Window*> m_dirty;
};

}
