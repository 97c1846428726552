// The run time: handlers' dispatch and errors, the loaded windows, held sprites, boxes and the end.

#include "runtime/core/runtime.h"

#include "runtime/core/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace rt::detail {

Runtime* Runtime::s_current = nullptr;

Runtime::Runtime(Options options)
    : m_platform(std::move(options.platform))
    , m_clock(std::move(options.clock))
    , m_random(std::move(options.random))
{
    // Handlers reach the run time through globals (Screen, Rnd, End): two would mix.
    if (s_current || !m_platform)
        Raise(ErrorCode::InvalidCall);
    if (!m_clock)
        m_clock = m_platform->createClock();
    if (!m_random)
        m_random = std::make_unique<DefaultRandom>();
    SetDecimalSeparator(m_platform->decimalSeparator());
    s_current = this;
    m_platform->setLoopEvents(this);
}

Runtime::~Runtime()
{
    m_platform->setLoopEvents(nullptr);
    m_ended = true;
    stopEverything();
    m_held.clear();
    m_released.clear();
    m_shared.clear();
    m_loaded.clear();
    s_current = nullptr;
}

Runtime& Runtime::get()
{
    if (!s_current)
        Raise(ErrorCode::InvalidCall);
    return *s_current;
}

void Runtime::dispatch(const std::function<void()>& handler)
{
    if (m_ended)
        return;
    ++m_depth;
    try {
        handler();
    } catch (const EndSignal&) {
        finish(0);
    } catch (const Error& error) {
        report(error.what(), int(error.code()));
    } catch (const std::bad_alloc&) {
        report(Error(ErrorCode::OutOfMemory).what(), int(ErrorCode::OutOfMemory));
    } catch (const std::exception&) {
        report(Error(ErrorCode::InvalidCall).what(), int(ErrorCode::InvalidCall));
    }
    --m_depth;
    if (m_depth == 0) {
        m_released.clear();
        if (!m_pass)
            sendHeld();
    }
}

void Runtime::passEnds()
{
    m_pass = false;
    if (m_depth == 0)
        sendHeld();
}

void Runtime::holdSprite(LoadedWindow& window)
{
    if (!window.m_heldByRuntime) {
        window.m_heldByRuntime = true;
        m_held.push_back(&window);
    }
    if (m_depth == 0 && !m_pass)
        sendHeld();
}

void Runtime::releaseSprite(LoadedWindow& window)
{
    if (window.m_heldByRuntime)
        std::erase(m_held, &window);
    window.m_heldByRuntime = false;
}

void Runtime::sendHeld()
{
    // One state for each sprite that changed, whatever the handlers did to it; taken
    // off the list first, as what a peer reports meanwhile may hold or free another.
    while (!m_held.empty()) {
        LoadedWindow* window = m_held.front();
        m_held.erase(m_held.begin());
        window->m_heldByRuntime = false;
        window->applyHeld();
    }
    m_platform->flush();
}

void Runtime::start(std::shared_ptr<Form> form)
{
    dispatch([&] {
        form->Show();
        // Raised by the layer right after the first show, whatever the window manager
        // does with the focus.
        m_active = loadedWindow(*form);
        form->Form_Activate();
    });
}

void Runtime::registerLoaded(LoadedWindow& window)
{
    m_loaded.push_back({ window.form().shared_from_this(), &window });
}

LoadedWindow* Runtime::loadedWindow(const Form& form) const
{
    for (const Loaded& loaded : m_loaded)
        if (loaded.form.get() == &form)
            return loaded.window;
    return nullptr;
}

void Runtime::unload(Form& form)
{
    LoadedWindow* window = loadedWindow(form);
    if (!window)
        return;
    window->unload();
    forget(*window);
    // Looked for again: what its window's going set off may have loaded another.
    for (auto it = m_loaded.begin(); it != m_loaded.end(); ++it) {
        if (it->form.get() == &form) {
            // Freed once no handler runs: the caller may be one of its own.
            m_released.push_back(std::move(it->form));
            m_loaded.erase(it);
            break;
        }
    }
    if (m_loaded.empty())
        finish(0);
}

