#include "runtime/qt/widgets.h"

#include "runtime/core/frame_shadow.h"
#include "runtime/core/scale.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/screen.h"
#include "runtime/qt/x11.h"

#include <QAbstractNativeEventFilter>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace rt::qt {

using detail::ControlEvents;
using detail::ControlTraits;
using detail::Rect;

QString toQt(const String& text)
{
    // Unit for unit: QString::fromUtf16 would take a leading U+FEFF for a byte order mark
    // and drop it.
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

String fromQt(const QString& text)
{
    return String(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

template<class Base>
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
            if (m_peer)
                m_peer->firstPainted();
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
    if (m_events)
        m_events->closeRequested();
}

template<class Base>
void FormWindow<Base>::mouseMoveEvent(QMouseEvent* event)
{
    if (m_events)
        m_events->mouseMoved(event->position().x(), event->position().y(), false);
    Base::mouseMoveEvent(event);
}

// A window that moves under a still pointer gets only an enter: it counts as a move.
template<class Base>
void FormWindow<Base>::enterEvent(QEnterEvent* event)
{
    if (m_events)
        m_events->mouseMoved(event->position().x(), event->position().y(), true);
    Base::enterEvent(event);
}

template<class Base>
void FormWindow<Base>::paintEvent(QPaintEvent* event)
{
    if (!m_pictureId || !m_pictures) {
        Base::paintEvent(event);
        return;
    }
    const qreal ratio = this->devicePixelRatioF();
    if (m_picture.isNull() || m_picture.devicePixelRatio() != ratio)
        m_picture = m_pictures->picture(m_pictureId, ratio);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

template class FormWindow<QWidget>;
template class FormWindow<QDialog>;

void DialogWindow::reject()
{
    if (m_events)
        m_events->cancelPressed();
}

namespace {

class ClickLabel final : public QLabel {
public:
    ClickLabel(ControlEvents* events, QWidget* parent)
        : QLabel(parent)
        , m_events(events)
    {
    }
    void detach() { m_events = nullptr; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_events)
            m_events->doubleClicked();
    }

private:
    ControlEvents* m_events;
};

class ButtonControl final : public WidgetControl {
public:
    ButtonControl(QPushButton* button, ControlEvents& events)
        : WidgetControl(button)
    {
        QObject::connect(button, &QPushButton::clicked, button, [&events] { events.clicked(); });
    }
    void setText(const String& shown) override { static_cast<QPushButton*>(m_widget.data())->setText(toQt(shown)); }
};

class LineControl final : public WidgetControl {
public:
    LineControl(QLineEdit* line, ControlEvents& events)
        : WidgetControl(line)
    {
        QObject::connect(line, &QLineEdit::textEdited, line,
            [&events](const QString& typed) { events.edited(fromQt(typed)); });
    }
    void setText(const String& shown) override { static_cast<QLineEdit*>(m_widget.data())->setText(toQt(shown)); }
};

QString withNewlines(const String& shown)
{
    QString text = toQt(shown);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// A paragraph this long is broken into its screen lines here, one block each: the box
// then lays out only the lines in view, where Qt would lay out the whole paragraph, at
// a cost that grows with the square of its length when it has no blank to break at.
constexpr qsizetype longParagraph = 2000;

void showLines(QPlainTextEdit* area, const String& shown)
{
    const QString text = withNewlines(shown);
    if (text.size() <= longParagraph) {
        area->setPlainText(text);
        return;
    }
    const QFontMetricsF metrics(area->font());
    // The width the box's lines get, a little less so that no line wraps again.
    const qreal width = area->width() - area->verticalScrollBar()->sizeHint().width() - 2 * area->frameWidth()
        - 2 * area->document()->documentMargin() - 4;
    auto advance = [&](QStringView piece) { return metrics.horizontalAdvance(piece.toString()); };
    QString out;
    out.reserve(text.size() + text.size() / 16);
    std::vector<int> continued; // blocks that go on from the one before
    int block = 0;
    for (QStringView paragraph : QStringView(text).split(QLatin1Char('\n'))) {
        if (block)
            out += QLatin1Char('\n');
        ++block;
        if (paragraph.size() <= longParagraph) {
            out += paragraph;
            continue;
        }
        qsizetype start = 0, blank = -1;
        qreal used = 0;
        for (qsizetype i = 0; i < paragraph.size();) {
            const qsizetype n = paragraph[i].isHighSurrogate() && i + 1 < paragraph.size()
                    && paragraph[i + 1].isLowSurrogate()
                ? 2
                : 1;
            const qreal w = n == 1 ? metrics.horizontalAdvance(paragraph[i]) : advance(paragraph.mid(i, n));
            if (used + w > width && i > start) {
                // At the last blank, as word wrap does, or where the line is full.
                const qsizetype end = blank > start ? blank + 1 : i;
                out += paragraph.mid(start, end - start);
                out += QLatin1Char('\n');
                continued.push_back(block++);
                start = end;
                blank = -1;
                used = end < i ? advance(paragraph.mid(end, i - end)) : 0;
            }
            if (paragraph[i] == QLatin1Char(' '))
                blank = i;
            used += w;
            i += n;
        }
        out += paragraph.mid(start);
    }
    area->setPlainText(out);
    size_t next = 0;
    int number = 0;
    for (QTextBlock b = area->document()->begin(); b.isValid() && next < continued.size(); b = b.next(), ++number) {
        if (number == continued[next]) {
            b.setUserState(continuedLine);
            ++next;
        }
    }
}

class AreaControl final : public WidgetControl {
public:
    AreaControl(QPlainTextEdit* area, ControlEvents& events, bool locked)
        : WidgetControl(area)
        , m_locked(locked)
    {
        if (locked)
            return;
        QObject::connect(area, &QPlainTextEdit::textChanged, area, [&events, area] {
            QString typed = area->toPlainText();
            typed.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            events.edited(fromQt(typed));
        });
    }
    void setText(const String& shown) override
    {
        auto* area = static_cast<QPlainTextEdit*>(m_widget.data());
        QSignalBlocker quiet(area);
        // What the user may edit is kept as typed.
        if (m_locked)
            showLines(area, shown);
        else
            area->setPlainText(withNewlines(shown));
    }

private:
    bool m_locked;
};

class LabelControl final : public WidgetControl {
public:
    LabelControl(ClickLabel* label)
        : WidgetControl(label)
    {
    }
    ~LabelControl() override
    {
        if (m_widget)
            static_cast<ClickLabel*>(m_widget.data())->detach();
    }
    void setText(const String& shown) override { static_cast<QLabel*>(m_widget.data())->setText(toQt(shown)); }
};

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

// Follows the window that the window manager reparents a window into, until it tells a
// frame inside a transparent margin (frameInsideShadow) or two seconds have passed. Owned
// by the peer; stopped, it only waits to be deleted.
class ParentWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    ParentWatch(WidgetWindow& peer, uint32_t window)
        : m_peer(&peer)
        , m_window(window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
        // Its pixels are drawn after it is mapped, and no event says when.
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { measure(); });
        QTimer::singleShot(2000, this, [this] { stop(); });
    }
    ~ParentWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (!m_peer || eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_REPARENT_NOTIFY) {
            auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            if (reparent->window == m_window) {
                xcb_screen_t* screen = x11Screen();
                m_parent = screen && reparent->parent != screen->root ? reparent->parent : 0;
                if (m_parent)
                    m_poll.start(20);
            }
        } else if (type == XCB_MAP_NOTIFY && !m_parent
            && reinterpret_cast<xcb_map_notify_event_t*>(event)->window == m_window) {
            stop(); // mapped on the root: no window manager frames it
        }
        return false;
    }

private:
    void stop()
    {
        m_peer = nullptr;
        m_poll.stop();
    }

    // The alpha of each pixel of a row or column of the parent: from each end, how many
    // are not opaque before the first that is.
    static bool clearRun(xcb_connection_t* x, uint32_t window, int left, int top, int width, int height,
        int& fromStart, int& fromEnd)
    {
        xcb_get_image_reply_t* image = xcb_get_image_reply(x,
            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(left), int16_t(top), uint16_t(width),
                uint16_t(height), ~0u),
            nullptr);
        const int count = width * height;
        bool found = false;
        if (image && image->depth == 32 && xcb_get_image_data_length(image) >= 4 * count) {
            const bool lsbFirst = xcb_get_setup(x)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
            const uint8_t* data = xcb_get_image_data(image);
            auto opaque = [&](int i) { return data[4 * i + (lsbFirst ? 3 : 0)] == 0xff; };
            for (fromStart = 0; fromStart < count && !opaque(fromStart); ++fromStart) { }
            for (fromEnd = 0; fromEnd < count && !opaque(count - 1 - fromEnd); ++fromEnd) { }
            found = fromStart < count;
        }
        std::free(image);
        return found;
    }

    void measure()
    {
        xcb_connection_t* x = connection();
        if (!m_peer || !x || !m_parent)
            return;
        xcb_get_geometry_reply_t* inParent = xcb_get_geometry_reply(x, xcb_get_geometry(x, m_window), nullptr);
        xcb_get_geometry_reply_t* parent = xcb_get_geometry_reply(x, xcb_get_geometry(x, m_parent), nullptr);
        detail::Margins shadow, frame;
        // Across the middle of the client area's rows, and down the middle of its columns.
        const bool told = inParent && parent && parent->depth == 32
            && clearRun(x, m_parent, 0, inParent->y + inParent->height / 2, parent->width, 1, shadow.left, shadow.right)
            && clearRun(x, m_parent, inParent->x + inParent->width / 2, 0, 1, parent->height, shadow.top, shadow.bottom)
            && detail::frameInsideShadow({ inParent->x, inParent->y, inParent->width, inParent->height },
                parent->width, parent->height, shadow, frame);
        std::free(inParent);
        std::free(parent);
        if (!told)
            return;
        WidgetWindow* peer = m_peer;
        stop();
        peer->parentPlaced(QMargins(frame.left, frame.top, frame.right, frame.bottom));
    }

    WidgetWindow* m_peer;
    uint32_t m_window;
    uint32_t m_parent = 0;
    QTimer m_poll;
};
}

