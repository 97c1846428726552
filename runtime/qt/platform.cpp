#include "runtime/qt/platform.h"

#include "runtime/core/clock.h"
#include "runtime/qt/text.h"
#include "runtime/qt/widget_window.h"
#include "runtime/qt/x11.h"
#include "runtime/qt/x11_event_filters.h"
#include "runtime/qt/x11_sprites.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

// Xlib's names of two event types would hide Qt's.
#undef KeyPress
#undef KeyRelease

namespace rt::qt {

using detail::TimerSlot;

namespace {

// One precise Qt timer for each slot.
class QtClock final : public detail::Clock {
public:
    void start(TimerSlot& slot, int32_t interval) override
    {
        std::unique_ptr<QTimer>& timer = m_timers[&slot];
        if (!timer) {
            timer = std::make_unique<QTimer>();
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [&slot] { slot.fire(); });
        }
        slot.active = true;
        slot.interval = interval;
        timer->start(interval);
    }
    void stop(TimerSlot& slot) override
    {
        slot.active = false;
        auto found = m_timers.find(&slot);
        if (found != m_timers.end())
            found->second->stop();
    }
    void forget(TimerSlot& slot) override
    {
        slot.active = false;
        m_timers.erase(&slot);
    }

private:
    std::unordered_map<TimerSlot*, std::unique_ptr<QTimer>> m_timers;
};

}

QtPlatform::QtPlatform(Options options)
    : m_app(std::move(options.app))
{
    // The default font of the layer's controls: small, like a classic dialog's, and as
    // wide as the one the design's sizes were drawn for (Liberation Sans has Arial's
    // metrics), so that every caption fits its control; a wider default clips them.
    QFont font = QApplication::font();
    font.setFamilies({ QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial") });
    font.setPointSize(8);
    QApplication::setFont(font);
    if (!options.spritesAsWidgets)
        m_native = NativeSprites::create(m_screen, m_pictures);
    installX11Filters();
}

QtPlatform::~QtPlatform()
{
    removeX11Filters();
    m_native.reset();
}

std::unique_ptr<detail::WindowPeer> QtPlatform::createWindow(const detail::WindowTraits& traits,
    detail::WindowEvents& events)
{
    // A sprite with nothing to draw but its picture goes straight on the X server.
    if (m_native && traits.kind == detail::WindowKind::Sprite && !traits.hasControls)
        return std::make_unique<NativeWindow>(*m_native, traits, events);
    return std::make_unique<WidgetWindow>(m_screen, m_pictures, traits, events);
}

std::unique_ptr<detail::Clock> QtPlatform::createClock()
{
    return std::make_unique<QtClock>();
}


detail::ScreenInfo QtPlatform::screen()
{
    return m_screen.info();
}

char16_t QtPlatform::decimalSeparator()
{
    QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? u'.' : char16_t(point.at(0).unicode());
}

void QtPlatform::messageBox(const String& title, const String& text, detail::BoxIcon icon, detail::WindowPeer* owner)
{
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    switch (icon) {
    case detail::BoxIcon::NoIcon:
        break;
    case detail::BoxIcon::Critical:
        shown = QMessageBox::Critical;
        break;
    case detail::BoxIcon::Question:
        shown = QMessageBox::Question;
        break;
    case detail::BoxIcon::Warning:
        shown = QMessageBox::Warning;
        break;
    case detail::BoxIcon::Information:
        shown = QMessageBox::Information;
        break;
    }
    auto* window = dynamic_cast<WidgetWindow*>(owner);
    QMessageBox box(shown, toQt(title), toQt(text), QMessageBox::Ok, window ? window->widget() : nullptr);
    box.setTextFormat(Qt::PlainText);
    boxOpened();
    box.exec();
}

void QtPlatform::discardQueuedInput()
{
    // What X made until now, and what waits in Qt's own queue.
    boxClosed();
    for (QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride, QEvent::InputMethod,
             QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick })
        QCoreApplication::removePostedEvents(nullptr, type);
}

void QtPlatform::flush()
{
    if (m_native)
        m_native->flush();
}

int QtPlatform::exec()
{
    return QApplication::exec();
}

void QtPlatform::quit(int status)
{
    // Only when a loop runs: exit() would also make every later loop return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(status);
}

void applyScalePolicy()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

namespace {

// The program takes no command-line argument; Qt gets none either.
int g_argc = 1;
char g_name[] = "morvaline";
char* g_argv[] = { g_name, nullptr };

// Whether the screen's default visual has true colours, not a palette: Qt's widgets
// paint nothing right on a palette.
bool trueColour(xcb_connection_t* x, int number)
{
    const xcb_screen_t* screen = nthScreen(x, number);
    if (!screen)
        return false;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == screen->root_visual)
                return visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR
                    || visuals.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
    return false;
}

// A launcher may start the program with a standard stream closed: the X connection would
// then take its number, and a warning written to the stream would go into the protocol.
void openStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY); // the lowest free number: fd
}

