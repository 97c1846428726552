#pragma once

// The controls of the widget windows: a button, a text box, a label, each a widget.

#include "runtime/core/platform.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace rt::qt {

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
    // The one signal the layer listens to; cut alone when the control goes, so that what
    // Qt itself connected (its accessibility cache's watch on the widget) stays.
    QMetaObject::Connection m_listened;
};

// The control the traits ask for, its widget a child of the window, placed, enabled and
// shown as they say.
std::unique_ptr<WidgetControl> makeControl(
    QWidget* window, const detail::ControlTraits& traits, detail::ControlEvents& events);

}
