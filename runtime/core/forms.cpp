// The program's window class and the layer's globals, each handed to the window's rules or the run time.

#include "runtime/forms.h"

#include "runtime/core/form_impl.h"
#include "runtime/core/runtime.h"

namespace rt {

using detail::FormImpl;
using detail::Runtime;

// Exposes a window's properties and the layer's global functions, holding no state of its own
// beyond the FormImpl and forwarding the rest to the current run time. The getters load the window
// first, because FormImpl's own readers do not; the setters pass straight on, because FormImpl's
// do. The closures look up m_impl only when called, so they can be built before it.
Form::Form(FormDesign design)
    : Left(
        [this] {
            m_impl->ensureLoaded();
            return m_impl->left();
        },
        [this](float v) { m_impl->setLeft(v); })
    , Top(
          [this] {
              m_impl->ensureLoaded();
              return m_impl->top();
          },
          [this](float v) { m_impl->setTop(v); })
    , Width(
          [this] {
              m_impl->ensureLoaded();
              return m_impl->outerWidth();
          },
          [this](float v) { m_impl->setOuterWidth(v); })
    , Height(
          [this] {
              m_impl->ensureLoaded();
              return m_impl->outerHeight();
          },
          [this](float v) { m_impl->setOuterHeight(v); })
    , Caption(
          [this] {
              m_impl->ensureLoaded();
              return m_impl->caption();
          },
          [this](const String& v) { m_impl->setCaption(v); })
    , Visible(
          [this] {
              // Loading may run Form_Load, which can itself show the window, so the flag is read
              // only afterwards.
              m_impl->ensureLoaded();
              return m_impl->visible();
          },
          [this](bool v) { v ? m_impl->show() : m_impl->hide(); })
    , m_impl(std::make_unique<FormImpl>(*this, std::move(design)))
{
}

Form::~Form() = default;

void Form::Show()
{
    m_impl->show();
}

void Form::Hide()
{
    m_impl->hide();
}

void Form::Refresh()
{
    m_impl->refresh();
}

namespace detail {

std::shared_ptr<Form>& sharedSlot(std::type_index type)
{
    return Runtime::get().sharedSlot(type);
}

}

// Each read asks the run time afresh, so this global can be constructed before a run time exists,
// but not read.
const ScreenObject Screen {
    ReadOnly<float>([] { return Runtime::get().screenWidth(); }),
    ReadOnly<float>([] { return Runtime::get().screenHeight(); }),
    ReadOnly<float>([] { return Runtime::get().twipsPerPixelX(); }),
    ReadOnly<float>([] { return Runtime::get().twipsPerPixelY(); }),
};

float Rnd()
{
    return Runtime::get().rnd();
}

int MsgBox(const String& prompt, int buttons, const String& title)
{
    return Runtime::get().messageBox(prompt, buttons, title);
}

void End()
{
    // Does not return: the running handler is unwound, and statements after End are not reached.
    Runtime::get().end();
}

}
