// The widgets behind forms and controls, for Qt-only tests.

#include "runtime/testing/qt/testing_qt.h"

#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/core/runtime.h"
#include "runtime/qt/controls.h"
#include "runtime/qt/widget_window.h"

namespace rt::testing {

using detail::Access;

// Reaches the QWidget behind a form or control through the peer of its core implementation. The
// dynamic_cast lets only a Qt widget peer through, so no peer, or one of another class, gives
// null.
QWidget* widget(Form& form)
{
    auto* window = dynamic_cast<qt::WidgetWindow*>(Access::impl(form).peer());
    return window ? window->widget() : nullptr;
}

QWidget* widget(Control& control)
{
    auto* peer = dynamic_cast<qt::WidgetControl*>(Access::impl(control).peer());
    return peer ? peer->widget() : nullptr;
}

}
