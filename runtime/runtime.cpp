/*
 * Carries the program from start-up to exit status. run() sets up Qt and one Runtime, start()
 * shows the first form, and dispatch() runs handlers and turns what they throw into the program's
 * end. A form is held in m_loaded until unload() moves it to m_released, which is emptied when the
 * outermost dispatch returns. m_ended stops later dispatches. Rnd, MsgBox and End find the runtime
 * through Runtime::get(), so they need a live one.
 */
#include "forms.h"

#include "impl.h"
#include "native.h"
#include "widgets.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#ifdef MORVALINE_X11
#include <X11/Xlib.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#endif

namespace rt {

namespace detail {

Runtime* Runtime::s_current = nullptr;

Runtime::Runtime(Options options)
    : m_clock(std::move(options.clock))
    , m_random(std::move(options.random))
{
    if (!m_clock)
        m_clock = std::make_unique<RealClock>();
    if (!m_random)
        m_random = std::make_unique<DefaultRandom>();
    // The default font of the layer's controls: small, like a classic dialog's.
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);
    // at(0) needs a character, so an empty decimal point falls back to '.'.
    QString point = QLocale::system().decimalPoint();
    SetDecimalSeparator(point.isEmpty() ? u'.' : char16_t(point.at(0).unicode()));
    if (!options.widgetSprites)
        m_native = NativeSprites::create();
    // m_watcher is the connection's context: once it is destroyed, the lambda can no longer run on
    // a dead runtime.
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, &m_watcher, [this] { m_metrics.valid = false; });
    s_current = this;
}

Runtime::~Runtime()
{
    // Set first, so that nothing dispatched during teardown runs a handler. stopEverything() walks
    // m_loaded and so precedes its clearing; s_current goes last, so get() still works while forms
    // are destroyed.
    m_ended = true;
    stopEverything();
    m_released.clear();
    m_shared.clear();
    m_loaded.clear();
    m_native.reset();
    m_pictures.clear();
    s_current = nullptr;
}

Runtime& Runtime::get()
{
    if (!s_current)
        Raise(ErrorCode::InvalidCall);
    return *s_current;
}

// Calls nest when a handler opens a message box whose loop delivers another event. An exception
// ends only the innermost handler; the outer one must check ended() itself, as MsgBox does.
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
        // std::bad_alloc is caught ahead of its base std::exception, or it would be reported as
        // InvalidCall.
        report(error.what(), int(error.code()));
    } catch (const std::bad_alloc&) {
        report(Error(ErrorCode::OutOfMemory).what(), int(ErrorCode::OutOfMemory));
    } catch (const std::exception&) {
        report(Error(ErrorCode::InvalidCall).what(), int(ErrorCode::InvalidCall));
    }
    --m_depth;
    // With a handler inside another's box, the depth goes from 2 back to 1 and released forms stay
    // alive, as the outer handler may belong to one.
    if (m_depth == 0) {
        m_released.clear();
        if (m_native)
            m_native->flush();
    }
}

void Runtime::start(std::shared_ptr<Form> form)
{
    // Loading runs inside dispatch too, so an error raised there is reported like a handler's.
    dispatch([&] {
        FormImpl& impl = Access::impl(*form);
        impl.ensureLoaded();
        impl.show();
        // Raised by the layer right after the first show, whatever the window manager
        // does with the focus.
        m_active = &impl;
        form->Form_Activate();
    });
}

void Runtime::registerLoaded(Form& form)
{
    m_loaded.push_back(form.shared_from_this());
}

void Runtime::unload(Form& form)
{
    FormImpl& impl = Access::impl(form);
    // Makes a second unload harmless, and keeps it from reaching finish() again.
    if (impl.state == FormImpl::State::Unloaded)
        return;
    for (Control* control : impl.controls)
        Access::impl(*control).unloaded();
    impl.destroyWindow();
    impl.state = FormImpl::State::Unloaded;
    impl.visible = false;
    impl.shownOnce = false;
    impl.placedByProgram = false;
    if (m_active == &impl)
        m_active = nullptr;
    for (auto it = m_loaded.begin(); it != m_loaded.end(); ++it) {
        if (it->get() == &form) {
            // Freed once no handler runs: the caller may be one of its own.
            m_released.push_back(std::move(*it));
            // erase() invalidates the iterator, so the loop must stop here.
            m_loaded.erase(it);
            break;
        }
    }
    // Unloading the last form ends the program with status 0; hiding it does not.
    if (m_loaded.empty())
        finish(0);
}

