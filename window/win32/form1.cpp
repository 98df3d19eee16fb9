#include "window/win32/form1.h"

#include "board/number_table.h"
#include "placement/module1.h"
#include "window/win32/colours.h"
#include "window/win32/dpi.h"
#include "window/win32/fonts.h"
#include "window/win32/number_button.h"
#include "window/win32/text.h"

#include <cstdint>

namespace {

constexpr wchar_t className[] = L"Project1.Form1";
constexpr int firstControlId = 100;

DWORD windowStyle(const form::Window &window)
{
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

struct ControlClass {
    const wchar_t *name;
    DWORD style;
    DWORD extendedStyle;
};

ControlClass controlClass(const form::Control &control)
{
    const DWORD align = control.alignment == form::Alignment::Centre ? ES_CENTER : ES_LEFT;
    switch (control.kind) {
    case form::ControlKind::TextBox: return {L"EDIT", ES_AUTOHSCROLL | align, 0};
    // The frame holds the number buttons, and the dialog keys walk into it; it draws nothing
    // under them, since they paint all of their own rectangles.
    case form::ControlKind::Frame:
        return {L"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    case form::ControlKind::CommandButton: return {L"BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0};
    case form::ControlKind::Label: return {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    }
    return {};
}

bool sameColour(const form::Colour &one, const form::Colour &other)
{
    return one.system == other.system && one.rgb == other.rgb;
}

// The form that owns a control of the window; it lives with the window.
Form1 *formOf(HWND window)
{
    return reinterpret_cast<Form1 *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Where a value first stands among the controls before i, or i when nowhere: controls that
// share a font or a colour share one GDI object, made and deleted once.
template <typename Alike>
std::size_t firstAlike(std::size_t i, Alike alike)
{
    std::size_t first = 0;
    while (first < i && !alike(first))
        ++first;
    return first;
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

    dpi = dpi::ofWindow(nullptr);
    const DWORD style = windowStyle(description);
    const RECT frame = dpi::frameAround(pixels(description.clientWidth),
                                        pixels(description.clientHeight), style, dpi);
    return CreateWindowExW(0, className, WideText(description.title).get(), style, CW_USEDEFAULT,
                           CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                           nullptr, nullptr, instance, this);
}

LRESULT CALLBACK Form1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *form = static_cast<Form1 *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        form->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    Form1 *form = formOf(window);
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY)
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return form->handle(message, wParam, lParam);
}

LRESULT Form1::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        onCreate();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            onDeactivate();
        else
            onActivate();
        return 0;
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
        if (indexOf(reinterpret_cast<HWND>(lParam)) >= 0)
            return reinterpret_cast<LRESULT>(
                onControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
        break;
    case WM_DPICHANGED:
        onDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT *>(lParam));
        return 0;
    case WM_DESTROY:
        onDestroy();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The controls of the frame report to their container; the frame hands that on to the window,
// which handles every control's events.
LRESULT CALLBACK Form1::frameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    const Form1 *form = formOf(GetParent(frame));
    switch (message) {
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_CTLCOLORBTN:
        return SendMessageW(form->window, message, wParam, lParam);
    case WM_NCPAINT:
        return 0;
    }
    return CallWindowProcW(form->frameDefault, frame, message, wParam, lParam);
}

// A disabled edit draws its text in the grey-text colour whatever WM_CTLCOLORSTATIC asks for,
// and the display is disabled yet shows red text: it is painted here.
LRESULT CALLBACK Form1::displayProc(HWND display, UINT message, WPARAM wParam, LPARAM lParam)
{
    Form1 *form = formOf(GetParent(display));
    switch (message) {
    case WM_GETOBJECT:
        return form->onDisplayObjectRequest(display, wParam, lParam);
    case WM_PAINT:
        form->onDisplayPaint(display);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_NCPAINT:
        return 0;
    case WM_SETTEXT: {
        const LRESULT result = CallWindowProcW(form->displayDefault, display, message, wParam, lParam);
        form->onDisplayTextChanged(display);
        return result;
    }
    }
    return CallWindowProcW(form->displayDefault, display, message, wParam, lParam);
}

// The number buttons, the frame and the display have no border, scroll bar or caption: nothing
// of them lies outside their client areas. Their empty frames are not painted, which under Wine
// would cost each of them a device context of its own when the window is first shown.
LRESULT CALLBACK Form1::numberButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCPAINT)
        return 0;
    const Form1 *form = formOf(GetAncestor(button, GA_ROOT));
    return CallWindowProcW(form->numberButtonDefault, button, message, wParam, lParam);
}

