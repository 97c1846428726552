/*
 * Passes Qt events from the native windows and labels to the form or control behind them, and
 * loads the pictures those windows paint. Handlers test the back pointer first, since detaching
 * clears it while events can still arrive. Picture bytes go through Qt's decoder and a GIF crop
 * into a cache held by Runtime.
 */
#include "widgets.h"

#include "impl.h"

#include <QCloseEvent>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <map>
#include <string>

namespace rt::detail {

template<class Base>
bool FormWindow<Base>::event(QEvent* event)
{
    // The form hears of these before the base class acts. The base call must still follow, as it
    // dispatches to closeEvent, paintEvent and the other handlers.
    if (m_form) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            m_form->activated();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
            m_form->frameChanged();
            break;
        default:
            break;
        }
    }
    return Base::event(event);
}

template<class Base>
void FormWindow<Base>::closeEvent(QCloseEvent* event)
{
    // The layer decides what a close does: unload the form.
    event->ignore();
    if (m_form)
        m_form->closedBySystem();
}

template<class Base>
void FormWindow<Base>::mouseMoveEvent(QMouseEvent* event)
{
    if (m_form)
        m_form->mouseMoved(event->position().x(), event->position().y(), false);
    Base::mouseMoveEvent(event);
}

// A window that moves under a still pointer gets only an enter: it counts as a move.
template<class Base>
void FormWindow<Base>::enterEvent(QEnterEvent* event)
{
    if (m_form)
        m_form->mouseMoved(event->position().x(), event->position().y(), true);
    Base::enterEvent(event);
}

template<class Base>
void FormWindow<Base>::paintEvent(QPaintEvent* event)
{
    if (m_picture.isNull()) {
        Base::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

// The member bodies are in this source file, so a window on another base needs its own
// instantiation here to link.
template class FormWindow<QWidget>;
template class FormWindow<QDialog>;

void DialogWindow::reject()
{
    if (m_form)
        m_form->cancelPressed();
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (m_control)
        m_control->doubleClicked();
}

namespace {

// A GIF's first image may be smaller than its logical screen, which Qt fills with the
// background colour: find the image's own size to crop to.
QSize gifImageSize(const QByteArray& data)
{
    if (data.size() < 13 || !data.startsWith("GIF8"))
        return {};
    auto byte = [&](qsizetype i) { return i < data.size() ? uint8_t(data[i]) : 0; };
    qsizetype at = 13;
    // Bit 0x80 announces a global colour table of 2^(n+1) three-byte entries, n being the low
    // three bits: n = 7 gives 768 bytes, so the blocks start at 781.
    if (byte(10) & 0x80)
        at += 3 * (qsizetype(1) << ((byte(10) & 7) + 1));
    while (at < data.size()) {
        if (byte(at) == 0x2C)
            return QSize(byte(at + 5) | byte(at + 6) << 8, byte(at + 7) | byte(at + 8) << 8);
        if (byte(at) != 0x21)
            return {};
        at += 2; // extension introducer and label, then sub-blocks
        // Each sub-block is a length byte and that many data bytes; a zero length ends the chain.
        while (at < data.size() && byte(at) != 0)
            at += byte(at) + 1;
        ++at;
    }
    return {};
}

}

const QPixmap& picture(const char* resource)
{
    auto& cache = Runtime::get().pictures();
    auto found = cache.find(resource);
    if (found != cache.end())
        return found->second;
    QFile file(QString::fromUtf8(resource));
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    QImage image = QImage::fromData(data);
    QSize own = gifImageSize(data);
    if (own.isValid() && !image.isNull() && own != image.size())
        image = image.copy(QRect(QPoint(0, 0), own));
    // A file that cannot be read or decoded is cached too, as a null pixmap, and is not tried
    // again.
    return cache.emplace(resource, QPixmap::fromImage(image)).first->second;
}

void detachWindow(QWidget* window)
{
    if (auto* plain = dynamic_cast<PlainWindow*>(window))
        plain->detach();
    else if (auto* dialog = dynamic_cast<DialogWindow*>(window))
        dialog->detach();
}

}
