// The floor of what this window costs on Windows: a bare Win32 window of the same layout that
// paints its own rectangles and text with the system's font, with no controls, resources or
// fonts of its own. A reference for the benchmark, not a product.
#include "board/number_table.h"
#include "window/form_description.h"

#include <windows.h>

namespace {

// A control's rectangle in the window's client area, at 96 dpi.
RECT placeOf(const form::Control &control)
{
    // Converts twips to pixels at 96 dpi. MulDiv rounds to the nearest pixel instead of
    // truncating.
    const auto pixels = [](int twips) { return MulDiv(twips, 96, form::twipsPerInch); };
    int left = pixels(control.rect.left);
    int top = pixels(control.rect.top);
    // A control inside a container has a rect relative to that container, so the container's
    // offset is added. Only the direct container is followed.
    if (control.container != form::inForm) {
        const form::Rect &container =
            form::Form1.controls[static_cast<std::size_t>(control.container)].rect;
        left += pixels(container.left);
        top += pixels(container.top);
    }
    return {left, top, left + pixels(control.rect.width), top + pixels(control.rect.height)};
}

COLORREF colourOf(board::Rgb rgb)
{
    return RGB(rgb.red, rgb.green, rgb.blue);
}

// With ETO_OPAQUE and no characters, ExtTextOutW only fills the rectangle with the background
// colour, so no brush is needed. That colour stays the text background for later DrawTextW calls.
void fill(HDC dc, const RECT &rect, COLORREF colour)
{
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// Stays -1 until the first click, so until then the display strip is painted empty.
int shown = -1; // the value whose line the display shows

void paint(HWND window)
{
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint validate the update region, and without them WM_PAINT would keep
    // coming. Drawing is clipped to that region, so repainting every control shows only where
    // something was invalidated.
    HDC dc = BeginPaint(window, &paint);
    for (const form::Control &control : form::Form1.controls) {
        RECT rect = placeOf(control);
        if (control.kind == form::ControlKind::TextBox) {
            fill(dc, rect, colourOf(control.background.rgb));
            if (shown >= 0) {
                SetTextColor(dc, colourOf(control.foreground.rgb));
                const std::u16string_view line = board::lookUp(shown).text;
                DrawTextW(dc, reinterpret_cast<const wchar_t *>(line.data()),
                          static_cast<int>(line.size()), &rect, DT_CENTER | DT_SINGLELINE);
            }
        } else if (control.kind == form::ControlKind::CommandButton) {
            // BF_ADJUST shrinks rect by the edge's width, so the fill below paints only the face
            // inside the bevel.
            DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT | BF_ADJUST);
            fill(dc, rect, colourOf(control.background.rgb));
            // Captions are black, drawn on the face colour that fill left as the background.
            SetTextColor(dc, 0);
            const std::u16string_view caption = control.text;
            DrawTextW(dc, reinterpret_cast<const wchar_t *>(caption.data()),
                      static_cast<int>(caption.size()), &rect,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    EndPaint(window, &paint);
}

void click(HWND window, POINT point)
{
    for (const form::Control &control : form::Form1.controls) {
        const RECT rect = placeOf(control);
        if (control.kind == form::ControlKind::CommandButton && PtInRect(&rect, point)) {
            shown = control.value;
            const RECT display = placeOf(form::display);
            // Only the display is invalidated, and the class brush erases it first.
            InvalidateRect(window, &display, TRUE);
        }
    }
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_LBUTTONDOWN:
        // Cast through short so the coordinates keep their sign.
        click(window, {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = L"Win32Reference";
    RegisterClassW(&windowClass);

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, MulDiv(form::Form1.window.clientWidth, 96, form::twipsPerInch),
               MulDiv(form::Form1.window.clientHeight, 96, form::twipsPerInch)};
    // Grows the client size to the outer size this style needs. With no sizing border or maximize
    // box, the user cannot change it.
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowW(L"Win32Reference", L"Win32 reference", style, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, instance, nullptr);
    ShowWindow(window, showCommand);
    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on error, and either ends the loop. No
    // TranslateMessage is needed, since keys are not handled.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
