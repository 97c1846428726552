// The program's controls: their properties and methods, each handed to the control's rules.

#include "runtime/forms.h"

#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/core/runtime.h"

namespace rt {

using detail::Access;
using detail::ControlImpl;

// Gives each control its properties as pairs of closures that go through reach(), so loadWindow
// runs before any state is read or written. That state sits in the ControlImpl made here, which
// also takes the owner's rules, the kind, the design and the address of the one event the kind
// raises. The closures capture the control's own address, so a control must stay where it was
// built.
Control::Control(Form& owner, Kind kind, ControlDesign design, std::function<void()>* handler)
    : m_impl(std::make_unique<ControlImpl>(*this, Access::impl(owner), kind, std::move(design), handler))
{
}

Control::~Control() = default;

detail::ControlImpl& Control::reach()
{
    // Runs for reads as well as writes: merely asking for a caption calls it first.
    m_impl->loadWindow();
    return *m_impl;
}

// The base gets on_click's address before that member is constructed, so it may keep the pointer
// but not call through it yet.
CommandButton::CommandButton(Form& owner, ControlDesign design)
    : Control(owner, Kind::CommandButton, std::move(design), &on_click)
    , Caption([this] { return reach().caption(); }, [this](const String& v) { reach().setCaption(v); })
    , Enabled([this] { return reach().enabled(); }, [this](bool v) { reach().setEnabled(v); })
    , Visible([this] { return reach().visible(); }, [this](bool v) { reach().setVisible(v); })
{
}

void CommandButton::SetFocus()
{
    reach().setFocus();
}

TextBox::TextBox(Form& owner, ControlDesign design)
    : Control(owner, Kind::TextBox, std::move(design), &on_change)
    , Text([this] { return reach().text(); }, [this](const String& v) { reach().setText(v); })
    , Enabled([this] { return reach().enabled(); }, [this](bool v) { reach().setEnabled(v); })
    , Visible([this] { return reach().visible(); }, [this](bool v) { reach().setVisible(v); })
{
}

void TextBox::SetFocus()
{
    reach().setFocus();
}

Label::Label(Form& owner, ControlDesign design)
    : Control(owner, Kind::Label, std::move(design), &on_dblclick)
    , Caption([this] { return reach().caption(); }, [this](const String& v) { reach().setCaption(v); })
    , Visible([this] { return reach().visible(); }, [this](bool v) { reach().setVisible(v); })
{
}

Timer::Timer(Form& owner, ControlDesign design)
    : Control(owner, Kind::Timer, std::move(design), &on_timer)
    , Interval([this] { return reach().interval(); }, [this](int32_t v) { reach().setInterval(v); })
    , Enabled([this] { return reach().enabled(); }, [this](bool v) { reach().setEnabled(v); })
{
}

}
