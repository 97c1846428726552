// The native windows behind forms and controls on Win32, and the text a window shows.

#include "runtime/testing/win32/handles.h"

#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/core/runtime.h"
#include "runtime/win32/platform.h"

#include <algorithm>
#include <string>

namespace rt::testing {

using detail::Access;

String textOf(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    std::wstring text(size_t(length) + 1, L'\0');
    length = GetWindowTextW(hwnd, text.data(), length + 1);
    return String(text.begin(), text.begin() + std::max(length, 0));
}

HWND windowOf(Form& form)
{
    return win32::windowHandle(Access::impl(form).peer());
}

HWND windowOf(Control& control)
{
    return win32::controlHandle(Access::impl(control).peer());
}

}
