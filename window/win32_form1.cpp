/*
 * Builds the main window and its controls from the form description. create registers the class,
 * sizes the frame so the client area matches the described size at the screen's dpi, and creates
 * the window. windowProc attaches a Form1 to the window at WM_NCCREATE, deletes it at WM_NCDESTROY
 * and hands every message between to handle. During WM_CREATE the controls are made in description
 * order, and the frame and display are subclassed with the Form1 as reference data. Clicking a
 * number button puts that number's board text into the first control.
 */
#include "window/win32_form1.h"

#include "board/number_table.h"
#include "placement/module1.h"
#include "window/win32_colours.h"
#include "window/win32_fonts.h"
#include "window/win32_number_button.h"

#include <commctrl.h>

#include <string>

namespace {

// create registers this name and creates the window with it, so the two uses must match.
constexpr wchar_t className[] = L"Project1.Form1";
// The control at index i gets id 100 + i, and onClick reverses this: id 103 is index 3.
constexpr int firstControlId = 100;
// Both the frame and the display are subclassed under this one id. Removing a subclass takes the
// same procedure and id.
constexpr UINT_PTR subclassId = 1;

// Widens each char16_t to one wchar_t. On Windows wchar_t is UTF-16 too, so surrogate pairs pass
// through unchanged.
std::wstring wide(std::u16string_view text)
{
    return {text.begin(), text.end()};
}

// Reads the logical pixels per inch of the screen device context: one value for the whole screen.
int systemDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// MulDiv computes twips × dpi / twipsPerInch with a 64-bit intermediate and rounds to the nearest
// pixel.
int pixels(int twips, int dpi)
{
    return MulDiv(twips, dpi, form::twipsPerInch);
}

DWORD windowStyle(const form::Window &window)
{
    // Every form gets a caption. The system menu, the minimize and maximize boxes and a sizing
    // border appear only when the description asks for them.
    DWORD style = WS_OVERLAPPED | WS_CAPTION;
    if (window.controlBox)
        style |= WS_SYSMENU;
    if (window.minButton)
        style |= WS_MINIMIZEBOX;
    if (window.maxButton)
        style |= WS_MAXIMIZEBOX;
    if (window.sizable)
        style |= WS_THICKFRAME;
    return style;
}

// A Win32 class name with the style and extended style that makeControl adds to WS_CHILD |
// WS_VISIBLE.
struct ControlClass {
    const wchar_t *name;
    DWORD style;
    DWORD extendedStyle;
};

ControlClass controlClass(const form::Control &control)
{
    // Computed for every kind, but only the TextBox style uses it.
    const DWORD align = control.alignment == form::Alignment::Centre ? ES_CENTER : ES_LEFT;
    switch (control.kind) {
    case form::ControlKind::TextBox: return {L"EDIT", ES_AUTOHSCROLL | align, 0};
    // The frame holds the number buttons, and the dialog keys walk into it.
    case form::ControlKind::Frame: return {L"BUTTON", BS_GROUPBOX, WS_EX_CONTROLPARENT};
    // Owner drawn, so the window's WM_DRAWITEM paints these buttons. WS_TABSTOP lets the dialog
    // keys reach them.
    case form::ControlKind::CommandButton: return {L"BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0};
    case form::ControlKind::Label: return {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    }
    return {};
}

} // namespace

HWND Form1::create(HINSTANCE instance)
{
    const form::Window &description = form::Form1.window;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = systemBrush(description.background);
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);

    const int dpi = systemDpi();
    const DWORD style = windowStyle(description);
    // Starts as the client size in pixels. AdjustWindowRectEx then grows it by the caption and
    // borders of this style, with no menu, so the window size below yields the described client
    // area.
    RECT frame{0, 0, pixels(description.clientWidth, dpi), pixels(description.clientHeight, dpi)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const std::wstring title = wide(description.title);
    // CreateWindowExW sends WM_NCCREATE and WM_CREATE before it returns, so the controls exist and
    // onLoad has run by the time create returns.
    return CreateWindowExW(0, className, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                           instance, nullptr);
}

// Runs inside WM_NCCREATE, so the screen dpi is read once per window.
Form1::Form1(HWND window) : window(window), dpi(systemDpi()) {}

LRESULT CALLBACK Form1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages sent before WM_NCCREATE find no pointer in the user data and go to DefWindowProcW
    // below.
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Form1(window)));
    auto *form = reinterpret_cast<Form1 *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    // WM_NCDESTROY is the window's last message. The pointer is cleared before delete so nothing
    // later reaches the freed object, and deleting the Form1 frees the fonts and brushes it owns.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete form;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return form->handle(message, wParam, lParam);
}

