/*
 * Forwards to the Win32 SetWindowPos, turning the integer window and insert-after handles back
 * into HWNDs and returning its result.
 */
#include "placement/window_pos.h"

#include <windows.h>

namespace placement {

int SetWindowPos(std::uintptr_t window, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                 unsigned flags)
{
    return ::SetWindowPos(reinterpret_cast<HWND>(window), reinterpret_cast<HWND>(insertAfter), x,
                          y, cx, cy, flags);
}

} // namespace placement