// WidgetControl -------------------------------------------------------------------------

WidgetControl::WidgetControl(QWidget* widget)
    : m_widget(widget)
{
}

// The window deletes its children; a control that goes before it only goes quiet.
WidgetControl::~WidgetControl()
{
    if (m_widget)
        QObject::disconnect(m_widget, nullptr, nullptr, nullptr);
}

void WidgetControl::setEnabled(bool enabled)
{
    if (m_widget)
        m_widget->setEnabled(enabled);
}

void WidgetControl::setVisible(bool visible)
{
    if (m_widget)
        m_widget->setVisible(visible);
}

void WidgetControl::setFocus()
{
    if (m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
}

bool WidgetControl::takesFocus() const
{
    return m_widget && m_widget->focusPolicy() != Qt::NoFocus;
}

// WidgetWindow --------------------------------------------------------------------------

WidgetWindow::WidgetWindow(PrimaryScreen& screen, Pictures& pictures, const detail::WindowTraits& traits,
    detail::WindowEvents& events)
    : m_screen(screen)
    , m_events(events)
{
    using detail::WindowKind;
    QWidget* created = nullptr;
    if (traits.kind == WindowKind::Dialog) {
        auto* dialog = new DialogWindow(&events);
        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (traits.controlBox)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        dialog->setWindowFlags(flags);
        dialog->setSizeGripEnabled(false);
        dialog->setPeer(this);
        created = dialog;
    } else {
        auto* plain = new PlainWindow(&events);
        if (traits.kind == WindowKind::Sprite) {
            // Unmanaged: no task-bar entry, never focused, placed exactly, off-screen too.
            plain->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                | Qt::WindowDoesNotAcceptFocus);
            plain->setAttribute(Qt::WA_ShowWithoutActivating);
        } else if (traits.kind == WindowKind::Frameless) {
            plain->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        } else {
            plain->setWindowFlags(Qt::Window);
        }
        if (traits.picture)
            plain->setPicture(&pictures, traits.picture);
        plain->setPeer(this);
        created = plain;
    }
    m_window = created;
    created->setWindowTitle(toQt(traits.caption));
    if (traits.icon)
        created->setWindowIcon(pictures.icon(traits.icon));
    if (traits.picture) {
        created->setAttribute(Qt::WA_OpaquePaintEvent);
        created->setAttribute(Qt::WA_NoSystemBackground);
    }
    created->setMouseTracking(true);
    m_frameless = traits.kind == WindowKind::Frameless;
    setGeometry(traits.client, traits.placed);
    // The frame, asked before the first map, so that the first place is the right one.
    m_framed = traits.kind == WindowKind::Dialog;
    if (m_framed) {
        m_expected = logical(requestFrameExtents(created));
        if (traits.placed)
            setGeometry(traits.client, traits.placed);
    }
}

