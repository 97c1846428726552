// The controls of the widget windows: a button, a text box, a label, each a widget.

#include "runtime/qt/controls.h"

#include "runtime/qt/long_lines.h"
#include "runtime/qt/text.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <limits>

namespace rt::qt {

using detail::ControlEvents;
using detail::ControlTraits;

namespace {

// Builds the widgets behind a window's controls and carries the user's actions on them back to a
// ControlEvents. makeControl creates the widget as a child of the window, wraps it in the
// WidgetControl that suits its kind, then applies font, geometry and state. Input travels back
// through the connection kept in m_listened or, for a label, through a plain pointer. Destroying
// the wrapper cuts that link but leaves the widget to its window, and the state setters do nothing
// once the widget is gone.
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
        // Accepted even after detach, so the double click does not pass on to the parent widget.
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
        m_listened = QObject::connect(button, &QPushButton::clicked, button, [&events] { events.clicked(); });
    }
    void setText(const String& shown) override { static_cast<QPushButton*>(m_widget.data())->setText(toQt(shown)); }
};

class LineControl final : public WidgetControl {
public:
    LineControl(QLineEdit* line, ControlEvents& events)
        : WidgetControl(line)
    {
        // textEdited reports the user's edits only, so a setText from the program does not come
        // back through events.
        m_listened = QObject::connect(
            line, &QLineEdit::textEdited, line, [&events](const QString& typed) { events.edited(fromQt(typed)); });
    }
    void setText(const String& shown) override { static_cast<QLineEdit*>(m_widget.data())->setText(toQt(shown)); }
};

class AreaControl final : public WidgetControl {
public:
    AreaControl(QPlainTextEdit* area, ControlEvents& events, bool locked)
        : WidgetControl(area)
        , m_locked(locked)
    {
        if (locked)
            return;
        // Unlike textEdited, textChanged also fires when the program sets the text; setText has to
        // block it.
        m_listened = QObject::connect(area, &QPlainTextEdit::textChanged, area, [&events, area] {
            QString typed = area->toPlainText();
            // The widget separates lines with a bare \n, the layer's text with \r\n: "a\nb" is
            // reported as "a\r\nb".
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
            showWhole(area, shown);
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
        // The window may have deleted the label already; if not, it can outlive this wrapper and
        // must drop its events pointer.
        if (m_widget)
            static_cast<ClickLabel*>(m_widget.data())->detach();
    }
    void setText(const String& shown) override { static_cast<QLabel*>(m_widget.data())->setText(toQt(shown)); }
};

}

WidgetControl::WidgetControl(QWidget* widget)
    : m_widget(widget)
{
}

// The window deletes its children; a control that goes before it only goes quiet.
WidgetControl::~WidgetControl()
{
    // The handlers hold events by reference, so they must not outlast this wrapper. Where nothing
    // was connected, as for a label or a locked area, this does nothing.
    QObject::disconnect(m_listened);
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

std::unique_ptr<WidgetControl> makeControl(QWidget* window, const ControlTraits& traits, ControlEvents& events)
{
    std::unique_ptr<WidgetControl> control;
    switch (traits.kind) {
    case detail::ControlKind::CommandButton: {
        auto* button = new QPushButton(toQt(traits.text), window);
        button->setAutoDefault(true);
        button->setDefault(traits.isDefault);
        control = std::make_unique<ButtonControl>(button, events);
        break;
    }
    case detail::ControlKind::TextBox:
        if (traits.multiLine) {
            auto* area = new QPlainTextEdit(window);
            area->setVerticalScrollBarPolicy(traits.verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            if (traits.locked) {
                area->setReadOnly(true);
                // After setReadOnly, which resets these flags itself: the text stays selectable
                // from the keyboard too.
                area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
                area->setTabChangesFocus(true);
            }
            // Listening starts before the text is set at the end; the blocker in setText keeps
            // that first text from counting as an edit.
            control = std::make_unique<AreaControl>(area, events, traits.locked);
        } else {
            auto* line = new QLineEdit(window);
            // Must precede setText: the default limit of 32767 characters would cut a longer text.
            line->setMaxLength(std::numeric_limits<int>::max()); // no length limit
            line->setText(toQt(traits.text));
            line->setReadOnly(traits.locked);
            control = std::make_unique<LineControl>(line, events);
        }
        break;
    case detail::ControlKind::Label: {
        auto* label = new ClickLabel(&events, window);
        // Otherwise QLabel guesses the format, and a caption containing tags could be rendered as
        // rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(toQt(traits.text));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(false);
        control = std::make_unique<LabelControl>(label);
        break;
    }
    }
    QWidget* widget = control->widget();
    // A size of 0 or less becomes -1, which leaves the choice of size to Qt; 12 stays 12 points.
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

}