void Form1::onCreate()
{
    makeBrushes();
    for (std::size_t i = 0; i < form::controlCount; ++i)
        controls[i] = makeControl(i);
    fitClientArea();
    makeFonts();
    onLoad();
}

// The window's load step: the window and its controls exist, and it is not shown yet.
void Form1::onLoad()
{
    auto handle = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(window));
    std::int16_t on = -1;
    Module1::SetTopMost(handle, on);
}

// The focus comes back to the control that had it, or first to the first one in keyboard order.
void Form1::onActivate()
{
    SetFocus(focused ? focused : GetNextDlgTabItem(window, nullptr, FALSE));
}

void Form1::onDeactivate()
{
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
    return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
}

void Form1::onClick(int id)
{
    const std::size_t index = static_cast<std::size_t>(id - firstControlId);
    if (id >= firstControlId && index < form::controlCount &&
        form::Form1.controls[index].kind == form::ControlKind::CommandButton)
        onNumberClick(form::Form1.controls[index].value);
}

void Form1::onDrawItem(const DRAWITEMSTRUCT &item) const
{
    const int index = indexOf(item.hwndItem);
    if (index >= 0)
        drawNumberButton(item, controlBrushes[static_cast<std::size_t>(index)],
                         controlFonts[static_cast<std::size_t>(index)]);
}

HBRUSH Form1::onControlColour(HDC dc, HWND control) const
{
    const auto index = static_cast<std::size_t>(indexOf(control));
    const form::Control &description = form::Form1.controls[index];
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
    FillRect(dc, &area, controlBrushes[index]);

    // Where the edit itself would draw: inside its margins, from its top.
    const auto margins = static_cast<DWORD>(SendMessageW(display, EM_GETMARGINS, 0, 0));
    area.left += LOWORD(margins);
    area.right -= HIWORD(margins);
    wchar_t text[64];
    const int length = GetWindowTextW(display, text, 64);
    HGDIOBJ previous = SelectObject(dc, controlFonts[index]);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colourRef(description.foreground));
    const UINT align = description.alignment == form::Alignment::Centre ? DT_CENTER : DT_LEFT;
    DrawTextW(dc, text, length, &area, align | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
    EndPaint(display, &paint);
}

// Screen readers learn of a new line through the value-change event, which Wine's edit does
// not raise for a text the program sets.
void Form1::onDisplayTextChanged(HWND display) const
{
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, display, OBJID_CLIENT, CHILDID_SELF);
}

// An accessibility client asks for the display: its client object is ours, the rest the edit's.
LRESULT Form1::onDisplayObjectRequest(HWND display, WPARAM wParam, LPARAM lParam)
{
    if (static_cast<LONG>(lParam) == OBJID_CLIENT)
        if (const LRESULT answer = displayAccessible.answer(display, wParam))
            return answer;
    return CallWindowProcW(displayDefault, display, WM_GETOBJECT, wParam, lParam);
}

