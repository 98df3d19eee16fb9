#include "window/win32_number_button.h"

#include <string>

namespace {

std::wstring captionOf(HWND button)
{
    std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(button)) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(GetWindowTextW(button, caption.data(),
                                                           static_cast<int>(caption.size()))));
    return caption;
}

} // namespace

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
    const std::wstring caption = captionOf(item.hwndItem);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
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
