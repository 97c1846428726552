#pragma once

// The layer's text (UTF-16) as the system's wide strings, and a window's text back.

#include "runtime/variant.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace rt::win32 {

inline std::wstring wide(const String& text)
{
    return std::wstring(text.begin(), text.end());
}

inline String windowText(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    std::wstring text(size_t(length) + 1, L'\0');
    length = GetWindowTextW(hwnd, text.data(), length + 1);
    return String(text.data(), text.data() + size_t(std::max(length, 0)));
}

}