// A desktop's scale that cannot serve (not a number, not above 0, or so far from 1 that
// no window fits a screen or one shrinks to nothing) would crash Qt or leave the program
// without a window: it is ignored, with one line, and the program runs at the scale it
// would have without it.
bool usableFactor(double factor)
{
    return std::isfinite(factor) && factor >= 0.25 && factor <= 16;
}

bool usableScale(const QByteArray& text)
{
    bool number = false;
    const double factor = text.toDouble(&number);
    return number && usableFactor(factor);
}

void ignoreScale(const char* what, const char* range = "a number from 0.25 to 16")
{
    std::fprintf(stderr, "Morvaline: %s is not a usable scale (%s) and is ignored.\n", what, range);
}

// Qt's own forms: QT_SCALE_FACTOR a number; QT_SCREEN_SCALE_FACTORS one for each screen,
// in order or as NAME=FACTOR, separated by ';'; Xft.dpi in the root's resources, read
// as a number of dots per inch against 96.
void dropUnusableScales(xcb_connection_t* x, int number)
{
    if (const QByteArray factor = qgetenv("QT_SCALE_FACTOR"); !factor.isEmpty() && !usableScale(factor)) {
        ignoreScale("QT_SCALE_FACTOR");
        qunsetenv("QT_SCALE_FACTOR");
    }
    if (const QByteArray factors = qgetenv("QT_SCREEN_SCALE_FACTORS"); !factors.isEmpty()) {
        bool usable = true;
        for (const QByteArray& entry : factors.split(';')) {
            const qsizetype equals = entry.lastIndexOf('=');
            if (!entry.isEmpty() && !usableScale(equals > 0 ? entry.mid(equals + 1) : entry))
                usable = false;
        }
        if (!usable) {
            ignoreScale("QT_SCREEN_SCALE_FACTORS");
            qunsetenv("QT_SCREEN_SCALE_FACTORS");
        }
    }
    const xcb_screen_t* screen = nthScreen(x, number);
    if (!screen)
        return;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(x,
        xcb_get_property(x, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20), nullptr);
    QByteArray resources;
    if (reply && reply->format == 8)
        resources = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
            xcb_get_property_value_length(reply));
    std::free(reply);
    for (const QByteArray& line : resources.split('\n')) {
        if (!line.startsWith("Xft.dpi:"))
            continue;
        bool isNumber = false;
        const double dpi = line.mid(8).trimmed().toDouble(&isNumber);
        if (isNumber && usableFactor(dpi / 96))
            continue;
        ignoreScale("Xft.dpi", "from 24 to 1536 dots per inch");
        // Qt's logical DPI without Xft.dpi; one the user gives stays.
        if (qEnvironmentVariableIsEmpty("QT_FONT_DPI"))
            qputenv("QT_FONT_DPI", "96");
    }
}

// Windows must be placed where the program puts them: always X11, which Wayland
// sessions serve through XWayland, whatever the desktop asks of every Qt program. What
// Qt cannot run on is said in one sentence before any window, not by Qt's abort.
bool choosePlatform()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        std::fputs("Morvaline needs an X display, and none is set (DISPLAY is empty); "
                   "a Wayland session needs XWayland for it.\n",
            stderr);
        return false;
    }
    int number = 0;
    xcb_connection_t* probe = xcb_connect(display.constData(), &number);
    const bool opened = !xcb_connection_has_error(probe);
    const bool colours = opened && trueColour(probe, number);
    if (colours)
        dropUnusableScales(probe, number);
    xcb_disconnect(probe);
    if (!opened) {
        std::fprintf(stderr,
            "Morvaline needs an X display, and the one DISPLAY names (%s) cannot be opened; "
            "a Wayland session needs XWayland for it.\n",
            display.constData());
        return false;
    }
    if (!colours) {
        std::fprintf(stderr, "Morvaline needs a true-colour display, and the screen of %s has a colour palette.\n",
            display.constData());
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

// A lost X display ends the program with one line on standard error, whichever of Qt
// and Xlib notices first; what either would add afterwards is dropped.
xcb_connection_t* g_connection = nullptr;
std::atomic<bool> g_lostReported = false;
QtMessageHandler g_qtHandler = nullptr;

void reportLostDisplay()
{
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
    _exit(1);
}

void watchDisplay()
{
    g_connection = connection();
    if (!g_connection)
        return;
    g_qtHandler = qInstallMessageHandler(onQtMessage);
    XSetIOErrorHandler(onXlibIoError);
}

}

}

namespace rt::detail {

std::unique_ptr<Platform> createPlatform(const PlatformOptions& options)
{
    std::unique_ptr<QApplication> app;
    if (!QApplication::instance()) {
        qt::openStandardStreams();
        if (!qt::choosePlatform())
            return nullptr;
        qt::applyScalePolicy();
        app = std::make_unique<QApplication>(qt::g_argc, qt::g_argv);
        qt::watchDisplay();
    }
    qApp->setQuitOnLastWindowClosed(false);
    return std::make_unique<qt::QtPlatform>(
        qt::QtPlatform::Options { .spritesAsWidgets = options.spritesAsWidgets, .app = std::move(app) });
}

}
