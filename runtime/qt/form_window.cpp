// The widgets behind the windows of forms: a plain window, and a dialog for framed ones.

#include "runtime/qt/form_window.h"

#include "runtime/qt/pictures.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

namespace rt::qt {

// Passes what Qt tells a form's window on to the layer's events and to the placement peer, and
// paints the form's picture. Base::event hands close, mouse, enter and paint events to the
// handlers below, so the switch here runs ahead of them. detachWindow nulls both pointers, which
// is why they are tested before use; paintEvent needs neither.
template <class Base>
bool FormWindow<Base>::event(QEvent* event)
{
    if (m_events) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            m_events->activated();
            break;
        case QEvent::Move:
            if (m_peer)
                m_peer->moved();
            m_events->frameChanged();
            break;
        case QEvent::Resize:
        case QEvent::Expose:
            m_events->frameChanged();
            break;
        case QEvent::Paint:
            // Sent at every paint, since no state here marks the first; the peer has to tell it
            // apart.
            if (m_peer)
                m_peer->firstPainted();
            break;
        default:
            break;
        }
    }
    return Base::event(event);
}

template <class Base>
void FormWindow<Base>::closeEvent(QCloseEvent* event)
{
    // The layer decides what a close does: unload the form.
    event->ignore();
    if (m_events)
        m_events->closeRequested();
}

template <class Base>
void FormWindow<Base>::mouseMoveEvent(QMouseEvent* event)
{
    if (m_events)
        m_events->mouseMoved(event->position().x(), event->position().y(), false);
    Base::mouseMoveEvent(event);
}

// A window that moves under a still pointer gets only an enter: it counts as a move.
template <class Base>
void FormWindow<Base>::enterEvent(QEnterEvent* event)
{
    if (m_events)
        m_events->mouseMoved(event->position().x(), event->position().y(), true);
    Base::enterEvent(event);
}

template <class Base>
void FormWindow<Base>::paintEvent(QPaintEvent* event)
{
    if (!m_pictureId || !m_pictures) {
        Base::paintEvent(event);
        return;
    }
    const qreal ratio = this->devicePixelRatioF();
    // The copy is kept between paints; going from a screen of ratio 1 to one of ratio 2 makes the
    // ratios differ, and the matching copy is fetched.
    if (m_picture.isNull() || m_picture.devicePixelRatio() != ratio)
        m_picture = m_pictures->picture(m_pictureId, ratio);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

// The member bodies are in this file alone, so both kinds are instantiated here for other files to
// link.
template class FormWindow<QWidget>;
template class FormWindow<QDialog>;

// QDialog::reject is not called, so Escape alone leaves the dialog open.
void DialogWindow::reject()
{
    if (m_events)
        m_events->cancelPressed();
}

// The two kinds are unrelated instantiations, so each is tried in turn; null or another widget
// matches neither and is left alone.
void detachWindow(QWidget* window)
{
    if (auto* plain = dynamic_cast<PlainWindow*>(window))
        plain->detach();
    else if (auto* dialog = dynamic_cast<DialogWindow*>(window))
        dialog->detach();
}

void dropNativeWindow(QWidget* window)
{
    if (auto* plain = dynamic_cast<PlainWindow*>(window))
        plain->dropNativeWindow();
    else if (auto* dialog = dynamic_cast<DialogWindow*>(window))
        dialog->dropNativeWindow();
}

detail::WindowEvents* eventsOf(QWidget* widget)
{
    if (auto* plain = dynamic_cast<PlainWindow*>(widget))
        return plain->events();
    if (auto* dialog = dynamic_cast<DialogWindow*>(widget))
        return dialog->events();
    return nullptr;
}

}