QMargins WidgetWindow::logical(const QMargins& device) const
{
    const double ratio = m_window ? m_window->devicePixelRatioF() : 1.0;
    auto pixels = [ratio](int n) { return detail::wholeLogicalPixels(n, ratio); };
    return QMargins(pixels(device.left()), pixels(device.top()), pixels(device.right()), pixels(device.bottom()));
}

WidgetWindow::~WidgetWindow()
{
    if (!m_window)
        return;
    QWidget* old = m_window;
    m_window = nullptr;
    detachWindow(old);
    old->hide();
    old->deleteLater();
}

void WidgetWindow::setCaption(const String& caption)
{
    if (m_window)
        m_window->setWindowTitle(toQt(caption));
}

void WidgetWindow::setGeometry(const Rect& client, bool placed)
{
    if (!m_window)
        return;
    m_client = client;
    m_placed = placed;
    QSize size(client.width, client.height);
    // No window may be resized by the user: each tells the window manager its fixed size
    // (minimum = maximum), which tiling ones then float.
    m_window->setFixedSize(size);
    if (!placed)
        return;
    // The client area inside the frame, placed by the layer: Qt's own idea of the frame
    // may be late.
    const QRect wanted(clientPos(), size);
    if (m_window->geometry() != wanted || !m_window->testAttribute(Qt::WA_Moved))
        m_window->setGeometry(wanted);
}