LRESULT Form1::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        onCreate();
        return 0;
    case WM_ACTIVATE:
        // The low word holds the activation state. The high word, the minimized flag, is not
        // looked at.
        if (LOWORD(wParam) == WA_INACTIVE)
            onDeactivate();
        else
            onActivate();
        return 0;
    // IsDialogMessageW sends this when Enter is pressed, to learn which button to press.
    case DM_GETDEFID:
        return onGetDefaultId();
    case WM_COMMAND:
        // An owner-drawn button reports the second click of a quick pair as a double click.
        if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == BN_DOUBLECLICKED)
            onClick(LOWORD(wParam));
        return 0;
    case WM_DRAWITEM:
        onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        // Only the form's own controls get their described colours. Frame children reach here
        // through frameProc; any other window breaks to DefWindowProcW.
        if (indexOf(reinterpret_cast<HWND>(lParam)) >= 0)
            return reinterpret_cast<LRESULT>(
                onControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
        break;
    case WM_DESTROY:
        onDestroy();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The controls of the frame report to their container; the frame hands that on to the window,
// which handles every control's events.
LRESULT CALLBACK Form1::frameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR, DWORD_PTR form)
{
    // These are messages that the group box's child buttons send to their parent. form is the
    // Form1 pointer given to SetWindowSubclass in makeControl.
    switch (message) {
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_CTLCOLORBTN:
        return SendMessageW(reinterpret_cast<Form1 *>(form)->window, message, wParam, lParam);
    // The subclass is removed on the last message, then the message still goes on to
    // DefSubclassProc.
    case WM_NCDESTROY:
        RemoveWindowSubclass(frame, frameProc, subclassId);
        break;
    }
    return DefSubclassProc(frame, message, wParam, lParam);
}

// A disabled edit draws its text in the grey-text colour whatever WM_CTLCOLORSTATIC asks for,
// and the display is disabled yet shows red text: it is painted here.
LRESULT CALLBACK Form1::displayProc(HWND display, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR form)
{
    switch (message) {
    case WM_PAINT:
        reinterpret_cast<const Form1 *>(form)->onDisplayPaint(display);
        return 0;
    case WM_ERASEBKGND:
        // onDisplayPaint fills the whole client area, so the separate erase is skipped to avoid a
        // flash between erase and paint.
        return TRUE;
    case WM_NCDESTROY:
        RemoveWindowSubclass(display, displayProc, subclassId);
        break;
    }
    return DefSubclassProc(display, message, wParam, lParam);
}

void Form1::onCreate()
{
    // makeControl looks up a control's container in controls, so every container must come before
    // the controls it holds in the description.
    for (std::size_t i = 0; i < form::controlCount; ++i)
        controls[i] = makeControl(i);
    onLoad();
}

// The window's load step: the window and its controls exist, and it is not shown yet.
void Form1::onLoad()
{
    // The window handle is narrowed to 32 bits; window handles have only 32 significant bits, so
    // it still names this window.
    auto handle = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(window));
    std::int16_t on = -1;
    Module1::SetTopMost(handle, on);
}

// The focus comes back to the control that had it, or first to the first one in keyboard order.
void Form1::onActivate()
{
    // With no control recorded, GetNextDlgTabItem starting from null gives the first tab stop.
    SetFocus(focused ? focused : GetNextDlgTabItem(window, nullptr, FALSE));
}

void Form1::onDeactivate()
{
    // The focus is kept only when it is on one of the form's controls; otherwise the earlier
    // choice stays.
    focused = indexOf(GetFocus()) >= 0 ? GetFocus() : focused;
}

// Enter presses the focused number button, as the dialog keys do for a default button.
LRESULT Form1::onGetDefaultId() const
{
    HWND focus = GetFocus();
    const int index = indexOf(focus);
    if (index < 0 || form::Form1.controls[static_cast<std::size_t>(index)].kind !=
                         form::ControlKind::CommandButton)
        return 0;
    // DC_HASDEFID in the high word marks the low word as a valid id, so Enter clicks this button.
    // Returning 0 elsewhere means there is no default.
    return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
}

void Form1::onClick(int id)
{
    // An id below 100 would wrap to a huge size_t, so the id >= firstControlId test must pass
    // before the index is trusted.
    const std::size_t index = static_cast<std::size_t>(id - firstControlId);
    if (id >= firstControlId && index < form::controlCount &&
        form::Form1.controls[index].kind == form::ControlKind::CommandButton)
        onNumberClick(form::Form1.controls[index].value);
}

void Form1::onDrawItem(const DRAWITEMSTRUCT &item) const
{
    // Owner-draw items that are not the form's controls give -1 and are left unpainted.
    const int index = indexOf(item.hwndItem);
    if (index >= 0)
        drawNumberButton(item, controlBrushes[static_cast<std::size_t>(index)],
                         controlFonts[static_cast<std::size_t>(index)]);
}

