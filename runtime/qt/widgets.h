#pragma once

// Windows and controls of the Qt back end made of widgets: every window but the sprite
// windows that the X11 path draws on the server itself. Each widget holds a pointer back
// to its peer, cleared when the peer goes, so late events go nowhere.

#include "runtime/core/platform.h"

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace rt::qt {

class QtPlatform;
class WidgetWindow;

template<class Base>
class FormWindow : public Base {
public:
    explicit FormWindow(detail::WindowEvents* events)
        : m_events(events)
    {
    }
    void detach() { m_events = nullptr; }
    detail::WindowEvents* events() const { return m_events; }
    void setPicture(const QPixmap& picture) { m_picture = picture; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    detail::WindowEvents* m_events;
    QPixmap m_picture;
};

using PlainWindow = FormWindow<QWidget>;

class DialogWindow final : public FormWindow<QDialog> {
public:
    using FormWindow<QDialog>::FormWindow;

protected:
    // Escape: the cancel button's click, not a close.
    void reject() override;
};

class WidgetWindow final : public detail::WindowPeer {
public:
    WidgetWindow(QtPlatform& platform, const detail::WindowSpec& spec, detail::WindowEvents& events);
    ~WidgetWindow() override;

    void setCaption(const String& caption) override;
    void setGeometry(const detail::Rect& client, bool placed) override;
    void show() override;
    void hide() override;
    void repaint() override;
    std::pair<int, int> frameSize() const override;
    std::unique_ptr<detail::ControlPeer> createControl(const detail::ControlSpec& spec,
        detail::ControlEvents& events) override;
    void setTabOrder(const std::vector<detail::ControlPeer*>& order) override;

    QWidget* widget() const { return m_window; }

private:
    QPointer<QWidget> m_window;
    bool m_fixed = false;
};

// A control's widget; each kind shows its text its own way.
class WidgetControl : public detail::ControlPeer {
public:
    explicit WidgetControl(QWidget* widget);
    ~WidgetControl() override;

    void setEnabled(bool enabled) override;
    void setVisible(bool visible) override;
    void setFocus() override;
    bool takesFocus() const override;

    QWidget* widget() const { return m_widget; }

protected:
    QPointer<QWidget> m_widget;
};

// The user state of a text block that goes on from the block before: one screen line of
// a long paragraph, which the box shows in pieces.
constexpr int continuedLine = 1;

QString toQt(const String& text);
String fromQt(const QString& text);

}
