/*
 * Computes the frame from the window's styles and scaling, so the window need not be shown.
 */
#include "WindowFrame.h"

#include <windows.h>

QMargins WindowFrame(std::uintptr_t window)
{
    const HWND handle = reinterpret_cast<HWND>(window);
    if (!handle || !::IsWindow(handle))
        return {};
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(handle, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(handle, GWL_EXSTYLE));
    // An empty client area grows into the frame alone: (-8, -31, 8, 8) gives margins 8, 31, 8, 8.
    RECT rect {0, 0, 0, 0};
    // At the window's own scaling (125 % gives a thicker frame than 100 %).
    if (!::AdjustWindowRectExForDpi(&rect, style, FALSE, exStyle, ::GetDpiForWindow(handle)))
        return {};
    return QMargins(-rect.left, -rect.top, rect.right, rect.bottom);
}