// Does not return: the throw skips the rest of the handler, and dispatch() catches it and calls
// finish(0). stopEverything() thus runs twice on this path and must bear it. Call it only under
// dispatch().
void Runtime::end()
{
    m_ended = true;
    stopEverything();
    throw EndSignal {};
}

void Runtime::windowActivated(FormImpl& form)
{
    if (m_ended || m_active == &form)
        return;
    // With no form active before, the form is only recorded: start() calls the first Form_Activate
    // itself.
    bool fromOwnWindow = m_active != nullptr;
    m_active = &form;
    if (fromOwnWindow)
        dispatch([&] { form.form.Form_Activate(); });
}

QWidget* Runtime::modalParent() const
{
    if (m_active && m_active->window && m_active->visible)
        return m_active->window;
    return nullptr;
}

// The forms stay in m_loaded, since one of their handlers may still be on the stack; only their
// clock slots and windows go.
void Runtime::stopEverything()
{
    for (auto& form : m_loaded) {
        FormImpl& impl = Access::impl(*form);
        for (Control* control : impl.controls)
            m_clock->stop(Access::impl(*control).slot);
        impl.destroyWindow();
    }
    m_active = nullptr;
}

void Runtime::finish(int status)
{
    m_ended = true;
    stopEverything();
    // A negative status means none given yet, and the first one given stays: after finish(0), a
    // later finish(1) still exits with 0.
    if (m_exitStatus < 0)
        m_exitStatus = status;
    // Only when a loop runs: exit() would also make every later loop return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(m_exitStatus);
}

void Runtime::report(const char* message, int number)
{
    // No handler runs while the report is up, nor afterwards.
    m_ended = true;
    stopEverything();
    // The message goes in with the last arg(), so a '%1' within it is left as it is.
    QString text = QStringLiteral("Erreur d'exécution '%1' :\r\n\r\n%2").arg(number).arg(QString::fromUtf8(message));
    // simplified() turns the line breaks into single spaces, which keeps the report on one line.
    std::fprintf(stderr, "Morvaline: %s\n", text.simplified().toUtf8().constData());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Morvaline"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    finish(1);
}

// Read at every tick of every window: kept, and read again when the screen changes.
const Runtime::Metrics& Runtime::metrics() const
{
    if (m_metrics.valid)
        return m_metrics;
    QScreen* screen = QGuiApplication::primaryScreen();
    // 1440 twips make an inch, so 96 dpi gives 15 twips a pixel, and a screen 1280 pixels wide
    // measures 19200. A dpi of zero or less counts as 96.
    auto twips = [](double dpi) { return float(1440.0 / (dpi > 0 ? dpi : 96.0)); };
    m_metrics.twipsPerPixelX = twips(screen ? screen->logicalDotsPerInchX() : 96.0);
    m_metrics.twipsPerPixelY = twips(screen ? screen->logicalDotsPerInchY() : 96.0);
    m_metrics.width = screen ? float(screen->geometry().width()) * m_metrics.twipsPerPixelX : 0.0f;
    m_metrics.height = screen ? float(screen->geometry().height()) * m_metrics.twipsPerPixelY : 0.0f;
    m_metrics.valid = true;
    // Reading the same screen again must not connect its signals a second time.
    if (screen && m_watched != screen) {
        m_watched = screen;
        auto forget = [this] { m_metrics.valid = false; };
        QObject::connect(screen, &QScreen::geometryChanged, &m_watcher, forget);
        QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, &m_watcher, forget);
        QObject::connect(screen, &QObject::destroyed, &m_watcher, [this] {
            // Forgotten, so that a new screen allocated at the same address is still connected.
            m_watched = nullptr;
            m_metrics.valid = false;
        });
    }
    return m_metrics;
}

float DefaultRandom::next()
{
    // splitmix64; the top 24 bits make a single-precision value in [0, 1) exactly.
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift leaves 0 to 16777215, which a float holds exactly, so the result never rounds up
    // to 1; 8388608 gives 0.5.
    return float(z >> 40) * (1.0f / 16777216.0f);
}

