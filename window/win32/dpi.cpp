/*
 * Finds a window's dpi and the outer window size for a given client size. It uses the per-monitor
 * user32 functions when this Windows exports them, and the system-wide ones otherwise.
 */
#include "window/win32/dpi.h"

namespace dpi {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI *)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI *)(RECT *, DWORD, BOOL, DWORD, UINT);

// A function of user32 that this Windows may lack, or null.
template <typename Function>
Function user32Function(const char *name)
{
    // This file calls user32 directly, so the module is already loaded and GetModuleHandleW finds
    // it without adding a reference; a missing export gives null.
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

int systemDpi()
{
    HDC screen = GetDC(nullptr);
    // The screen's LOGPIXELSY is the system dpi, for example 96 at 100% scaling or 144 at 150%.
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

} // namespace

int ofWindow(HWND window)
{
    const auto getDpiForWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    // A null window, as when the form sizes itself before it exists, takes the system dpi.
    if (getDpiForWindow && window)
        return static_cast<int>(getDpiForWindow(window));
    return systemDpi();
}

RECT frameAround(int clientWidth, int clientHeight, DWORD style, int dpi)
{
    const auto adjustForDpi =
        user32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, clientWidth, clientHeight};
    if (adjustForDpi)
        adjustForDpi(&frame, style, FALSE, 0, static_cast<UINT>(dpi));
    else
        AdjustWindowRectEx(&frame, style, FALSE, 0);
    return frame;
}

} // namespace dpi
