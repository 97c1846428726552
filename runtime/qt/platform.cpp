#include "runtime/qt/platform.h"

#include "runtime/core/clock.h"
#include "runtime/qt/native.h"
#include "runtime/qt/widgets.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <X11/Xlib.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <unordered_map>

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

// A GIF's first image may be smaller than its logical screen, which Qt fills with the
// background colour: find the image's own size to crop to.
QSize gifImageSize(const QByteArray& data)
{
    if (data.size() < 13 || !data.startsWith("GIF8"))
        return {};
    auto byte = [&](qsizetype i) { return i < data.size() ? uint8_t(data[i]) : 0; };
    qsizetype at = 13;
    if (byte(10) & 0x80)
        at += 3 * (qsizetype(1) << ((byte(10) & 7) + 1));
    while (at < data.size()) {
        if (byte(at) == 0x2C)
            return QSize(byte(at + 5) | byte(at + 6) << 8, byte(at + 7) | byte(at + 8) << 8);
        if (byte(at) != 0x21)
            return {};
        at += 2; // extension introducer and label, then sub-blocks
        while (at < data.size() && byte(at) != 0)
            at += byte(at) + 1;
        ++at;
    }
    return {};
}

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Tells the layer when something outside maps a window that the program hides.
class MapWatcher final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            return false;
        auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        QWidget* widget = QWidget::find(WId(map->window));
        if (!widget || widget->isVisible())
            return false;
        detail::WindowEvents* events = nullptr;
        if (auto* plain = dynamic_cast<PlainWindow*>(widget))
            events = plain->events();
        else if (auto* dialog = dynamic_cast<DialogWindow*>(widget))
            events = dialog->events();
        if (events)
            events->mapped();
        return false;
    }
};

MapWatcher g_mapWatcher;

}

QtPlatform::QtPlatform(Options options)
    : m_app(std::move(options.app))
{
    // The default font of the layer's controls: small, like a classic dialog's.
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);
    if (!options.spritesAsWidgets)
        m_native = NativeSprites::create(*this);
    if (connection())
        QCoreApplication::instance()->installNativeEventFilter(&g_mapWatcher);
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, &m_watcher, [this] { m_screenValid = false; });
}

QtPlatform::~QtPlatform()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(&g_mapWatcher);
    m_native.reset();
    m_pictures.clear();
}

std::unique_ptr<detail::WindowPeer> QtPlatform::createWindow(const detail::WindowSpec& spec,
    detail::WindowEvents& events)
{
    // A sprite with nothing to draw but its picture goes straight on the X server.
    if (m_native && spec.kind == detail::WindowKind::Sprite && !spec.hasControls)
        return std::make_unique<NativeWindow>(*m_native, spec, events);
    return std::make_unique<WidgetWindow>(*this, spec, events);
}

std::unique_ptr<detail::Clock> QtPlatform::createClock()
{
    return std::make_unique<QtClock>();
}

// Read at every tick of every window: kept, and read again when the screen changes.
detail::ScreenInfo QtPlatform::screen()
{
    if (m_screenValid)
        return m_screen;
    QScreen* screen = QGuiApplication::primaryScreen();
    m_screen = {};
    if (screen) {
        m_screen.width = screen->geometry().width();
        m_screen.height = screen->geometry().height();
        m_screen.dpiX = screen->logicalDotsPerInchX();
        m_screen.dpiY = screen->logicalDotsPerInchY();
    }
    m_screenValid = true;
    if (screen && m_watched != screen) {
        m_watched = screen;
        auto forget = [this] { m_screenValid = false; };
        QObject::connect(screen, &QScreen::geometryChanged, &m_watcher, forget);
        QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, &m_watcher, forget);
        QObject::connect(screen, &QObject::destroyed, &m_watcher, [this] {
            m_watched = nullptr;
            m_screenValid = false;
        });
    }
    return m_screen;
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
    box.exec();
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

const QPixmap& QtPlatform::picture(const char* id)
{
    auto found = m_pictures.find(id);
    if (found != m_pictures.end())
        return found->second;
    QFile file(QStringLiteral(":/morvaline/%1.gif").arg(QString::fromUtf8(id)));
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    QImage image = QImage::fromData(data);
    QSize own = gifImageSize(data);
    if (own.isValid() && !image.isNull() && own != image.size())
        image = image.copy(QRect(QPoint(0, 0), own));
    return m_pictures.emplace(id, QPixmap::fromImage(image)).first->second;
}

QIcon QtPlatform::icon(const char* id)
{
    return QIcon(QStringLiteral(":/morvaline/%1.ico").arg(QString::fromUtf8(id)));
}

void QtPlatform::withdraw(QWidget* window)
{
    xcb_connection_t* x = connection();
    if (!x || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_get_window_attributes_reply_t* attributes
        = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, id), nullptr);
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    if (!mapped)
        return;
    xcb_unmap_window(x, id);
    // The synthetic unmap tells the window manager the window is withdrawn.
    xcb_unmap_notify_event_t unmap {};
    unmap.response_type = XCB_UNMAP_NOTIFY;
    unmap.event = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    unmap.window = id;
    xcb_send_event(x, 0, unmap.event, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&unmap));
    xcb_flush(x);
}

namespace {

// The program takes no command-line argument; Qt gets none either.
int g_argc = 1;
char g_name[] = "morvaline";
char* g_argv[] = { g_name, nullptr };

bool choosePlatform()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    // Windows must be placed where the program puts them: X11, through XWayland too.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "Morvaline needs an X display, and none is set (DISPLAY is empty).\n");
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
        if (!qt::choosePlatform())
            return nullptr;
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
        app = std::make_unique<QApplication>(qt::g_argc, qt::g_argv);
        qt::watchDisplay();
    }
    qApp->setQuitOnLastWindowClosed(false);
    return std::make_unique<qt::QtPlatform>(
        qt::QtPlatform::Options { .spritesAsWidgets = options.spritesAsWidgets, .app = std::move(app) });
}

}
