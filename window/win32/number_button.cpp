#include "window/win32/number_button.h"

void drawNumberButton(const DRAWITEMSTRUCT &item, HBRUSH face, HFONT font)
{
    HDC dc = item.hDC;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    RECT inside = item.rcItem;
    DrawFrameControl(dc, &inside, DFC_BUTTON,
                     DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0));
    FillRect(dc, &inside, face);

    // A pressed face shows its caption one pixel down and to the right, as the edge sinks.
    RECT text = item.rcItem;
    if (pressed)
        OffsetRect(&text, 1, 1);
    wchar_t caption[8];
    const int length = GetWindowTextW(item.hwndItem, caption, 8);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, caption, length, &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);

    // The focus rectangle shows even where the system hides keyboard cues until a key is
    // pressed: the board is used from the keyboard as much as with the mouse.
    if (item.itemState & ODS_FOCUS) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}