HBRUSH Form1::onControlColour(HDC dc, HWND control) const
{
    // handle calls this only after indexOf found the control, so the index is within the arrays.
    const auto index = static_cast<std::size_t>(indexOf(control));
    const form::Control &description = form::Form1.controls[index];
    // The colours apply to the text the control draws itself. The returned brush fills the rest of
    // its area.
    SetTextColor(dc, colourRef(description.foreground));
    SetBkColor(dc, colourRef(description.background));
    return controlBrushes[index];
}

void Form1::onDisplayPaint(HWND display) const
{
    const auto index = static_cast<std::size_t>(indexOf(display));
    const form::Control &description = form::Form1.controls[index];
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(display, &paint);
    RECT area;
    GetClientRect(display, &area);
    // Fills the whole client area, which is why WM_ERASEBKGND is skipped.
    FillRect(dc, &area, controlBrushes[index]);

    // Where the edit itself would draw: inside its margins, from its top.
    const auto margins = static_cast<DWORD>(SendMessageW(display, EM_GETMARGINS, 0, 0));
    area.left += LOWORD(margins);
    area.right -= HIWORD(margins);
    // Room for the terminator, then shrunk to the count GetWindowTextW actually copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(display)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(display, text.data(), static_cast<int>(text.size()))));
    HGDIOBJ previous = SelectObject(dc, controlFonts[index]);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colourRef(description.foreground));
    const UINT align = description.alignment == form::Alignment::Centre ? DT_CENTER : DT_LEFT;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
              align | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
    EndPaint(display, &paint);
}

void Form1::onDestroy()
{
    PostQuitMessage(0);
}

void Form1::onNumberClick(int value)
{
    // The board text for the clicked number replaces the text of the first described control.
    const std::wstring text = wide(board::lookUp(value).text);
    SetWindowTextW(controls[0], text.c_str());
}

HWND Form1::makeControl(std::size_t index)
{
    const form::Control &control = form::Form1.controls[index];
    // form::inForm places the control straight in the main window. Any other value is the index of
    // a container that onCreate has already made.
    HWND container =
        control.container == form::inForm ? window : controls[static_cast<std::size_t>(control.container)];
    const ControlClass kind = controlClass(control);
    const DWORD style = WS_CHILD | WS_VISIBLE | kind.style | (control.enabled ? 0 : WS_DISABLED);
    const std::wstring text = wide(control.text);
    HWND made = CreateWindowExW(
        kind.extendedStyle, kind.name, text.c_str(), style, pixels(control.rect.left, dpi),
        pixels(control.rect.top, dpi), pixels(control.rect.width, dpi),
        pixels(control.rect.height, dpi), container,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(firstControlId + static_cast<int>(index))),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)), nullptr);
    // Several controls can share one font or brush. The caches own them, not the slot.
    controlFonts[index] = fontFor(control.font);
    controlBrushes[index] = brushFor(control.background);
    SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(controlFonts[index]), FALSE);
    // this is passed as reference data so that frameProc and displayProc can reach the Form1.
    if (control.kind == form::ControlKind::Frame)
        SetWindowSubclass(made, frameProc, subclassId, reinterpret_cast<DWORD_PTR>(this));
    if (control.kind == form::ControlKind::TextBox)
        SetWindowSubclass(made, displayProc, subclassId, reinterpret_cast<DWORD_PTR>(this));
    return made;
}

// Searches the cache by equality with the description, and creates a font at this window's dpi
// only for a description not seen before. Growing the vector moves the unique_ptrs but not the
// handles they hold, so handles already returned stay valid.
HFONT Form1::fontFor(const form::Font &font)
{
    for (const auto &[described, made] : fonts)
        if (described == font)
            return made.get();
    fonts.emplace_back(font, GdiObject<HFONT>(createFont(font, dpi)));
    return fonts.back().second.get();
}

HBRUSH Form1::brushFor(const form::Colour &colour)
{
    // Colours that systemBrush maps to a system brush are used directly and never enter the cache,
    // so they are never deleted.
    if (HBRUSH brush = systemBrush(colour))
        return brush;
    const COLORREF rgb = colourRef(colour);
    // Two controls with the same RGB value share one solid brush.
    for (const auto &[made, brush] : brushes)
        if (made == rgb)
            return brush.get();
    brushes.emplace_back(rgb, GdiObject<HBRUSH>(CreateSolidBrush(rgb)));
    return brushes.back().second.get();
}

int Form1::indexOf(HWND control) const
{
    for (std::size_t i = 0; i < form::controlCount; ++i)
        if (controls[i] == control && control)
            return static_cast<int>(i);
    return -1;
}
