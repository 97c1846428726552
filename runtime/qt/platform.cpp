// The Qt back end's platform: the windows it makes, its message boxes, screen and clock.

#include "runtime/qt/platform.h"

#include "runtime/core/table_clock.h"
#include "runtime/qt/text.h"
#include "runtime/qt/widget_window.h"
#include "runtime/qt/x11_event_filters.h"
#include "runtime/qt/x11_sprites.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QThread>
#include <QTranslator>

namespace rt::qt {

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
    // Qt's own texts (the editing menus) in French like the program's, whatever the
    // desktop's language; where the translation is not installed they stay English.
    m_qtTexts = std::make_unique<QTranslator>();
    if (m_qtTexts->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTexts.get());
    if (!options.spritesAsWidgets)
        m_native = NativeSprites::create(m_screen, m_pictures);
    installX11Filters();
}

QtPlatform::~QtPlatform()
{
    removeX11Filters();
    m_native.reset();
}

std::unique_ptr<detail::WindowPeer> QtPlatform::createWindow(
    const detail::WindowTraits& traits, detail::WindowEvents& events)
{
    // A sprite with nothing to draw but its picture goes straight on the X server.
    if (m_native && traits.kind == detail::WindowKind::Sprite && !traits.hasControls)
        return std::make_unique<NativeWindow>(*m_native, traits, events);
    return std::make_unique<WidgetWindow>(m_screen, m_pictures, traits, events);
}

std::unique_ptr<detail::Clock> QtPlatform::createClock()
{
    return std::make_unique<detail::TableClock>(detail::TableClock::Options { .table = m_scheduler.timers(),
        .now = &Scheduler::now,
        .perMillisecond = Scheduler::kPerMillisecond,
        .changed = [this] { m_scheduler.arm(); } });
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

void QtPlatform::setLoopEvents(detail::LoopEvents* events)
{
    m_scheduler.setLoopEvents(events);
}

int QtPlatform::exec()
{
    m_scheduler.loopBegins();
    const int status = QApplication::exec();
    m_scheduler.loopEnds();
    return status;
}

void QtPlatform::quit(int status)
{
    // Only when a loop runs: exit() would also make every later loop return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(status);
}

}
