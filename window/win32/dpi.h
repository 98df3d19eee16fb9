#pragma once

#include <windows.h>

// Dots per inch as Windows gives them per window. The per-monitor functions came with
// Windows 10; they are looked up at run time, so that the program also runs where they are
// missing, with the system's dpi.
namespace dpi {

// The window's dpi: its monitor's on Windows 10, the system's before.
int ofWindow(HWND window);

// The window rectangle around a client area of the given size, with the frame at that dpi.
RECT frameAround(int clientWidth, int clientHeight, DWORD style, int dpi);

} // namespace dpi