QPoint WidgetWindow::clientPos() const
{
    // The place asked for the client area is where such a window manager puts the frame.
    const QMargins frame = m_frameAtAsked ? QMargins() : currentFrame();
    return m_screen.origin() + QPoint(m_client.x + frame.left(), m_client.y + frame.top());
}

void WidgetWindow::show()
{
    if (!m_window || m_window->isVisible())
        return;
    // A managed window of fixed size may be mapped elsewhere and at another size than
    // asked (i3 floats it centred, at least 75 x 50): asked again once it is placed.
    const bool managed = !m_window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
    if (!m_shownOnce && managed)
        m_restatePending = true;
    if (!m_shownOnce && m_frameless && m_placed)
        m_returnPending = true;
    // Where the window manager tells no frame, the window that it frames the window in
    // may tell it (weston's, drawn with a shadow).
    xcb_connection_t* x = connection();
    if (!m_shownOnce && m_framed && m_placed && x && !windowManagerSupports(x, "_NET_FRAME_EXTENTS")) {
        m_askedAtMap = clientPos();
        m_parentWatch = std::make_unique<ParentWatch>(*this, uint32_t(m_window->winId()));
    }
    m_shownOnce = true;
    m_window->show();
}

void WidgetWindow::parentPlaced(const QMargins& frame)
{
    m_parentWatch.release()->deleteLater();
    if (!m_window || !m_window->isVisible())
        return;
    m_frameAtAsked = true;
    m_parentFrame = logical(frame);
    // The layer centres the window again for that frame; then the frame is asked for where
    // the layer wants it, which the window manager grants only a new window.
    m_events.frameChanged();
    if (m_window && m_placed && !m_remapped && clientPos() != m_askedAtMap)
        remap();
}

void WidgetWindow::remap()
{
    m_remapped = true;
    const QRect wanted(clientPos(), QSize(m_client.width, m_client.height));
    m_window->hide();
    dropNativeWindow(m_window);
    m_window->setGeometry(wanted);
    m_window->show();
}

// What the window manager did before the map is known at the first paint; it grants a
// second request for the layer's place and size.
void WidgetWindow::firstPainted()
{
    if (!m_restatePending || !m_window || !m_window->isVisible())
        return;
    m_restatePending = false;
    const QRect wanted(m_placed ? clientPos() : m_window->geometry().topLeft(), QSize(m_client.width, m_client.height));
    if (m_window->geometry() != wanted)
        m_window->setGeometry(wanted);
}

