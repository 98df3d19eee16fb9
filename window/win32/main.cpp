#include "window/win32/form1.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    Form1 form;
    HWND window = form.create(instance);
    if (!window)
        return 1;
    ShowWindow(window, showCommand);
    // Every control paints at once, not one control a turn of the message loop.
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The dialog keys: Tab and Shift+Tab walk the buttons, Space and Enter press them.
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}
