#include "runtime/qt/widgets.h"

#include "runtime/qt/platform.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

#include <limits>

namespace rt::qt {

using detail::ControlEvents;
using detail::ControlSpec;
using detail::Rect;

QString toQt(const String& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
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
        case QEvent::Resize:
        case QEvent::Expose:
            m_events->frameChanged();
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
    if (m_picture.isNull()) {
        Base::paintEvent(event);
        return;
    }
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

WidgetWindow::WidgetWindow(QtPlatform& platform, const detail::WindowSpec& spec, detail::WindowEvents& events)
{
    using detail::WindowKind;
    QWidget* created = nullptr;
    if (spec.kind == WindowKind::Dialog) {
        auto* dialog = new DialogWindow(&events);
        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (spec.controlBox)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        dialog->setWindowFlags(flags);
        dialog->setSizeGripEnabled(false);
        m_fixed = true;
        created = dialog;
    } else {
        auto* plain = new PlainWindow(&events);
        if (spec.kind == WindowKind::Sprite) {
            // Unmanaged: no task-bar entry, never focused, placed exactly, off-screen too.
            plain->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                | Qt::WindowDoesNotAcceptFocus);
            plain->setAttribute(Qt::WA_ShowWithoutActivating);
        } else if (spec.kind == WindowKind::Frameless) {
            plain->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        } else {
            plain->setWindowFlags(Qt::Window);
        }
        if (spec.picture)
            plain->setPicture(platform.picture(spec.picture));
        created = plain;
    }
    m_window = created;
    created->setWindowTitle(toQt(spec.caption));
    if (spec.icon)
        created->setWindowIcon(platform.icon(spec.icon));
    if (spec.picture) {
        created->setAttribute(Qt::WA_OpaquePaintEvent);
        created->setAttribute(Qt::WA_NoSystemBackground);
    }
    created->setMouseTracking(true);
    setGeometry(spec.client, spec.placed);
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
    QSize size(client.width, client.height);
    if (m_fixed)
        m_window->setFixedSize(size);
    else if (m_window->size() != size)
        m_window->resize(size);
    if (!placed)
        return;
    QPoint at(client.x, client.y);
    if (m_window->pos() != at || !m_window->testAttribute(Qt::WA_Moved))
        m_window->move(at);
}

void WidgetWindow::show()
{
    if (m_window && !m_window->isVisible())
        m_window->show();
}

void WidgetWindow::hide()
{
    if (!m_window)
        return;
    if (m_window->isVisible())
        m_window->hide();
    else
        QtPlatform::withdraw(m_window);
}

void WidgetWindow::repaint()
{
    if (m_window)
        m_window->repaint();
}

std::pair<int, int> WidgetWindow::frameSize() const
{
    if (!m_window)
        return { 0, 0 };
    QRect frame = m_window->frameGeometry();
    QRect client = m_window->geometry();
    return { frame.width() - client.width(), frame.height() - client.height() };
}

std::unique_ptr<detail::ControlPeer> WidgetWindow::createControl(const ControlSpec& spec, ControlEvents& events)
{
    std::unique_ptr<WidgetControl> control;
    switch (spec.kind) {
    case detail::ControlKind::CommandButton: {
        auto* button = new QPushButton(toQt(spec.text), m_window);
        button->setAutoDefault(true);
        button->setDefault(spec.isDefault);
        control = std::make_unique<ButtonControl>(button, events);
        break;
    }
    case detail::ControlKind::TextBox:
        if (spec.multiLine) {
            auto* area = new QPlainTextEdit(m_window);
            area->setVerticalScrollBarPolicy(spec.verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            area->setHorizontalScrollBarPolicy(spec.horizontalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            if (spec.locked) {
                area->setReadOnly(true);
                area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
                area->setTabChangesFocus(true);
            }
            control = std::make_unique<AreaControl>(area, events, spec.locked);
        } else {
            auto* line = new QLineEdit(m_window);
            line->setMaxLength(std::numeric_limits<int>::max()); // no length limit
            line->setText(toQt(spec.text));
            line->setReadOnly(spec.locked);
            control = std::make_unique<LineControl>(line, events);
        }
        break;
    case detail::ControlKind::Label: {
        auto* label = new ClickLabel(&events, m_window);
        label->setTextFormat(Qt::PlainText);
        label->setText(toQt(spec.text));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(false);
        control = std::make_unique<LabelControl>(label);
        break;
    }
    }
    QWidget* widget = control->widget();
    if (spec.fontName)
        widget->setFont(QFont(QString::fromUtf8(spec.fontName), spec.fontSize > 0 ? spec.fontSize : -1));
    widget->setGeometry(spec.rect.x, spec.rect.y, spec.rect.width, spec.rect.height);
    widget->setEnabled(spec.enabled);
    widget->setVisible(spec.visible);
    // Laid out with the box's font and width.
    if (spec.kind == detail::ControlKind::TextBox && spec.multiLine)
        control->setText(spec.text);
    return control;
}

void WidgetWindow::setTabOrder(const std::vector<detail::ControlPeer*>& order)
{
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(static_cast<WidgetControl*>(order[i - 1])->widget(),
            static_cast<WidgetControl*>(order[i])->widget());
}

}