void Runtime::end()
{
    // The flag outlives the throw: when End runs in a handler nested in a message box, the inner
    // dispatch catches the signal, and messageBox sees the flag and throws again for the outer
    // handler.
    m_ended = true;
    stopEverything();
    throw EndSignal {};
}

void Runtime::windowActivated(LoadedWindow& window)
{
    if (m_ended || m_active == &window)
        return;
    bool fromOwnWindow = m_active != nullptr;
    m_active = &window;
    if (fromOwnWindow)
        dispatch([&] { window.form().Form_Activate(); });
}

void Runtime::forget(LoadedWindow& window)
{
    if (m_active == &window)
        m_active = nullptr;
}

std::vector<Form*> Runtime::loadedForms() const
{
    std::vector<Form*> forms;
    for (const Loaded& loaded : m_loaded)
        forms.push_back(loaded.form.get());
    return forms;
}

int Runtime::toPixelsX(double twips)
{
    // At 96 dots per inch a pixel is 15 twips, so 1500 twips give 100 pixels. The clamp comes
    // before the cast because converting a double that int cannot hold is undefined.
    double pixels = std::nearbyint(twips / twipsPerPixelX());
    return int(std::clamp(pixels, -30000.0, 30000.0));
}

int Runtime::toPixelsY(double twips)
{
    double pixels = std::nearbyint(twips / twipsPerPixelY());
    return int(std::clamp(pixels, -30000.0, 30000.0));
}

int Runtime::messageBox(const String& prompt, int buttons, const String& title)
{
    BoxIcon icon = BoxIcon::NoIcon;
    switch (buttons & 0x70) {
    case 16:
        icon = BoxIcon::Critical;
        break;
    case 32:
        icon = BoxIcon::Question;
        break;
    case 48:
        icon = BoxIcon::Warning;
        break;
    case 64:
        icon = BoxIcon::Information;
        break;
    }
    WindowPeer* owner = m_active && m_active->visible() ? m_active->peer() : nullptr;
    ++m_boxes;
    m_platform->messageBox(title, prompt, icon, owner);
    --m_boxes;
    // Keys pressed at the box that its closing left queued go nowhere.
    m_platform->discardQueuedInput();
    // Something inside the box's loop may have ended the program: so does this handler.
    if (m_ended)
        throw EndSignal {};
    return 1;
}

void Runtime::stopEverything()
{
    for (const Loaded& loaded : m_loaded)
        loaded.window->programEnded();
    m_active = nullptr;
}

void Runtime::finish(int status)
{
    m_ended = true;
    stopEverything();
    // The first status recorded wins: after a reported error has set 1, a later finish(0) still
    // quits with 1.
    if (m_exitStatus < 0)
        m_exitStatus = status;
    m_platform->quit(m_exitStatus);
}

void Runtime::report(const char* message, int number)
{
    // No handler runs while the report is up, nor afterwards.
    m_ended = true;
    stopEverything();
    String text = u"Erreur d'exécution '" + fromUtf8(std::to_string(number)) + u"' :\r\n\r\n" + fromUtf8(message);
    std::fprintf(stderr, "Morvaline: %s\n", toUtf8(oneLine(text)).c_str());
    ++m_boxes;
    m_platform->messageBox(u"Morvaline", text, BoxIcon::Critical, nullptr);
    --m_boxes;
    // Quitting waits until the box has been closed; the handler that failed has already been
    // unwound by then.
    finish(1);
}

int runProgram(std::unique_ptr<Platform> platform, std::shared_ptr<Form> (*makeStartup)())
{
    int status = 0;
    Runtime runtime({ .platform = std::move(platform) });
    runtime.start(makeStartup());
    // The event loop is skipped when the start-up form's own handlers already ended the program;
    // the status finish recorded then takes precedence over the loop's.
    if (!runtime.ended())
        status = runtime.platform().exec();
    if (runtime.exitStatus() >= 0)
        status = runtime.exitStatus();
    return status;
}

}