namespace {

// The program takes no command-line argument; Qt gets none either.
int g_argc = 1;
// QApplication keeps references to the count and the array, so they must outlive it, and the name
// is writable.
char g_name[] = "morvaline";
char* g_argv[] = { g_name, nullptr };

// Must run before QApplication is built, which reads QT_QPA_PLATFORM. A value already set wins,
// and DISPLAY is then not checked.
bool choosePlatform()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    // Windows must be placed where the program puts them: X11, through XWayland too.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "Morvaline needs an X display, and none is set (DISPLAY is empty).\n");
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
#endif
    return true;
}

#ifdef MORVALINE_X11

// A lost X display ends the program with one line on standard error, whichever of Qt
// and Xlib notices first; what either would add afterwards is dropped.
xcb_connection_t* g_connection = nullptr;
std::atomic<bool> g_lostReported = false;
QtMessageHandler g_qtHandler = nullptr;

void reportLostDisplay()
{
    // exchange() lets only the first caller print, even if two threads notice the loss together.
    if (!g_lostReported.exchange(true))
        std::fputs("Morvaline: the connection to the X display was lost.\n", stderr);
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_connection && xcb_connection_has_error(g_connection)) {
        reportLostDisplay();
        return;
    }
    if (g_qtHandler)
        g_qtHandler(type, context, message);
}

int onXlibIoError(Display*)
{
    reportLostDisplay();
    // Xlib ends the process itself if this handler returns. _exit() skips the exit handlers and
    // static destructors, which could use the dead display.
    _exit(1);
}

void watchDisplay()
{
    // Null on a platform other than X11, where there is no connection to watch. Needs the
    // application object to exist.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    g_connection = x11->connection();
    g_qtHandler = qInstallMessageHandler(onQtMessage);
    XSetIOErrorHandler(onXlibIoError);
}

#else

void watchDisplay() { }

#endif

}

int run(int, char**, std::shared_ptr<Form> (*makeStartup)())
{
    if (!choosePlatform())
        return 1;
    // Qt takes this only before the application object exists. Floor turns a screen ratio of 1.5
    // into 1.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    QApplication app(g_argc, g_argv);
    // finish() decides when the loop ends; otherwise Qt could quit once the last visible window
    // closes.
    app.setQuitOnLastWindowClosed(false);
    watchDisplay();
    int status = 0;
    {
        // The inner scope destroys the runtime, and the windows with it, while the application
        // still exists.
        Runtime runtime({});
        runtime.start(makeStartup());
        // The start-up form may already have ended the program. finish() then found no loop to
        // stop, so entering one here would wait for an exit that was already given.
        if (!runtime.ended())
            status = app.exec();
        if (runtime.exitStatus() >= 0)
            status = runtime.exitStatus();
    }
    return status;
}

}

using detail::Runtime;

// Given as functions because this object is built before run() makes a Runtime, when get() would
// raise.
const ScreenObject Screen {
    ReadOnly<float>([] { return Runtime::get().screenWidth(); }),
    ReadOnly<float>([] { return Runtime::get().screenHeight(); }),
    ReadOnly<float>([] { return Runtime::get().twipsPerPixelX(); }),
    ReadOnly<float>([] { return Runtime::get().twipsPerPixelY(); }),
};

float Rnd()
{
    return Runtime::get().rnd();
}

int MsgBox(const String& prompt, int buttons, const String& title)
{
    Runtime& runtime = Runtime::get();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Only bits 4 to 6 choose the icon: 36 & 0x70 is 32, a question. The other bits are ignored,
    // and the box has just OK, hence the fixed result 1.
    switch (buttons & 0x70) {
    case 16:
        icon = QMessageBox::Critical;
        break;
    case 32:
        icon = QMessageBox::Question;
        break;
    case 48:
        icon = QMessageBox::Warning;
        break;
    case 64:
        icon = QMessageBox::Information;
        break;
    }
    QMessageBox box(icon, QString::fromUtf16(title.data(), qsizetype(title.size())),
        QString::fromUtf16(prompt.data(), qsizetype(prompt.size())), QMessageBox::Ok, runtime.modalParent());
    // Otherwise Qt guesses the format, and a prompt holding tags could show as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // Something inside the box's loop may have ended the program: so does this handler.
    if (runtime.ended())
        throw detail::EndSignal {};
    return 1;
}

void End()
{
    Runtime::get().end();
}

}
