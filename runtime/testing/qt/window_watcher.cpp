// Watching windows on Qt: an event filter on the application that sees every show and hide.

#include "runtime/testing/qt/window_watcher.h"

#include "runtime/qt/text.h"
#include "runtime/testing/qt/testing_qt.h"

#include <QApplication>
#include <QMessageBox>

namespace rt::testing {

WindowWatcher::WindowWatcher(SessionCore& session)
    : m_session(session)
{
}

void WindowWatcher::start()
{
    QCoreApplication::instance()->installEventFilter(this);
}

void WindowWatcher::stop()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool WindowWatcher::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow() || (event->type() != QEvent::Show && event->type() != QEvent::Hide))
        return false;
    Form* form = m_session.loadedForm([window](Form& loaded) { return widget(loaded) == window; });
    m_session.changes.push_back(
        { form, qt::fromQt(window->windowTitle()), event->type() == QEvent::Show, window->x(), window->y() });
    // A box that closes gives the focus back to its owner at once, as the window
    // manager or the system does: offscreen, nothing would.
    if (auto* box = qobject_cast<QMessageBox*>(window); box && event->type() == QEvent::Hide)
        if (QWidget* owner = box->parentWidget(); owner && owner->window()->isVisible())
            QApplication::setActiveWindow(owner->window());
    return false;
}

}