// Some window managers move a window after it is mapped, to a place of their own (awesome's
// no-overlap placement), and grant a later move: a borderless window that the layer placed,
// which the user cannot move by a title bar, is put back once.
void WidgetWindow::moved()
{
    if (!m_returnPending || !m_window || !m_window->isVisible() || !m_placed)
        return;
    const QRect wanted(clientPos(), QSize(m_client.width, m_client.height));
    if (m_window->geometry().topLeft() == wanted.topLeft())
        return;
    m_returnPending = false;
    m_window->setGeometry(wanted);
}

void WidgetWindow::hide()
{
    if (!m_window)
        return;
    if (m_window->isVisible())
        m_window->hide();
    else
        withdraw(m_window);
}

void WidgetWindow::repaint()
{
    if (m_window)
        m_window->repaint();
}

QMargins WidgetWindow::shownFrame() const
{
    // Borderless windows have none to ask about: no round trip at each of their moves.
    if (!m_window || !m_framed)
        return {};
    if (m_frameAtAsked)
        return m_parentFrame;
    if (hasX11())
        return logical(frameExtents(m_window));
    const QRect frame = m_window->frameGeometry();
    const QRect client = m_window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom());
}

QMargins WidgetWindow::currentFrame() const
{
    const QMargins frame = shownFrame();
    return frame.isNull() ? m_expected : frame;
}

std::pair<int, int> WidgetWindow::frameSize() const
{
    const QMargins frame = currentFrame();
    return { frame.left() + frame.right(), frame.top() + frame.bottom() };
}

// Once the window is on the screen, the frame the window manager tells is the one there.
bool WidgetWindow::frameKnown() const
{
    return m_window && m_window->isVisible() && m_window->windowHandle() && m_window->windowHandle()->isExposed()
        && !shownFrame().isNull();
}

std::unique_ptr<detail::ControlPeer> WidgetWindow::createControl(const ControlTraits& traits, ControlEvents& events)
{
    std::unique_ptr<WidgetControl> control;
    switch (traits.kind) {
    case detail::ControlKind::CommandButton: {
        auto* button = new QPushButton(toQt(traits.text), m_window);
        button->setAutoDefault(true);
        button->setDefault(traits.isDefault);
        control = std::make_unique<ButtonControl>(button, events);
        break;
    }
    case detail::ControlKind::TextBox:
        if (traits.multiLine) {
            auto* area = new QPlainTextEdit(m_window);
            area->setVerticalScrollBarPolicy(traits.verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            if (traits.locked) {
                area->setReadOnly(true);
                area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
                area->setTabChangesFocus(true);
            }
            control = std::make_unique<AreaControl>(area, events, traits.locked);
        } else {
            auto* line = new QLineEdit(m_window);
            line->setMaxLength(std::numeric_limits<int>::max()); // no length limit
            line->setText(toQt(traits.text));
            line->setReadOnly(traits.locked);
            control = std::make_unique<LineControl>(line, events);
        }
        break;
    case detail::ControlKind::Label: {
        auto* label = new ClickLabel(&events, m_window);
        label->setTextFormat(Qt::PlainText);
        label->setText(toQt(traits.text));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(false);
        control = std::make_unique<LabelControl>(label);
        break;
    }
    }
    QWidget* widget = control->widget();
    if (traits.fontName)
        widget->setFont(QFont(QString::fromUtf8(traits.fontName), traits.fontSize > 0 ? traits.fontSize : -1));
    widget->setGeometry(traits.rect.x, traits.rect.y, traits.rect.width, traits.rect.height);
    widget->setEnabled(traits.enabled);
    widget->setVisible(traits.visible);
    // Laid out with the box's font and width.
    if (traits.kind == detail::ControlKind::TextBox && traits.multiLine)
        control->setText(traits.text);
    return control;
}

void WidgetWindow::setTabOrder(const std::vector<detail::ControlPeer*>& order)
{
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(static_cast<WidgetControl*>(order[i - 1])->widget(),
            static_cast<WidgetControl*>(order[i])->widget());
}

}