// Moved to a monitor of another dpi: the rectangle Windows suggests, fonts of the new size, and
// every control placed again (Win32 docs, WM_DPICHANGED).
void Form1::onDpiChanged(int newDpi, const RECT &suggested)
{
    dpi = newDpi;
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    const std::array<HFONT, form::controlCount> previous = controlFonts;
    makeFonts();
    deleteFonts(previous);
    layOut();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Form1::onDestroy()
{
    deleteFonts(controlFonts);
    deleteBrushes();
    displayAccessible.close();
    PostQuitMessage(0);
}

void Form1::onNumberClick(int value)
{
    SetWindowTextW(controls[0], WideText(board::lookUp(value).text).get());
}

HWND Form1::makeControl(std::size_t index)
{
    const form::Control &control = form::Form1.controls[index];
    HWND container = control.container == form::inForm
                         ? window
                         : controls[static_cast<std::size_t>(control.container)];
    const ControlClass kind = controlClass(control);
    const DWORD style = WS_CHILD | WS_VISIBLE | kind.style | (control.enabled ? 0 : WS_DISABLED);
    HWND made = CreateWindowExW(
        kind.extendedStyle, kind.name, WideText(control.text).get(), style,
        pixels(control.rect.left), pixels(control.rect.top), pixels(control.rect.width),
        pixels(control.rect.height), container,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(firstControlId + static_cast<int>(index))),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)), nullptr);
    if (control.kind == form::ControlKind::Frame)
        subclass(made, frameProc, frameDefault);
    if (control.kind == form::ControlKind::TextBox)
        subclass(made, displayProc, displayDefault);
    if (control.kind == form::ControlKind::CommandButton)
        subclass(made, numberButtonProc, numberButtonDefault);
    return made;
}

// Plain window subclassing, which every Windows has without common controls 6.
void Form1::subclass(HWND control, WNDPROC procedure, WNDPROC &original)
{
    original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

// The controls share three fonts, made once each for the window's dpi and handed to them.
void Form1::makeFonts()
{
    for (std::size_t i = 0; i < form::controlCount; ++i) {
        const form::Font &font = form::Form1.controls[i].font;
        const std::size_t same = firstAlike(i, [&](std::size_t j) {
            return form::Form1.controls[j].font == font;
        });
        controlFonts[i] = same < i ? controlFonts[same] : createFont(font, dpi);
        SendMessageW(controls[i], WM_SETFONT, reinterpret_cast<WPARAM>(controlFonts[i]), FALSE);
    }
}

void Form1::deleteFonts(const std::array<HFONT, form::controlCount> &made) const
{
    for (std::size_t i = 0; i < made.size(); ++i)
        if (firstAlike(i, [&](std::size_t j) { return made[j] == made[i]; }) == i)
            DeleteObject(made[i]);
}

void Form1::makeBrushes()
{
    for (std::size_t i = 0; i < form::controlCount; ++i) {
        const form::Colour &colour = form::Form1.controls[i].background;
        const std::size_t same = firstAlike(i, [&](std::size_t j) {
            return sameColour(form::Form1.controls[j].background, colour);
        });
        HBRUSH system = systemBrush(colour);
        controlBrushes[i] = system ? system
                            : same < i ? controlBrushes[same]
                                       : CreateSolidBrush(colourRef(colour));
    }
}

// The system's own brushes are not the program's to delete.
void Form1::deleteBrushes() const
{
    for (std::size_t i = 0; i < form::controlCount; ++i)
        if (firstAlike(i, [&](std::size_t j) { return controlBrushes[j] == controlBrushes[i]; }) == i
            && !systemBrush(form::Form1.controls[i].background))
            DeleteObject(controlBrushes[i]);
}

// The window was sized for the system's dpi; on a monitor of another one it takes that one's.
void Form1::fitClientArea()
{
    const int windowDpi = dpi::ofWindow(window);
    if (windowDpi == dpi)
        return;
    dpi = windowDpi;
    const form::Window &description = form::Form1.window;
    const RECT frame = dpi::frameAround(pixels(description.clientWidth),
                                        pixels(description.clientHeight),
                                        static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), dpi);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    layOut();
}

void Form1::layOut() const
{
    for (std::size_t i = 0; i < form::controlCount; ++i) {
        const form::Rect &rect = form::Form1.controls[i].rect;
        SetWindowPos(controls[i], nullptr, pixels(rect.left), pixels(rect.top),
                     pixels(rect.width), pixels(rect.height), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The one conversion of the form's twips into the window's pixels.
int Form1::pixels(int twips) const
{
    return MulDiv(twips, dpi, form::twipsPerInch);
}

int Form1::indexOf(HWND control) const
{
    for (std::size_t i = 0; i < form::controlCount; ++i)
        if (controls[i] == control && control)
            return static_cast<int>(i);
    return -1;
}
